#!/usr/bin/env python3
"""Similar submissions in a class (`comprobar --varios --similitud`): what the lexer
makes of a source, copies that change names, layout, comments or texts found and two
solutions written apart not, the class's skeleton ignored, the shared lines named
right and shown escaped; then a class checked through bin/ejercicios, with its section
after the table, its JSON field and its sheet's columns."""

import csv
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from learners.clase import similitud
import tools_test


def fuente(*partes):
    return os.path.join(tools_test.OPCIONES.source, "tests", "learners", *partes)


def leida(*partes):
    with open(fuente(*partes), "rb") as f:
        return f.read()


def renombrada(texto, nombres):
    for viejo, nuevo in nombres.items():
        texto = re.sub(rb"\b" + viejo + rb"\b", nuevo, texto)
    return texto


def similitud_de(a, b, nombre_a="a.c", nombre_b="b.c"):
    pares = similitud.comparar([(nombre_a, a), (nombre_b, b)], umbral=1)
    return pares[0].similitud if pares else 0


PYTHON = b'''import sys

def leer(pregunta):
    while True:
        texto = input(pregunta)
        try:
            return int(texto)
        except ValueError:
            print("Eso no es un numero")

total = 0
cuantos = 0
while True:
    n = leer("Dime un numero (0 para acabar): ")
    if n == 0:
        break
    total += n
    cuantos += 1
print("Has dado", cuantos, "numeros; su suma es", total)
sys.exit(0)
'''


class Lexer(unittest.TestCase):
    def test_symbols_of_c(self):
        # (source, its symbols): names one symbol, literals one of their kind, comments,
        # preprocessor lines and blanks none; keywords and punctuators themselves.
        tabla = [
            (b'x = 1; // y = 2;\n/* z\n = 3; */ w', "I = N ; I"),
            (b'#include <stdio.h>\n  # define M(a) \\\n  (a + 1)\nint m;', "int I ;"),
            (b'a = "no \\" acaba; // aqui" + \'"\';', "I = S + N ;"),
            (b'x >>= 0x1Fu; y = 1.5e-3f + .5;', "I >>= N ; I = N + N ;"),
            (b'p->q++ && !r || s <= t;', "I -> I ++ && ! I || I <= I ;"),
            (b'auto s = u8R"fin(a ) " b)fin" L"x";', "auto I = S S ;"),
            (b'for (unsigned i = 0; i < 10\'000; i++) {}', "for ( unsigned I = N ; I < N ; I ++ ) { }"),
            (b'c = \'\\n\'; int \xc3\xb1and\xc3\xba = 2;', "I = N ; int I = N ;"),
            (b'"sin cerrar\nx', "S I"),
        ]
        for texto, esperados in tabla:
            with self.subTest(texto=texto):
                self.assertEqual(" ".join(s for s, _ in similitud.simbolos("a.c", texto)), esperados)

    def test_lines_of_symbols(self):
        texto = b'int a;\n/* uno\ndos */ a = "x";\n#define B \\\n  2\nreturn a\\\n;\n'
        self.assertEqual(similitud.simbolos("a.c", texto),
                         [("int", 1), ("I", 1), (";", 1), ("I", 3), ("=", 3), ("S", 3), (";", 3),
                          ("return", 6), ("I", 6), (";", 7)])

    def test_python(self):
        simbolos = similitud.simbolos("a.py", b'def f(x):  # hola\n    return x + 1\n')
        self.assertEqual([s for s, _ in simbolos], ["def", "I", "(", "I", ")", ":", ";", "{", "return", "I",
                                                     "+", "N", ";", "}"])
        # A source that stops being Python is compared as far as it is.
        self.assertEqual([s for s, _ in similitud.simbolos("a.py", b'x = 1\ny = "abc\n')][:4], ["I", "=", "N", ";"])


