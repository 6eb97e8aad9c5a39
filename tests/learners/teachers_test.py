#!/usr/bin/env python3
"""What teachers do with the tools, through bin/ejercicios on the build tree: a class
of mixed submissions checked in one command, with its table, grade sheet, JSON lines
and progress line; exercises of their own, recorded with `grabar --con` and used with
`--casos` alone or added to one of the collection's."""

import csv
import json
import os
import pty
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

from learners.casos import cases
from learners.clase import anchura
from learners.clase import clase
from learners.comprobacion.entregas import Entrega
import tools_test


def ejercicios(*args, entrada=b"", cwd=None):
    if args[0] == "comprobar":
        args = ("comprobar", "--tiempo", "10", *args[1:])  # a busy machine starts runs slowly
    r = subprocess.run([tools_test.OPCIONES.launcher, *args], input=entrada, capture_output=True,
                       cwd=cwd, timeout=300,
                       env=dict(os.environ, COLUMNS=tools_test.ANCHO))
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def solucion(carpeta, nombre):
    return tools_test.solucion(carpeta, nombre)


class Class(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.carpeta = tempfile.mkdtemp()
        entregas = os.path.join(cls.carpeta, "entregas")
        os.mkdir(entregas)
        # (file, where it comes from): executables, sources, and what is neither.
        cls.entregas = {
            "ana": solucion("c", "sorter"),
            "bruno": solucion("faulty", "sorter_order"),
            "=carla": solucion("faulty", "sorter_accent"),  # a spreadsheet would take it for a formula
            "dani.c": os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c"),
            "eva.c": b"int main(void) { return 0 }\n",
            "fran.txt": b"hola\n",
        }
        for nombre, origen in cls.entregas.items():
            destino = os.path.join(entregas, nombre)
            if isinstance(origen, bytes):
                with open(destino, "wb") as f:
                    f.write(origen)
            else:
                shutil.copy(origen, destino)
        cls.nombres = sorted(cls.entregas)
        cls.hoja = os.path.join(cls.carpeta, "notas.csv")
        cls.resultado = ejercicios("comprobar", "--varios", "sorter", *cls.nombres, "--aleatorio", "5",
                                   "--csv", cls.hoja, cwd=entregas)
        cls.json = ejercicios("comprobar", "--varios", "--json", "sorter", *cls.nombres, cwd=entregas)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.carpeta)

    def filas(self):
        with open(self.hoja, encoding="utf-8-sig", newline="") as f:
            return list(csv.reader(f, delimiter=";"))

    def test_the_class_goes_on_past_bad_entries(self):
        estado, salida, errores = self.resultado
        self.assertEqual(estado, 2, errores)  # an entry could not be checked at all
        self.assertNotIn("Traceback", errores)
        self.assertIn("sorter: 6 entregas; pasan 2, fallan 2, no compila 1 y no se puede comprobar 1.", salida)
        with open(self.hoja, "rb") as f:
            self.assertTrue(f.read().startswith(b"\xef\xbb\xbf"), "Excel needs the mark to read UTF-8")

    def test_grade_sheet_holds_the_table(self):
        _, salida, _ = self.resultado
        filas = self.filas()
        cabecera, cuerpo = filas[0], {f[1].lstrip("'"): f for f in filas[1:]}
        self.assertEqual(cabecera, ["Alumno", "Entrega", "Compila", "Ejercicio: pasan", "Ejercicio: de",
                                    "Al azar: pasan", "Al azar: de", "Nota", "Primer fallo"])
        self.assertEqual(sorted(cuerpo), self.nombres)
        # (submission, student, compiles, counts, grade): the grade is the exercise's
        # cases passed out of 10, the random dialogues counting for nothing.
        for entrega, alumno, compila, cuentas, nota in [
                ("ana", "ana", "—", ["3", "3", "5", "5"], "10"),
                ("dani.c", "dani", "sí", ["3", "3", "5", "5"], "10"),
                ("bruno", "bruno", "—", ["0", "3", None, "5"], "0"),
                ("eva.c", "eva", "no", ["", "", "", ""], "0"),
                ("fran.txt", "fran", "—", ["", "", "", ""], "0"),
                ("=carla", "'=carla", "—", [None, "3", None, "5"], None)]:
            with self.subTest(entrega):
                fila = cuerpo[entrega]
                self.assertEqual(fila[0], alumno)
                self.assertEqual(fila[2], compila)
                for dada, esperada in zip(fila[3:7], cuentas):
                    if esperada is not None:
                        self.assertEqual(dada, esperada)
                if nota is not None:
                    self.assertEqual(fila[7], nota)
        # A grade between: carla passes some of sorter's cases.
        pasan = int(cuerpo["=carla"][3])
        self.assertEqual(cuerpo["=carla"][7], f"{10 * pasan / 3:.2f}".rstrip("0").rstrip(".").replace(".", ","))
        self.assertTrue(cuerpo["eva.c"][8].startswith("no compila"), cuerpo["eva.c"])
        self.assertTrue(cuerpo["fran.txt"][8].startswith("no se puede comprobar"), cuerpo["fran.txt"])
        self.assertEqual(cuerpo["=carla"][1], "'=carla")
        # Each row of the sheet is a row of the table, the counts as «passed/total».
        lineas = [" ".join(l.split()) for l in salida.splitlines()]
        for fila in filas[1:]:
            celdas = [fila[1].lstrip("'"), fila[2]]
            for k in (3, 5):
                celdas.append(f"{fila[k]}/{fila[k + 1]}" if fila[k + 1] else "—")
            esperada = " ".join(" ".join(celdas + [fila[8]]).split())
            self.assertIn(esperada, lineas)

    def test_student_names(self):
        # (names as given, the students): the folder they share and the extension go.
        for dadas, esperados in [
                (["entregas/ana.c", "entregas/bruno.py"], ["ana", "bruno"]),
                (["e/ana/main.c", "e/bruno/main.c"], ["ana/main", "bruno/main"]),
                (["solo.cpp"], ["solo"]),
                (["../a/x.c", "b/y.c"], None)]:
            with self.subTest(dadas):
                nombres = clase.alumnos([Entrega(n) for n in dadas])
                if esperados is None:
                    self.assertTrue(all(".." not in n for n in nombres), nombres)
                else:
                    self.assertEqual(nombres, esperados)

    def test_a_report_for_each_submission(self):
        # Each submission's report is what a check of it alone prints (its errors, for
        # one that cannot be checked), named after its student.
        informes = os.path.join(self.carpeta, "informes")
        entregas = os.path.join(self.carpeta, "entregas")
        solas = ["bruno", "dani.c", "eva.c", "fran.txt"]
        estado, _, errores = ejercicios("comprobar", "--varios", "sorter", *solas, "--informes", informes,
                                        cwd=entregas)
        self.assertEqual(estado, 2, errores)
        self.assertEqual(sorted(os.listdir(informes)), ["bruno.txt", "dani.txt", "eva.txt", "fran.txt"])
        for nombre in solas:
            with self.subTest(nombre):
                sola = nombre if nombre.endswith(".c") else "./" + nombre  # a class's files are files
                _, salida, errores = ejercicios("comprobar", "sorter", sola, cwd=entregas)
                with open(os.path.join(informes, os.path.splitext(nombre)[0] + ".txt"), encoding="utf-8") as f:
                    self.assertEqual(f.read(), salida or errores)

    def test_json_lines(self):
        estado, salida, errores = self.json
        lineas = [json.loads(l) for l in salida.splitlines()]
        self.assertEqual([l["executable"] for l in lineas], self.nombres)
        por_nombre = {l["executable"]: l for l in lineas}
        self.assertTrue(por_nombre["dani.c"]["passed"] and por_nombre["dani.c"]["compiled"])
        self.assertIs(por_nombre["eva.c"]["compiled"], False)
        self.assertTrue(por_nombre["eva.c"]["compiler_errors"])
        self.assertIn("error", por_nombre["fran.txt"])
        self.assertFalse(por_nombre["bruno"]["passed"])

    def test_progress_on_a_terminal(self):
        # Standard error is a terminal: the progress line is drawn there, and wiped at the end.
        maestro, esclavo = pty.openpty()
        r = subprocess.run([tools_test.OPCIONES.launcher, "comprobar", "--varios", "sorter",
                            solucion("c", "sorter"), solucion("faulty", "sorter_order")],
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=esclavo, timeout=120)
        os.close(esclavo)
        visto = b""
        while True:
            try:
                trozo = os.read(maestro, 65536)
            except OSError:
                break
            if not trozo:
                break
            visto += trozo
        os.close(maestro)
        self.assertEqual(r.returncode, 1)
        self.assertIn("Comprobando: ", visto.decode())
        self.assertRegex(visto.decode(), r"2 de 2 entregas, (\d+) de \1 diálogos")
        self.assertTrue(visto.endswith(b"\r\x1b[K"), visto[-80:])
        self.assertNotIn(b"Comprobando", r.stdout)

    def test_grade_sheet_needs_a_class(self):
        estado, _, errores = ejercicios("comprobar", "--csv", "x.csv", "sorter", solucion("c", "sorter"))
        self.assertEqual(estado, 2)
        self.assertIn("va con --varios", errores)


