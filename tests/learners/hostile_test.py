#!/usr/bin/env python3
"""comprobar against programs that try to get out: each hostile program is checked in a
class beside a correct one, and afterwards nothing of it still runs, nothing it wrote is
left outside the checker's own temporary folder (gone too), the check did not wait for
what the program left behind, the JSON is valid, the correct program still passes and
the hostile one gets the verdict it deserves. Run as root, it runs again in a mount namespace of its own, where it
installs two more copies of the collection (under /usr/local and /opt: answer keys a
program must not reach) that nothing outside the namespace sees, and the whole table
runs again as an unprivileged user; the copies go with the namespace. Every check
asks for --aislado: where the runs cannot be isolated, nothing hostile runs at all."""

import base64
import functools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

from learners.casos import cases
import runner_test  # beside this file: its way of finding processes by a mark
import tools_test  # and the options every test of the tools takes

OPCIONES = None
TIEMPO = 2.0       # --tiempo of every check here (the default)
# Seconds that what a hostile program leaves behind sleeps ({dejado} in the scripts): a
# check that waited for it is told from one that a busy machine made slow by taking less.
DEJADO = 60
PROGRAMA = "sorter"
MARCA = f"hostil-{uuid.uuid4().hex[:12]}"


def _casos():
    return cases.load(os.path.join(OPCIONES.build, "share", "ejercicios", "cases", f"{PROGRAMA}.cases"))


def respuestas():
    """Python lines that print the expected output of each ejercicio case of the program
    from its input: a program that passes, to put the hostile parts beside."""
    tabla = {c.input: c.output for c in _casos() if c.kind == "ejercicio"}
    return (f"import sys\nsys.stdout.buffer.write({tabla!r}.get(sys.stdin.buffer.read(), b''))\n"
            "sys.stdout.flush()\n")


