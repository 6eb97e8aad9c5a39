"""Runs programs that nobody here wrote, several at once, each inside fixed limits.

Every run gets: its argument vector as is (no shell), standard input from the given
bytes (never the user's terminal; when asked, a pseudo-terminal of its own holds its
input, output and standard error, as VPL runs a program), a wall time limit after which everything it started is
killed, a cap on its output, and the sandbox and limits of the isolation it is given
(`aislamiento`: for programs that are not ours; the reference programs run bare). Runs
may be grouped (one submission's), and a group given a budget: the wall time of its runs
summed, after which its runs going are stopped and the rest never start. A run's end may
bring more requests (a compile's, its program's dialogues), which join those waiting,
ahead of them. The result says
how the run ended (from the sandbox's own word, never guessed from what the program
wrote) and which limit, if any, ended it. A sandbox that cannot start is tried once more,
the system's layout read again; if it still cannot, the result says that this machine,
not the program, is at fault (`Resultado.maquina`). The numbers are `limites`'.

One thread drives every run with a selector, so that several run at once with no
thread of ours between them; nothing of this process (its limits, its cgroup) changes
for a run.
"""

from collections.abc import Callable, Iterable
from dataclasses import dataclass, field
import collections
import os
import selectors
import shutil
import signal
import subprocess
import tempfile
import threading

try:
    import termios
except ImportError:  # the page's Python has no terminals, and asks for no run on one
    pass
import time

from learners.ejecucion import aislamiento as _aislamiento
from learners.ejecucion import limites

# The tools' environment that a run does not inherit where there is no sandbox (which
# gives a run a fixed environment of its own).
PROPIAS = ("PYTHONPATH", "EJERCICIOS_RAIZ")



@dataclass
class Peticion:
    argv: list[str]       # argv[0] is what the program sees as its name
    ejecutable: str       # the file run
    entrada: bytes = b""
    tiempo: float = limites.TIEMPO_POR_DEFECTO
    guardar: int = limites.SALIDA_MAXIMA  # bytes of standard output kept (the run goes on)
    guardar_errores: int = limites.ERRORES_GUARDADOS  # bytes of standard error kept: the last ones
    enlaces: list[_aislamiento.Enlace] = field(default_factory=list)  # seen in its working folder
    entorno: dict[str, str] = field(default_factory=dict)   # variables added to its environment
    grupo: int | None = None  # the runs that share a budget (one submission's number), if any
    # It may start other programs (a compiler its cc1, as and ld); a checked program execs
    # nothing after itself. None: where it is given files to work on (enlaces), as a compile is.
    ejecuta_otros: bool | None = None
    terminal: bool = False  # on a pseudo-terminal of its own, as VPL runs a program (`_terminal`)
    referencia: bool = False  # one of our reference programs: run bare, whatever the batch's isolation

    @property
    def solo(self) -> bool:
        return not (bool(self.enlaces) if self.ejecuta_otros is None else self.ejecuta_otros)


@dataclass
class Resultado:
    salida: bytes
    errores: bytes
    estado: int | None = None    # exit status, when it exited
    senal: int | None = None     # the signal that ended it, when one did
    limite: str | None = None    # limites.TIEMPO, limites.SALIDA or limites.PRESUPUESTO when a limit of ours ended it
    error: str | None = None     # the run could not start (a message)
    memoria: bool = False  # the kernel killed it for its memory (known from its cgroup)
    errores_cortados: bool = False  # standard error was longer than what is kept
    presupuesto: float | None = None  # its group's budget (seconds), when that ended it
    maquina: bool = False  # it could not start for a fault of this machine (its sandbox), not of the program

    @property
    def termino(self) -> bool:
        """It ended by itself, with an exit status."""
        return self.limite is None and self.error is None and self.senal is None


def quitar_carpeta(carpeta: str) -> None:
    """Removes a run's folder, even one it made unreadable: each pass opens up what the
    last one could not enter."""
    def abrir(funcion, ruta, _):
        for c in (os.path.dirname(ruta), ruta):
            try:
                if os.path.isdir(c) and not os.path.islink(c):
                    os.chmod(c, 0o700)
            except OSError:
                pass
    for _ in range(64):
        shutil.rmtree(carpeta, onerror=abrir)
        if not os.path.lexists(carpeta):
            return


