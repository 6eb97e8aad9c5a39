#!/usr/bin/env python3
"""The runner every checked program goes through: what ends a run, the sandbox it runs
in (what it sees and what it can touch), its limits, and what is left of it afterwards
(nothing). The same table runs with the sandbox and, forced, without it."""

import json
import os
import resource
import signal
import subprocess
import sys
import shutil
import tempfile
import time
import unittest
import uuid

from learners.ejecucion import aislamiento
from learners.ejecucion import cgroups
from learners.ejecucion import ejecucion
from learners.ejecucion import limites

PYTHON = "/usr/bin/python3"  # the system's: the one a sandbox sees
BOMBA = """import os, time
hechos = 0
for _ in range(200):
    try:
        if os.fork() == 0:
            time.sleep(5)
            os._exit(0)
        hechos += 1
    except OSError:
        break
print(hechos, flush=True)
os._exit(0)
"""


# The time limit of a run that must end by itself or by another limit: far from what a
# run takes even where a busy machine takes seconds to start its sandbox. A run that is
# to be stopped at its time limit is given a short one of its own.
LIMITE = 60.0


def holgada(argv, ejecutable, entrada=b"", tiempo=LIMITE, **otros):
    return ejecucion.Peticion(argv, ejecutable, entrada, tiempo, **otros)


def shell(script, entrada=b"", tiempo=LIMITE):
    return holgada(["sh", "-c", script], "/bin/sh", entrada, tiempo, ejecuta_otros=True)


def vivos(marca):
    """Processes whose command line holds `marca`."""
    encontrados = []
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if marca.encode() in f.read():
                    encontrados.append(pid)
        except OSError:
            pass
    return encontrados


# The isolation of this test's runs: this machine's, chosen once; a class that says so
# puts in its place one as where bwrap cannot run.
AISLADO = []


def aislado():
    if not AISLADO:
        AISLADO.append(aislamiento.elegir())
    return AISLADO[0]


def ejecutar(peticiones, **opciones):
    return ejecucion.ejecutar(peticiones, aislado(), **opciones)


def ejecutar_uno(peticion):
    return ejecucion.ejecutar_uno(peticion, aislado())


def parados(marca):
    """Processes whose command line holds `marca` that are stopped (by a signal)."""
    hallados = []
    for pid in vivos(marca):
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                if f.read().rsplit(b")", 1)[1].split()[0] == b"T":
                    hallados.append(pid)
        except OSError:
            pass
    return hallados


def sin_aislar():
    """Runs from now on as where bwrap cannot run."""
    aislado().cerrar()
    AISLADO[0] = aislamiento.Aislamiento(None, "se desactivó en la prueba", None)