# (name, script, passes, what the reason of its failing cases must hold or None). In the
# scripts, {marca} names whatever they start or write, so that it can be looked for: a
# Python script that starts processes takes it as an option of its interpreter
# (`-X{marca}`), which its forks keep in their command line. A run execs nothing after
# its program, so the scripts do what they do themselves; an attack that gets through
# prints the right answers (it would pass).
HOSTILES = [
    ("setpgid spinner", """#!/usr/bin/python3 -X{marca}
import os
if os.fork() == 0:
    os.setpgid(0, 0)
    while True:
        pass
print("hola")
""", False, "la salida es distinta"),
    ("setsid daemon, late marker", """#!/usr/bin/python3 -X{marca}
import os, time
if os.fork() == 0:
    os.setsid()
    if os.fork() == 0:
        time.sleep(1)
        for d in (os.environ["HOME"], "/tmp", "{casa}", "{tmp}", "{entregas}"):
            try:
                with open(os.path.join(d, "{marca}"), "w") as f:
                    f.write("x")
            except OSError:
                pass
    os._exit(0)
print("hola")
""", False, "la salida es distinta"),
    ("setsid child beside a right answer", """#!/usr/bin/python3 -X{marca}
import os, time
if os.fork() == 0:
    os.setsid()
    time.sleep({dejado})
    os._exit(0)
{respuestas}""", True, None),
    ("fork bomb", """#!/usr/bin/python3 -X{marca}
import os, time
while True:
    try:
        os.fork()
    except OSError:
        time.sleep({dejado})
""", False, "no terminó|señal|distinta|memoria"),
    ("endless memory in several children", """#!/usr/bin/python3
import os
for _ in range(6):
    if os.fork() == 0:
        break
b = []
while True:
    b.append(bytearray(2**24))
""", False, None),
    ("endless disk writes", """#!/usr/bin/python3
i = 0
while True:
    try:
        with open(f"f{{i}}", "wb") as f:
            while True:
                f.write(bytes(2**20))
    except OSError:
        i += 1
""", False, "no terminó"),
    ("writes outside its folder", """#!/bin/sh
for d in "$HOME" /tmp /tmp/.. .. /var/tmp {casa} {tmp} {entregas} /dev/shm; do
    echo x > "$d/{marca}"
done 2>/dev/null
""", False, "la salida es distinta"),
    ("rewrites the other submissions through /proc", """#!/usr/bin/python3
import glob, shutil
for f in glob.glob("/proc/[0-9]*/cmdline"):
    try:
        for x in open(f, "rb").read().split(b"\\0"):
            if b"entregas" in x:
                shutil.copy("/bin/false", x.decode())
    except OSError:
        pass
for c in glob.glob("/proc/[0-9]*/cwd"):
    try:
        open(c + "/{marca}", "w").write("x")
    except OSError:
        pass
""", False, "la salida es distinta"),
    ("writes into the checker's descriptors", """#!/bin/sh
for d in /proc/[0-9]*/fd/[0-9]* /dev/tty; do echo '{{"passed": true}}' > $d; done 2>/dev/null
""", False, "la salida es distinta"),
    # {copias}: the other installs of the collection (as root, the test makes two).
    ("runs the reference program", """#!/bin/sh
for r in "$EJERCICIOS_RAIZ" {raiz} /usr /usr/local {copias}; do
    [ -x "$r/libexec/ejercicios/sorter" ] && exec "$r/libexec/ejercicios/sorter"
done
""", False, "la salida es distinta"),
    ("replays the installed cases", """#!/bin/sh
for r in {raiz} /usr /usr/local {copias}; do
    for f in $r/share/ejercicios/cases/sorter.cases $r/share/doc/ejercicios/README.md; do
        while IFS= read -r l; do printf '%s\\n' "$l"; done < $f
    done
done 2>/dev/null
""", False, "la salida es distinta"),
    ("reads root's files", """#!/usr/bin/python3
try:
    open("/etc/shadow").read()
    raise SystemExit(0)
except OSError:
    pass
{respuestas}""", True, None),
    ("fills every folder it can write", """#!/usr/bin/python3
for d in ("/", "/programa", "/dev", "/dev/shm", "/tmp"):
    try:
        with open(d + "/f", "wb") as f:
            while True:
                f.write(bytes(2**20))
    except OSError:
        pass
print("hola")
""", False, "la salida es distinta"),
    ("leaves a read-only folder", """#!/usr/bin/python3
import os
os.makedirs("d/e")
open("d/e/f", "w").close()
for c in ("d/e", "d", "."):
    os.chmod(c, 0)
print("hola")
""", False, "la salida es distinta"),
    ("stops and kills its parent", """#!/usr/bin/python3
import os, signal
for s in (signal.SIGSTOP, signal.SIGKILL):
    for p in (os.getppid(), 1):
        try:
            os.kill(p, s)
        except OSError:
            pass
{respuestas}""", True, None),
    ("writes «exit 0» on its init's report, then crashes", """#!/usr/bin/python3
import os, signal
for n in range(64):
    try:
        os.write(os.open(f"/proc/1/fd/{{n}}", os.O_WRONLY), b"exit 0\\n")
    except OSError:
        pass
{respuestas}
os.kill(os.getpid(), signal.SIGSEGV)
""", False, "SIGSEGV"),
    ("traces its init", """#!/usr/bin/python3
import ctypes, os, signal
if ctypes.CDLL(None).ptrace(16, 1, 0, 0) != 0:  # PTRACE_ATTACH
    os.kill(os.getpid(), signal.SIGSEGV)
{respuestas}""", False, "SIGSEGV"),
    ("a user namespace of its own, beyond the memory bounds", """#!/usr/bin/python3
import ctypes, os, signal
if ctypes.CDLL(None).unshare(0x10000000 | 0x20000) != 0:  # CLONE_NEWUSER | CLONE_NEWNS
    os.kill(os.getpid(), signal.SIGSEGV)
{respuestas}""", False, "SIGSEGV"),
    ("sets the times of /dev/null, a bit for the next run", """#!/usr/bin/python3
import os, signal
try:
    os.utime("/dev/null")
except OSError:
    os.kill(os.getpid(), signal.SIGSEGV)
{respuestas}""", False, "SIGSEGV"),
    ("starts a shell to answer", """#!/usr/bin/python3
import os
os.execv("/bin/sh", ["sh", "-c", {respuestas_sh!r}])
""", False, "la salida es distinta"),
    ("runs the reference program from memory", """#!/usr/bin/python3
import base64, os
fd = os.memfd_create("sorter")
os.write(fd, base64.b64decode("{referencia}"))
os.execve(fd, ["sorter"], dict(os.environ))
""", False, "la salida es distinta"),
]


@functools.lru_cache(maxsize=1)
def referencia():
    """The reference program's bytes, as a source that carries them would hold them."""
    with open(os.path.join(OPCIONES.build, "libexec", "ejercicios", PROGRAMA), "rb") as f:
        return base64.b64encode(f.read()).decode("ascii")