# What a run on a terminal is given after its input: the end-of-file key, again and
# again as VPL gives it, for every read that comes after the end.
FINES = b"\x04" * 256


def _terminal() -> tuple[int, int]:
    """A pseudo-terminal (master, slave) as VPL's evaluator gives a program: canonical
    mode without echo, carriage return made newline on input; its output processing as
    any terminal's (a newline written as CR LF)."""
    maestro, esclavo = os.openpty()
    try:
        modo = termios.tcgetattr(esclavo)
        modo[0] |= termios.ICRNL
        modo[3] = (modo[3] | termios.ICANON) & ~(termios.ECHO | termios.ECHONL)
        modo[6][termios.VEOF] = FINES[:1]
        termios.tcsetattr(esclavo, termios.TCSANOW, modo)
    except BaseException:
        os.close(maestro)
        os.close(esclavo)
        raise
    return maestro, esclavo


def _entorno_comun() -> dict[bytes, bytes]:
    """The environment of an unsandboxed run before its own variables, as bytes (made once
    a batch, not once a run): this process's, less the tools' own variables, which stay
    theirs (a checked Python program must not find their modules first, as in the sandbox
    it cannot)."""
    return {k: v for k, v in os.environb.items() if k.decode("utf-8", "replace") not in PROPIAS}


