#!/usr/bin/env python3
"""What teachers do with the tools, through bin/ejercicios on the build tree: a class
of mixed submissions checked in one command, with its table, grade sheet, JSON lines
and progress line; exercises of their own, recorded with `grabar --con` and used with
`--casos` alone or added to one of the collection's."""

import csv
import fcntl
import glob
import json
import os
import pty
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import termios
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


def leer_hasta_el_final(maestro):
    """All a pseudo-terminal's other end wrote until it was closed; the master closed."""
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
    return visto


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
        # (names as given, the students): the folder they share and the extension go,
        # but where two would be one; blanks and letters stay, what does not show is
        # escaped, and so are blanks that would vanish or look like a table's gap.
        for dadas, esperados in [
                (["entregas/ana.c", "entregas/bruno.py"], ["ana", "bruno"]),
                (["e/ana/main.c", "e/bruno/main.c"], ["ana/main", "bruno/main"]),
                (["solo.cpp"], ["solo"]),
                (["e/quique martínez.c", "e/Ñu.py"], ["quique martínez", "Ñu"]),
                (["e/hugo.c", "e/hugo.cpp", "e/hugo/x.c"], ["hugo.c", "hugo.cpp", "hugo/x"]),
                (["e/ana .c", "e/b  c.c", "e/d\te.c"], ["ana\\x20", "b\\x20\\x20c", "d\\te"]),
                (["../a/x.c", "b/y.c"], None)]:
            with self.subTest(dadas):
                nombres = clase.alumnos([Entrega(n) for n in dadas])
                if esperados is None:
                    self.assertTrue(all(".." not in n for n in nombres), nombres)
                else:
                    self.assertEqual(nombres, esperados)
        # Each report's file is its student's, none twice (the same file given twice).
        from learners.clase import informe
        self.assertEqual(informe.nombres_de_informes([Entrega(n) for n in ["e/ana.c", "e/hugo.c", "e/ana.c"]]),
                         ["ana.txt", "hugo.txt", "ana (2).txt"])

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
        visto = leer_hasta_el_final(maestro)
        self.assertEqual(r.returncode, 1)
        self.assertIn("Comprobando: ", visto.decode())
        self.assertRegex(visto.decode(), r"2 de 2 entregas, (\d+) de \1 diálogos")
        self.assertTrue(visto.endswith(b"\r\x1b[K"), visto[-80:])
        self.assertNotIn(b"Comprobando", r.stdout)

    def test_progress_fits_a_narrow_terminal(self):
        # A terminal 40 columns wide as standard error (its width read from it, standard
        # output a pipe): every line drawn fits in it, so that none wraps and scrolls.
        maestro, esclavo = pty.openpty()
        fcntl.ioctl(esclavo, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 40, 0, 0))
        fuente = os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c")
        entorno = {k: v for k, v in os.environ.items() if k != "COLUMNS"}
        r = subprocess.run([tools_test.OPCIONES.launcher, "comprobar", "--varios", "sorter", fuente,
                            solucion("c", "sorter"), solucion("faulty", "sorter_order")],
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=esclavo, env=entorno,
                           timeout=120)
        os.close(esclavo)
        visto = leer_hasta_el_final(maestro)
        self.assertEqual(r.returncode, 1)
        dibujadas = visto.decode().split("\r\x1b[K")
        self.assertRegex(dibujadas[-2], r"3 de 3 entregas")
        self.assertEqual(dibujadas[-1], "")
        for linea in dibujadas:
            self.assertLess(anchura.de(linea), 40, linea)

    def test_grade_sheet_needs_a_class(self):
        estado, _, errores = ejercicios("comprobar", "--csv", "x.csv", "sorter", solucion("c", "sorter"))
        self.assertEqual(estado, 2)
        self.assertIn("va con --varios", errores)