def literal_de_c(datos):
    """bytes as a C string literal."""
    return '"' + "".join(chr(b) if 32 <= b < 127 and chr(b) not in '"\\?' else f"\\{b:03o}"
                         for b in datos) + '"'


def tabla_de_casos(casos):
    """A C program that knows only the cases: each one's output for its input, and
    nothing for any other (what copying the public cases gives)."""
    filas = ",\n".join(f"    {{{literal_de_c(c.input)}, {literal_de_c(c.output)}}}" for c in casos)
    return (f"#include <stdio.h>\n#include <string.h>\n"
            f"static const char *casos[][2] = {{\n{filas}\n}};\n"
            "int main(void) {\n"
            "    static char leido[65536];\n"
            "    size_t n = fread(leido, 1, sizeof leido - 1, stdin);\n"
            "    for (size_t k = 0; k < sizeof casos / sizeof casos[0]; k++)\n"
            "        if (strlen(casos[k][0]) == n && memcmp(casos[k][0], leido, n) == 0) fputs(casos[k][1], stdout);\n"
            "    return 0;\n}\n")


class Grades(unittest.TestCase):
    """What a grade counts: the comparison asked for, the random dialogues when asked."""

    @classmethod
    def setUpClass(cls):
        cls.carpeta = tempfile.mkdtemp()
        with open(os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c")) as f:
            cls.correcto = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.carpeta)

    def clase(self, fuentes, *opciones):
        """(status, table, stderr, {student: (grade, first failure)}, the grade's title) of
        a class of sources given as {name: text}."""
        carpeta = tempfile.mkdtemp(dir=self.carpeta)
        for nombre, texto in fuentes.items():
            with open(os.path.join(carpeta, nombre + ".c"), "w") as f:
                f.write(texto)
        hoja = os.path.join(carpeta, "notas.csv")
        estado, salida, errores = ejercicios("comprobar", "--varios", "sorter", *[n + ".c" for n in fuentes],
                                             "--csv", hoja, *opciones, cwd=carpeta)
        with open(hoja, encoding="utf-8-sig", newline="") as f:
            filas = list(csv.reader(f, delimiter=";"))
        k = next(i for i, t in enumerate(filas[0]) if t.startswith("Nota"))
        return estado, salida, errores, {f[0]: (f[k], f[-1]) for f in filas[1:]}, filas[0][k]

    def cambiado(self, *cambios):
        texto = self.correcto
        for antes, despues in cambios:
            self.assertIn(antes, texto)
            texto = texto.replace(antes, despues)
        return texto

    def test_blanks_at_the_ends_ignored_when_asked(self):
        linea = 'printf("\\nLos valores del array son %d", valores[i]);'
        fuentes = {
            # (what it writes otherwise: grade by default, grade ignoring blanks)
            "espacios": self.cambiado((linea, linea.replace("%d", "%d \\t"))),
            "lineas": self.cambiado(("    return 0;", '    printf("\\n  \\n\\n");\n    return 0;')),
            # Blanks at the ends of every line, and then a real difference further on.
            "ambas": self.cambiado((linea, linea.replace("%d", "%d ")),
                                   ("ordenado sería", "ordenado es")),
            "dentro": self.cambiado(("array son %d", "array son%d")),
        }
        esperadas = {"espacios": ("0", "10"), "lineas": ("0", "10"), "ambas": ("0", "0"), "dentro": ("0", "0")}
        for opciones, k in (((), 0), (("--ignorar-blancos",), 1)):
            with self.subTest(opciones=opciones):
                _, _, errores, notas, titulo = self.clase(fuentes, *opciones)
                self.assertEqual({n: g for n, (g, _) in notas.items()}, {n: e[k] for n, e in esperadas.items()},
                                 errores)
                # The sheet's header says the rule the grade was given under.
                self.assertEqual(titulo, "Nota (sin contar los blancos del final de cada línea ni las "
                                 "líneas en blanco del final)" if opciones else "Nota")
        # Under the rule, a report explains the difference that counts: where the
        # words differ (line 13), not the first line that ends in a blank.
        carpeta = tempfile.mkdtemp(dir=self.carpeta)
        with open(os.path.join(carpeta, "ambas.c"), "w") as f:
            f.write(fuentes["ambas"])
        estado, salida, _ = ejercicios("comprobar", "sorter", "ambas.c", "--ignorar-blancos", cwd=carpeta)
        self.assertEqual(estado, 1)
        self.assertIn("✗ descendente (ejercicio): la salida es distinta en la línea 13", salida)
        self.assertIn("  │ Y·el·vector·ordenado·es:·↵", salida)
        tools_test.comprobar_punteros(self, salida)

    def test_random_dialogues_in_the_grade_when_asked(self):
        casos = [c for c in cases.load(os.path.join(tools_test.OPCIONES.build, "share", "ejercicios", "cases",
                                                    "sorter.cases")) if c.kind != "extra"]
        fuentes = {"correcto": self.correcto, "tabla": tabla_de_casos(casos)}
        # A table of the public cases passes them all: the cases alone give it a 10.
        _, _, errores, notas, titulo = self.clase(fuentes, "--aleatorio", "20")
        self.assertEqual({n: g for n, (g, _) in notas.items()}, {"correcto": "10", "tabla": "10"}, errores)
        self.assertEqual(titulo, "Nota")
        # Counted with them, each weighing as a case, it fails the 20 it does not know.
        _, _, errores, notas, titulo = self.clase(fuentes, "--aleatorio", "20", "--nota-con-azar")
        tabla = clase.nota_escrita(10 * len(casos) / (len(casos) + 20))
        self.assertEqual({n: g for n, (g, _) in notas.items()}, {"correcto": "10", "tabla": tabla}, errores)
        self.assertEqual(titulo, "Nota (los diálogos al azar cuentan como casos)")

    def test_options_that_need_others(self):
        for opciones, mensaje in [
                (("--nota-con-azar",), "--nota-con-azar cuenta en la nota los diálogos al azar: va con --aleatorio"),
                (("--como-vpl", "--aleatorio", "3"), "--como-vpl califica como la actividad VPL exportada, "
                 "que no tiene diálogos al azar: va sin --aleatorio")]:
            with self.subTest(opciones):
                estado, _, errores = ejercicios("comprobar", "sorter", tools_test.solucion("c", "sorter"), *opciones)
                self.assertEqual((estado, errores.splitlines()[0]), (2, f"ejercicios comprobar: {mensaje}"))


