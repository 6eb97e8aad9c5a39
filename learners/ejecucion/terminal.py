"""Programs on a pseudo-terminal of their own, and a program given its input a line at a
time, as a person at a terminal gives it.

`empezar` starts a program on a terminal's slave side, in a session of its own (`grabar`
plays a program so, the VPL export runs it so). `por_lineas` gives a program each line of
its input only once it waits for it, and says where each wait happened: the kernel tells
when the program is blocked reading its standard input (its system call, in
/proc/PID/syscall), and what it had written by then is what the person saw. On a
terminal (`en_terminal`), a C program's standard output is flushed before it reads, and
a Python program's `input` prompts, as for a person; on pipes, the program sees what a
case's run sees. What is watched is the program's own process (an interpreter it becomes
counts; a child it starts does not).
"""

from dataclasses import dataclass
import os
import platform
import signal
import subprocess
import time
from typing import IO

from learners import errores

try:
    import fcntl
    import pty
    import termios
    TERMINALES = True
except ImportError:  # the page's Python has no terminals
    TERMINALES = False

# The number of read(2) on the machines whose kernel is watched here.
READ = {"x86_64": 0, "aarch64": 63}.get(platform.machine())
# The bytes of a line a terminal in canonical mode holds, its newline apart: the rest of
# a longer line never reaches the program.
LINEA_MAXIMA = 4095
FIN_DE_ENTRADA = b"\x04"  # Ctrl-D, the terminal's one special key here (`abrir`)
_PAUSA = 0.0002  # seconds between two looks at the program


def abrir(tamano_de: int | None = None) -> tuple[int, int]:
    """A pseudo-terminal (master, slave) that takes lines whole, as a terminal does, and
    neither echoes them nor changes a byte either way; its one special key is Ctrl-D, the
    end of the input. Its window is as big as the terminal `tamano_de`, when given."""
    maestro, esclavo = pty.openpty()
    modo = termios.tcgetattr(esclavo)
    modo[0] &= ~(termios.ICRNL | termios.INLCR | termios.IGNCR | termios.IXON)
    modo[1] &= ~termios.OPOST
    modo[3] &= ~(termios.ECHO | termios.ECHONL | termios.ISIG | termios.IEXTEN)
    modo[3] |= termios.ICANON
    for tecla in (termios.VERASE, termios.VKILL, termios.VWERASE, termios.VREPRINT, termios.VLNEXT,
                  termios.VINTR, termios.VQUIT, termios.VSUSP, termios.VEOL, termios.VEOL2):
        modo[6][tecla] = b"\0"
    modo[6][termios.VEOF] = FIN_DE_ENTRADA
    termios.tcsetattr(esclavo, termios.TCSANOW, modo)
    if tamano_de is not None:
        tamano = fcntl.ioctl(tamano_de, termios.TIOCGWINSZ, b"\0" * 8)
        fcntl.ioctl(esclavo, termios.TIOCSWINSZ, tamano)
    return maestro, esclavo


def empezar(argv: list, ruta: str, maestro: int, esclavo: int, con_errores: bool) -> subprocess.Popen:
    """The program at `ruta` with its standard input and output (and its standard error,
    with `con_errores`) on the terminal's slave side, which is closed here either way;
    ErrorDeUso, with the master closed, when it cannot start."""
    try:
        return subprocess.Popen(argv, executable=ruta, stdin=esclavo, stdout=esclavo,
                                stderr=esclavo if con_errores else None, start_new_session=True)
    except OSError as e:
        os.close(maestro)
        raise errores.ErrorDeUso(f"no puedo ejecutar {ruta}: {e.strerror}") from None
    finally:
        os.close(esclavo)


