#!/usr/bin/env python3
"""Dialogues shown as they happened: in every case of the collection, each typed line
follows exactly the text the program had written when it waited for that line.

The oracle is the kernel, not the console: each reference program runs on a pipe that is
given its next line only once the program is blocked reading its standard input (seen in
/proc/PID/syscall), and what it had written by then is that line's prompt. The dialogue
under test is the one `ejemplo` and `comprobar`'s reports show (`dialogo.entrelazar`)."""

import argparse
from concurrent import futures
import fcntl
import os
import platform
import struct
import subprocess
import sys
import termios
import time
import unittest

from learners.casos import cases
from learners.casos import dialogo
from learners.casos import raiz

BUILD = None

# The number of read(2) on the machines this runs on.
READ = {"x86_64": 0, "aarch64": 63}
HANG = 30  # seconds: no case comes near; this only catches a hang


def _esperando_entrada(pid: int) -> bool:
    """Whether the process is blocked in a read of its descriptor 0."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            campos = f.read().split()
    except (FileNotFoundError, ProcessLookupError):
        return False
    return len(campos) > 1 and campos[0] == str(READ[platform.machine()]) and int(campos[1], 16) == 0


def _sin_leer(tubo) -> int:
    """The bytes written into a pipe that its reader has not taken yet."""
    return struct.unpack("i", fcntl.ioctl(tubo.fileno(), termios.FIONREAD, b"\0\0\0\0"))[0]


def prompts(p: raiz.Programa, caso: cases.Case) -> tuple[list[bytes | None], bytes]:
    """What the program had written when it waited for each line of the case's input
    (None for a line it never waited for), and all it wrote."""
    proceso = subprocess.Popen([p.nombre, *[a.decode("utf-8", "surrogateescape") for a in caso.args]],
                               executable=p.ruta, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    os.set_blocking(proceso.stdout.fileno(), False)
    salida = bytearray()
    lineas = cases.lines(caso.input)
    antes = []
    limite = time.monotonic() + HANG

    def recoger():
        while True:
            try:
                trozo = os.read(proceso.stdout.fileno(), 65536)
            except BlockingIOError:
                return
            if not trozo:
                return
            salida.extend(trozo)

    while proceso.poll() is None:
        if time.monotonic() > limite:
            proceso.kill()
            raise AssertionError(f"{p.nombre} {caso.name}: hung")
        recoger()
        if not _esperando_entrada(proceso.pid):
            time.sleep(0.0002)
            continue
        recoger()  # blocked in its read: everything it flushed is in the pipe
        if len(antes) < len(lineas):
            antes.append(bytes(salida))
            proceso.stdin.write(lineas[len(antes) - 1])
            proceso.stdin.flush()
            # Wait until the line is taken, so that the same wait is not seen twice.
            while _sin_leer(proceso.stdin) and proceso.poll() is None:
                time.sleep(0.0002)
        elif not proceso.stdin.closed:
            proceso.stdin.close()
    os.set_blocking(proceso.stdout.fileno(), True)
    salida.extend(proceso.stdout.read())
    proceso.stdout.close()
    if not proceso.stdin.closed:
        try:
            proceso.stdin.close()
        except BrokenPipeError:
            pass
    proceso.wait()
    return antes + [None] * (len(lineas) - len(antes)), bytes(salida)


def _mostrados(d: dialogo.Dialogo) -> list[bytes]:
    """What the dialogue shows before each typed line."""
    hecho = bytearray()
    antes = []
    for escrita, datos in d.piezas:
        if escrita:
            antes.append(bytes(hecho))
        else:
            hecho += datos
    return antes


class Collection(unittest.TestCase):
    def test_every_typed_line_follows_the_text_written_before_its_read(self):
        todos = [(p, c) for p in raiz.programas(BUILD) for c in cases.load(p.casos)]
        self.assertEqual({p.nombre for p, _ in todos}, {p.nombre for p in raiz.programas(BUILD)})

        def uno(p, caso):
            return prompts(p, caso), dialogo.entrelazar(p, caso.args, caso.input)

        with futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as hilos:
            hechos = [(p, c, hilos.submit(uno, p, c)) for p, c in todos]
            for p, caso, hecho in hechos:
                (esperados, salida), d = hecho.result()
                with self.subTest(programa=p.nombre, caso=caso.name):
                    self.assertEqual(salida, caso.output)
                    self.assertEqual(b"".join(x for escrita, x in d.piezas if not escrita), caso.output)
                    self.assertEqual([x for escrita, x in d.piezas if escrita], cases.lines(caso.input))
                    # A line the program never waited for comes after all it wrote.
                    self.assertEqual(_mostrados(d), [caso.output if e is None else e for e in esperados])


class Interleaving(unittest.TestCase):
    """The dialogue made from a run's waits, where prompts and answers look alike."""

    def test_rows(self):
        filas = [
            # (lines, output, waits, pieces, complete)
            ([b"0\n"], b"Edad: Has introducido un valor 0\n", [(0, 6)],
             [(False, b"Edad: "), (True, b"0\n"), (False, b"Has introducido un valor 0\n")], True),
            # Waits past the end of the input: the program was still waiting.
            ([b"1\n"], b"A: B: ", [(0, 3), (2, 6)], [(False, b"A: "), (True, b"1\n"), (False, b"B: ")], False),
            # A line never waited for (the program ended first) goes after the rest.
            ([b"1\n", b"2\n"], b"A: fin", [(0, 3)],
             [(False, b"A: "), (True, b"1\n"), (False, b"fin"), (True, b"2\n")], True),
            # A wait in the middle of a line (a long one, read in pieces) places nothing.
            ([b"abc\n", b"d\n"], b"A: B: ", [(0, 3), (2, 3), (4, 6)],
             [(False, b"A: "), (True, b"abc\n"), (False, b"B: "), (True, b"d\n")], True),
        ]
        for lineas, salida, esperas, piezas, completo in filas:
            with self.subTest(salida=salida):
                d = dialogo.dialogo_de(lineas, salida, esperas, 0)
                self.assertEqual((d.piezas, d.completo), (piezas, completo))


def main():
    global BUILD
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--build", required=True)
    opciones, resto = p.parse_known_args()
    BUILD = os.path.abspath(opciones.build)
    if platform.machine() not in READ:
        sys.exit(f"reads_test: read(2)'s number on {platform.machine()} is not known here")
    unittest.main(argv=[sys.argv[0]] + resto, verbosity=2)


if __name__ == "__main__":
    main()