class _Curso:
    """One run in progress."""

    def __init__(self, indice, peticion, aislado, escombros, comun):
        self.indice = indice
        self.peticion = peticion
        self.salida = bytearray()
        self.escrito = 0
        self.errores = bytearray()
        self.errores_cortados = False
        self.limite = None
        self.presupuesto = None
        self.pendiente = memoryview(peticion.entrada + (FINES if peticion.terminal else b""))
        self.tubos = 0
        self.pidfd = None
        self.informe = None  # where the helper says how the program ended
        self.carpeta = None
        self.grupo = None
        self.preparada = None
        self.escombros = escombros
        self.inicio = time.monotonic()
        self.fin = self.inicio + peticion.tiempo
        a = None if peticion.referencia else aislado
        self.bwrap = bool(a and a.bwrap)
        try:
            entorno, cwd = None, "/"
            if not self.bwrap:
                self.carpeta = cwd = tempfile.mkdtemp(prefix="ejercicios-")
                # Unsandboxed, what a sandbox would bind in its folder is a link there.
                for enlace in peticion.enlaces:
                    os.symlink(os.path.abspath(enlace.fuera), os.path.join(cwd, enlace.nombre))
                entorno = {**comun, **{os.fsencode(k): os.fsencode(v) for k, v in peticion.entorno.items()}}
            argv, ejecutable, descriptores = peticion.argv, peticion.ejecutable, ()
            if a:
                if a.grupos:
                    self.grupos = a.grupos
                    self.grupo = a.grupos.nuevo()
                self.preparada = preparada = a.preparar(argv[0], ejecutable, argv[1:], peticion.enlaces,
                                                        peticion.entorno, self.grupo, solo=peticion.solo)
                self.informe = preparada.informe
                argv, descriptores = preparada.mandato, preparada.descriptores
                ejecutable = preparada.ejecutable or argv[0]
            maestro = esclavo = None
            if peticion.terminal:
                maestro, esclavo = _terminal()
            tubo = esclavo if esclavo is not None else subprocess.PIPE
            try:
                self.proceso = subprocess.Popen(
                    argv, executable=ejecutable, cwd=cwd, env=entorno, stdin=tubo, stdout=tubo,
                    stderr=tubo, start_new_session=True, pass_fds=descriptores)
            except BaseException:
                if maestro is not None:
                    os.close(maestro)
                raise
            finally:
                if esclavo is not None:
                    os.close(esclavo)
            if maestro is None:
                self.entrada, self.tubo_salida, self.tubo_errores = (self.proceso.stdin, self.proceso.stdout,
                                                                     self.proceso.stderr)
            else:  # the terminal's side of ours: one descriptor to write, one to read
                self.entrada = open(os.dup(maestro), "wb", buffering=0)
                self.tubo_salida, self.tubo_errores = open(maestro, "rb", buffering=0), None
        except BaseException:
            self.limpiar()
            raise
        finally:
            if self.preparada:
                self.preparada.cerrar()  # the run holds its own copies now
        for tubo in (t for t in (self.entrada, self.tubo_salida, self.tubo_errores) if t):
            os.set_blocking(tubo.fileno(), False)
        try:
            self.pidfd = os.pidfd_open(self.proceso.pid)
        except (AttributeError, OSError):
            pass

    def salio(self):
        """It has exited (not yet reaped, so that its process group id stays its own)."""
        try:
            return os.waitid(os.P_PID, self.proceso.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None
        except ChildProcessError:
            return True

    def matar(self):
        """Everything the run started, killed. In the sandbox, its first process (the
        helper, its PID namespace's init): the kernel ends the rest of the namespace
        before that process's end, and bwrap's after it, so that once bwrap has ended
        nothing of the run is left (bwrap killed first would end before them)."""
        if self.grupo:
            self.grupo.matar()
        if self.bwrap and self._matar_init():
            return
        try:
            os.killpg(self.proceso.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass

    def _matar_init(self):
        """SIGKILL to the sandbox's first process, bwrap's only child; False when it has
        none yet (bwrap still making the sandbox) or it cannot be told."""
        hijos = f"/proc/{self.proceso.pid}/task/{self.proceso.pid}/children"
        try:
            with open(hijos) as f:
                pids = f.read().split()
            if not pids:
                return False
            pid = int(pids[0])
            fd = os.pidfd_open(pid)
        except (OSError, ValueError, AttributeError):
            return False
        try:
            with open(hijos) as f:  # still bwrap's child: the pidfd is the init's, not a pid reused
                if str(pid) not in f.read().split():
                    return False
            signal.pidfd_send_signal(fd, signal.SIGKILL)
            return True
        except OSError:
            return False
        finally:
            os.close(fd)

    def limpiar(self):
        """What is left of the run on disk goes, away from the runs still going."""
        if self.informe is not None:
            os.close(self.informe)
            self.informe = None
        if self.preparada:
            self.preparada.devolver()
            self.preparada = None
        if self.carpeta:
            self.escombros.append(self.carpeta)
            self.carpeta = None
        if self.grupo and not self.grupos.devolver(self.grupo):
            self.escombros.append(self.grupo)
        self.grupo = None

    def _informe(self):
        """What the helper said of the program's end (its writer is gone by now)."""
        if self.informe is None:
            return None
        datos = b""
        os.set_blocking(self.informe, False)
        try:
            while len(datos) < 4096 and (trozo := os.read(self.informe, 4096)):
                datos += trozo
        except BlockingIOError:
            pass
        return _aislamiento.leer_informe(datos)

    def guardar(self, datos):
        self.escrito += len(datos)
        self.salida += datos[: max(0, self.peticion.guardar - len(self.salida))]

    def guardar_errores(self, datos):
        self.errores += datos
        limite = self.peticion.guardar_errores
        if len(self.errores) > 2 * limite:
            del self.errores[: len(self.errores) - limite]
            self.errores_cortados = True

    def resultado(self):
        codigo = self.proceso.returncode
        limite = self.peticion.guardar_errores
        errores = bytes(self.errores[-limite:])
        r = Resultado(bytes(self.salida), errores,
                      errores_cortados=self.errores_cortados or len(self.errores) > limite)
        r.memoria = bool(self.grupo) and self.grupo.sin_memoria()
        informe = self._informe()
        if self.limite is not None:
            r.limite = self.limite  # its status is our signal, not its own doing
            r.presupuesto = self.presupuesto
        elif informe and informe[0] == "exec":
            r.error = os.strerror(informe[1])
            if self.bwrap:
                r.error = (f"el entorno aislado no pudo ponerlo en marcha (si es un guion, su intérprete "
                           f"tiene que estar en el sistema, en /usr): {self.peticion.argv[0]}: {r.error}")
        elif informe and informe[0] == "signal":
            r.senal = informe[1]
        elif informe:
            r.estado = informe[1]
        elif self.bwrap and r.memoria:
            r.senal = signal.SIGKILL  # the kernel killed the sandbox's first process
        elif self.bwrap:  # the sandbox never started the program: bwrap says why
            dicho = bytes(self.salida) if self.peticion.terminal else errores
            lineas = dicho.decode("utf-8", "replace").strip().splitlines()
            r.error = "no se pudo crear su entorno aislado" + (f": {lineas[-1]}" if lineas else "")
            r.maquina = True
        elif codigo < 0:
            r.senal = -codigo
        else:
            r.estado = codigo
        return r


class _Escombros(list):
    """What finished runs left (folders, cgroups), removed by a thread of its own so that a
    run that filled its folder never holds up the others."""

    def __init__(self):
        super().__init__()
        self.hilo = None

    def append(self, cosa):
        super().append(cosa)
        if self.hilo is None or not self.hilo.is_alive():
            self.hilo = threading.Thread(target=self._quitar, daemon=True)
            self.hilo.start()

    def _quitar(self):
        while self:
            cosa = self.pop(0)
            if isinstance(cosa, str):
                quitar_carpeta(cosa)
            else:
                for _ in range(200):
                    if cosa.quitar():
                        break
                    time.sleep(0.01)

    def esperar(self):
        """Everything removed: what came just as the thread was ending is removed here."""
        if self.hilo is not None:
            self.hilo.join()
        self._quitar()


def _contado(curso, ahora):
    """What a run has taken of its group's budget: its time, up to its own limit."""
    return min(ahora - curso.inicio, curso.peticion.tiempo)


class Presupuestos:
    """The budgets of groups of runs: each group's wall time, summed over its runs (ended
    and going), against its seconds. A run counts for its own time limit at most: what
    it takes past it is this machine's delay in stopping it, not the program's, so that a
    group whose every run reaches its own limit has spent its budget, not more (its last
    run is stopped by its own limit, not by the group's). A group may be given its
    seconds while the runs go (`dar`), with the first requests of its own."""

    def __init__(self, segundos=None):
        self.segundos = dict(segundos or {})
        self.usado = dict.fromkeys(self.segundos, 0.0)

    def dar(self, grupo, segundos):
        """Group `grupo` has `segundos` in all (a group already known keeps its own)."""
        if grupo not in self.segundos:
            self.segundos[grupo] = segundos
            self.usado[grupo] = 0.0

    def de(self, peticion):
        return peticion.grupo if peticion.grupo in self.segundos else None

    def _yendo(self, en_curso, ahora):
        """For each group with runs going: how many, and the time they have taken so far
        (one pass over the runs, as the loop asks at every turn)."""
        yendo = {}
        if self.segundos:
            for c in en_curso:
                grupo = self.de(c.peticion)
                if grupo is not None:
                    n, t = yendo.get(grupo, (0, 0.0))
                    yendo[grupo] = (n + 1, t + _contado(c, ahora))
        return yendo

    def agotados(self, en_curso, ahora) -> set:
        """The groups that have used their budget."""
        return {grupo for grupo, (_, t) in self._yendo(en_curso, ahora).items()
                if self.usado[grupo] + t > self.segundos[grupo]}

    def agotado(self, grupo, en_curso, ahora):
        """Whether the group has used its budget (before one more of its runs starts)."""
        if grupo is None:
            return False
        _, t = self._yendo(en_curso, ahora).get(grupo, (0, 0.0))
        return self.usado[grupo] + t >= self.segundos[grupo]  # nothing left to start one with

    def acabo(self, curso, ahora):
        grupo = self.de(curso.peticion)
        if grupo is not None:
            self.usado[grupo] += _contado(curso, ahora)

    def proximo(self, en_curso, ahora):
        """When the first group of those going will have used its budget (or None)."""
        cuando = None
        for grupo, (n, t) in self._yendo(en_curso, ahora).items():
            resto = self.segundos[grupo] - self.usado[grupo] - t
            if resto <= 0:
                continue  # spent, or going only as far as its runs' own limits (agotados)
            fin = ahora + resto / n
            cuando = fin if cuando is None else min(cuando, fin)
        return cuando


# What a caller may give to run after a run has ended: called with its index and its
# result, it gives the requests that follow from it (perhaps none).
Despues = Callable[[int, Resultado], Iterable[Peticion]]


def ejecutar(peticiones: Iterable[Peticion], aislado: _aislamiento.Aislamiento | None,
             paralelo: int | None = None, avance: Callable[[int], None] | None = None,
             presupuestos: "dict | Presupuestos | None" = None,
             despues: Despues | None = None) -> list[Resultado]:
    """Runs every request, at most `paralelo` at once; the results in the same order.
    `aislado` is their isolation (aislamiento.elegir()), or None to run them bare, as
    the requests of the reference programs (Peticion.referencia) always run: ours (a
    sanitizer's build of them maps far more memory than a checked program may). `avance`, when given, is called with a request's index as soon
    as its run has ended. `presupuestos` gives groups of requests (Peticion.grupo) their
    total seconds (a Presupuestos, when groups are to be added while the runs go).
    `despues`, when given, is called as soon as a run has ended, with its index and
    result: the requests it gives join the runs, ahead of those not yet started, and
    their results come after all those given until then, in their order (the first one
    it ever gives has the index len(peticiones))."""
    if not isinstance(presupuestos, Presupuestos):
        presupuestos = Presupuestos(presupuestos)
    return _ejecutar(list(peticiones), paralelo, aislado, avance, presupuestos, despues)


def _ejecutar(peticiones, paralelo, aislado, avance, presupuestos, despues):
    resultados = [None] * len(peticiones)
    paralelo = paralelo or os.cpu_count() or 1
    selector = selectors.DefaultSelector()
    en_curso = []
    esperan = collections.deque(range(len(peticiones)))  # the requests not yet started
    escombros = _Escombros()
    comun = _entorno_comun()
    reintentados = set()  # the requests whose sandbox could not start once

    def acabada(i, resultado, seguir=True):
        """Request i has its result: what follows from it joins, ahead of the waiting."""
        resultados[i] = resultado
        if despues and seguir:
            nuevas = list(despues(i, resultado))
            esperan.extendleft(reversed(range(len(peticiones), len(peticiones) + len(nuevas))))
            peticiones.extend(nuevas)
            resultados.extend([None] * len(nuevas))
        if avance:
            avance(i)

    def otra_vez(i):
        """Request i's sandbox could not start: the first time, it goes first among those
        waiting, the system's layout read again (an install of the collection removed
        just as its run started, say); True when it does."""
        if aislado is None or i in reintentados:
            return False
        reintentados.add(i)
        aislado.releer()
        esperan.appendleft(i)
        return True

    def empezar(i):
        grupo = presupuestos.de(peticiones[i])
        if presupuestos.agotado(grupo, en_curso, time.monotonic()):
            acabada(i, Resultado(b"", b"", limite=limites.PRESUPUESTO, presupuesto=presupuestos.segundos[grupo]))
            return
        try:
            curso = _Curso(i, peticiones[i], aislado, escombros, comun)
        except OSError as e:
            # Isolated, what could not start is the helper, not the program.
            if not otra_vez(i):
                acabada(i, Resultado(b"", b"", error=e.strerror or str(e), maquina=aislado is not None))
            return
        en_curso.append(curso)
        curso.vigilados = {}  # what the selector watches of it: "in", "out", "err", "pid"

        def vigilar(cual, cosa, evento):
            selector.register(cosa, evento, (curso, cual))
            curso.vigilados[cual] = cosa

        if curso.pendiente:
            vigilar("in", curso.entrada, selectors.EVENT_WRITE)
        else:
            curso.entrada.close()
        vigilar("out", curso.tubo_salida, selectors.EVENT_READ)
        curso.tubos = 1
        if curso.tubo_errores:
            vigilar("err", curso.tubo_errores, selectors.EVENT_READ)
            curso.tubos = 2
        if curso.pidfd is not None:
            vigilar("pid", curso.pidfd, selectors.EVENT_READ)

    def soltar(curso, cual):
        for uno in list(curso.vigilados) if cual is None else [cual]:
            cosa = curso.vigilados.pop(uno, None)
            if cosa is None:
                continue
            selector.unregister(cosa)
            if uno == "pid":
                os.close(cosa)
            else:
                cosa.close()

    def acabar(curso, seguir=True):
        curso.matar()  # whatever it started goes with it
        soltar(curso, None)
        curso.entrada.close()
        curso.proceso.wait()
        presupuestos.acabo(curso, time.monotonic())
        resultado = curso.resultado()
        curso.limpiar()
        en_curso.remove(curso)
        if not (resultado.maquina and seguir and otra_vez(curso.indice)):
            acabada(curso.indice, resultado, seguir)

    def atender(curso, cual, tubo):
        if cual == "pid":
            soltar(curso, "pid")
            curso.matar()  # what it left behind, so that its pipes reach their end
            curso.proceso.poll()
            return
        if cual == "in":
            try:
                escrito = os.write(tubo.fileno(), curso.pendiente[:65536])
                curso.pendiente = curso.pendiente[escrito:]
            except BlockingIOError:
                return
            except OSError:  # it stopped reading: the rest of the input is not wanted
                curso.pendiente = curso.pendiente[:0]
            if not curso.pendiente:
                soltar(curso, "in")
            return
        try:
            datos = os.read(tubo.fileno(), 65536)
        except BlockingIOError:
            return
        except OSError:  # EIO: a terminal's other side is closed
            datos = b""
        if not datos:
            soltar(curso, cual)
            curso.tubos -= 1
        elif cual == "err":
            curso.guardar_errores(datos)
        elif curso.limite != limites.SALIDA:
            curso.guardar(datos)
            if curso.escrito > limites.SALIDA_MAXIMA:
                curso.limite = limites.SALIDA
                curso.matar()

    with selector:
        try:
            while esperan or en_curso:
                while esperan and len(en_curso) < paralelo:
                    empezar(esperan.popleft())
                if not en_curso:
                    continue
                ahora = time.monotonic()
                proximo = presupuestos.proximo(en_curso, ahora)
                espera = max(0.0, min([c.fin for c in en_curso] + ([proximo] if proximo else [])) - ahora)
                if any(c.pidfd is None for c in en_curso):
                    espera = min(espera, 0.01)  # no pidfd: look at the processes often
                for clave, _ in selector.select(espera):
                    curso, cual = clave.data
                    atender(curso, cual, clave.fileobj)
                ahora = time.monotonic()
                agotados = presupuestos.agotados(en_curso, ahora)
                for curso in list(en_curso):
                    if curso.limite is None and ahora >= curso.fin:
                        curso.limite = limites.TIEMPO
                        curso.matar()
                    grupo = presupuestos.de(curso.peticion)
                    if curso.limite is None and grupo in agotados:
                        curso.limite, curso.presupuesto = limites.PRESUPUESTO, presupuestos.segundos[grupo]
                        curso.matar()
                    if curso.pidfd is None and curso.proceso.returncode is None and curso.salio():
                        curso.matar()
                        curso.proceso.poll()
                    if curso.proceso.returncode is None and curso.limite is not None:
                        curso.proceso.poll()
                    if curso.proceso.returncode is not None and (curso.tubos == 0 or curso.limite):
                        acabar(curso)
        finally:
            for curso in list(en_curso):
                acabar(curso, seguir=False)  # stopped short: nothing more starts
            escombros.esperar()
    return resultados


def ejecutar_uno(peticion: Peticion, aislado: _aislamiento.Aislamiento | None) -> Resultado:
    return ejecutar([peticion], aislado, 1)[0]
