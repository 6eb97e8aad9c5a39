"""How a tool's run ends, as a program's run ends in the programs' console: a write
error on standard output ends it with status 1 and `NAME: error de escritura` (a closed
pipe, by SIGPIPE, silently); SIGHUP and SIGTERM with 128 + their number, and Ctrl-C with
130, once the `finally` blocks on the way have cleaned up. Whatever else goes wrong (a
fault of the tools themselves) ends it with status 2 and one line, `NAME: error
interno (...)`, that says what to report and to whom; the Python traceback is shown
too when the environment has EJERCICIOS_DEPURAR=1. A tool writes what it has to say on
the stream it is given, never on a standard output put in place of the process's."""

from collections.abc import Callable
import errno
import os
import signal
import sys
import traceback
from typing import TextIO, cast


class ErrorDeEscritura(BaseException):
    """Standard output could not be written. Like KeyboardInterrupt it is no Exception,
    so that no handler on its way takes it for a failed run; the `finally` blocks on its
    way still clean up."""

    def __init__(self, error):
        super().__init__(error)
        self.error = error


class Senal(BaseException):
    """SIGHUP or SIGTERM arrived: the tool ends with 128 + its number, after the
    `finally` blocks on the way have ended and removed the runs."""

    def __init__(self, numero):
        super().__init__(numero)
        self.numero = numero


class _Salida:
    """A tool's output (standard output), whose write errors become ErrorDeEscritura."""

    def __init__(self, flujo):
        self._flujo = flujo

    def write(self, texto):
        try:
            return self._flujo.write(texto)
        except OSError as e:
            raise ErrorDeEscritura(e) from None

    def flush(self):
        try:
            self._flujo.flush()
        except OSError as e:
            raise ErrorDeEscritura(e) from None

    def __getattr__(self, nombre):
        return getattr(self._flujo, nombre)


SENALES = (signal.SIGHUP, signal.SIGTERM)
DEPURAR = "EJERCICIOS_DEPURAR"   # =1: an internal error shows its traceback


def _senal(numero, marco):
    for s in SENALES:  # the first one ends the tool; a second must not cut its cleanup
        signal.signal(s, signal.SIG_IGN)
    raise Senal(numero)


def correr(nombre: str, hacer: Callable[[TextIO], int], salida: TextIO | None = None) -> int:
    """Runs a tool, `hacer`, given the stream it writes on (`salida`, standard output
    unless told), and gives its exit status, or the one its end calls for; `nombre` is
    how the write error names the tool."""
    for s in SENALES:
        signal.signal(s, _senal)
    if salida is None:
        salida = sys.stdout
    if salida is None:
        # Standard output is closed. Descriptor 1 gets a file that cannot be written, so
        # that no file the tool opens takes its place and output fails as a write error.
        nulo = os.open(os.devnull, os.O_RDONLY)
        if nulo != 1:
            os.dup2(nulo, 1)
            os.close(nulo)
        salida = open(1, "w", encoding="utf-8", closefd=False)
    flujo = cast(TextIO, _Salida(salida))
    try:
        estado = hacer(flujo)
        flujo.flush()
        return estado
    except ErrorDeEscritura as e:
        # What is still buffered has nowhere to go: the interpreter's last flush goes
        # to /dev/null instead of failing again.
        os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
        if e.error.errno == errno.EPIPE:
            # A closed pipe ends the tool as it ends the programs: by SIGPIPE, silently.
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)
            os.kill(os.getpid(), signal.SIGPIPE)
        try:
            print(f"{nombre}: error de escritura", file=sys.stderr, flush=True)
        except OSError:
            pass  # standard error is gone too: no one is left to tell
        return 1
    except Senal as s:
        return 128 + s.numero
    except KeyboardInterrupt:
        return 130
    except Exception as e:
        # A fault of the tools, not of the request: said in one line, and where to take it.
        donde = traceback.extract_tb(e.__traceback__)[-1]
        try:
            print(f"{nombre}: error interno ({type(e).__name__} en {os.path.basename(donde.filename)}:"
                  f"{donde.lineno}); avisa a quien mantiene esta instalación de ejercicios, con la orden "
                  f"que lo produjo (con {DEPURAR}=1 delante se ven los detalles)", file=sys.stderr, flush=True)
            if os.environ.get(DEPURAR) == "1":
                traceback.print_exc()
        except OSError:
            pass  # standard error is gone: no one is left to tell
        return 2