class Screen(unittest.TestCase):
    """A class's table fits the screen: its names and counts whole, its first failures cut
    with «…», the sentences around it broken at blanks; the grade sheet stays whole."""

    @classmethod
    def setUpClass(cls):
        cls.carpeta = tempfile.mkdtemp()
        cls.entregas = {  # name on disk: (what it is, the name the table shows)
            b"ana": (solucion("c", "sorter"), "ana"),
            b"bruno\tgarc\xc3\xada\xff": (solucion("faulty", "sorter_order"), "bruno\\tgarcía\\xff"),
            "李".encode(): (solucion("faulty", "sorter_latin1"), "李"),
            b"eva.c": (b"int main(void) { return 0 }\n", "eva.c"),
        }
        for nombre, (origen, _) in cls.entregas.items():
            destino = os.path.join(os.fsencode(cls.carpeta), nombre)
            if isinstance(origen, bytes):
                with open(destino, "wb") as f:
                    f.write(origen)
            else:
                shutil.copy(origen, destino)
        # (width, COLUMNS): a terminal's width is told by COLUMNS; a pipe without it is 80 wide.
        cls.salidas = {}
        for ancho, columnas in [(40, "40"), (80, "80"), (200, "200"), (None, None)]:
            entorno = {k: v for k, v in os.environ.items() if k != "COLUMNS"}
            if columnas:
                entorno["COLUMNS"] = columnas
            hoja = os.path.join(cls.carpeta, f"notas-{ancho}.csv")
            r = subprocess.run([tools_test.OPCIONES.launcher, "comprobar", "--tiempo", "10", "--varios", "sorter",
                                *cls.entregas, "--csv", hoja], cwd=cls.carpeta, env=entorno,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
            with open(hoja, encoding="utf-8-sig", newline="") as f:
                cls.salidas[ancho] = (r, list(csv.reader(f, delimiter=";")))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.carpeta)

    @staticmethod
    def columnas(linea):
        """As a terminal shows it: 李, the one wide character here, takes two columns."""
        return len(linea) + linea.count("李")

    def test_the_table_fits_the_width(self):
        _, hoja_entera = self.salidas[200]
        fallos = {fila[1]: fila[-1] for fila in hoja_entera[1:]}
        self.assertEqual(sorted(fallos), sorted(v for _, v in self.entregas.values()))
        # The whole isolation sentence and legend, as a screen wide enough shows them.
        aislamiento = self.salidas[200][0].stdout.decode().splitlines()[0]
        for ancho in (40, 80, 200, None):
            with self.subTest(ancho=ancho):
                r, hoja = self.salidas[ancho]
                self.assertEqual(r.returncode, 1, r.stderr)
                salida = r.stdout.decode()
                lineas = salida.splitlines()
                ancho = ancho or 80
                for linea in lineas:
                    self.assertLessEqual(self.columnas(linea), ancho, linea)
                # The sentences are broken at blanks only, every word kept.
                cabecera, _, resto = salida.partition("\n\n")
                self.assertEqual(" ".join(cabecera.splitlines()), aislamiento)
                debajo = " ".join(salida.rpartition("\n\n")[2].splitlines())
                self.assertTrue(debajo.startswith("sorter: 4 entregas; pasan 1, fallan 2 y no compila 1. "), debajo)
                self.assertTrue(debajo.endswith(clase.LEYENDA), debajo)
                # The grade sheet is whatever the width.
                self.assertEqual(hoja, hoja_entera)
                titulos = next(l for l in lineas if l.startswith("Entrega "))
                columna = titulos.index("Ejercicio")
                for visible, fallo in fallos.items():
                    # Its name whole and its counts under their title, however it is escaped.
                    (k,) = [k for k, l in enumerate(lineas) if l.startswith(visible + " ")]
                    fila = re.match(re.escape(visible) + r" +\S+ +(\S+)", lineas[k])
                    self.assertEqual(self.columnas(lineas[k][:fila.start(1)]), columna, lineas[k])
                    if not fallo:
                        continue
                    # Its first failure beside it or, on a narrow screen, under it.
                    donde = lineas[k] if len(lineas[k]) > fila.end(1) else lineas[k + 1]
                    if fallo not in donde:
                        # Cut with «…» at exactly the width.
                        self.assertTrue(donde.endswith("…"), donde)
                        self.assertEqual(self.columnas(donde), ancho, donde)
                        self.assertTrue(any(donde.endswith(fallo[:n] + "…") for n in range(10, len(fallo))),
                                        (donde, fallo))
                if ancho == 200:
                    self.assertTrue(all(f in salida for f in fallos.values()), salida)
        # A pipe with no COLUMNS: as 80 columns.
        self.assertEqual(self.salidas[None][0].stdout, self.salidas[80][0].stdout)

    def test_fitting(self):
        # (text, width, as cut): an escape or a wide character is never split.
        for texto, ancho, cortado in [
                ("hola", 4, "hola"),
                ("holas", 4, "hol…"),
                ("ab\\x1bcdef", 5, "ab…"),
                ("ab\\x1bcdef", 7, "ab\\x1b…"),
                ("李李李", 4, "李…"),
                ("cafe\u0301s", 5, "cafe\u0301s")]:  # a combining accent takes no column
            with self.subTest(texto=texto, ancho=ancho):
                self.assertEqual(anchura.cortado(texto, ancho), cortado)
        # (text, width, lines): broken at blanks; a word too wide is kept whole.
        for texto, ancho, lineas in [
                ("uno dos tres", 7, ["uno dos", "tres"]),
                ("uno /una/ruta/muy/larga dos", 10, ["uno", "/una/ruta/muy/larga", "dos"]),
                ("él va á", 4, ["él", "va á"])]:
            with self.subTest(texto=texto, ancho=ancho):
                self.assertEqual(anchura.envuelto(texto, ancho).split("\n"), lineas)