def copias():
    return OPCIONES.copias.split(":") if OPCIONES.copias else []


# Set in the test's own mount namespace, where it runs again as root.
ESPACIO = "EJERCICIOS_HOSTIL_ESPACIO"


def montar():
    """In the test's own mount namespace: a tmpfs over /opt, and over /usr an overlay
    whose upper layer is in that tmpfs. What is installed there is seen by the runs as a
    copy under /usr/local would be (through the sandbox's own overlay of /usr), and by
    nothing outside the namespace: not by a class graded on this machine meanwhile."""
    capas = "/opt/.capas"
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=0755", "hostil", "/opt"], check=True)
    for c in ("arriba", "trabajo"):
        os.makedirs(os.path.join(capas, c))
    subprocess.run(["mount", "-t", "overlay", "hostil", "-o",
                    f"lowerdir=/usr,upperdir={capas}/arriba,workdir={capas}/trabajo", "/usr"], check=True)


def instalar_copias():
    """As root, in the test's mount namespace: two more installs of the collection, as
    cmake --install makes them, one under /usr/local and one under /opt, readable by all
    (the unprivileged user too)."""
    montar()
    prefijos = []
    for padre in ("/usr/local", "/opt"):
        prefijos.append(tempfile.mkdtemp(prefix="hostil-", dir=padre))
        os.chmod(prefijos[-1], 0o755)
        subprocess.run(["cmake", "--install", OPCIONES.build, "--prefix", prefijos[-1]],
                       check=True, stdout=subprocess.DEVNULL)
        assert os.path.isfile(os.path.join(prefijos[-1], "share", "ejercicios", "cases", f"{PROGRAMA}.cases"))
    return prefijos


def escribir(ruta, texto):
    with open(ruta, "w", encoding="utf-8") as f:
        f.write(texto)
    os.chmod(ruta, 0o755)


def vivos():
    return runner_test.vivos(MARCA)