class Scores(unittest.TestCase):
    def test_copies_score_high(self):
        original = leida("c", "sorter.c")
        # (what the copy changed, the copy)
        tabla = [
            ("names", renombrada(original, {b"valores": b"numeros", b"aux": b"temporal", b"p": b"vuelta",
                                            b"j": b"k", b"i": b"indice"})),
            ("layout", re.sub(rb"\) \{", b")\n{", original).replace(b"    ", b"\t").replace(b" = ", b"=")),
            ("comments", b"/* Practica 3: ordenar */\n" + original.replace(b"{\n", b"{ // empieza\n")
             .replace(b"return 0;", b"return 0; /* fin\n del programa */")),
            ("texts", original.replace(b"valores del array", b"numeros de la lista")),
            ("all of it", renombrada(original, {b"valores": b"v", b"aux": b"t"}).replace(b"    ", b"  ")
             .replace(b"array", b"vector") + b"// hecho por mi\n"),
        ]
        for cambio, copia in tabla:
            with self.subTest(cambio=cambio):
                self.assertGreaterEqual(similitud_de(original, copia), 95)
        python = renombrada(PYTHON, {b"total": b"suma", b"cuantos": b"n_datos", b"leer": b"pedir"})
        self.assertGreaterEqual(similitud_de(PYTHON, python.replace(b"    ", b"  "), "a.py", "b.py"), 95)

    def test_solutions_written_apart_score_low(self):
        otra = leida("similar", "sorter_selection.c")
        puntos = similitud_de(leida("c", "sorter.c"), otra)
        self.assertLess(puntos, 30)
        self.assertLess(2 * puntos, similitud.UMBRAL)
        self.assertEqual(similitud.comparar([("a.c", leida("c", "sorter.c")), ("b.c", otra)]), [])

    def test_languages_apart(self):
        self.assertEqual(similitud.comparar([("a.py", PYTHON), ("b.c", leida("c", "sorter.c")),
                                             ("c.py", PYTHON)]),
                         [similitud.Par(0, 2, 100, [similitud.Tramo((1, 20), (1, 20), 104)])])

    def test_the_skeleton_does_not_flag(self):
        # Every student kept the statement's program (sorter's) and added a function of
        # their own: the skeleton is most of each, and only the two who share their own
        # part are a pair.
        esqueleto = leida("c", "sorter.c")
        lineas = esqueleto.count(b"\n")

        def suya(programa, nombres=None):
            texto = leida("c", programa + ".c").replace(b"int main(void)", b"int " + programa.encode() + b"(void)")
            texto = b"".join(linea for linea in texto.splitlines(True) if not linea.startswith(b"#"))
            return esqueleto + renombrada(texto, nombres or {})

        clase = [("ana.c", suya("trio")), ("bruno.c", suya("ledger")), ("carla.c", suya("radix")),
                 ("dani.c", suya("trio", {b"opcion": b"eleccion", b"resultado": b"r"})), ("eva.c", suya("parking"))]
        # Two of them alone share the skeleton, and that would be enough.
        self.assertGreater(similitud_de(clase[1][1], clase[2][1]), similitud.UMBRAL)
        pares = similitud.comparar(clase)
        self.assertEqual([(p.a, p.b) for p in pares], [(0, 3)])
        self.assertGreaterEqual(pares[0].similitud, 85)
        for tramo in pares[0].tramos:
            self.assertGreater(tramo.lineas_a[0], lineas)
            self.assertGreater(tramo.lineas_b[0], lineas)


class Lines(unittest.TestCase):
    def test_stretches_are_the_shared_lines(self):
        original = leida("c", "sorter.c")
        lineas = original.splitlines(True)
        # Three lines of its own put after line 10, and line 1 (#include) is no symbol.
        copia = b"".join(lineas[:10] + [b"    if (valores[0] == 42) {\n", b'        puts("!");\n', b"    }\n"]
                         + lineas[10:])
        pares = similitud.comparar([("a.c", original), ("b.c", copia)])
        self.assertEqual([(t.lineas_a, t.lineas_b) for t in pares[0].tramos], [((3, 10), (3, 10)), ((11, 23), (14, 26))])

    def test_text_of_a_pair(self):
        # A line that would move the cursor is shown escaped; a long stretch is cut short;
        # a pair's stretches beyond the first few are named by their lines only.
        trozo = b"int f%d(int x) {\n    if (x > %d) {\n        x = x * 2 + 1;\n    }\n    return x - 3;\n}\n"
        a = (b'int main(void) {\n\tprintf("\x1b[2J");\n    return 0;\n}\n'
             + b"".join(trozo % (k, k) for k in range(4)))
        b = a.replace(b"main", b"principal")
        pares = [similitud.Par(0, 1, 88, [similitud.Tramo((1, 4), (1, 4), 40), similitud.Tramo((5, 16), (5, 16), 60),
                                          similitud.Tramo((17, 22), (17, 22), 30),
                                          similitud.Tramo((23, 28), (23, 28), 30)])]
        texto = similitud.texto(pares, ["ana.c", "bruno\\x20b.c"], [a, b], 50, 80, ["carla"])
        self.assertTrue(texto[0].startswith("Entregas parecidas: 1 par con una similitud del 50 % o más"))
        cuerpo = texto[texto.index("") + 1:]
        self.assertEqual(cuerpo[:7], [
            "ana.c y bruno\\x20b.c: 88 %",
            "  ana.c, líneas 1 a 4:",
            "    1  int main(void) {",
            '    2      printf("\\x1b[2J");',
            "    3      return 0;",
            "    4  }",
            "  bruno\\x20b.c, líneas 1 a 4:"])
        self.assertIn("No se comparan, porque no hay fuente que comparar: carla.", texto[1])
        self.assertIn("  ana.c, líneas 5 a 16:", cuerpo)
        self.assertIn("      … y 7 líneas más", cuerpo)
        self.assertEqual(cuerpo[-1], "  Y además: ana.c, líneas 23 a 28 y bruno\\x20b.c, líneas 23 a 28.")
        self.assertTrue(all(len(linea) <= 80 for linea in "\n".join(texto).split("\n")))