def esperando(pid: int) -> bool:
    """Whether the process is blocked in a read of its descriptor 0."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            campos = f.read().split()
    except OSError:
        return False
    return len(campos) > 1 and campos[0] == str(READ) and int(campos[1], 16) == 0


def _lecturas_hechas(pid: int) -> int | None:
    """How many reads the process has ended (those that found the end of input too)."""
    try:
        with open(f"/proc/{pid}/io") as f:
            for linea in f:
                if linea.startswith("syscr:"):
                    return int(linea.split()[1])
    except OSError:
        pass
    return None


@dataclass
class Lecturas:
    """A run given its input a line at a time."""
    salida: bytes                     # all it wrote
    esperas: list[tuple[int, int]]    # (input given, output written) at each wait
    estado: int | None                # its exit status; None when a signal ended it


def cabe(lineas: list[bytes]) -> bool:
    """Whether a terminal (`abrir`'s) passes these lines as they are: none too long for
    it, none with its end-of-input key."""
    return all(len(linea.rstrip(b"\n")) <= LINEA_MAXIMA and FIN_DE_ENTRADA not in linea for linea in lineas)


def por_lineas(argv: list[str], ruta: str, lineas: list[bytes], en_terminal: bool,
               tiempo: float) -> Lecturas | None:
    """The program at `ruta` given `lineas` one at a time, each once it is blocked reading
    its standard input, and then the end of the input: on a terminal of its own (standard
    input, output and error, as at a terminal) or on pipes (its standard error dropped).
    None when that cannot be known: no terminal here or one that cannot pass these lines,
    a kernel not watched here, or a run that has not ended after `tiempo` seconds."""
    if READ is None or en_terminal and (not TERMINALES or not cabe(lineas)):
        return None
    tubos: tuple[IO[bytes], IO[bytes]] | None = None  # its input and output, when on pipes
    if en_terminal:
        try:
            maestro, esclavo = abrir()
        except OSError:
            return None
        proceso = empezar(argv, ruta, maestro, esclavo, con_errores=True)
        leer = escribir = maestro
    else:
        proceso = subprocess.Popen(argv, executable=ruta, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        assert proceso.stdin is not None and proceso.stdout is not None  # asked for as pipes
        tubos = proceso.stdin, proceso.stdout
        leer, escribir = proceso.stdout.fileno(), proceso.stdin.fileno()
    os.set_blocking(leer, False)
    salida = bytearray()

    def recoger():
        while True:
            try:
                trozo = os.read(leer, 65536)
            except BlockingIOError:
                return
            except OSError:  # EIO: the terminal's other side is closed
                return
            if not trozo:
                return
            salida.extend(trozo)

    def dar(datos):
        vista = memoryview(datos)
        while vista:
            try:
                vista = vista[os.write(escribir, vista):]
            except BlockingIOError:
                time.sleep(_PAUSA)
            except BrokenPipeError:
                return  # it has ended meanwhile

    esperas = []
    dado = 0
    pendientes = list(lineas)
    limite = time.monotonic() + tiempo
    try:
        while proceso.poll() is None:
            if time.monotonic() > limite:
                return None
            recoger()
            if not esperando(proceso.pid):
                time.sleep(_PAUSA)
                continue
            recoger()  # blocked in its read: everything it flushed is there to read
            esperas.append((dado, len(salida)))
            antes = _lecturas_hechas(proceso.pid)
            if pendientes:
                linea = pendientes.pop(0)
                # On a terminal, a last line with no newline is handed over by Ctrl-D.
                dar(linea if linea.endswith(b"\n") or not en_terminal else linea + FIN_DE_ENTRADA)
                dado += len(linea)
            elif en_terminal:
                dar(FIN_DE_ENTRADA)
            elif tubos and not tubos[0].closed:
                tubos[0].close()
            # Until that read has ended, so that the same wait is not seen twice.
            while (proceso.poll() is None and _lecturas_hechas(proceso.pid) == antes
                   and time.monotonic() < limite):
                time.sleep(_PAUSA)
        try:
            os.killpg(proceso.pid, signal.SIGKILL)  # what it left behind, which may hold its output open
        except OSError:
            pass
        os.set_blocking(leer, True)
        recoger()
        return Lecturas(bytes(salida), esperas, proceso.returncode if proceso.returncode >= 0 else None)
    finally:
        if proceso.poll() is None:
            os.killpg(proceso.pid, signal.SIGKILL)
            proceso.wait()
        if en_terminal:
            os.close(maestro)
        else:
            for tubo in tubos or ():
                try:
                    tubo.close()
                except BrokenPipeError:
                    pass