class Causes(unittest.TestCase):
    """A failure is told by its cause: the hint in the table's and the sheet's «Primer
    fallo», and identical failures once in a report, naming each dialogue."""

    def test_void_main(self):
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        with open(os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c")) as f:
            fuente = f.read()
        self.assertIn("int main(void)", fuente)
        fuente = fuente.replace("int main(void)", "void main(void)").replace("return 0;", "")
        with open(os.path.join(carpeta, "gil.c"), "w") as f:
            f.write(fuente)
        hoja = os.path.join(carpeta, "notas.csv")
        estado, salida, errores = ejercicios("comprobar", "--varios", "sorter", "gil.c", "--csv", hoja,
                                             cwd=carpeta)
        self.assertEqual(estado, 1, errores)
        with open(hoja, encoding="utf-8-sig", newline="") as f:
            (fila,) = list(csv.reader(f, delimiter=";"))[1:]
        self.assertIn("¿termina main con «return 0»?", fila[-1])
        self.assertIn(fila[-1], salida)
        estado, salida, errores = ejercicios("comprobar", "sorter", "gil.c", cwd=carpeta)
        self.assertEqual(estado, 1, errores)
        casos = cases.load(os.path.join(tools_test.OPCIONES.build, "share", "ejercicios", "cases", "sorter.cases"))
        nombres = [c.name for c in casos if c.kind == "ejercicio"]
        self.assertGreater(len(nombres), 1)
        # Every case fails the same way: one explanation, one hint, every name.
        self.assertEqual(salida.count("¿termina main con «return 0»?"), 1, salida)
        self.assertEqual(salida.count("✗ "), 1, salida)
        for nombre in nombres:
            self.assertIn(nombre, salida)


class NotPrograms(unittest.TestCase):
    """What is not a program among a class's files is its own row, and nothing blocks."""

    def test_each_is_told_what_it_is(self):
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        elf = solucion("c", "sorter")
        os.mkfifo(os.path.join(carpeta, "zz"))
        escucha = socket.socket(socket.AF_UNIX)
        self.addCleanup(escucha.close)
        escucha.bind(os.path.join(carpeta, "enchufe"))
        for nombre, datos in [("notas.txt", b"Ana: 7\n"), ("vacio", b""), ("guion", b"#!/bin/sh\necho\n")]:
            with open(os.path.join(carpeta, nombre), "wb") as f:
                f.write(datos)
        shutil.copy(elf, os.path.join(carpeta, "sin_permiso"))
        os.chmod(os.path.join(carpeta, "sin_permiso"), 0o644)
        os.symlink("/dev/null", os.path.join(carpeta, "nulo"))
        # (file, what its row says after «no se puede comprobar: «FILE» »)
        filas = [
            ("zz", "no es un programa: es una tubería con nombre (FIFO)"),
            ("enchufe", "no es un programa: es un socket"),
            ("nulo", "no es un programa: es un dispositivo"),
            ("notas.txt", "no es un programa: es un texto y no tiene permiso de ejecución"),
            ("vacio", "no es un programa: está vacío y no tiene permiso de ejecución"),
            # What is a program and lacks its permission is told how to give it.
            ("sin_permiso", "no tiene permiso de ejecución (chmod +x ./sin_permiso)"),
            ("guion", "no tiene permiso de ejecución (chmod +x ./guion)"),
        ]
        nombres = [n for n, _ in filas]
        estado, salida, errores = ejercicios("comprobar", "--varios", "sorter", elf, *nombres, cwd=carpeta)
        self.assertEqual(estado, 2, errores)
        self.assertNotIn("Traceback", errores)
        lineas = [" ".join(l.split()) for l in salida.splitlines()]
        for nombre, dice in filas:
            with self.subTest(nombre):
                self.assertIn(f"{nombre} — — no se puede comprobar: «./{nombre}» {dice}", lineas)
                # Alone, the same, as the command's error.
                estado, salida, errores = ejercicios("comprobar", "sorter", "./" + nombre, cwd=carpeta)
                self.assertEqual((estado, salida), (2, ""))
                self.assertIn(f"«./{nombre}» {dice}", errores)


class InstallationChanges(unittest.TestCase):
    """An installation upgraded while a class is checked: one message, no table."""

    def test_the_class_stops_saying_so(self):
        raiz = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, raiz)
        compartida = os.path.join(tools_test.OPCIONES.build, "share", "ejercicios")
        os.makedirs(os.path.join(raiz, "share", "ejercicios", "cases"))
        os.makedirs(os.path.join(raiz, "libexec", "ejercicios"))
        with open(os.path.join(compartida, "programs.json"), encoding="utf-8") as f:
            lista = json.load(f)
        lista["programs"] = [p for p in lista["programs"] if p["name"] == "sorter"]
        with open(os.path.join(raiz, "share", "ejercicios", "programs.json"), "w", encoding="utf-8") as f:
            json.dump(lista, f)
        casos = os.path.join(raiz, "share", "ejercicios", "cases", "sorter.cases")
        shutil.copy(os.path.join(compartida, "cases", "sorter.cases"), casos)
        # The reference program, run to answer the random dialogues, is where the
        # upgrade happens: its cases file changes under the running check.
        referencia = os.path.join(raiz, "libexec", "ejercicios", "sorter")
        with open(referencia, "w") as f:
            f.write(f"#!/bin/sh\necho '# otra versión' >> '{casos}'\n"
                    f"exec '{os.path.join(tools_test.OPCIONES.build, 'libexec', 'ejercicios', 'sorter')}' \"$@\"\n")
        os.chmod(referencia, 0o755)
        r = subprocess.run([sys.executable, os.path.join(compartida, "learners", "ejercicios.py"), "comprobar",
                            "--tiempo", "10", "--varios", "--aleatorio", "2", "sorter",
                            solucion("c", "sorter"), solucion("faulty", "sorter_order")],
                           env={**os.environ, "EJERCICIOS_RAIZ": raiz}, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=300)
        self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
        self.assertIn("la instalación de ejercicios cambió mientras se comprobaba", r.stderr)
        self.assertIn(f"{casos} es otro", r.stderr)
        self.assertNotIn("Traceback", r.stderr)
        self.assertNotIn("Primer fallo", r.stdout)


