"""A case as a VPL activity runs it: whether VPL can run it as written, and the output
the reference program writes under VPL's very conditions. VPL runs the program on a
pseudo-terminal in canonical mode without echo, with argument 0 `./vpl_test`; it writes
the input a line at a time, then the end-of-file character, and compares what the
program wrote, carriage returns removed. The export writes these outputs, and
`comprobar --como-vpl` checks against the same ones."""

import dataclasses
import os
import select
import signal
import termios
import time

from learners.casos import cases
from learners.casos import dialogos
from learners.casos import raiz
from learners.ejecucion import terminal

ARGUMENTO_0 = "./vpl_test"   # how VPL starts the program it evaluates
LINEA_MAXIMA = terminal.LINEA_MAXIMA  # a terminal's line in canonical mode, its newline apart
ESPERA = 10                  # seconds the reference program may take over one case
# Bytes a terminal in canonical mode acts on instead of passing them (end of file,
# interrupt, erase, carriage return made newline...): an input holding one cannot be
# typed there. Tab and newline pass as they are.
_CONTROL = set(range(32)) - {9, 10} | {127}


def motivo_para_dejarlo(caso: cases.Case) -> str | None:
    """Why VPL cannot run this case as written, or None."""
    for argumento in caso.args:
        if any(b in _CONTROL or b == 0 for b in argumento) or (b'"' in argumento and b"'" in argumento):
            return "un argumento que VPL no sabe pasar (lleva comillas de las dos clases o caracteres de control)"
    if any(len(linea.rstrip(b"\n")) > LINEA_MAXIMA for linea in cases.lines(caso.input)):
        return f"una línea de entrada de más de {LINEA_MAXIMA} bytes, que no cabe en una línea del terminal"
    if any(b in _CONTROL for b in caso.input):
        return "caracteres de control en la entrada, que el terminal no pasa tal cual"
    return None


def _leer_todo(maestro, salida):
    try:
        while True:
            datos = os.read(maestro, 65536)
            if not datos:
                return
            salida += datos
    except BlockingIOError:
        pass
    except OSError:  # EIO: the program's side is closed
        return


def en_el_terminal(ruta: str, caso: cases.Case) -> tuple[bytes, int] | None:
    """(output, status) of the program at `ruta` run on the case as VPL runs it; the
    output without carriage returns, as VPL compares it. None when it does not end."""
    maestro, esclavo = os.openpty()
    modo = termios.tcgetattr(esclavo)
    modo[0] |= termios.ICRNL
    modo[3] = (modo[3] | termios.ICANON) & ~termios.ECHO
    termios.tcsetattr(esclavo, termios.TCSANOW, modo)
    fin_de_fichero = modo[6][termios.VEOF]
    proceso = terminal.empezar([ARGUMENTO_0.encode()] + caso.args, ruta, maestro, esclavo,
                               con_errores=True)
    os.set_blocking(maestro, False)
    pendiente = cases.lines(caso.input)
    salida = bytearray()
    limite = time.monotonic() + ESPERA
    try:
        while proceso.poll() is None:
            if time.monotonic() > limite:
                os.killpg(proceso.pid, signal.SIGKILL)
                proceso.wait()
                return None
            legibles, escribibles, _ = select.select([maestro], [maestro], [], 0.01)
            if legibles:
                _leer_todo(maestro, salida)
            if escribibles:
                try:
                    if pendiente:
                        # The terminal may take part of a line: the rest goes next time.
                        escrito = os.write(maestro, pendiente[0])
                        pendiente[0] = pendiente[0][escrito:]
                        if not pendiente[0]:
                            pendiente.pop(0)
                    else:
                        os.write(maestro, fin_de_fichero)
                        time.sleep(0.005)
                except BlockingIOError:
                    pass
        _leer_todo(maestro, salida)
    finally:
        os.close(maestro)
    return bytes(salida).replace(b"\r", b""), proceso.returncode


def esperada(programa: raiz.Programa | None, caso: cases.Case) -> tuple[bytes | None, str | None]:
    """(the output the activity expects, None), or (None, why the case stays out of it).
    With a reference program, what it writes on VPL's terminal (a case it ends otherwise
    than the case says stays out); without one, the case's output."""
    motivo = motivo_para_dejarlo(caso)
    salida = caso.output.replace(b"\r", b"")
    if motivo is None and programa is not None and programa.ruta is not None:
        corrida = en_el_terminal(programa.ruta, caso)
        if corrida is None:
            motivo = f"el programa de referencia no terminó en {ESPERA} s en un terminal"
        elif corrida[1] != caso.status:
            motivo = (f"en un terminal el programa de referencia termina con el estado "
                      f"{corrida[1]}, y el caso dice {caso.status}")
        else:
            salida = corrida[0]
    if motivo is None and b"\0" in salida:
        motivo = "la salida lleva un byte nulo, que el fichero de VPL no puede llevar"
    return (None, motivo) if motivo else (salida, None)


def dialogos_de(p: raiz.Programa, casos: list[cases.Case], todo: bool) -> list[dialogos.DialogoEsperado]:
    """The dialogues of the exported activity (for VPL's default evaluator): the cases it
    holds, each with the output it expects."""
    elegidos = [c for c in casos if todo or c.kind != "extra"]
    fuera = []
    for d, caso in zip(dialogos.de_casos(elegidos, True), elegidos):
        salida, _ = esperada(p if p.referencia else None, caso)
        if salida is not None:
            fuera.append(dataclasses.replace(d, salida=salida))
    return fuera
