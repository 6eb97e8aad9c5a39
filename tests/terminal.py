#!/usr/bin/env python3
"""Plays noughts in a real pseudo-terminal: each prompt must be on the screen before
anything is typed, each typed move must be answered, and the end of input (Ctrl-D) leaves
the cursor on a line of its own for the shell's prompt."""

import os
import pty
import select
import sys
import time


def leer_hasta(fd, texto, pantalla, limite=5.0):
    """Reads the terminal until `texto` appears after what was already seen."""
    fin = time.monotonic() + limite
    while texto not in pantalla[1]:
        quedan = fin - time.monotonic()
        if quedan <= 0 or not select.select([fd], [], [], quedan)[0]:
            raise AssertionError(f"{texto!r} never appeared; the screen shows:\n{pantalla[1]}")
        try:
            pantalla[1] += os.read(fd, 4096).decode("utf-8", "replace")
        except OSError:
            raise AssertionError(f"the program ended before {texto!r} appeared")
    pantalla[0] += pantalla[1]
    pantalla[1] = pantalla[1][pantalla[1].index(texto) + len(texto):]


def leer_hasta_el_final(fd, limite=5.0):
    """Everything the terminal shows until the program closes it."""
    fin = time.monotonic() + limite
    visto = b""
    while True:
        quedan = fin - time.monotonic()
        if quedan <= 0 or not select.select([fd], [], [], quedan)[0]:
            raise AssertionError(f"the program did not end; after Ctrl-D it showed {visto!r}")
        try:
            trozo = os.read(fd, 4096)
        except OSError:  # the other side is closed: the program has ended
            return visto
        if not trozo:
            return visto
        visto += trozo


def main():
    programa = sys.argv[1]
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(programa, [programa])
    pantalla = ["", ""]  # all seen, and what is not yet matched
    pasos = [
        (None, "Fila |"),                 # the board, before anything is typed
        (None, " Turno jugador 1"),
        (None, " Elige una fila: "),
        ("1\n", " Elige una columna: "),
        ("1\n", " Turno jugador 2"),
        (None, " Elige una fila: "),
        ("1\n", " Elige una columna: "),
        ("1\n", "Casilla ocupada."),
        (None, " Elige una fila: "),
    ]
    fallos = 0
    hechos = 0
    try:
        for tecleado, esperado in pasos:
            if tecleado:
                os.write(fd, tecleado.encode())
            leer_hasta(fd, esperado, pantalla)
            print(f"ok   after {tecleado!r}: {esperado!r} on the screen")
            hechos += 1
        if "  1  |\t-\tX\t-\t" not in pantalla[0].replace("\r", ""):
            raise AssertionError("the cross is not on the board shown to player 2")
        os.write(fd, b"\x04")  # end of input at the terminal, right after a prompt
        final = leer_hasta_el_final(fd)
        _, estado = os.waitpid(pid, 0)
        if os.waitstatus_to_exitcode(estado) != 0:
            raise AssertionError(f"exit status {os.waitstatus_to_exitcode(estado)} at end of input")
        print("ok   end of input at the terminal ends the game with status 0")
        hechos += 1
        # The terminal turns the program's "\n" into "\r\n".
        if final != b"\r\n":
            raise AssertionError(f"after Ctrl-D the program wrote {final!r}, not one newline")
        print("ok   after Ctrl-D one newline puts the shell's prompt on a line of its own")
        hechos += 1
    except AssertionError as e:
        fallos = 1
        print(f"FAIL {e}")
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
    print(f"{hechos} passed, {fallos} failed")
    return fallos


if __name__ == "__main__":
    sys.exit(main())