class GradeWritten(unittest.TestCase):
    """A submission's grade as its row writes it: the exercise's cases passed out of 10,
    the random dialogues counting for nothing, at most two decimals after a comma."""

    def test_the_grade_written(self):
        from learners.casos import dialogos
        from learners.comprobacion.veredictos import Veredicto
        from learners.ejecucion.ejecucion import Resultado

        def entrega(pasan, de, al_azar_pasan, al_azar):
            veredictos = []
            for tipo, bien, todos in (("ejercicio", pasan, de), (dialogos.AL_AZAR, al_azar_pasan, al_azar)):
                for k in range(todos):
                    d = dialogos.DialogoEsperado(f"{tipo}-{k}", tipo, [], b"", b"", 0, tipo == dialogos.AL_AZAR)
                    veredictos.append(Veredicto(d, Resultado(b"", b"", 0), None if k < bien else "es distinta"))
            return Entrega("ana", veredictos=veredictos)
        # (the exercise's cases passed, of, random dialogues passed, of; the grade written)
        for pasan, de, al_azar_pasan, al_azar, escrita in [
                (2, 3, 0, 0, "6,67"),
                (2, 3, 5, 5, "6,67"),  # the random ones all pass: the same
                (3, 3, 0, 5, "10"),    # they all fail: the same
                (1, 3, 0, 0, "3,33"),
                (1, 4, 0, 0, "2,5"),
                (1, 8, 0, 0, "1,25"),
                (1, 7, 0, 0, "1,43"),
                (0, 3, 5, 5, "0")]:
            with self.subTest(pasan=pasan, de=de, al_azar=(al_azar_pasan, al_azar)):
                self.assertEqual(clase.nota_escrita(clase.nota(entrega(pasan, de, al_azar_pasan, al_azar))), escrita)
        # One that does not compile scores 0, whatever it ran before.
        e = entrega(3, 3, 0, 0)
        e.compila = False
        self.assertEqual(clase.nota_escrita(clase.nota(e)), "0")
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

    def test_extra_cases_in_the_grade_when_asked(self):
        todos = cases.load(os.path.join(tools_test.OPCIONES.build, "share", "ejercicios", "cases", "sorter.cases"))
        casos = [c for c in todos if c.kind != "extra"]
        extra = len(todos) - len(casos)
        fuentes = {"correcto": self.correcto, "tabla": tabla_de_casos(casos)}
        # The extra cases are the reference's own choices: run with --todo, they count for
        # nothing unless asked, and then a program that knows only the public cases loses them.
        _, _, errores, notas, titulo = self.clase(fuentes, "--todo")
        self.assertEqual({n: g for n, (g, _) in notas.items()}, {"correcto": "10", "tabla": "10"}, errores)
        self.assertEqual(titulo, "Nota")
        _, _, errores, notas, titulo = self.clase(fuentes, "--todo", "--nota-con-extra")
        self.assertEqual(notas["tabla"][0], clase.nota_escrita(10 * len(casos) / (len(casos) + extra)), errores)
        # A plain printf/scanf solution makes other choices on bad input than the reference.
        self.assertNotEqual(notas["correcto"][0], "10")
        self.assertEqual(titulo, "Nota (los casos extra cuentan)")

    def test_options_that_need_others(self):
        for opciones, mensaje in [
                (("--nota-con-azar",), "--nota-con-azar cuenta en la nota los diálogos al azar: va con --aleatorio"),
                (("--nota-con-extra",), "--nota-con-extra cuenta en la nota los casos extra: va con --todo"),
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
                ("ＡＢＣ", 4, "Ａ…"),  # full-width forms: two columns each too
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
        # The table's row leads with the cause: the hint's question.
        (fila_de_gil,) = [l for l in salida.splitlines() if l.startswith("gil.c ")]
        self.assertRegex(fila_de_gil, r"0/3 +¿termina main con «return 0»\? — descendente \(ejercicio\)$")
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


    def test_one_fault_explained_once(self):
        # (faulty program, its exercise, the sentence that explains it): every case fails
        # so, each at its own line or with its own output, and the report tells it once,
        # naming all.
        for fallo, programa, frase in [
                ("greeter_extra_final_newline", "greeter", "Pista: Sobra un salto de línea («\\n») al final"),
                ("countup_endless", "countup", "¿repite un bucle sin fin?")]:
            with self.subTest(fallo):
                casos = cases.load(os.path.join(tools_test.OPCIONES.build, "share", "ejercicios", "cases",
                                                programa + ".cases"))
                estado, salida, errores = ejercicios("comprobar", programa, solucion("faulty", fallo))
                self.assertEqual(estado, 1, errores)
                self.assertEqual(salida.count(frase), 1, salida)
                self.assertEqual(salida.count("✗ "), 1, salida)
                for nombre in [c.name for c in casos if c.kind == "ejercicio"]:
                    self.assertIn(f"{nombre} (ejercicio)", salida)

    def test_a_python_traceback_names_the_source(self):
        # Run as the zip application comprobar makes of it, it would name
        # /programa/NAME/__main__.py and the interpreter's runpy; the report names the
        # file as given, with its line, as running the file itself shows it. It ends
        # before it echoes anything: the dialogue's input is shown instead.
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        os.mkdir(os.path.join(carpeta, "entregas"))
        with open(os.path.join(carpeta, "entregas", "ana.py"), "w") as f:
            f.write("n = int(input())\nprint(10 // (n - n))\n")
        informes = os.path.join(carpeta, "informes")
        estado, salida, errores = ejercicios("comprobar", "largest", "entregas/ana.py", cwd=carpeta)
        self.assertEqual(estado, 1, errores)
        estado, _, errores = ejercicios("comprobar", "--varios", "largest", "entregas/ana.py",
                                        "--informes", informes, cwd=carpeta)
        self.assertEqual(estado, 1, errores)
        with open(os.path.join(informes, "ana.txt"), encoding="utf-8") as f:
            informe = f.read()
        for texto in (salida, informe):
            self.assertIn("  │ Traceback·(most·recent·call·last):↵\n"
                          '  │ ··File·"entregas/ana.py",·line·2,·in·<module>↵\n'
                          "  │ ····print(10·//·(n·-·n))↵\n"
                          "  │ ZeroDivisionError:", texto)
            self.assertNotIn("__main__", texto)
            self.assertNotIn("runpy", texto)
            self.assertRegex(texto, r'\n  Entrada: "-?[0-9]+\\n')

    def test_python_tracebacks(self):
        from learners.comprobacion import explicacion
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        fuente = os.path.join(carpeta, "ana.py")
        with open(fuente, "w") as f:
            f.write("import sys\n    print(10 // 0)\n")
        python = Entrega(fuente, fuente=True, ruta="/tmp/ejercicios-fuentes-x/1/programa")
        suyo = f'  File "{fuente}", line 2, in <module>\n    print(10 // 0)\n'
        error = "ZeroDivisionError: integer division or modulo by zero\n"
        # (standard error as the interpreter wrote it, as the report shows it)
        for escrito, mostrado in [
                # Python 3.11 in the sandbox: runpy frozen, no source line.
                ('Traceback (most recent call last):\n  File "<frozen runpy>", line 198, in _run_module_as_main\n'
                 '  File "<frozen runpy>", line 88, in _run_code\n'
                 '  File "/programa/largest/__main__.py", line 2, in <module>\n' + error,
                 "Traceback (most recent call last):\n" + suyo + error),
                # An older one without the sandbox: runpy's frames with their lines.
                ('Traceback (most recent call last):\n  File "/usr/lib/python3.9/runpy.py", line 197, in _run_module_as_main\n'
                 '    return _run_code(code, main_globals, None,\n'
                 '  File "/tmp/ejercicios-fuentes-x/1/programa/__main__.py", line 2, in <module>\n'
                 '    print(10 // 0)\n' + error,
                 "Traceback (most recent call last):\n" + suyo + error),
                # A syntax error: its frame has no function, its line is the interpreter's.
                ('  File "/programa/largest/__main__.py", line 2\n    print(10 //)\n               ^\n'
                 "SyntaxError: invalid syntax\n",
                 f'  File "{fuente}", line 2\n    print(10 //)\n               ^\nSyntaxError: invalid syntax\n'),
                # What is not a traceback stays as it is.
                ("Segmentation fault\n", "Segmentation fault\n")]:
            with self.subTest(escrito):
                self.assertEqual(explicacion.traza(escrito.encode(), python).decode(), mostrado)
        # Nor is anything changed of a program that is no source.
        escrito = b'  File "/programa/largest/__main__.py", line 2, in <module>\n'
        self.assertEqual(explicacion.traza(escrito, Entrega("largest", ruta="/programa/largest")), escrito)

    def test_the_table_at_80_columns(self):
        # A class in a folder with a long name, its names with blanks and accents, two of
        # one name in two languages: at 80 columns every row is named whole without the
        # folder, and every failing one shows its cause; the sheet and the reports name
        # each student whole.
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        grupo = os.path.join(carpeta, "entregas-del-grupo-de-los-martes-por-la-tarde")
        os.mkdir(grupo)
        with open(os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c")) as f:
            bien = f.read()
        sin_ampersand = bien.replace("int valores[5];", "int valores[5] = {0};").replace("&valores[i]", "valores[i]")
        sin_return = bien.replace("int main(void)", "void main(void)").replace("return 0;", "")
        # (file, its text or where it comes from, its student, its cause in the table)
        filas = [
            ("quique martínez.c", bien, "quique martínez", None),
            ("hugo.c", sin_ampersand, "hugo.c", "línea 7: ¿falta «&» en scanf? — "),
            ("hugo.cpp", bien, "hugo.cpp", None),
            ("gil.c", sin_return, "gil", "¿termina main con «return 0»? — "),
            ("carla", solucion("faulty", "sorter_accent"), "carla", "Falta la tilde: se esperaba"),
            ("eva.c", "int main(void) { return 0 }\n", "eva", "no compila: línea 1: error: "),
        ]
        for nombre, origen, _, _ in filas:
            if os.path.isabs(origen):
                shutil.copy(origen, os.path.join(grupo, nombre))
            else:
                with open(os.path.join(grupo, nombre), "w") as f:
                    f.write(origen)
        hoja, informes = os.path.join(carpeta, "notas.csv"), os.path.join(carpeta, "informes")
        r = subprocess.run([tools_test.OPCIONES.launcher, "comprobar", "--tiempo", "10", "--varios", "sorter",
                            *sorted(os.path.join(os.path.basename(grupo), n) for n, *_ in filas),
                            "--csv", hoja, "--informes", informes],
                           cwd=carpeta, env=dict(os.environ, COLUMNS="80"), stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=300)
        self.assertEqual(r.returncode, 1, r.stderr)
        lineas = r.stdout.decode().splitlines()
        for linea in lineas:
            self.assertLessEqual(anchura.de(linea), 80, linea)
        with open(hoja, encoding="utf-8-sig", newline="") as f:
            alumnos = [fila[0] for fila in list(csv.reader(f, delimiter=";"))[1:]]
        self.assertEqual(sorted(alumnos), sorted(alumno for _, _, alumno, _ in filas))
        self.assertEqual(sorted(os.listdir(informes)), sorted(alumno + ".txt" for _, _, alumno, _ in filas))
        for nombre, _, _, causa in filas:
            with self.subTest(nombre):
                (k,) = [k for k, l in enumerate(lineas) if re.match(re.escape(nombre) + r"  +(sí|no|—) ", l)]
                if causa:
                    # Beside its counts, or under them where they leave too little room.
                    donde = lineas[k] if not lineas[k].endswith(("/3", "—")) else lineas[k + 1]
                    self.assertIn(causa[:40], donde)

    def test_reports_are_plain_text_on_a_terminal(self):
        # Standard output a terminal: the dialogues on the screen have their typed lines
        # in bold there, never in the reports' files, which are the text a check alone
        # gives through a pipe.
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        informes = os.path.join(carpeta, "informes")
        maestro, esclavo = pty.openpty()
        r = subprocess.run([tools_test.OPCIONES.launcher, "comprobar", "--tiempo", "10", "--varios", "sorter",
                            solucion("faulty", "sorter_order"), "--informes", informes],
                           stdin=subprocess.DEVNULL, stdout=esclavo, stderr=subprocess.PIPE,
                           env={k: v for k, v in os.environ.items() if k != "NO_COLOR"}, timeout=300)
        os.close(esclavo)
        leer_hasta_el_final(maestro)
        self.assertEqual(r.returncode, 1, r.stderr)
        with open(os.path.join(informes, "sorter_order.txt"), "rb") as f:
            informe = f.read()
        self.assertNotIn(b"\x1b", informe)
        _, solo, _ = ejercicios("comprobar", "--tiempo", "10", "sorter", solucion("faulty", "sorter_order"))
        self.assertEqual(informe.decode(), solo)
        self.assertIn("El diálogo hasta ahí:", solo)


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
            ("/dev/null", "no es un programa: es un dispositivo"),
            # A link is not followed, whatever it points at.
            ("nulo", "es un enlace a «/dev/null» y no se sigue"),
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
                dado = nombre if "/" in nombre else "./" + nombre
                self.assertIn(f"{nombre} — — no se puede comprobar: «{dado}» {dice}", lineas)
                # Alone, the same, as the command's error.
                estado, salida, errores = ejercicios("comprobar", "sorter", dado, cwd=carpeta)
                self.assertEqual((estado, salida), (2, ""))
                self.assertIn(f"«{dado}» {dice}", errores)


class Delivered(unittest.TestCase):
    """A delivered file is data: a link among a class's files is its own row, and nothing
    is read through it (another's work, the teacher's key, our reference programs, our
    cases); a copy of a reference program is told as one, and graded as none."""

    CLAVE = "-----BEGIN FAKE PRIVATE KEY----- ninguna-entrega-la-ve"

    def test_links_and_copies(self):
        raiz = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, raiz)
        carpeta, fuera = os.path.join(raiz, "entregas"), os.path.join(raiz, "fuera")
        os.makedirs(os.path.join(carpeta, "ana"))
        os.mkdir(fuera)
        shutil.copy(os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c"),
                    os.path.join(carpeta, "ana", "main.c"))
        shutil.copy(os.path.join(carpeta, "ana", "main.c"), os.path.join(fuera, "main.c"))
        clave = os.path.join(fuera, "id_ed25519")
        with open(clave, "w") as f:
            f.write(self.CLAVE + "\n")
        build = tools_test.OPCIONES.build
        referencias = os.path.join(build, "libexec", "ejercicios")
        casos = os.path.join(build, "share", "ejercicios", "cases", "sorter.cases")
        # (file in the class, where it points, or None for a copy, what its row says
        # after «no se puede comprobar: »)
        filas = [
            ("b.c", "ana/main.c", "«b.c» es un enlace a «ana/main.c» y no se sigue"),
            ("d.c", clave, f"«d.c» es un enlace a «{clave}» y no se sigue"),
            ("d.py", clave, f"«d.py» es un enlace a «{clave}» y no se sigue"),
            ("f", os.path.join(referencias, "sorter"), "«./f» es un enlace a «"),
            ("g", casos, "«./g» es un enlace a «"),
            # A folder of the class that is a link: what is in it is not read either.
            ("eve/main.c", fuera, "«eve/main.c» está en «eve», que es un enlace a «"),
            # Plain copies of reference programs, this exercise's or another's.
            ("copia", None, "«./copia» es una copia del programa de referencia «sorter», no una solución"),
            ("otra", None, "«./otra» es una copia del programa de referencia «countup», no una solución"),
        ]
        for nombre, destino, _ in filas:
            donde = os.path.join(carpeta, nombre.split("/")[0])
            if destino is not None:
                os.symlink(destino, donde)
            else:
                shutil.copy(os.path.join(referencias, {"copia": "sorter", "otra": "countup"}[nombre]), donde)
        nombres = ["ana/main.c"] + [n for n, _, _ in filas]
        hoja = os.path.join(raiz, "notas.csv")
        informes = os.path.join(raiz, "informes")
        estado, salida, errores = ejercicios("comprobar", "--varios", "sorter", *nombres, "--csv", hoja,
                                             "--informes", informes, cwd=carpeta)
        self.assertEqual(estado, 2, errores)
        _, en_json, _ = ejercicios("comprobar", "--varios", "--json", "sorter", *nombres, cwd=carpeta)
        lineas = [" ".join(l.split()) for l in salida.splitlines()]
        self.assertIn("ana/main.c sí 3/3", lineas)
        por_nombre = {l["executable"]: l for l in map(json.loads, en_json.splitlines())}
        with open(hoja, encoding="utf-8-sig", newline="") as f:
            notas = {fila[1]: fila[-2] for fila in csv.reader(f, delimiter=";")}
        self.assertEqual(notas["ana/main.c"], "10")
        for nombre, _, dice in filas:
            with self.subTest(nombre):
                fila = next((l for l in lineas if l.startswith(f"{nombre} — — no se puede comprobar: ")), "")
                self.assertIn(dice, fila, salida)
                self.assertEqual(notas[nombre], "0")
                self.assertFalse(por_nombre[nombre]["passed"])
                self.assertIn(dice, por_nombre[nombre]["error"])
                if "/" in nombre:
                    continue  # alone, no folder is a class's
                # Alone, the same, as the command's error.
                dado = nombre if "." in nombre else "./" + nombre
                estado, sola, errores_solo = ejercicios("comprobar", "sorter", dado, cwd=carpeta)
                self.assertEqual((estado, sola), (2, ""))
                self.assertIn(dice, errores_solo)
                errores += errores_solo
        with open(hoja, encoding="utf-8-sig") as f:
            escrito = f.read()
        for informe in glob.glob(os.path.join(informes, "**", "*.txt"), recursive=True):
            with open(informe, encoding="utf-8") as f:
                escrito += f.read()
        # Nothing read through a link shows: not the key, not a case of ours.
        with open(casos, encoding="utf-8") as f:
            un_caso = next(l for l in f if l.startswith("case "))
        # The other tools that take a program follow no link either.
        for mandato in (["grabar", "--con", "d.c", os.path.join(raiz, "propio.cases")],
                        ["exportar", "moodle", "sorter", "--solucion", "d.c", "--salida", os.path.join(raiz, "p.xml")]):
            with self.subTest(mandato[0]):
                estado, sola, errores_solo = ejercicios(*mandato, cwd=carpeta)
                self.assertEqual((estado, sola), (2, ""), errores_solo)
                self.assertIn(f"«d.c» es un enlace a «{clave}» y no se sigue", errores_solo)
                errores += errores_solo
        for texto in (salida, errores, en_json, escrito):
            self.assertNotIn("ninguna-entrega-la-ve", texto)
            self.assertNotIn(un_caso.strip(), texto)
        self.assertNotIn("Traceback", errores)


class MachineFaults(unittest.TestCase):
    """A run that could not start for a fault of this machine (its sandbox) grades nothing
    of its submission: its row says so, and the class ends with status 2."""

    RAZON = "bwrap: Can't mkdir parents for /usr/local/otra: Read-only file system"

    class Averiado:
        """The native runner, standing for a machine whose sandbox could not start the
        second dialogue of a program whose name holds «averiada», nor the compile of a
        source whose name does."""
        terminal, presupuestos = False, True

        def __init__(self, nativo):
            self.nativo, self.vistas = nativo, {}
            self.aislamiento, self.referencia = nativo.aislamiento, nativo.referencia

        def ejecutar(self, peticiones, avance=None, grupos=None, despues=None):
            todas = list(peticiones)

            def siguientes(indice, resultado):
                q = todas[indice]
                suya = next((a for a in [q.ejecutable, *q.argv] if "averiada" in a), None)
                if suya is not None:
                    self.vistas[suya] = self.vistas.get(suya, 0) + 1
                    if self.vistas[suya] == 2 or suya.endswith(".c"):
                        resultado.maquina, resultado.error = True, MachineFaults.RAZON
                        resultado.estado = None
                pares = despues(indice, resultado)
                todas.extend(p for p, _ in pares)
                return pares
            return self.nativo.ejecutar(peticiones, avance, grupos, siguientes if despues else None)

    def comprobar(self, nombres, varios, json=False):
        import io
        from unittest import mock
        from learners import errores
        from learners.casos import raiz
        from learners.clase import comprobar
        from learners.comprobacion import pedido
        from learners.ejecucion import corredor
        dadas = [Entrega(n, fichero=n, grupo=k) for k, n in enumerate(nombres)]
        salida = io.StringIO()
        # The build's tree, whose helper isolates the runs, as the launcher names it.
        with mock.patch.dict(os.environ, COLUMNS=tools_test.ANCHO, EJERCICIOS_RAIZ=tools_test.OPCIONES.build), \
                corredor.nativo() as nativo:
            try:
                estado = comprobar.comprobar_todo(
                    pedido.Pedido(raiz.programa("sorter", tools_test.OPCIONES.build), dadas, tiempo=10.0,
                                  json=json, varios=varios), self.Averiado(nativo), salida)
            except errores.ErrorDeUso as e:
                return 2, salida.getvalue(), str(e)
        return estado, salida.getvalue(), ""

    def test_nothing_is_graded_and_the_status_is_2(self):
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        bien, averiada = os.path.join(carpeta, "bien"), os.path.join(carpeta, "averiada")
        fuente = os.path.join(carpeta, "averiada.c")
        shutil.copy(solucion("c", "sorter"), bien)
        shutil.copy(solucion("c", "sorter"), averiada)
        shutil.copy(os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c"), fuente)
        estado, salida, _ = self.comprobar([bien, averiada, fuente], varios=True)
        self.assertEqual(estado, 2, salida)
        lineas = [" ".join(l.split()) for l in salida.splitlines()]
        # Each row by its name without the folder they share.
        self.assertIn("bien — 3/3", lineas)
        dice = f"no se pudo comprobar (falló esta máquina, no la entrega): {self.RAZON}"
        self.assertIn(f"averiada — — {dice}", lineas)
        compilador = dice.replace(": bwrap", ": no se pudo ejecutar el compilador: bwrap")
        self.assertIn(f"averiada.c — — {compilador}", lineas)
        self.assertIn("sorter: 3 entregas; pasan 1 y no se pudieron comprobar por un fallo de esta máquina 2.",
                      salida)
        _, salida, _ = self.comprobar([bien, averiada], varios=True, json=True)
        linea = json.loads(salida.splitlines()[1])
        self.assertEqual((linea["passed"], linea["error"]), (False, dice))
        # Alone: the command's error, with nothing graded.
        self.assertEqual(self.comprobar([averiada], varios=False), (2, "", dice))

    class Atascada:
        """The native runner on a machine so busy that the last of each batch of the
        reference's runs was stopped at its time limit, once it had written all: its
        output looks whole, its end was never seen."""
        terminal, presupuestos = False, True

        def __init__(self, nativo):
            self.nativo, self.aislamiento = nativo, nativo.aislamiento

        @property
        def referencia(self):
            return self

        def ejecutar(self, peticiones, avance=None, grupos=None, despues=None):
            from learners.ejecucion import limites
            resultados = self.nativo.ejecutar(peticiones, avance, grupos, despues)
            if all(q.referencia for q in peticiones) and despues is None:
                resultados[-1].limite, resultados[-1].estado = limites.TIEMPO, None
            return resultados

    def test_a_reference_stopped_at_its_limit_answers_no_dialogue(self):
        import io
        from unittest import mock
        from learners import errores
        from learners.casos import raiz
        from learners.clase import comprobar
        from learners.comprobacion import pedido
        from learners.ejecucion import corredor
        dadas = [Entrega(solucion("c", "sorter"), grupo=0)]
        with mock.patch.dict(os.environ, EJERCICIOS_RAIZ=tools_test.OPCIONES.build), corredor.nativo() as nativo, \
                self.assertRaises(errores.ErrorDeUso) as error:
            comprobar.comprobar_todo(pedido.Pedido(raiz.programa("sorter", tools_test.OPCIONES.build), dadas,
                                                   tiempo=10.0, aleatorio=5), self.Atascada(nativo), io.StringIO())
        # Status 2, the machine named: not a failure of the submission's.
        self.assertIn("el programa de referencia", str(error.exception))
        self.assertIn("¿está muy ocupada esta máquina?", str(error.exception))


class InstallationChanges(unittest.TestCase):
    """An installation upgraded while a class is checked: one message, no table."""

    def test_the_class_stops_saying_so(self):
        # (what the upgrade changes under the running check): the reference program,
        # run to answer the random dialogues, is where it happens.
        for cambia in ("cases", "reference"):
            with self.subTest(cambia):
                self.upgraded_while_checked(cambia)

    def upgraded_while_checked(self, cambia):
        raiz = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, raiz)
        compartida = os.path.join(tools_test.OPCIONES.build, "share", "ejercicios")
        os.makedirs(os.path.join(raiz, "share", "ejercicios", "cases"))
        os.makedirs(os.path.join(raiz, "libexec", "ejercicios"))
        # The checker's helper, without which the tree is an incomplete install.
        os.symlink(os.path.join(tools_test.OPCIONES.build, "libexec", "ejercicios-aislado"),
                   os.path.join(raiz, "libexec", "ejercicios-aislado"))
        with open(os.path.join(compartida, "programs.json"), encoding="utf-8") as f:
            lista = json.load(f)
        lista["programs"] = [p for p in lista["programs"] if p["name"] == "sorter"]
        with open(os.path.join(raiz, "share", "ejercicios", "programs.json"), "w", encoding="utf-8") as f:
            json.dump(lista, f)
        casos = os.path.join(raiz, "share", "ejercicios", "cases", "sorter.cases")
        shutil.copy(os.path.join(compartida, "cases", "sorter.cases"), casos)
        # The reference program changes its cases file, or itself, as it runs.
        referencia = os.path.join(raiz, "libexec", "ejercicios", "sorter")
        otro = casos if cambia == "cases" else referencia
        with open(referencia, "w") as f:
            f.write(f"#!/bin/sh\necho '# otra versión' >> '{otro}'\n"
                    f"exec '{os.path.join(tools_test.OPCIONES.build, 'libexec', 'ejercicios', 'sorter')}' \"$@\"\n")
        os.chmod(referencia, 0o755)
        r = subprocess.run([sys.executable, os.path.join(compartida, "learners", "ejercicios.py"), "comprobar",
                            "--tiempo", "10", "--varios", "--aleatorio", "2", "sorter",
                            solucion("c", "sorter"), solucion("faulty", "sorter_order")],
                           env={**os.environ, "EJERCICIOS_RAIZ": raiz}, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=300)
        self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
        self.assertIn("la instalación de ejercicios cambió mientras se comprobaba", r.stderr)
        self.assertIn(f"{otro} es otro", r.stderr)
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
        # Its prompts cannot be told from the rest: no dialogue on the screen, its input instead.
        self.assertIn('  Entrada: "3\\n4\\n"', salida)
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
        self.assertRegex(salida, r"(✗ |Igual fallan? .*)del-profesor \(ejercicio\)")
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
        with mock.patch.object(sys, "stderr", terminal), mock.patch.object(avance.Avance, "CADA", 0.0), \
                mock.patch.dict(os.environ, {"COLUMNS": "200"}):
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

    def test_fits_a_narrow_terminal(self):
        from learners.clase import avance
        # (width, what is drawn while compiling, then once the compiles have ended): the
        # longest form that fits, one column to spare; cut with «…» when none does.
        linea = avance.Avance(30, 30, 12, mostrar=False)
        for _ in range(3):
            linea.compilo(True)
        for ancho, compilando in [
                (100, "Compilando: 3 de 30 programas fuente; comprobando: 0 de 30 entregas, 0 de 360 diálogos"),
                (80, "Compilando: 3 de 30; comprobando: 0 de 30 entregas, 0 de 360 diálogos"),
                (40, "Compilados 3 de 30; 0 de 30 entregas"),
                (12, "Compilados …")]:
            with self.subTest(ancho=ancho):
                self.assertEqual(linea.texto(0.0, ancho), compilando)
        for _ in range(27):
            linea.compilo(True)
        linea.acabo("ana")
        for ancho, empieza in [(100, "Comprobando: 0 de 30 entregas, 1 de 360 diálogos, quedan unos "),
                               (60, "0 de 30 entregas, 1 de 360 diálogos, quedan unos "),
                               (40, "0 de 30 entregas, quedan unos ")]:
            with self.subTest(ancho=ancho):
                texto = linea.texto(linea.inicio + 10, ancho)
                self.assertTrue(texto.startswith(empieza), texto)
                self.assertLessEqual(anchura.de(texto), ancho, texto)


if __name__ == "__main__":
    tools_test.main()  # its options (--launcher, --build, ...) are this test's too
