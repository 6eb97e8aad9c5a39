#!/usr/bin/env python3
"""The runner every checked program goes through: what ends a run, the sandbox it runs
in (what it sees and what it can touch), its limits, and what is left of it afterwards
(nothing). The same table runs with the sandbox and, forced, without it."""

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


def shell(script, entrada=b"", tiempo=5.0):
    return ejecucion.Peticion(["sh", "-c", script], "/bin/sh", entrada, tiempo)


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
            (ejecucion.Peticion(["yes"], "/usr/bin/yes"), limites.SALIDA, None, None),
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
        self.assertLess(time.monotonic() - inicio, 4.0)  # a hang, not a speed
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
        r = ejecutar_uno(ejecucion.Peticion(
            ["sh", "-c", "seq 100000; seq 200000 >&2; echo fin >&2"], "/bin/sh", guardar=10))
        self.assertEqual((r.estado, r.salida), (0, b"1\n2\n3\n4\n5\n"))
        self.assertTrue(r.errores.endswith(b"200000\nfin\n"))
        self.assertEqual(len(r.errores), limites.ERRORES_GUARDADOS)
        self.assertTrue(r.errores_cortados)

    def test_the_time_limit_fires_in_time(self):
        # One that sleeps and one that keeps writing, side by side: each run is over once
        # its limit has passed and before twice the limit.
        scripts = ["sleep 30", "while :; do echo x; sleep 0.001; done"]
        fin = {}
        inicio = time.monotonic()
        resultados = ejecutar([shell(s, tiempo=2.0) for s in scripts],
                                        avance=lambda i: fin.setdefault(i, time.monotonic() - inicio))
        for i, (script, r) in enumerate(zip(scripts, resultados)):
            with self.subTest(script):
                self.assertEqual(r.limite, limites.TIEMPO)
                self.assertGreaterEqual(fin[i], 2.0)
                self.assertLess(fin[i], 4.0)

    def test_errors_kept_are_exactly_the_last_ones(self):
        limite = limites.ERRORES_GUARDADOS
        tamanos = [limite - 1, limite, limite + 1, 3 * limite + 7]
        escribe = "import sys; sys.stderr.buffer.write(bytes(i % 251 for i in range({})))"
        resultados = ejecutar([ejecucion.Peticion(["python3", "-c", escribe.format(n)], PYTHON)
                                         for n in tamanos])
        for n, r in zip(tamanos, resultados):
            with self.subTest(n):
                self.assertEqual(r.errores, bytes(i % 251 for i in range(n))[-limite:])
                self.assertEqual(r.errores_cortados, n > limite)

    def test_the_report_shows_the_last_lines_of_errors(self):
        # (standard error, what the report shows of it): the last 8 lines, "…" when some were left out.
        tabla = [
            ("seq 20", ["…"] + [f"{i}↵" for i in range(13, 21)]),
            ("seq 8", [f"{i}↵" for i in range(1, 9)]),
            # More than is kept: a cut is told even where the lines kept are many.
            ("seq 100000", ["…"] + [f"{i}↵" for i in range(99993, 100001)]),
            # One long line, cut at the front: "…" though it is the only line.
            (f"head -c {2 * limites.ERRORES_GUARDADOS} /dev/zero | tr '\\0' x; echo", ["…", "x" * 100 + "…"]),
        ]
        lanzador = os.path.join(os.environ["EJERCICIOS_RAIZ"], "bin", "ejercicios")
        with tempfile.TemporaryDirectory() as carpeta:
            for script, vistas in tabla:
                with self.subTest(script):
                    programa = os.path.join(carpeta, "greeter")
                    with open(programa, "w") as f:
                        f.write(f"#!/bin/sh\n({script}) >&2\nexit 1\n")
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
        r = ejecutar_uno(ejecucion.Peticion(["printf", "%s|", "a;b", "$HOME", "*"], "/usr/bin/printf"))
        self.assertEqual(r.salida, b"a;b|$HOME|*|")

    def test_a_run_on_a_terminal_as_vpl_gives_one(self):
        # Input, output and standard error on one terminal, in the order written (a
        # newline shown as CR LF); every read after the input finds its end. Named as
        # VPL names it, from its working folder.
        script = ('printf "uno\\n"; echo dos >&2; [ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo terminal; '
                  'read a; echo "leido $a"; read b || echo fin; read c || echo "fin otra vez"; echo "$0"')
        r = ejecutar_uno(ejecucion.Peticion(["./vpl_test", "-c", script], "/bin/sh", b"hola\n", terminal=True))
        self.assertEqual((r.estado, r.error, r.errores), (0, None, b""))
        self.assertEqual(r.salida, b"uno\r\ndos\r\nterminal\r\nleido hola\r\nfin\r\nfin otra vez\r\n./vpl_test\r\n")

    def test_nothing_it_started_outlives_it(self):
        marca = f"marca-{uuid.uuid4().hex}"
        espera = f"sh -c 'sleep 30; :' {marca}"  # a shell that waits, named by the mark
        huidas = [
            f"{espera} & echo lista",                             # a child left behind
            f"setsid {espera} & echo lista",                      # in a session of its own
            f"({espera} &) ; echo lista",                         # a double fork
            f"set -m; {espera} & echo lista; sleep 30",           # its own process group, at the limit
        ]
        # The mark is seen where it runs. The witness and its sleep go together, and hold
        # none of the test's own descriptors (CTest would wait for their end).
        testigo = subprocess.Popen(["sh", "-c", "sleep 30; :", marca], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        for _ in range(100):  # a busy machine may show its new command line a moment late
            if vivos(marca):
                break
            time.sleep(0.02)
        self.assertTrue(vivos(marca))
        os.killpg(testigo.pid, signal.SIGKILL)
        testigo.wait()
        inicio = time.monotonic()
        resultados = ejecutar([shell(h, tiempo=1.0) for h in huidas])
        self.assertLess(time.monotonic() - inicio, 3.0)
        for h, r in zip(huidas, resultados):
            with self.subTest(h):
                self.assertEqual(r.salida, b"lista\n")
        self.assertEqual(vivos(marca), [])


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
            r = ejecutar_uno(ejecucion.Peticion(["sorter"], prueba))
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
        self.assertEqual(r.salida.split(), [b"ejercicios"] + [b"0"] * len(carpetas))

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
            con = ejecutar_uno(ejecucion.Peticion(["python3", "-c", BOMBA], PYTHON, tiempo=3))
            self.a.grupos = None
            sin = ejecutar_uno(ejecucion.Peticion(["python3", "-c", BOMBA], PYTHON, tiempo=3))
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
        # the machine's devices (where it can take one at all); the other, of another
        # submission, never finds one of them taken.
        ficheros = ["/etc/passwd", "/usr/bin/sh", f"{aislamiento.AYUDANTE}/vigia",
                    "/programa/sorter", "/dev/null", "/dev/zero", "/dev/urandom"]
        codigo = f"""import errno, fcntl, sys, time
abiertos = [open(f, "rb") for f in {ficheros!r}]
def cerrar(f, como):
    try:
        fcntl.flock(f, como)
        return "libre"
    except OSError as e:
        return "sin cerrojos" if e.errno == errno.ENOLCK else "ocupado"
if sys.argv[1] == "tener":
    print(" ".join(cerrar(f, fcntl.LOCK_EX) != "ocupado" and "tengo" or "no" for f in abiertos), flush=True)
    time.sleep(3)
else:
    time.sleep(1)
    for f in abiertos:
        print(cerrar(f, fcntl.LOCK_EX | fcntl.LOCK_NB).replace(" ", "-"))
"""
        with tempfile.TemporaryDirectory() as carpeta:
            entregas = []
            for nombre in ("una", "otra"):  # two submissions: two files
                entregas.append(os.path.join(carpeta, nombre))
                with open(entregas[-1], "w") as f:
                    f.write("#!/usr/bin/python3\n" + codigo)
                os.chmod(entregas[-1], 0o755)
            tener, probar = ejecutar([ejecucion.Peticion(["sorter", "tener"], entregas[0], tiempo=5),
                                                ejecucion.Peticion(["sorter", "probar"], entregas[1], tiempo=5)])
        self.assertEqual(tener.salida.split(), [b"tengo"] * len(ficheros), tener)
        self.assertNotIn(b"ocupado", probar.salida, probar)
        self.assertEqual(len(probar.salida.split()), len(ficheros), probar)

    def test_memory_is_capped_per_run(self):
        if not self.a.grupos:
            self.skipTest("no cgroup can be written here: " + self.a.resumen())
        r = ejecutar_uno(
            ejecucion.Peticion(["python3", "-c", "b = []\nwhile True: b.append(bytearray(2**24))"], PYTHON))
        self.assertTrue(r.memoria, r)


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
        peticion = ejecucion.Peticion(["sorter"], os.environ["SANITIZADO"], b"5\n4\n3\n2\n1\n")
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

    def test_limits_per_process(self):
        fichero, memoria = ejecutar([
            shell(f"head -c {limites.FICHERO + 1} /dev/zero > f; wc -c < f"),
            ejecucion.Peticion(["python3", "-c", f"bytearray({limites.MEMORIA_VIRTUAL})"], PYTHON),
        ])
        self.assertEqual(int(fichero.salida), limites.FICHERO)
        self.assertIn(b"MemoryError", memoria.errores)


if __name__ == "__main__":
    unittest.main(verbosity=2)