class Runs(unittest.TestCase):
    def test_what_ends_a_run(self):
        # (request, expected limit, expected exit status, expected signal)
        tabla = [
            (shell("cat", b"hola\n"), None, 0, None),
            (shell("exit 3"), None, 3, None),
            (shell("kill -SEGV $$"), None, None, 11),
            # Its own status, whatever its number or what it wrote: never a signal or a
            # sandbox failure guessed from them.
            (shell("exit 139"), None, 139, None),
            (shell("echo hola; echo 'bwrap: no' >&2; exit 1"), None, 1, None),
            (shell("echo 'bwrap: cannot find source path' >&2; exit 1"), None, 1, None),
            (shell("sleep 30", tiempo=0.3), limites.TIEMPO, None, None),
            (holgada(["yes"], "/usr/bin/yes"), limites.SALIDA, None, None),
        ]
        resultados = ejecutar([t[0] for t in tabla])
        for (peticion, limite, estado, senal), r in zip(tabla, resultados):
            with self.subTest(peticion.argv):
                self.assertEqual((r.limite, r.estado, r.senal), (limite, estado, senal))
        for (peticion, *_), r in zip(tabla, resultados):
            self.assertIsNone(r.error, peticion.argv)
        self.assertEqual(resultados[0].salida, b"hola\n")
        self.assertEqual(resultados[4].salida, b"hola\n")
        self.assertEqual(len(resultados[-1].salida), limites.SALIDA_MAXIMA)

    def test_a_groups_budget_stops_its_runs_and_starts_no_more(self):
        # (request, expected limit): group "a" has 1 s for its runs together, "b" plenty.
        def en(grupo, script, tiempo=5.0):
            p = shell(script, tiempo=tiempo)
            p.grupo = grupo
            return p
        tabla = [
            (en("a", "sleep 30"), limites.PRESUPUESTO),
            (en("a", "sleep 30"), limites.PRESUPUESTO),
            (en("b", "sleep 0.2; echo b"), None),
            (en("a", "echo nunca"), limites.PRESUPUESTO),  # never started
            (en(None, "echo suelta"), None),
            (en("b", "sleep 30", tiempo=0.5), limites.TIEMPO),  # its own limit first
        ]
        inicio = time.monotonic()
        resultados = ejecutar([t[0] for t in tabla], paralelo=2, presupuestos={"a": 1.0, "b": 60.0})
        self.assertLess(time.monotonic() - inicio, 20.0)  # a hang (a sleep's 30 s), not a speed
        for (peticion, limite), r in zip(tabla, resultados):
            with self.subTest(peticion.argv[-1], grupo=peticion.grupo):
                self.assertEqual(r.limite, limite, r)
                self.assertEqual(r.presupuesto, 1.0 if limite == limites.PRESUPUESTO else None)
        self.assertEqual([r.salida for r in resultados[2:5]], [b"b\n", b"", b"suelta\n"])
        self.assertIn("1 s", limites.motivo(resultados[0], 5.0))

    def test_requests_that_follow_a_run_join_ahead_of_those_waiting(self):
        from learners.ejecucion import corredor
        # What each run (named by what it prints) brings when it ends: runs, and runs of a
        # group whose budget comes with them.
        grupo = corredor.Grupo("g", 0.5)
        siguen = {"a": [(shell("echo a1"), None), (shell("echo a2"), None)],
                  "a1": [(shell("echo a11"), None)],
                  "b": [(shell("sleep 30; echo g1"), grupo), (shell("sleep 30; echo g2"), grupo)]}
        acabadas, vistas = [], []

        def despues(indice, resultado):
            vistas.append(indice)
            return siguen.get(resultado.salida.decode().strip(), [])
        quien = corredor.Nativo(aislado())
        inicio = time.monotonic()
        resultados = quien.ejecutar([shell("echo a"), shell("echo b"), shell("echo c")],
                                    avance=acabadas.append, despues=despues)
        self.assertLess(time.monotonic() - inicio, 20.0)  # a hang, not a speed
        # Their results after those given; each run's end seen once.
        self.assertEqual([r.salida for r in resultados[:3]], [b"a\n", b"b\n", b"c\n"])
        self.assertEqual(sorted(r.salida for r in resultados if r.limite is None),
                         [b"a\n", b"a1\n", b"a11\n", b"a2\n", b"b\n", b"c\n"])
        self.assertEqual(sorted(vistas), list(range(8)))
        self.assertEqual(sorted(acabadas), list(range(8)))
        # The group's budget, given with its runs, stops them.
        self.assertEqual([(r.limite, r.presupuesto) for r in resultados if r.limite is not None],
                         [(limites.PRESUPUESTO, 0.5)] * 2)
        # One at a time, what follows a run goes first (a's before b's turn), its results
        # after all those given until then.
        acabadas.clear()
        resultados = ejecucion.ejecutar(
            [shell("echo a"), shell("echo b"), shell("echo c")], aislado(), paralelo=1, avance=acabadas.append,
            despues=lambda i, r: [p for p, g in siguen.get(r.salida.decode().strip(), []) if not g])
        self.assertEqual(acabadas, [0, 3, 5, 4, 1, 2])
        self.assertEqual([r.salida for r in resultados], [b"a\n", b"b\n", b"c\n", b"a1\n", b"a2\n", b"a11\n"])

    def test_output_kept_and_errors_kept_from_the_end(self):
        r = ejecutar_uno(holgada(
            ["sh", "-c", "seq 100000; seq 200000 >&2; echo fin >&2"], "/bin/sh", guardar=10, ejecuta_otros=True))
        self.assertEqual((r.estado, r.salida), (0, b"1\n2\n3\n4\n5\n"))
        self.assertTrue(r.errores.endswith(b"200000\nfin\n"))
        self.assertEqual(len(r.errores), limites.ERRORES_GUARDADOS)
        self.assertTrue(r.errores_cortados)

    def test_the_time_limit_fires_in_time(self):
        # One that sleeps and one that keeps writing, side by side: each run is over once
        # its limit has passed, stopped by it.
        scripts = ["sleep 30", "while :; do echo x; sleep 0.001; done"]
        fin = {}
        inicio = time.monotonic()
        resultados = ejecutar([shell(s, tiempo=2.0) for s in scripts],
                                        avance=lambda i: fin.setdefault(i, time.monotonic() - inicio))
        for i, (script, r) in enumerate(zip(scripts, resultados)):
            with self.subTest(script):
                self.assertEqual(r.limite, limites.TIEMPO)
                self.assertGreaterEqual(fin[i], 2.0)
                # Not at the sleep's own end (30 s), nor never: how soon after its limit
                # depends on how busy the machine is.
                self.assertLess(fin[i], 20.0)

    def test_errors_kept_are_exactly_the_last_ones(self):
        limite = limites.ERRORES_GUARDADOS
        tamanos = [limite - 1, limite, limite + 1, 3 * limite + 7]
        escribe = "import sys; sys.stderr.buffer.write(bytes(i % 251 for i in range({})))"
        resultados = ejecutar([holgada(["python3", "-c", escribe.format(n)], PYTHON)
                                         for n in tamanos])
        for n, r in zip(tamanos, resultados):
            with self.subTest(n):
                self.assertEqual(r.errores, bytes(i % 251 for i in range(n))[-limite:])
                self.assertEqual(r.errores_cortados, n > limite)

    def test_the_report_shows_the_last_lines_of_errors(self):
        # (standard error, as Python writes it; what the report shows of it): the last 8
        # lines, "…" when some were left out.
        lineas = "''.join(f'{{i}}\\n' for i in range(1, {}))"
        tabla = [
            (lineas.format(21), ["…"] + [f"{i}↵" for i in range(13, 21)]),
            (lineas.format(9), [f"{i}↵" for i in range(1, 9)]),
            # More than is kept: a cut is told even where the lines kept are many.
            (lineas.format(100001), ["…"] + [f"{i}↵" for i in range(99993, 100001)]),
            # One long line, cut at the front: "…" though it is the only line.
            (f"'x' * {2 * limites.ERRORES_GUARDADOS} + '\\n'", ["…", "x" * 100 + "…"]),
        ]
        lanzador = os.path.join(os.environ["EJERCICIOS_RAIZ"], "bin", "ejercicios")
        with tempfile.TemporaryDirectory() as carpeta:
            for script, vistas in tabla:
                with self.subTest(script):
                    programa = os.path.join(carpeta, "greeter")
                    with open(programa, "w") as f:
                        f.write(f"#!/usr/bin/python3\nimport sys\nsys.stderr.write({script})\nsys.exit(1)\n")
                    os.chmod(programa, 0o755)
                    r = subprocess.run([lanzador, "comprobar", "greeter", programa], capture_output=True,
                                       text=True, timeout=120)
                    informe = r.stdout.splitlines()
                    i = informe.index("  Lo último que escribió en la salida de errores:")
                    self.assertEqual(informe[i + 1 : i + 1 + len(vistas)], ["  │ " + v for v in vistas], r.stdout)
                    self.assertFalse(informe[i + 1 + len(vistas)].startswith("  │ "), r.stdout)

    def test_a_lower_inherited_limit_is_kept(self):
        # A file size limit the user set lower than the runs' own stays, and comes back after.
        viejo = resource.getrlimit(resource.RLIMIT_FSIZE)
        ejecutar_uno(shell("true"))
        self.assertEqual(resource.getrlimit(resource.RLIMIT_FSIZE), viejo)
        menor = (limites.FICHERO // 4, viejo[1])
        resource.setrlimit(resource.RLIMIT_FSIZE, menor)
        try:
            r = ejecutar_uno(shell(f"head -c {limites.FICHERO} /dev/zero > f; wc -c < f"))
            despues = resource.getrlimit(resource.RLIMIT_FSIZE)
        finally:
            resource.setrlimit(resource.RLIMIT_FSIZE, viejo)
        self.assertEqual(int(r.salida), menor[0])
        self.assertEqual(despues, menor)

    def test_the_argument_vector_reaches_the_program_as_is(self):
        r = ejecutar_uno(holgada(["printf", "%s|", "a;b", "$HOME", "*"], "/usr/bin/printf"))
        self.assertEqual(r.salida, b"a;b|$HOME|*|")

    def test_a_run_on_a_terminal_as_vpl_gives_one(self):
        # Input, output and standard error on one terminal, in the order written (a
        # newline shown as CR LF); every read after the input finds its end. Named as
        # VPL names it, from its working folder.
        script = ('printf "uno\\n"; echo dos >&2; [ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo terminal; '
                  'read a; echo "leido $a"; read b || echo fin; read c || echo "fin otra vez"; echo "$0"')
        r = ejecutar_uno(holgada(["./vpl_test", "-c", script], "/bin/sh", b"hola\n", terminal=True))
        self.assertEqual((r.estado, r.error, r.errores), (0, None, b""))
        self.assertEqual(r.salida, b"uno\r\ndos\r\nterminal\r\nleido hola\r\nfin\r\nfin otra vez\r\n./vpl_test\r\n")

    def test_nothing_it_started_outlives_it(self):
        marca = f"marca-{uuid.uuid4().hex}"
        espera = f"sh -c 'sleep 30; :' {marca}"  # a shell that waits, named by the mark
        # (script, its time limit): those that end leave a child behind; the last is
        # stopped at its limit, long enough for it to have written its line first.
        huidas = [
            (f"{espera} & echo lista", LIMITE),                   # a child left behind
            (f"setsid {espera} & echo lista", LIMITE),            # in a session of its own
            (f"({espera} &) ; echo lista", LIMITE),               # a double fork
            (f"set -m; {espera} & echo lista; sleep 30", 5.0),    # its own process group, at the limit
        ]
        # The mark is seen where it runs. The witness and its sleep go together, and hold
        # none of the test's own descriptors (CTest would wait for their end).
        testigo = subprocess.Popen(["sh", "-c", "sleep 30; :", marca], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        while not vivos(marca):  # its new command line may show a moment late
            self.assertIsNone(testigo.poll())
            time.sleep(0.02)
        os.killpg(testigo.pid, signal.SIGKILL)
        testigo.wait()
        # Big processes, many, that take a while to die once killed at the limit: gone
        # all the same by the time the run's result is given, with and without a cgroup.
        bomba = holgada(["python3", f"-X{marca}", "-c", "import os, time\nprint('lista', flush=True)\n"
                                    "b = bytearray(2**24)\nwhile True:\n    try: os.fork()\n"
                                    "    except OSError: time.sleep(30)\n"], PYTHON, tiempo=5.0)
        a = aislado()
        grupos = a.grupos
        for con in ([True] if grupos else []) + [False]:
            with self.subTest(cgroup=con):
                a.grupos = grupos if con else None
                inicio = time.monotonic()
                try:
                    resultados = ejecutar([shell(h, tiempo=t) for h, t in huidas] + [bomba] * 2)
                    self.assertEqual(vivos(marca), [])
                finally:
                    a.grupos = grupos
                # Not waited for: what was left behind sleeps 30 s (a bound for a busy machine).
                self.assertLess(time.monotonic() - inicio, 20.0)
                for (h, _), r in zip(huidas + [("bomba", None)] * 2, resultados):
                    self.assertEqual(r.salida, b"lista\n", h)


class Sandbox(unittest.TestCase):
    """What a sandboxed run sees; where bwrap cannot run here, these are failures."""

    def setUp(self):
        self.a = aislado()
        self.assertIsNotNone(self.a.bwrap, self.a.motivo)

    def correr(self, script, **opciones):
        return ejecutar_uno(shell(script, **opciones))

    def test_its_folder_is_fresh_private_and_bounded(self):
        a, b = ejecutar([shell("pwd; echo $HOME; ls -A; touch f; ls -A /tmp"), shell("ls -A")])
        self.assertEqual(a.salida, b"/tmp\n/tmp\nf\n")
        self.assertEqual(b.salida, b"")
        r = self.correr("cat /dev/zero > f; echo $?; wc -c < f")
        self.assertEqual(int(r.salida.split()[-1]), limites.FICHERO)

    def test_it_sees_only_the_system_and_itself(self):
        raiz = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
        with tempfile.TemporaryDirectory() as casa:
            prueba = os.path.join(casa, "prueba")
            with open(prueba, "w") as f:
                f.write("#!/bin/sh\nenv | sort; ls /proc/self/fd; ls /programa; echo $0\n"
                        f"ls {raiz} {casa} {os.path.expanduser('~')} 2>&1 >/dev/null | wc -l\n"
                        "touch /usr/x /etc/x /x 2>/dev/null; echo $?\n"
                        "cat /proc/net/dev | tail -n +3 | cut -d: -f1\n"
                        "(exec 3</dev/tty) 2>/dev/null || echo sin terminal\n")
            os.chmod(prueba, 0o755)
            r = ejecutar_uno(holgada(["sorter"], prueba, ejecuta_otros=True))
        self.assertEqual(r.salida.decode().split("\n"), [
            "HOME=/tmp", "LANG=C.UTF-8", f"PATH={aislamiento.PATH}", "PWD=/tmp",
            "0", "1", "2", "3",  # 3 is ls's own folder
            "sorter", "/programa/sorter", "3", "1", "    lo", "sin terminal", ""])

    def test_the_collections_own_files_are_hidden(self):
        # As when it is installed under a system folder: the tree bound read-only, but
        # its programs, cases, tools and docs not there.
        raiz = os.environ["EJERCICIOS_RAIZ"]
        carpetas = aislamiento._propios()
        self.assertIn(os.path.realpath(os.path.join(raiz, "libexec", "ejercicios")), carpetas)
        sistema = aislamiento.SISTEMA
        aislamiento.SISTEMA = sistema + (raiz,)
        try:
            r = self.correr(f"ls {raiz}/bin; for c in " + " ".join(carpetas) + "; do ls -A $c | wc -l; done")
        finally:
            aislamiento.SISTEMA = sistema
        self.assertEqual(r.salida.split(), [b"ejercicios"] + [b"0"] * len(carpetas), r)

    def test_an_install_removed_meanwhile_is_no_longer_hidden_over(self):
        # A copy of the collection under a bound folder, hidden while it exists; once it
        # is removed (uninstalled while a class runs) the runs still start.
        with tempfile.TemporaryDirectory() as sistema:
            os.chmod(sistema, 0o755)  # as a system folder: root's runs are nobody's
            copia = os.path.join(sistema, "share", "ejercicios")
            os.makedirs(os.path.join(copia, "cases"))
            propios, antes = aislamiento._propios, aislamiento.SISTEMA
            aislamiento._propios = lambda: [copia]
            aislamiento.SISTEMA = antes + (sistema,)
            try:
                oculta = self.correr(f"ls -A {copia} | wc -l")
                shutil.rmtree(copia)
                quitada = self.correr(f"ls -A {sistema}/share | wc -l")
            finally:
                aislamiento._propios, aislamiento.SISTEMA = propios, antes
        self.assertEqual((oculta.error, oculta.salida), (None, b"0\n"))
        self.assertEqual((quitada.error, quitada.salida), (None, b"0\n"))

    def test_processes_are_capped_per_run_with_or_without_a_cgroup(self):
        otros = [subprocess.Popen(["sleep", "30"]) for _ in range(100)]  # not counted
        grupos = self.a.grupos
        try:
            con = ejecutar_uno(holgada(["python3", "-c", BOMBA], PYTHON))
            self.a.grupos = None
            sin = ejecutar_uno(holgada(["python3", "-c", BOMBA], PYTHON))
        finally:
            self.a.grupos = grupos
            for p in otros:
                p.kill()
                p.wait()
        for r in ([con] if grupos else []) + [sin]:  # as root too: the runs go as nobody
            # The cap, less the sandbox's own processes: the user's hundred others not counted.
            self.assertIn(int(r.salida), range(limites.PROCESOS - 4, limites.PROCESOS))

    def test_every_writable_folder_is_bounded(self):
        # (folder, the most it takes): its root, /programa and /dev read-only.
        tabla = [("/", 0), ("/programa", 0), ("/dev", 0), ("/dev/shm", aislamiento.limites.COMPARTIDA),
                 ("/tmp", limites.DISCO)]
        script = "; ".join(f"head -c 100000000 /dev/zero > {d}/f 2>/dev/null; ls -l {d}/f 2>/dev/null | "
                           "awk '{print $5}' | grep . || echo 0; rm -f " + f"{d}/f" for d, _ in tabla)
        r = self.correr(script)
        tamanos = [int(t) for t in r.salida.split()]
        for (carpeta, limite), tamano in zip(tabla, tamanos):
            with self.subTest(carpeta):
                self.assertLessEqual(tamano, limite)
        self.assertEqual(len(tamanos), len(tabla), r)

    def test_runs_of_two_submissions_share_no_lock(self):
        # One run takes a lock on each file it sees of the system, of the sandbox and of
        # the machine's devices (where it can take one at all), then stops itself; the
        # other, of another submission (another checker's), started once the first is
        # seen stopped, never finds one of them taken.
        ficheros = ["/etc/passwd", "/usr/bin/sh", f"{aislamiento.AYUDANTE}/vigia",
                    "/programa/sorter", "/dev/null", "/dev/zero", "/dev/urandom"]
        marca = f"cerrojos-{uuid.uuid4().hex}"
        codigo = f"""import errno, fcntl, os, signal, sys
abiertos = [open(f, "rb") for f in {ficheros!r}]
def cerrar(f, como):
    try:
        fcntl.flock(f, como)
        return "libre"
    except OSError as e:
        return "sin cerrojos" if e.errno == errno.ENOLCK else "ocupado"
if sys.argv[1] == "tener":
    print(" ".join(cerrar(f, fcntl.LOCK_EX) != "ocupado" and "tengo" or "no" for f in abiertos), flush=True)
    os.kill(os.getpid(), signal.SIGSTOP)  # its locks held until the test lets it go on
else:
    for f in abiertos:
        print(cerrar(f, fcntl.LOCK_EX | fcntl.LOCK_NB).replace(" ", "-"))
"""
        with tempfile.TemporaryDirectory() as carpeta:
            os.chmod(carpeta, 0o755)
            entregas = []
            for nombre in ("una", "otra"):  # two submissions: two files
                entregas.append(os.path.join(carpeta, nombre))
                with open(entregas[-1], "w") as f:
                    f.write("#!/usr/bin/python3\n" + codigo)
                os.chmod(entregas[-1], 0o755)
            tener = subprocess.Popen([PYTHON, "-c", CORRER, entregas[0], "tener", marca], stdout=subprocess.PIPE,
                                     text=True, start_new_session=True)
            try:
                while not parados(marca):
                    self.assertIsNone(tener.poll(), "the run that takes the locks ended first")
                    time.sleep(0.01)
                probar = ejecutar_uno(holgada(["sorter", "probar"], entregas[1]))
            finally:
                for pid in vivos(marca):
                    os.kill(int(pid), signal.SIGCONT)
                salida, _ = tener.communicate(timeout=300)
        tener = json.loads(salida)
        self.assertEqual(tener["salida"].split(), ["tengo"] * len(ficheros), tener)
        self.assertNotIn(b"ocupado", probar.salida, probar)
        self.assertEqual(len(probar.salida.split()), len(ficheros), probar)

    def test_a_checked_program_cannot_reach_its_init_nor_get_out(self):
        # (what it tries, as Python; the errno it must get). Afterwards it writes «exit 0»
        # wherever it could and dies by SIGSEGV: the signal is what is told.
        tabla = [
            ("os.listdir('/proc/1/fd')", "EACCES"),          # its init's descriptors
            ("os.open('/proc/1/fd/3', os.O_WRONLY)", "EACCES"),  # the report among them
            ("open('/proc/1/mem', 'rb')", "EACCES"),
            ("libc.ptrace(16, 1, 0, 0)", "EPERM"),            # PTRACE_ATTACH
            ("libc.ptrace(16, ctypes.c_long(2**32 + 1), 0, 0)", "EPERM"),  # the kernel takes 1
            ("libc.ptrace(0x4206, 1, 0, 0)", "EPERM"),        # PTRACE_SEIZE
            ("libc.unshare(0x10000000)", "EPERM"),            # CLONE_NEWUSER
            ("libc.unshare(0x10000000 | 0x20000)", "EPERM"),  # and CLONE_NEWNS
            ("hijo(libc.syscall(CLONE, 0x10000000 | signal.SIGCHLD, 0, 0, 0, 0))", "EPERM"),
            ("libc.syscall(435, 0, 0)", "ENOSYS"),            # clone3, whose flags the filter cannot read
            ("hijo(os.fork())", "hecho"),                      # a plain fork still works
            ("os.execv('/bin/sh', ['sh', '-c', 'echo escapó'])", "EPERM"),
            ("os.execv('/usr/bin/env', ['env', 'true'])", "EPERM"),
            ("os.execve(memoria('/programa/sorter'), ['sorter'], {})", "EPERM"),  # fexecve of a copy
            ("os.utime('/dev/null')", "EPERM"),
            ("os.utime('/dev/zero')", "EPERM"),
        ]
        sonda = f"""#!/usr/bin/python3
import ctypes, errno, os, signal
libc = ctypes.CDLL(None, use_errno=True)
CLONE = {{"x86_64": 56, "aarch64": 220}}[os.uname().machine]
def hijo(pid):
    if pid == 0:
        os._exit(0)
    if pid > 0:
        os.waitpid(pid, 0)
    return pid
def memoria(ruta):
    fd = os.memfd_create("copia")
    with open(ruta, "rb") as f:
        os.write(fd, f.read())
    return fd
for intento in {[t for t, _ in tabla]!r}:
    try:
        ctypes.set_errno(0)
        r = eval(intento)
        print("hecho" if not isinstance(r, int) or r >= 0 else errno.errorcode[ctypes.get_errno()], flush=True)
    except OSError as e:
        print(errno.errorcode[e.errno], flush=True)
for n in range(64):
    try:
        os.write(os.open(f"/proc/1/fd/{{n}}", os.O_WRONLY), b"exit 0\\n")
    except OSError:
        pass
os.kill(os.getpid(), signal.SIGSEGV)
"""
        antes = os.stat("/dev/null").st_mtime_ns
        with tempfile.TemporaryDirectory() as carpeta:
            for nombre, texto in (("sorter", sonda), ("env", sonda.replace("/usr/bin/python3", "/usr/bin/env python3"))):
                with self.subTest(nombre):
                    programa = os.path.join(carpeta, nombre)
                    with open(programa, "w") as f:
                        f.write(texto)
                    os.chmod(programa, 0o755)
                    r = ejecutar_uno(holgada(["sorter"], programa))
                    for (intento, esperado), obtenido in zip(tabla, r.salida.decode().splitlines()):
                        self.assertEqual(obtenido, esperado, intento)
                    self.assertEqual(len(r.salida.splitlines()), len(tabla), r)
                    self.assertEqual((r.estado, r.senal, r.error), (None, signal.SIGSEGV, None), r)
        self.assertEqual(os.stat("/dev/null").st_mtime_ns, antes)

    def test_only_a_checked_program_is_kept_from_starting_others(self):
        # (request, its output): a compile (given files to work on) or a request that
        # says so may start programs; a checked program's exec fails.
        with tempfile.TemporaryDirectory() as carpeta:
            fichero = os.path.join(carpeta, "f")
            with open(fichero, "w") as f:
                f.write("dentro\n")
            guion = "cat f 2>/dev/null || echo no"
            tabla = [
                (holgada(["sh", "-c", guion], "/bin/sh", enlaces=[aislamiento.Enlace(fichero, "f")]),
                 b"dentro\n"),
                (holgada(["sh", "-c", guion], "/bin/sh", enlaces=[aislamiento.Enlace(fichero, "f")],
                                    ejecuta_otros=False), b"no\n"),
                (holgada(["sh", "-c", "echo hola | cat"], "/bin/sh", ejecuta_otros=True), b"hola\n"),
                (holgada(["sh", "-c", "echo hola | cat; echo $?"], "/bin/sh"), b"126\n"),
            ]
            for (peticion, salida), r in zip(tabla, ejecutar([p for p, _ in tabla])):
                with self.subTest(peticion.argv[-1], enlaces=bool(peticion.enlaces), otros=peticion.ejecuta_otros):
                    self.assertEqual(r.salida, salida, r)

    def test_a_sandbox_that_cannot_start_is_tried_again_then_blamed_on_the_machine(self):
        # The layout the runs were built from names an install that is gone by the time
        # bwrap mounts over it (as when another copy of the collection is removed just
        # then): bwrap fails before the program starts. (times it fails; its result)
        mandato = aislamiento._mandato
        tabla = [(1, b"hola\n", False), (2, b"", True)]
        for veces, salida, maquina in tabla:
            with self.subTest(veces=veces):
                quedan = [veces]

                def caduco(fijo):
                    if quedan[0] <= 0:
                        return mandato(fijo)
                    quedan[0] -= 1
                    ida = "/usr/share/ejercicios-ida/share/ejercicios"
                    return mandato(fijo) + ["--size", "4096", "--tmpfs", ida, "--remount-ro", ida]
                aislamiento._mandato = caduco
                try:
                    r = self.correr("echo hola")
                finally:
                    aislamiento._mandato = mandato
                self.assertEqual((r.salida, r.maquina, r.estado is None), (salida, maquina, maquina), r)
                if maquina:
                    self.assertIn("Can't mkdir", r.error)
                    self.assertIn("no se pudo ejecutar", limites.motivo(r, 2.0))

    def test_memory_is_capped_per_run(self):
        if not self.a.grupos:
            self.skipTest("no cgroup can be written here: " + self.a.resumen())
        r = ejecutar_uno(
            holgada(["python3", "-c", "b = []\nwhile True: b.append(bytearray(2**24))"], PYTHON))
        self.assertTrue(r.memoria, r)


# Probes of what the helper takes from a run, each a program that prints what it found
# (run by Probes below). The limits: each raised as far as it will go, soft to hard and
# both to unlimited.
SONDA_LIMITES = """#!/usr/bin/python3
import json, resource
vistos = {}
for nombre in ("FSIZE", "CORE", "NPROC", "AS"):
    cual = getattr(resource, "RLIMIT_" + nombre)
    for pedido in ((resource.RLIM_INFINITY,) * 2, (resource.getrlimit(cual)[1],) * 2):
        try:
            resource.setrlimit(cual, pedido)
        except (ValueError, OSError):
            pass
    vistos[nombre] = list(resource.getrlimit(cual))
print(json.dumps(vistos))
"""
# Every kind of lock, each on a file of its own (where one is let through, no other waits
# for it): record locks, blocking or not, of the process or of the open file, and flock.
SONDA_CERROJOS = """#!/usr/bin/python3
import errno, fcntl, json, struct
def intento(nombre, hacer):
    try:
        hacer(open(nombre, "w+b"))
        return "hecho"
    except OSError as e:
        return errno.errorcode[e.errno]
registro = struct.pack("hhqqi4x", fcntl.F_WRLCK, 0, 0, 0, 0)
vistos = {orden: intento(orden, lambda f: fcntl.fcntl(f, getattr(fcntl, orden), registro))
          for orden in ("F_SETLK", "F_SETLKW", "F_OFD_SETLK", "F_OFD_SETLKW")}
vistos["flock"] = intento("flock", lambda f: fcntl.flock(f, fcntl.LOCK_EX))
print(json.dumps(vistos))
"""
# A grandchild orphaned (its parent gone), which the run's init reaps, ends before the
# program: the program's end is still its own (3, after «fin»). Each waits for a state:
# the grandchild for its new parent, the program for the grandchild to be reaped.
SONDA_HUERFANO = """#!/usr/bin/python3
import os, sys, time
leer, escribir = os.pipe()
hijo = os.fork()
if hijo == 0:
    padre = os.getpid()
    nieto = os.fork()
    if nieto == 0:
        os.write(escribir, str(os.getpid()).encode() + b"\\n")
        while os.getppid() == padre:
            time.sleep(0.001)
        os._exit(7)
    os._exit(0)
os.waitpid(hijo, 0)
nieto = int(os.read(leer, 100))
while True:
    try:
        os.kill(nieto, 0)  # a zombie is still there: only its reaping ends this
    except ProcessLookupError:
        break
    time.sleep(0.001)
print("fin", flush=True)
sys.exit(3)
"""
SONDA_GRUPOS = """#!/usr/bin/python3
import json
import os
print(os.getgroups())
"""
# A run through the runner in a process of its own (as the user the test asks for, with
# the arguments it gives): the isolation chosen there, and what the run gave.
CORRER = """import json, sys
from learners.ejecucion import aislamiento, ejecucion
a = aislamiento.elegir()
bwrap, cgroup = bool(a.bwrap), bool(a.grupos)
try:
    r = ejecucion.ejecutar_uno(ejecucion.Peticion(["sorter", *sys.argv[2:]], sys.argv[1], tiempo=60), a)
finally:
    a.cerrar()
print(json.dumps({"bwrap": bwrap, "cgroup": cgroup, "estado": r.estado, "senal": r.senal,
                  "salida": r.salida.decode(), "errores": r.errores.decode(errors="replace"), "error": r.error}))
"""


class Probes(unittest.TestCase):
    """What the helper takes from a sandboxed run, each seen by a probe program run
    through the runner: as root (with supplementary groups of its own, which its runs
    must not keep) and as the unprivileged user nobody."""

    # (who, setpriv's options)
    QUIENES = [("root", ["--groups=4,24"]),
               ("nobody", ["--reuid=65534", "--regid=65534", "--clear-groups"])]

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("runs as root and as nobody: needs root")
        cls.carpeta = tempfile.mkdtemp()
        os.chmod(cls.carpeta, 0o755)  # nobody reads the probes
        cls.vistos = {}
        sondas = {"límites": SONDA_LIMITES, "cerrojos": SONDA_CERROJOS, "huérfano": SONDA_HUERFANO,
                  "grupos": SONDA_GRUPOS}
        for nombre, texto in sondas.items():
            ruta = os.path.join(cls.carpeta, nombre)
            with open(ruta, "w") as f:
                f.write(texto)
            os.chmod(ruta, 0o755)
            for quien, opciones in cls.QUIENES:
                r = subprocess.run(["setpriv", *opciones, "--", PYTHON, "-c", CORRER, ruta], capture_output=True,
                                   text=True, cwd="/tmp", env=dict(os.environ, HOME="/tmp"), timeout=300)
                cls.vistos[nombre, quien] = (r.returncode, r.stdout, r.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.carpeta)

    def visto(self, sonda, quien):
        estado, salida, errores = self.vistos[sonda, quien]
        self.assertEqual(estado, 0, errores)
        r = json.loads(salida)
        self.assertTrue(r["bwrap"], r)
        return r

    def test_limits_cannot_be_raised_back(self):
        for quien, _ in self.QUIENES:
            with self.subTest(quien):
                r = self.visto("límites", quien)
                self.assertEqual((r["estado"], r["error"]), (0, None), r)
                vistos = json.loads(r["salida"])
                # (limit, its value soft and hard; None where a cgroup bounds it instead)
                for limite, valor in [("FSIZE", limites.FICHERO), ("CORE", 0),
                                      ("NPROC", None if r["cgroup"] else limites.PROCESOS),
                                      ("AS", None if r["cgroup"] else limites.MEMORIA_VIRTUAL)]:
                    if valor is not None:
                        self.assertEqual(vistos[limite], [valor, valor], limite)

    def test_no_lock_of_any_kind(self):
        for quien, _ in self.QUIENES:
            with self.subTest(quien):
                r = self.visto("cerrojos", quien)
                self.assertEqual((r["estado"], r["error"]), (0, None), r)
                vistos = json.loads(r["salida"])
                self.assertEqual(vistos, dict.fromkeys(vistos, "ENOLCK"))
                self.assertEqual(len(vistos), 5)

    def test_an_orphan_reaped_is_not_the_programs_end(self):
        for quien, _ in self.QUIENES:
            with self.subTest(quien):
                r = self.visto("huérfano", quien)
                self.assertEqual((r["estado"], r["senal"], r["salida"], r["error"]), (3, None, "fin\n", None), r)

    def test_a_run_started_by_root_keeps_none_of_its_groups(self):
        r = self.visto("grupos", "root")
        self.assertEqual((r["estado"], r["salida"]), (0, "[]\n"), r)


class Installation(unittest.TestCase):
    """A helper that is missing, or that cannot filter the program's calls here: never a
    sandbox without its filter, never a quiet fall back to unisolated runs."""

    def test_a_missing_helper_is_an_incomplete_install(self):
        construido = os.environ["EJERCICIOS_RAIZ"]
        with tempfile.TemporaryDirectory() as raiz:
            os.symlink(os.path.join(construido, "share"), os.path.join(raiz, "share"))
            os.mkdir(os.path.join(raiz, "libexec"))
            os.symlink(os.path.join(construido, "libexec", "ejercicios"), os.path.join(raiz, "libexec", "ejercicios"))
            r = subprocess.run([sys.executable, os.path.join(construido, "share", "ejercicios", "learners", "ejercicios.py"),
                                "comprobar", "sorter", "/bin/true"], env=dict(os.environ, EJERCICIOS_RAIZ=raiz),
                               stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        self.assertEqual((r.returncode, r.stdout), (2, ""), r.stderr)
        self.assertIn("la instalación está incompleta: falta el ayudante", r.stderr)
        self.assertNotIn("sin aislar", r.stderr)
        self.assertNotIn("Para ver cómo se usa", r.stderr)

    def test_a_helper_without_its_filter_isolates_nothing(self):
        # (what the helper says before it starts nothing, what the reason must hold)
        tabla = [("vigia: no seccomp filter is written for this processor", "para este procesador"),
                 ("vigia: seccomp: Invalid argument", "no acepta el filtro")]
        for mensaje, motivo in tabla:
            with self.subTest(mensaje), tempfile.TemporaryDirectory() as carpeta:
                vigia = os.path.join(carpeta, "vigia")
                with open(vigia, "w") as f:
                    f.write(f"#!/bin/sh\necho '{mensaje}' >&2\nexit 125\n")
                os.chmod(vigia, 0o755)
                bwrap, dicho = aislamiento._bwrap(vigia)
                self.assertIsNone(bwrap)
                self.assertIn(motivo, dicho)


class Isolation(unittest.TestCase):
    """What the reports say of the isolation, and the cgroups made where swap is not counted."""

    def test_the_json_tells_which_memory_limit_applies(self):
        con = cgroups.Cgroups("v2", {}, {})
        # (its cgroups, the memory field, the address-space field)
        tabla = [(con, limites.MEMORIA, None), (None, None, limites.MEMORIA_VIRTUAL)]
        for grupos, memoria, virtual in tabla:
            with self.subTest(cgroup=bool(grupos)):
                j = aislamiento.Aislamiento("/usr/bin/bwrap", None, grupos).json()
                self.assertEqual((j["cgroup"], j["memory"], j["address_space"]),
                                 (grupos and "v2", memoria, virtual))

    def test_a_cgroup_is_made_where_swap_is_not_counted(self):
        # (hierarchy, its limits, the one that cannot be written here)
        tabla = [("memory", [("memory.limit_in_bytes", "1"), ("memory.memsw.limit_in_bytes", "1")],
                  "memory.memsw.limit_in_bytes"),
                 ("v2", [("pids.max", "1"), ("memory.max", "1"), ("memory.swap.max", "0")], "memory.swap.max")]
        escribir = cgroups._escribir

        def sin_swap(ruta, texto):
            if os.path.basename(ruta) in cgroups.SIN_CUENTA_DE_SWAP:
                raise PermissionError(ruta)
            escribir(ruta, texto)
        cgroups._escribir = sin_swap
        try:
            for clave, limites_, falla in tabla:
                with self.subTest(clave), tempfile.TemporaryDirectory() as base:
                    grupo = cgroups.Cgroups("v1", {clave: base}, {}, {clave: limites_}).nuevo()
                    (carpeta,) = grupo.carpetas
                    self.assertEqual(sorted(os.listdir(carpeta)), sorted(f for f, _ in limites_ if f != falla))
        finally:
            cgroups._escribir = escribir


class Sanitizer(unittest.TestCase):
    """A correct program built with AddressSanitizer passes where a cgroup caps memory; where
    only a per-process address-space limit can, the report says that is why it fails."""

    def test_a_sanitizer_build(self):
        from learners.casos import dialogos
        from learners.comprobacion import veredictos
        peticion = holgada(["sorter"], os.environ["SANITIZADO"], b"5\n4\n3\n2\n1\n")
        prueba = dialogos.DialogoEsperado("prueba", "ejercicio", [], peticion.entrada, b"", 0)
        a = aislado()
        if a.grupos:
            r = ejecutar_uno(peticion)
            self.assertEqual(r.estado, 0, r.errores[-300:])
        grupos, a.grupos = a.grupos, None
        try:
            r = ejecutar_uno(peticion)
        finally:
            a.grupos = grupos
        self.assertIn("AddressSanitizer", veredictos.motivo(prueba, r, 2.0))


class WithoutSandbox(unittest.TestCase):
    """Where bwrap cannot run: a folder of its own, removed afterwards even when made
    read-only, and limits per process that never count the user's other processes."""

    @classmethod
    def setUpClass(cls):
        sin_aislar()

    def test_a_fresh_folder_removed_afterwards(self):
        a, b = ejecutar([shell("pwd; ls -A; mkdir -p d/e; touch d/e/f; chmod 0 d/e d"), shell("pwd")])
        carpeta = a.salida.decode().splitlines()[0]
        self.assertEqual(a.salida.decode().splitlines()[1:], [])
        self.assertNotEqual(carpeta, b.salida.decode().strip())
        self.assertFalse(os.path.exists(carpeta))

    def test_the_tools_own_environment_stays_theirs(self):
        (r,) = ejecutar([shell('echo "${PYTHONPATH-no}:${EJERCICIOS_RAIZ-no}:${HOME:+home}"')])
        self.assertIn("PYTHONPATH", os.environ)  # CTest gives the tests the tools' own
        self.assertEqual(r.salida, b"no:no:home\n")

    def test_what_ends_a_run_is_told_as_with_the_sandbox(self):
        # (script, exit status, signal, what the verdict says): a signal is its name.
        tabla = [("kill -SEGV $$", None, signal.SIGSEGV, "terminó por la señal SIGSEGV"),
                 ("kill -FPE $$", None, signal.SIGFPE, "terminó por la señal SIGFPE"),
                 ("exit 3", 3, None, None)]
        for (script, estado, senal, motivo), r in zip(tabla, ejecutar([shell(s) for s, *_ in tabla])):
            with self.subTest(script):
                self.assertEqual((r.estado, r.senal, limites.motivo(r, 2.0)), (estado, senal, motivo), r)

    def test_limits_per_process(self):
        fichero, memoria = ejecutar([
            shell(f"head -c {limites.FICHERO + 1} /dev/zero > f; wc -c < f"),
            holgada(["python3", "-c", f"bytearray({limites.MEMORIA_VIRTUAL})"], PYTHON),
        ])
        self.assertEqual(int(fichero.salida), limites.FICHERO)
        self.assertIn(b"MemoryError", memoria.errores)


if __name__ == "__main__":
    unittest.main(verbosity=2)