class OwnExercises(unittest.TestCase):
    SUMADOR = b'#!/bin/sh\nprintf "Dime dos: "\nread a || exit 0\nread b || exit 0\necho "Suma: $((a + b))"\n'

    def setUp(self):
        self.carpeta = tempfile.mkdtemp()
        self.sumador = os.path.join(self.carpeta, "sumador")
        with open(self.sumador, "wb") as f:
            f.write(self.SUMADOR)
        os.chmod(self.sumador, 0o755)
        self.casos = os.path.join(self.carpeta, "suma.cases")

    def tearDown(self):
        shutil.rmtree(self.carpeta)

    def grabar(self, *args, entrada):
        estado, salida, errores = ejercicios("grabar", "--con", self.sumador, *args, self.casos, entrada=entrada)
        self.assertEqual(estado, 0, errores)

    def test_recorded_then_checked_and_shown(self):
        self.grabar("--nombre", "tres-y-cuatro", "--tipo", "ejercicio", entrada=b"3\n4\n")
        with open(self.casos, "a") as f:
            f.write("# escrito a mano\n")
        with open(self.casos, "rb") as f:
            antes = f.read()
        self.grabar("--nombre", "solo-uno", "--tipo", "extra", entrada=b"5\n")
        with open(self.casos, "rb") as f:
            despues = f.read()
        self.assertTrue(despues.startswith(antes), "what the file had stays as it was")
        # The exercise is the file: the teacher's program passes it, another fails it.
        estado, salida, _ = ejercicios("comprobar", "--casos", self.casos, "--todo", self.sumador)
        self.assertEqual(estado, 0, salida)
        estado, salida, _ = ejercicios("comprobar", "--casos", self.casos, "/bin/cat")
        self.assertEqual(estado, 1)
        self.assertIn("✗ tres-y-cuatro (ejercicio)", salida)
        estado, salida, _ = ejercicios("ejemplo", "--casos", self.casos, "--todo")
        self.assertEqual(estado, 0)
        self.assertIn("── tres-y-cuatro (ejercicio) ──\n$ ./suma\n", salida)
        self.assertIn("3\n4\nDime dos: Suma: 7\n", salida)
        self.assertIn("── solo-uno (extra) ──", salida)
        estado, salida, _ = ejercicios("ejemplo", "--casos", self.casos, "solo-uno")
        self.assertEqual(estado, 0)
        self.assertNotIn("tres-y-cuatro", salida)

    def test_recorded_with_a_source(self):
        # A Python source without the execute permission, and a C source: each is made
        # ready as comprobar makes it, for the recording and then for the check.
        python = os.path.join(self.carpeta, "saludo.py")
        with open(python, "w") as f:
            f.write('print("¿Cómo te llamas?", end=" ")\nprint("Hola,", input())\n')
        estado, _, errores = ejercicios("grabar", "--con", python, "--nombre", "ana", "--tipo", "ejercicio",
                                        self.casos, entrada=b"Ana\n")
        self.assertEqual(estado, 0, errores)
        (caso,) = cases.load(self.casos)
        self.assertEqual(caso.output, "¿Cómo te llamas? Hola, Ana\n".encode())
        estado, salida, _ = ejercicios("comprobar", "--casos", self.casos, python)
        self.assertEqual(estado, 0, salida)
        roto = os.path.join(self.carpeta, "roto.c")
        with open(roto, "w") as f:
            f.write("int main(void) { return 0 }\n")
        estado, _, errores = ejercicios("grabar", "--con", roto, self.casos)
        self.assertEqual(estado, 2)
        self.assertIn("«" + roto + "» no compila:", errores)

    def test_random_dialogues_need_a_reference(self):
        self.grabar("--nombre", "uno", "--tipo", "ejercicio", entrada=b"1\n2\n")
        estado, _, errores = ejercicios("comprobar", "--casos", self.casos, "--aleatorio", "5", self.sumador)
        self.assertEqual(estado, 2)
        self.assertIn("--aleatorio necesita el programa de referencia", errores)

    def test_added_to_an_exercise_of_the_collection(self):
        # A case of the teacher's beside sorter's own: a solution that passes sorter's
        # cases and fails the teacher's is caught, by the teacher's case's name.
        estado, _, errores = ejercicios("grabar", "--nombre", "del-profesor", "--tipo", "ejercicio",
                                        "sorter", self.casos, entrada=b"9\n8\n7\n6\n5\n")
        self.assertEqual(estado, 0, errores)
        estado, salida, _ = ejercicios("comprobar", "--casos", self.casos, "sorter", solucion("c", "sorter"))
        self.assertEqual(estado, 0, salida)
        estado, salida, _ = ejercicios("comprobar", "--casos", self.casos, "sorter", solucion("faulty", "sorter_order"))
        self.assertIn("✗ del-profesor (ejercicio)", salida)
        estado, salida, _ = ejercicios("ejemplo", "--casos", self.casos, "sorter", "del-profesor")
        self.assertEqual(estado, 0)
        self.assertIn("$ ejercicios sorter\n", salida)
        # The same name as one of the exercise's own is refused, saying where.
        nombre = cases.load(os.path.join(tools_test.OPCIONES.build, "share", "ejercicios",
                                         "cases", "sorter.cases"))[0].name
        with open(self.casos, "a") as f:
            f.write(f'\ncase {nombre}\nout "x"\n')
        estado, _, errores = ejercicios("ejemplo", "--casos", self.casos, "sorter")
        self.assertEqual(estado, 2)
        self.assertIn(f"ya tiene un caso llamado «{nombre}»", errores)


