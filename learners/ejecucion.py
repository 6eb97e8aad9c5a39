"""Runs programs that nobody here wrote, several at once, each inside fixed limits.

Every run gets: its argument vector as is (no shell), a fresh temporary working
directory removed afterwards, standard input from the given bytes (never the
terminal: the run starts a session of its own, with no controlling terminal), a wall
time limit after which its whole process group is killed, a cap on the output kept,
and resource limits on memory, processes and file size. The result says
which limit, if any, ended the run.

One thread drives every run with a selector, so that several run at once with no
thread of ours between them.
"""

from dataclasses import dataclass
import contextlib
import os
import resource
import selectors
import shutil
import signal
import subprocess
import tempfile
import time

LIMITE_SALIDA = 4 * 1024 * 1024  # bytes of standard output kept
LIMITE_ERRORES = 64 * 1024       # bytes of standard error kept
LIMITE_MEMORIA = 1024 * 1024 * 1024
LIMITE_FICHERO = 16 * 1024 * 1024
PROCESOS_DE_MAS = 64             # processes a run may add to the user's own

# Why a run ended, when a limit ended it.
TIEMPO = "tiempo"
SALIDA = "salida"


@dataclass
class Peticion:
    argv: list            # argv[0] is what the program sees as its name
    ejecutable: str       # the file run
    entrada: bytes = b""
    tiempo: float = 2.0


@dataclass
class Resultado:
    salida: bytes
    errores: bytes
    estado: int = None    # exit status, when it exited
    senal: int = None     # the signal that ended it, when one did
    limite: str = None    # TIEMPO or SALIDA when a limit of ours ended it
    error: str = None     # the run could not start (a message)

    @property
    def termino(self):
        """It ended by itself, with an exit status."""
        return self.limite is None and self.error is None and self.senal is None


_procesos_del_usuario = None


def _limite_de_procesos():
    """The user's processes (threads, as the kernel counts them) now, plus a margin."""
    global _procesos_del_usuario
    if _procesos_del_usuario is None:
        uid = os.getuid()
        cuenta = 0
        for nombre in os.listdir("/proc"):
            if not nombre.isdigit():
                continue
            try:
                if os.stat(f"/proc/{nombre}").st_uid != uid:
                    continue
                with open(f"/proc/{nombre}/stat", "rb") as f:
                    campos = f.read().rsplit(b")", 1)[1].split()
                cuenta += int(campos[17])  # num_threads
            except (OSError, IndexError, ValueError):
                continue
        _procesos_del_usuario = cuenta
    return _procesos_del_usuario + PROCESOS_DE_MAS


def _bajar(recurso, valor):
    """Lowers a soft limit of this process (never above the hard one); the old one back."""
    viejo = resource.getrlimit(recurso)
    blando, duro = viejo
    if duro != resource.RLIM_INFINITY:
        valor = min(valor, duro)
    if blando == resource.RLIM_INFINITY or valor < blando:
        resource.setrlimit(recurso, (valor, duro))
    return recurso, viejo


@contextlib.contextmanager
def _limites():
    """The limits of the runs, set on this process while it starts them: children
    inherit them, and a child started with no code of ours between fork and exec
    starts several times faster. This process stays far below every one of them."""
    viejos = [_bajar(resource.RLIMIT_AS, LIMITE_MEMORIA),
              _bajar(resource.RLIMIT_FSIZE, LIMITE_FICHERO),
              _bajar(resource.RLIMIT_CORE, 0),
              _bajar(resource.RLIMIT_NPROC, _limite_de_procesos())]
    try:
        yield
    finally:
        for recurso, viejo in viejos:
            resource.setrlimit(recurso, viejo)