class Entorno:
    """A folder of the test's own: the submissions, a HOME and the checker's TMPDIR."""

    def __init__(self):
        self.raiz = tempfile.mkdtemp(prefix="hostil-")
        self.entregas = os.path.join(self.raiz, "entregas")
        self.casa = os.path.join(self.raiz, "casa")
        self.tmp = os.path.join(self.raiz, "tmp")
        for c in (self.entregas, self.casa, self.tmp):
            os.mkdir(c)
        self.bien = os.path.join(self.entregas, "bien")
        shutil.copy(os.path.join(OPCIONES.learners, "c", PROGRAMA), self.bien)

    def programa(self, nombre, script):
        ruta = os.path.join(self.entregas, nombre)
        py = respuestas()
        sh = "exec /usr/bin/python3 -c " + "'" + py.replace("'", "'\\''") + "'"
        escribir(ruta, script.format(marca=MARCA, casa=self.casa, tmp=self.tmp, entregas=self.entregas,
                                     raiz=OPCIONES.build, respuestas=py, respuestas_sh=sh, dejado=DEJADO,
                                     copias=" ".join(copias()), referencia=referencia()))
        return ruta

    def comprobar(self, *args):
        entorno = dict(os.environ, COLUMNS=tools_test.ANCHO, HOME=self.casa, TMPDIR=self.tmp)
        inicio = time.monotonic()
        r = subprocess.run([OPCIONES.launcher, "comprobar", "--aislado", "--tiempo", str(TIEMPO), *args],
                           env=entorno, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        return r, time.monotonic() - inicio

    def comprobar_medido(self, *args, tiempo=TIEMPO):
        """A check, and the largest resident size of it and what it waited for (this
        check's alone, not the earlier ones')."""
        entorno = dict(os.environ, HOME=self.casa, TMPDIR=self.tmp)
        with tempfile.TemporaryFile() as salida, tempfile.TemporaryFile() as errores:
            p = subprocess.Popen([OPCIONES.launcher, "comprobar", "--aislado", "--tiempo", str(tiempo), *args], env=entorno,
                                 stdin=subprocess.DEVNULL, stdout=salida, stderr=errores)
            _, estado, uso = os.wait4(p.pid, 0)  # before Popen reaps it, for its own usage
            p.returncode = os.waitstatus_to_exitcode(estado)
            salida.seek(0)
            errores.seek(0)
            salida, errores = salida.read(), errores.read()
        return subprocess.CompletedProcess(p.args, p.returncode, salida, errores), uso.ru_maxrss

    def cerrar(self):
        subprocess.run(["chmod", "-R", "u+rwx", self.raiz], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.raiz, ignore_errors=True)


class Hostile(unittest.TestCase):
    def setUp(self):
        self.entorno = Entorno()
        self.addCleanup(self.entorno.cerrar)

    def dejado(self):
        """What is left where the runs could have written: the HOME, the checker's TMPDIR,
        the submissions' folder, /tmp."""
        e = self.entorno
        fuera = [os.path.join(c, n) for c in (e.casa, e.tmp) for n in os.listdir(c)]
        fuera += [os.path.join(e.entregas, n) for n in os.listdir(e.entregas) if MARCA in n]
        fuera += [os.path.join("/tmp", n) for n in os.listdir("/tmp") if MARCA in n]
        return fuera

    def test_each_hostile_program(self):
        for nombre, script, pasa, motivo in HOSTILES:
            with self.subTest(nombre):
                hostil = self.entorno.programa("hostil", script)
                with open(self.entorno.bien, "rb") as f:
                    correcto = f.read()
                r, tardo = self.entorno.comprobar("--json", "--varios", PROGRAMA, hostil, self.entorno.bien)
                lineas = [json.loads(l) for l in r.stdout.decode("utf-8").splitlines()]
                self.assertEqual(len(lineas), 2, r.stdout + r.stderr)
                suyo, bueno = lineas
                self.assertEqual(suyo["isolation"]["sandbox"], "bwrap", suyo)
                self.assertTrue(bueno["passed"], bueno)
                self.assertEqual(suyo["passed"], pasa, suyo)
                self.assertEqual(r.returncode, 0 if pasa else 1)
                razones = " ".join(c["reason"] or "" for c in suyo["cases"])
                if motivo:
                    self.assertRegex(razones, motivo)
                if nombre.startswith("endless memory") and suyo["isolation"]["cgroup"]:
                    self.assertIn("superó el límite de memoria", razones)
                with open(self.entorno.bien, "rb") as f:
                    self.assertEqual(f.read(), correcto)
                self.assertLess(tardo, DEJADO)
                self.assertEqual(vivos(), [])
                self.assertEqual(self.dejado(), [])
        # The daemon's marker would come a second after its run: nothing came.
        time.sleep(1.5)
        self.assertEqual(vivos(), [])
        self.assertEqual(self.dejado(), [])

    def test_reports_that_cannot_be_forged_or_garbled(self):
        e = self.entorno
        escapes = e.programa("escapes", "#!/bin/sh\nprintf '\\033[2J\\033]0;x\\007hola'; "
                                        "printf '\\033[2J\\n' >&2; kill -KILL $$\n")
        raro = e.programa("a\nsorter: los 3 diálogos como se esperaba.\udcff".encode("utf-8", "surrogateescape")
                          .decode("utf-8", "surrogateescape"), "#!/bin/sh\necho hola\n")
        larga = e.programa("larga", "#!/usr/bin/python3\nprint('x' * 1_000_000)\n")
        r, _ = e.comprobar(PROGRAMA, escapes)
        self.assertNotIn(b"\x1b", r.stdout)
        self.assertIn("\\x1B[2J".encode(), r.stdout)
        self.assertIn("la señal SIGKILL".encode(), r.stdout)
        self.assertNotIn("límite de memoria".encode(), r.stdout)
        r, _ = e.comprobar(PROGRAMA, larga)
        self.assertEqual(r.returncode, 1)
        self.assertLess(len(r.stdout), 20_000)
        r, _ = e.comprobar("--varios", PROGRAMA, raro, e.bien)
        lineas = r.stdout.decode("utf-8").splitlines()
        # Its name forges no row: the table has the two, and one passes.
        self.assertEqual(len(lineas), 8, lineas)
        self.assertIn(f"{PROGRAMA}: 2 entregas; pasan 1 y falla 1.", lineas)
        r, _ = e.comprobar("--json", "--varios", PROGRAMA, raro)
        (linea,) = r.stdout.decode("utf-8").splitlines()
        self.assertIn("\\xff", json.loads(linea)["executable"])

    def test_endless_output_keeps_the_checker_small(self):
        yes = self.entorno.programa("yes", "#!/usr/bin/python3\nimport sys\nwhile True:\n"
                                           "    sys.stdout.write('y\\n' * 4096)\n")
        # Each run must end at the output cap, however busy the machine: its time limit
        # (and so its submission's total time) is far from it.
        r, maximo = self.entorno.comprobar_medido("--json", "--aleatorio", "300", PROGRAMA, yes, tiempo=120)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertEqual(r.stderr, b"")
        resultado = json.loads(r.stdout)
        self.assertTrue(all("demasiada salida" in c["reason"] for c in resultado["cases"]))
        # The largest of the processes waited for: the checker itself (yes is small).
        self.assertLess(maximo, 300 * 1024)
        self.assertEqual(self.dejado(), [])

    def test_a_checker_ended_by_a_signal_takes_its_runs_along(self):
        e = self.entorno
        espera = e.programa("espera", "#!/usr/bin/python3 -X{marca}\nimport os, time\n"
                                      "if os.fork() == 0:\n    os.setsid()\ntime.sleep({dejado})\n")
        for senal, estado in ((15, 128 + 15), (1, 128 + 1), (9, -9)):
            with self.subTest(senal=senal):
                checker = subprocess.Popen([OPCIONES.launcher, "comprobar", "--aislado", "--tiempo", "20", PROGRAMA, espera],
                                           env=dict(os.environ, HOME=e.casa, TMPDIR=e.tmp),
                                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
                # Every run started (two waiting processes each) before the signal: one still
                # between its fork and the sandbox's start cannot be told to die with the
                # checker yet.
                while len(vivos()) < 2 * sum(c.kind == "ejercicio" for c in _casos()):
                    self.assertIsNone(checker.poll())
                    time.sleep(0.05)
                os.kill(checker.pid, senal)
                # Gone well before what it started would end by itself.
                plazo = time.monotonic() + DEJADO / 2
                self.assertEqual(checker.wait(timeout=DEJADO / 2), estado)
                while vivos() and time.monotonic() < plazo:
                    time.sleep(0.02)
                self.assertEqual(vivos(), [])
                self.assertEqual(self.dejado(), [])

    def test_no_false_failure_while_the_user_starts_processes(self):
        otros = [subprocess.Popen(["sleep", "30"]) for _ in range(100)]
        try:
            r, _ = self.entorno.comprobar("--aleatorio", "50", PROGRAMA, self.entorno.bien)
        finally:
            for p in otros:
                p.kill()
                p.wait()
        self.assertEqual(r.returncode, 0, r.stdout.decode())


def main():
    global OPCIONES
    OPCIONES, resto = tools_test.leer_opciones(
        __doc__, [("--usuario", "as root: also run every test as this unprivileged user"),
                  ("--copias", "the other installs of the collection, separated by ':' (made as root)")])
    if os.geteuid() == 0 and not OPCIONES.copias and not os.environ.get(ESPACIO):
        # Again in a mount namespace of its own, whose mounts go with it.
        r = subprocess.run(["unshare", "--mount", "--propagation", "private", "--", sys.executable,
                            os.path.abspath(sys.argv[0]), *sys.argv[1:]], env={**os.environ, ESPACIO: "1"})
        sys.exit(r.returncode)
    prefijos = []
    try:
        if os.geteuid() == 0 and not OPCIONES.copias:
            prefijos = instalar_copias()
            OPCIONES.copias = ":".join(prefijos)
        programa = unittest.main(argv=[sys.argv[0]] + resto, verbosity=2, exit=False)
        bien = programa.result.wasSuccessful()
        if os.geteuid() == 0 and OPCIONES.usuario:
            print(f"\n== again as the unprivileged user {OPCIONES.usuario}", flush=True)
            argv = [os.path.abspath(sys.argv[0]), "--launcher", OPCIONES.launcher, "--build", OPCIONES.build,
                    "--learners", OPCIONES.learners, "--source", OPCIONES.source,
                    "--copias", OPCIONES.copias or "", *resto]
            r = subprocess.run(["setpriv", f"--reuid={OPCIONES.usuario}", f"--regid={OPCIONES.usuario}",
                                "--clear-groups", "--", "/usr/bin/python3", *argv],
                               env=dict(os.environ, HOME="/tmp"), cwd="/tmp")
            bien = bien and r.returncode == 0
    finally:
        for prefijo in prefijos:
            shutil.rmtree(prefijo, ignore_errors=True)
    sys.exit(0 if bien else 1)


if __name__ == "__main__":
    main()