class Progress(unittest.TestCase):
    """The progress line of a class whose sources compile while other dialogues run: the
    compiles counted first, a source that does not compile taken out of the totals, the
    time left told once every compile has ended."""

    def test_compiles_then_dialogues(self):
        import io
        from unittest import mock
        from learners.clase import avance

        class Terminal(io.StringIO):
            def isatty(self):
                return True

        # (what happened, the line drawn then): two compiles and a ready program, two
        # dialogues each.
        tabla = [
            (None, "Compilando: 0 de 2 programas fuente; comprobando: 0 de 3 entregas, 0 de 6 diálogos"),
            ("listo", "Compilando: 0 de 2 programas fuente; comprobando: 0 de 3 entregas, 1 de 6 diálogos"),
            ("listo", "Compilando: 0 de 2 programas fuente; comprobando: 1 de 3 entregas, 2 de 6 diálogos"),
            (False, "Compilando: 1 de 2 programas fuente; comprobando: 1 de 2 entregas, 2 de 4 diálogos"),
            (True, "Comprobando: 1 de 2 entregas, 2 de 4 diálogos"),
            ("fuente", "Comprobando: 1 de 2 entregas, 3 de 4 diálogos, quedan unos "),
            ("fuente", "Comprobando: 2 de 2 entregas, 4 de 4 diálogos, quedan unos "),
        ]
        terminal = Terminal()
        with mock.patch.object(sys, "stderr", terminal), mock.patch.object(avance.Avance, "CADA", 0.0):
            linea = avance.Avance(3, 2, 2)
            for suceso, dibujada in tabla:
                if isinstance(suceso, bool):
                    linea.compilo(suceso)
                elif suceso:
                    linea.acabo(suceso)
                with self.subTest(suceso=suceso):
                    ultima = terminal.getvalue().rsplit("\r\x1b[K", 1)[1]
                    # How long is left is a guess: only that it is told.
                    self.assertEqual(ultima[:len(dibujada)] if dibujada.endswith("unos ") else ultima, dibujada)
            linea.cerrar()
        self.assertTrue(terminal.getvalue().endswith("\r\x1b[K"))


if __name__ == "__main__":
    tools_test.main()  # its options (--launcher, --build, ...) are this test's too