class _Curso:
    """One run in progress."""

    def __init__(self, indice, peticion):
        self.indice = indice
        self.peticion = peticion
        self.salida = bytearray()
        self.errores = bytearray()
        self.limite = None
        self.pendiente = memoryview(peticion.entrada)
        self.tubos = 0
        self.pidfd = None
        self.carpeta = tempfile.mkdtemp(prefix="ejercicios-")
        self.fin = time.monotonic() + peticion.tiempo
        try:
            self.proceso = subprocess.Popen(
                peticion.argv, executable=peticion.ejecutable, cwd=self.carpeta,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                start_new_session=True)
        except BaseException:
            shutil.rmtree(self.carpeta, ignore_errors=True)
            raise
        for tubo in (self.proceso.stdin, self.proceso.stdout, self.proceso.stderr):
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
        try:
            os.killpg(self.proceso.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass

    def resultado(self):
        codigo = self.proceso.returncode
        r = Resultado(bytes(self.salida), bytes(self.errores))
        if self.limite is not None:
            r.limite = self.limite  # its status is our signal, not its own doing
        elif codigo < 0:
            r.senal = -codigo
        else:
            r.estado = codigo
        return r


def ejecutar(peticiones, paralelo=None, limitar=True):
    """Runs every request, at most `paralelo` at once; the results in the same order.
    limitar=False leaves out the resource limits, for the reference programs (a
    sanitizer's build of them maps far more memory than the limit)."""
    peticiones = list(peticiones)
    resultados = [None] * len(peticiones)
    paralelo = paralelo or os.cpu_count() or 1
    selector = selectors.DefaultSelector()
    en_curso = []
    siguiente = 0

    def empezar(i):
        try:
            curso = _Curso(i, peticiones[i])
        except OSError as e:
            resultados[i] = Resultado(b"", b"", error=e.strerror or str(e))
            return
        en_curso.append(curso)
        if curso.pendiente:
            selector.register(curso.proceso.stdin, selectors.EVENT_WRITE, (curso, "in"))
        else:
            curso.proceso.stdin.close()
        selector.register(curso.proceso.stdout, selectors.EVENT_READ, (curso, "out"))
        selector.register(curso.proceso.stderr, selectors.EVENT_READ, (curso, "err"))
        curso.tubos = 2
        if curso.pidfd is not None:
            selector.register(curso.pidfd, selectors.EVENT_READ, (curso, "pid"))

    def soltar(curso, cual):
        for clave in list(selector.get_map().values()):
            if clave.data[0] is curso and (cual is None or clave.data[1] == cual):
                selector.unregister(clave.fileobj)
                if clave.data[1] == "pid":
                    os.close(clave.fileobj)
                else:
                    clave.fileobj.close()

    def acabar(curso):
        curso.matar()  # whatever it started goes with it
        soltar(curso, None)
        curso.proceso.stdin.close()
        curso.proceso.wait()
        shutil.rmtree(curso.carpeta, ignore_errors=True)
        resultados[curso.indice] = curso.resultado()
        en_curso.remove(curso)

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
        if not datos:
            soltar(curso, cual)
            curso.tubos -= 1
        elif cual == "err":
            curso.errores += datos[: max(0, LIMITE_ERRORES - len(curso.errores))]
        else:
            if curso.limite == SALIDA:
                return
            curso.salida += datos
            if len(curso.salida) > LIMITE_SALIDA:
                del curso.salida[LIMITE_SALIDA:]
                curso.limite = SALIDA
                curso.matar()

    with _limites() if limitar else contextlib.nullcontext(), selector:
        try:
            while siguiente < len(peticiones) or en_curso:
                while siguiente < len(peticiones) and len(en_curso) < paralelo:
                    empezar(siguiente)
                    siguiente += 1
                if not en_curso:
                    continue
                espera = max(0.0, min(c.fin for c in en_curso) - time.monotonic())
                if any(c.pidfd is None for c in en_curso):
                    espera = min(espera, 0.01)  # no pidfd: look at the processes often
                for clave, _ in selector.select(espera):
                    curso, cual = clave.data
                    atender(curso, cual, clave.fileobj)
                ahora = time.monotonic()
                for curso in list(en_curso):
                    if curso.limite is None and ahora >= curso.fin:
                        curso.limite = TIEMPO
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
                acabar(curso)
    return resultados


def ejecutar_uno(peticion, limitar=True):
    return ejecutar([peticion], 1, limitar)[0]