class Class(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.carpeta = tempfile.mkdtemp()
        original = leida("c", "sorter.c")
        cls.entregas = {
            "ana.c": original,
            "bruno.c": renombrada(original, {b"aux": b"cambio", b"p": b"pasada"}).replace(b"    ", b"  "),
            "carla.c": leida("similar", "sorter_selection.c"),
            "dani": None,  # an executable
        }
        for nombre, datos in cls.entregas.items():
            if datos is None:
                shutil.copy(tools_test.solucion("c", "sorter"), os.path.join(cls.carpeta, nombre))
            else:
                with open(os.path.join(cls.carpeta, nombre), "wb") as f:
                    f.write(datos)
        cls.hoja = os.path.join(cls.carpeta, "notas.csv")
        cls.texto = cls.ejercicios("--similitud", "--csv", cls.hoja)
        cls.json = cls.ejercicios("--similitud", "--json", "--umbral", "10")

    @classmethod
    def ejercicios(cls, *opciones, varios=("--varios",)):
        entregas = cls.entregas if varios else ["ana.c"]
        r = subprocess.run([tools_test.OPCIONES.launcher, "comprobar", "--tiempo", "10", *varios, *opciones,
                            "sorter", *entregas], capture_output=True, cwd=cls.carpeta, timeout=300,
                           env=dict(os.environ, COLUMNS="80"))
        return r.returncode, r.stdout.decode(), r.stderr.decode()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.carpeta)

    def test_section_after_the_table(self):
        estado, salida, errores = self.texto
        self.assertEqual(estado, 0, errores)
        tabla, seccion = salida.split("\nEntregas parecidas: ", 1)
        self.assertIn("sorter: 4 entregas; pasan 4.", tabla)
        self.assertIn("1 par con una similitud del 50 % o más", seccion)
        self.assertIn("No se comparan, porque no hay fuente que comparar: dani.", seccion)
        self.assertIn("\nana.c y bruno.c: 100 %\n  ana.c, líneas 3 a 23:\n    3  int main(void) {\n", seccion)
        self.assertIn("  bruno.c, líneas 3 a 23:\n    3  int main(void) {\n    4    int valores[5];\n", seccion)
        self.assertNotIn("carla.c", seccion)

    def test_json_field(self):
        estado, salida, errores = self.json
        self.assertEqual(estado, 0, errores)
        lineas = {d["executable"]: d["similar"] for d in map(json.loads, salida.splitlines())}
        self.assertIsNone(lineas["dani"])
        self.assertEqual(lineas["ana.c"][0], {"executable": "bruno.c", "similarity": 100,
                                              "matches": [{"lines": [3, 23], "other_lines": [3, 23]}]})
        # Compared, and like no other even at 10 %: what it shares with both is what the
        # three sources have, which counts for none.
        self.assertEqual(lineas["carla.c"], [])

    def test_sheet_columns(self):
        with open(self.hoja, encoding="utf-8-sig", newline="") as f:
            filas = list(csv.reader(f, delimiter=";"))
        self.assertEqual(filas[0][-2:], ["Más parecida", "Similitud (%)"])
        self.assertEqual({fila[1]: fila[-2:] for fila in filas[1:]},
                         {"ana.c": ["bruno.c", "100"], "bruno.c": ["ana.c", "100"], "carla.c": ["", ""],
                          "dani": ["", ""]})

    def test_options_that_need_a_class(self):
        for opciones, mensaje in [(("--similitud",), "--similitud compara las entregas de una clase: va con --varios"),
                                  (("--varios", "--umbral", "60"), "--umbral es el de --similitud: va con ella")]:
            with self.subTest(opciones=opciones):
                estado, salida, errores = self.ejercicios(*opciones, varios=())
                self.assertEqual((estado, salida), (2, ""))
                self.assertIn(mensaje, errores)


if __name__ == "__main__":
    tools_test.main()  # its options (--launcher, --build, ...) are this test's too
