#!/usr/bin/env python3
"""Dialogues shown as they happened: in every case of the collection, each typed line
follows exactly the text the program had written when it waited for that line.

The oracle is the kernel, not the console: each reference program runs on a pipe that is
given its next line only once the program is blocked reading its standard input (seen in
/proc/PID/syscall), and what it had written by then is that line's prompt. The dialogue
under test is the one `ejemplo` and `comprobar`'s reports show (`dialogo.entrelazar`).

A teacher's own program, which tells nothing of its reads, is watched on a terminal: two
small ones (C and Python) that print at the end of their input what an answer of 0 would
print, where a guess from the runs on every cut of the input goes wrong, have their
dialogues checked line by line."""

import argparse
from concurrent import futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from learners.casos import cases
from learners.casos import dialogo
from learners.casos import raiz
from learners.ejecucion import corredor
from learners.ejecucion import terminal

BUILD = None
HANG = 30  # seconds: no case comes near; this only catches a hang


def prompts(p: raiz.Programa, caso: cases.Case) -> tuple[list[bytes | None], bytes]:
    """What the program had written when it waited for each line of the case's input
    (None for a line it never waited for), and all it wrote: run on pipes, each line
    given once the kernel shows it blocked reading, and taken before the next look."""
    lineas = cases.lines(caso.input)
    r = terminal.por_lineas([p.nombre, *[a.decode("utf-8", "surrogateescape") for a in caso.args]],
                            p.ruta, lineas, en_terminal=False, tiempo=HANG)
    if r is None:
        raise AssertionError(f"{p.nombre} {caso.name}: hung")
    # Each wait but the last took one line: the k-th wait is where line k was read.
    antes = [r.salida[:escrita] for _, escrita in r.esperas[:len(lineas)]]
    return antes + [None] * (len(lineas) - len(antes)), r.salida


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
            return prompts(p, caso), dialogo.entrelazar(p, caso.args, caso.input, corredor.REFERENCIA)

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


# A teacher's programs: a missing answer counts as 0, and the sum is printed once the
# answers are in or the input has ended, so every cut of an input of zeros prints the same.
SUMA_PY = """#!/usr/bin/env python3
def pedir(texto):
    try:
        return int(input(texto) or 0)
    except EOFError:
        return 0

a = pedir("Primer número: ")
b = pedir("Segundo número: ")
c = pedir("Tercer número: ")
print(f"Suma: {a + b + c}")
"""
SUMA_C = """#include <stdio.h>
int main(void) {
    int a = 0, b = 0;
    printf("Primer número: ");
    scanf("%d", &a);
    printf("Segundo número: ");
    scanf("%d", &b);
    printf("Suma: %d\\n", a + b);
    return 0;
}
"""
P1, P2, P3 = "Primer número: ".encode(), "Segundo número: ".encode(), "Tercer número: ".encode()


class TeachersProgram(unittest.TestCase):
    """A program not built on our console, seen on a terminal: the prompts of Python's
    input (written on standard error at a terminal) and of C's printf with no fflush
    (flushed only because standard input is a terminal) each before its answer."""

    @classmethod
    def setUpClass(cls):
        cls.carpeta = tempfile.mkdtemp(prefix="reads-")
        cls.programas = {"python": os.path.join(cls.carpeta, "suma.py")}
        with open(cls.programas["python"], "w", encoding="utf-8") as f:
            f.write(SUMA_PY)
        os.chmod(cls.programas["python"], 0o755)
        cc = shutil.which("cc")
        if cc:
            fuente = os.path.join(cls.carpeta, "suma.c")
            with open(fuente, "w", encoding="utf-8") as f:
                f.write(SUMA_C)
            cls.programas["c"] = os.path.join(cls.carpeta, "suma")
            subprocess.run([cc, "-o", cls.programas["c"], fuente], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.carpeta)

    def test_rows(self):
        filas = [
            # (language, input, pieces, complete)
            ("python", b"0\n0\n0\n",
             [(False, P1), (True, b"0\n"), (False, P2), (True, b"0\n"), (False, P3), (True, b"0\n"),
              (False, b"Suma: 0\n")], True),
            # Input cut short: the rest is printed at its end, and the program was still waiting.
            ("python", b"4\n", [(False, P1), (True, b"4\n"), (False, P2 + P3 + b"Suma: 4\n")], False),
            ("c", b"0\n0\n", [(False, P1), (True, b"0\n"), (False, P2), (True, b"0\n"), (False, b"Suma: 0\n")],
             True),
            # A line it never waited for comes after all it wrote.
            ("c", b"0\n0\n7\n", [(False, P1), (True, b"0\n"), (False, P2), (True, b"0\n"),
                                  (False, b"Suma: 0\n"), (True, b"7\n")], True),
            # A last line with no newline is read as it is.
            ("c", b"1\n2", [(False, P1), (True, b"1\n"), (False, P2), (True, b"2"), (False, b"Suma: 3\n")], False),
        ]
        for lenguaje, entrada, piezas, completo in filas:
            with self.subTest(lenguaje=lenguaje, entrada=entrada):
                if lenguaje not in self.programas:
                    self.skipTest("no C compiler (cc) here")
                p = raiz.Programa("suma", "", "", self.programas[lenguaje], None)
                d = dialogo.entrelazar(p, [], entrada, corredor.REFERENCIA)
                self.assertEqual((d.piezas, d.completo), (piezas, completo))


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
    if terminal.READ is None:
        sys.exit("reads_test: read(2)'s number on this machine is not known here")
    unittest.main(argv=[sys.argv[0]] + resto, verbosity=2)


if __name__ == "__main__":
    main()
