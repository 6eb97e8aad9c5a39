#!/usr/bin/env python3
"""A Moodle assignment's round trip: the submissions zip in (each of Moodle's layouts,
or the folder it unpacks to), its grading worksheet in and out, the feedback files'
zip out; each read back here as Moodle's importers read them, not with the module
that wrote them. Zips that try to write outside their folder, hold links or inflate
without end are refused or told."""

import csv
import io
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest
from unittest import mock
import zipfile

from learners.clase import moodle
from learners.comprobacion.entregas import Entrega, Participante
import tools_test

ES = ["Identificador", "Nombre completo", "Dirección de correo", "Estado", "Calificación",
      "Calificación máxima", "La calificación puede ser cambiada", "Última modificación (entrega)",
      "Última modificación (calificación)", "Comentarios de retroalimentación"]
EN = ["Identifier", "Full name", "Email address", "Status", "Grade", "Maximum grade",
      "Grade can be changed", "Last modified (submission)", "Last modified (grade)", "Feedback comments"]


def ejercicios(*args, cwd=None):
    r = subprocess.run([tools_test.OPCIONES.launcher, "comprobar", "--tiempo", "10", *args],
                       capture_output=True, cwd=cwd, timeout=300,
                       env=dict(os.environ, COLUMNS=tools_test.ANCHO))
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def fuente():
    """The plain C solution of sorter."""
    with open(os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c")) as f:
        return f.read()


def un_zip(miembros):
    """A zip of (name, bytes or text, mode) members; a mode of S_IFLNK makes a link."""
    datos = io.BytesIO()
    with zipfile.ZipFile(datos, "w", zipfile.ZIP_DEFLATED) as z:
        for nombre, contenido, *modo in miembros:
            info = zipfile.ZipInfo(nombre, date_time=(2027, 1, 2, 10, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (modo[0] if modo else stat.S_IFREG | 0o644) << 16
            z.writestr(info, contenido)
    return datos.getvalue()


def hoja(cabecera, participante, filas, maximo):
    """A worksheet as Moodle writes it: a byte order mark, PHP's fputcsv quoting, \\n."""
    def linea(celdas):
        return ",".join(f'"{c}"' if re.search(r'[ ,"]', c) else c for c in celdas) + "\n"
    texto = linea(cabecera)
    for id_, nombre, modificada in filas:
        texto += linea([f"{participante} {id_}", nombre, f"u{id_}@example.org", "Enviado", "", maximo, "Sí",
                        "jueves, 2 de enero de 2027, 10:00", modificada, ""])
    return b"\xef\xbb\xbf" + texto.encode()


def como_moodle_importa(datos, cabecera):
    """The worksheet read as Moodle's offline grading importer reads it: the mark and
    \\r\\n dropped, the columns found by their exact header, every row as wide as the
    header (else the file is refused), every ID «Participante N» (else the import fails);
    a grade read with the site's decimal mark swapped for a point, kept when it is
    between 0 and the maximum. {participant ID: (grade or None, comment)}."""
    texto = datos.decode("utf-8")
    assert texto.startswith("\ufeff")
    filas = list(csv.reader(io.StringIO(texto[1:].replace("\r\n", "\n"), newline="")))
    titulos = filas[0]
    id_, nota, maxima, modificada, comentarios = (titulos.index(cabecera[k]) for k in (0, 4, 5, 8, 9))
    leidas = {}
    for fila in filas[1:]:
        assert len(fila) == len(titulos), fila
        m = re.fullmatch(r"(Participante|Participant) ?(\d+)", fila[id_])
        assert m, fila[id_]
        valor = fila[nota].replace(",", ".")
        maximo = float(fila[maxima].replace(",", "."))
        grado = float(valor) if valor and 0 <= float(valor) <= maximo else None
        leidas[int(m[2])] = (grado, fila[comentarios], fila[modificada])
    return leidas


def como_moodle_recoge(datos):
    """The feedback zip as Moodle's feedback file importer takes it: for each file, the
    first path part split at «_» into name, participant ID, plugin type and plugin, the
    rest its file's name. {participant ID: (name, file name, bytes)}."""
    recogidos = {}
    with zipfile.ZipFile(io.BytesIO(datos)) as z:
        for info in z.infolist():
            partes = info.filename.split("/")
            while partes:
                trozos = partes.pop(0).split("_", 4)
                if len(trozos) < 4 or not trozos[1].isdigit():
                    continue
                if (trozos[2], trozos[3]) != ("assignfeedback", "file"):
                    break
                nombre = "/".join([p for p in trozos[4:5] if p] + partes)
                recogidos[int(trozos[1])] = (trozos[0], nombre, z.read(info))
                break
    return recogidos


class RoundTrip(unittest.TestCase):
    """A class from Moodle's zip: one correct, one of two sources and a header (and a
    PDF), one failing, one with a compile error in its second source, one with an online
    text only, one with a link; the worksheet also has a student with no submission."""

    ALUMNOS = [
        # (ID, full name, files)
        (101, "Ana López", [("sorter.c", str)]),
        (102, "Bruno Díaz", [("uno.c", '#include "dos.h"\nint main(void) { return principal(); }\n'),
                             ("lib/dos.c", lambda c: c.replace("int main(void)", "int principal(void)")),
                             ("dos.h", "int principal(void);\n"), ("memoria.pdf", "%PDF-1.4\n")]),
        # Negative numbers read as 0: two of sorter's three cases pass.
        (103, "Carla Ruiz", [("sorter.c", lambda c: c.replace("&valores[i]);", "&valores[i]); "
                                                               "if (valores[i] < 0) valores[i] = 0;"))]),
        (104, "Dani Mora", [("a.c", "int f(void);\nint main(void) { return f(); }\n"),
                            ("b.c", "int f(void) { return 0 }\n")]),
        (105, "Eva Gil", None),
        (106, "Fran Sanz", [("sorter.c", str), ("otro.c", "/etc/passwd", stat.S_IFLNK | 0o777)]),
        # A Python program of two modules: main.py is the one run.
        (108, "Hugo Vera", [("util.py", "import sys\n\ndef leer(n):\n"
                                        "    return [int(x) for x in sys.stdin.read().split()[:n]]\n"),
                            ("main.py", "import util\nv = util.leer(5)\n"
                                        "print('\\nIntroduce los valores del array: ' * 5, end='')\n"
                                        "for x in v: print('\\nLos valores del array son', x, end='')\n"
                                        "print('\\n\\nY el vector ordenado sería: ', end='')\n"
                                        "for x in sorted(v): print('\\nLos valores del array son', x, end='')\n")]),
    ]
    SIN_ENTREGA = (107, "Gema Pla")

    @classmethod
    def setUpClass(cls):
        cls.carpeta = tempfile.mkdtemp()
        miembros = []
        for id_, nombre, ficheros in cls.ALUMNOS:
            prefijo = f"{nombre}_{id_}_assignsubmission"
            if ficheros is None:
                miembros.append((f"{prefijo}_onlinetext_onlinetext.html", "<p>Lo hice en papel</p>"))
                continue
            for dentro, contenido, *modo in ficheros:
                if callable(contenido):  # made from the plain C solution
                    contenido = contenido(fuente())
                miembros.append((f"{prefijo}_file/{dentro}", contenido, *modo))
        cls.zip = os.path.join(cls.carpeta, "entregas.zip")
        with open(cls.zip, "wb") as f:
            f.write(un_zip(miembros))
        filas = [(id_, nombre, "-") for id_, nombre, _ in cls.ALUMNOS] + [(*cls.SIN_ENTREGA, "-")]
        filas[0] = (101, "Ana López", "viernes, 1 de enero de 2027, 09:00")  # graded once already
        cls.hojas, cls.resultados = {}, {}
        for idioma, cabecera, participante, maximo in [("es", ES, "Participante", "100,00"),
                                                        ("en", EN, "Participant", "10.00")]:
            entrada = os.path.join(cls.carpeta, f"hoja-{idioma}.csv")
            with open(entrada, "wb") as f:
                f.write(hoja(cabecera, participante, filas, maximo))
            salida = os.path.join(cls.carpeta, f"calificada-{idioma}.csv")
            retro = os.path.join(cls.carpeta, f"retro-{idioma}.zip")
            cls.resultados[idioma] = ejercicios("--varios", "sorter", cls.zip, "--moodle", entrada,
                                                "--csv", salida, "--informes", retro)
            cls.hojas[idioma] = (entrada, salida, retro, cabecera)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.carpeta)

    def leer(self, ruta):
        with open(ruta, "rb") as f:
            return f.read()

    def test_the_table_names_each_student(self):
        estado, salida, errores = self.resultados["es"]
        self.assertEqual(estado, 2, errores)  # Eva's online text is no program
        self.assertNotIn("Traceback", errores)
        filas = {l.split("  ")[0]: l for l in salida.splitlines() if "  " in l}
        for _, nombre, _ in self.ALUMNOS:
            self.assertIn(nombre, filas)  # the full name, its blank as it is
        self.assertIn("no compila: b.c:1:", filas["Dani Mora"])  # named as the student named it
        self.assertNotIn("/tmp", salida)
        self.assertIn("Bruno Díaz: no se mira «memoria.pdf»", salida)
        self.assertIn("Fran Sanz: «otro.c» es un enlace, y no se sigue", salida)
        self.assertRegex(filas["Bruno Díaz"], r"sí\s+3/3")  # two sources and a header, one program
        self.assertRegex(filas["Fran Sanz"], r"sí\s+3/3")
        self.assertRegex(filas["Hugo Vera"], r"—\s+3/3")  # a Python source is not compiled
        self.assertIn("Eva Gil queda sin calificar", errores)

    def test_the_worksheet_as_moodle_imports_it(self):
        for idioma, (entrada, salida, _, cabecera) in self.hojas.items():
            with self.subTest(idioma):
                antes, despues = self.leer(entrada), self.leer(salida)
                leidas = como_moodle_importa(despues, cabecera)
                maximo = 100 if idioma == "es" else 10
                # 6.67 of 10 is 66.67 of 100, written with a point, which every site reads whole.
                for id_, grado in [(101, maximo), (102, maximo), (103, maximo * 2 / 3), (104, 0), (106, maximo),
                                   (108, maximo)]:
                    self.assertAlmostEqual(leidas[id_][0], grado, places=2, msg=id_)
                    self.assertTrue(leidas[id_][1], "a summary for the student")
                self.assertIn(b",66.67," if idioma == "es" else b",6.67,", despues)
                self.assertIn("Pasa 3 de 3 casos", leidas[101][1])
                self.assertIn("Pasa 2 de 3 casos", leidas[103][1])
                self.assertRegex(leidas[103][1], r"Primer fallo: .* — negativos \(ejercicio\)")
                self.assertIn("no compila", leidas[104][1])
                # Rows not graded (no submission, no program), the header and every
                # other cell as they came, byte for byte.
                filas_antes, filas_despues = antes.split(b"\n"), despues.split(b"\n")
                self.assertEqual(len(filas_antes), len(filas_despues))
                self.assertEqual(filas_antes[0], filas_despues[0])
                for a, d in zip(filas_antes[1:], filas_despues[1:]):
                    if b"Eva Gil" in a or b"Gema Pla" in a:
                        self.assertEqual(a, d)
                    elif a:
                        celdas_a, celdas_d = next(csv.reader([a.decode()])), next(csv.reader([d.decode()]))
                        self.assertEqual(celdas_a[:4] + celdas_a[5:9], celdas_d[:4] + celdas_d[5:9])
                self.assertEqual(leidas[101][2], "viernes, 1 de enero de 2027, 09:00")

    def test_the_feedback_files_as_moodle_takes_them(self):
        for idioma, (_, _, retro, _) in self.hojas.items():
            with self.subTest(idioma):
                recogidos = como_moodle_recoge(self.leer(retro))
                nombres = {id_: nombre for id_, nombre, _ in self.ALUMNOS}
                self.assertEqual(sorted(recogidos), sorted(nombres))
                for id_, (nombre, fichero, texto) in recogidos.items():
                    self.assertEqual((nombre, fichero), (nombres[id_], "informe.txt"))
                    self.assertTrue(texto.decode("utf-8"))
                self.assertIn(b"no compila", recogidos[104][2])
                self.assertIn(b"b.c:1:", recogidos[104][2])

    def test_from_the_unpacked_folder(self):
        # The folder the zip unpacks to is the same class.
        carpeta = os.path.join(self.carpeta, "desempaquetado")
        with zipfile.ZipFile(self.zip) as z:
            for info in z.infolist():
                if not stat.S_ISLNK(info.external_attr >> 16):
                    z.extract(info, carpeta)
        os.symlink("/etc/passwd", os.path.join(carpeta, "Fran Sanz_106_assignsubmission_file", "otro.c"))
        entrada, _, _, _ = self.hojas["es"]
        salida = os.path.join(self.carpeta, "de-carpeta.csv")
        estado, texto, errores = ejercicios("--varios", "sorter", carpeta, "--moodle", entrada, "--csv", salida)
        self.assertEqual(estado, 2, errores)
        self.assertIn("Fran Sanz: «otro.c» es un enlace, y no se sigue", texto)
        self.assertEqual(self.leer(salida), self.leer(self.hojas["es"][1]))


class Submissions(unittest.TestCase):
    """Moodle's zip read in-process: its layouts, and what is not safe to unpack."""

    def setUp(self):
        self.carpeta = tempfile.mkdtemp()
        self.destino = os.path.join(self.carpeta, "privada")
        os.mkdir(self.destino)

    def tearDown(self):
        shutil.rmtree(self.carpeta)

    def test_each_layout(self):
        # (Moodle's layout, the members' names): 4.1 on, earlier folders, no folders.
        for layout, nombres in [
                ("4.1", ["Ana Paz_7_assignsubmission_file/main.c", "Ana Paz_7_assignsubmission_file/src/util.c"]),
                ("antes", ["Ana Paz_7_assignsubmission_file_/main.c", "Ana Paz_7_assignsubmission_file_/src/util.c"]),
                ("sin carpetas", ["Ana Paz_7_assignsubmission_file_main.c", "Ana Paz_7_assignsubmission_file_util.c"])]:
            with self.subTest(layout), tempfile.TemporaryDirectory() as destino:
                alumnos = moodle.desempaquetar(un_zip([(n, "int x;\n") for n in nombres]), destino)
                self.assertEqual([(a.nombre, a.id, a.prefijo) for a in alumnos], [("Ana Paz", "7", "Ana Paz_7")])
                ficheros = alumnos[0].ficheros
                self.assertEqual([f.nombre for f in ficheros],
                                 ["main.c", "util.c"] if layout == "sin carpetas" else ["main.c", "src/util.c"])
                for f in ficheros:
                    self.assertTrue(f.ruta.startswith(destino + os.sep))
                    with open(f.ruta) as leido:
                        self.assertEqual(leido.read(), "int x;\n")
                e = moodle.entrega(alumnos[0], 0)
                self.assertEqual((e.nombre, e.participante.id), ("Ana Paz", "7"))
                self.assertEqual([e.fichero] + e.juntos, [f.ruta for f in ficheros])

    def test_members_that_would_write_outside(self):
        for nombre in ["../fuera.c", "Ana_1_assignsubmission_file/../../fuera.c", "/tmp/fuera.c",
                       "Ana_1_assignsubmission_file/./x.c", "Ana_1_assignsubmission_file\\..\\..\\fuera.c"]:
            with self.subTest(nombre):
                datos = un_zip([("Ana_1_assignsubmission_file/bien.c", "int x;\n"), (nombre, "int y;\n")])
                with self.assertRaisesRegex(moodle.NoEsDeMoodle, "fuera de su carpeta"):
                    moodle.desempaquetar(datos, self.destino)
                self.assertEqual(sorted(os.listdir(self.carpeta)), ["privada"])
                self.assertEqual(os.listdir(self.destino), [])  # not even the good member

    def test_a_link_is_not_followed(self):
        datos = un_zip([("Ana_1_assignsubmission_file/main.c", "int main(void) { return 0; }\n"),
                        ("Ana_1_assignsubmission_file/secreto.c", "/etc/shadow", stat.S_IFLNK | 0o777)])
        alumno, = moodle.desempaquetar(datos, self.destino)
        enlace = [f for f in alumno.ficheros if f.nombre == "secreto.c"][0]
        self.assertTrue(enlace.enlace)
        self.assertIsNone(enlace.ruta)
        self.assertEqual(os.listdir(alumno.carpeta), ["main.c"])
        e = moodle.entrega(alumno, 0)
        self.assertEqual(e.juntos, [])
        self.assertIn("«secreto.c» es un enlace, y no se sigue", e.participante.notas)

    def test_a_bomb_is_refused(self):
        ceros = b"\0" * (3 * 1024 * 1024)
        for que, miembros in [("un fichero", [("Ana_1_assignsubmission_file/a.c", ceros)]),
                              ("en total", [(f"Ana_1_assignsubmission_file/{k}.c", ceros[:700 * 1024])
                                            for k in range(4)])]:
            with self.subTest(que), tempfile.TemporaryDirectory() as destino, \
                    mock.patch.object(moodle, "POR_FICHERO", 2 * 1024 * 1024), \
                    mock.patch.object(moodle, "EN_TOTAL", 2 * 1024 * 1024):
                with self.assertRaisesRegex(moodle.NoEsDeMoodle, f"más de 2 MiB \\({que}\\)"):
                    moodle.desempaquetar(un_zip(miembros), destino)
        # A header that says less than what inflates: the bytes are counted, not the header.
        datos = bytearray(un_zip([("Ana_1_assignsubmission_file/a.c", ceros)]))
        tamano = len(ceros).to_bytes(4, "little")
        datos = bytes(datos).replace(tamano, (10).to_bytes(4, "little"))
        with self.assertRaises(moodle.NoEsDeMoodle):
            moodle.desempaquetar(datos, self.destino)

    def test_the_command_refuses_a_bomb(self):
        bomba = os.path.join(self.carpeta, "bomba.zip")
        with open(bomba, "wb") as f:
            f.write(un_zip([("Ana_1_assignsubmission_file/a.c", b"\0" * (moodle.POR_FICHERO + 1))]))
        estado, salida, errores = ejercicios("--varios", "sorter", bomba)
        self.assertEqual(estado, 2)
        self.assertIn("más de 16 MiB (un fichero)", errores)
        self.assertNotIn("Traceback", errores)
        self.assertEqual(salida, "")

    def test_not_moodle_s(self):
        for datos, dice in [(b"no soy un zip", "no es un zip"),
                            (un_zip([("ana.c", "int x;\n")]), "no es la descarga de las entregas")]:
            with self.subTest(dice), self.assertRaisesRegex(moodle.NoEsDeMoodle, dice):
                moodle.desempaquetar(datos, self.destino)


class Worksheet(unittest.TestCase):
    """The worksheet's format, in-process."""

    def test_what_moodle_would_refuse_is_refused(self):
        buena = hoja(ES, "Participante", [(1, "Ana", "-")], "10,00")
        for que, datos, dice in [
                ("a row with another number of cells", buena + b'"Participante 2",Bruno\n', "columnas"),
                ("an ID that is no participant's", buena.replace(b'"Participante 1"', b"Ana"), "no es de un participante"),
                ("an ID with no whole number", buena.replace(b'"Participante 1"', b'"Participante 1.5"'),
                 "no es de un participante"),
                ("no grade column", buena.replace("Calificación,".encode(), b"Nota,"), "«Calificación»"),
                ("headers of no language", buena.replace("Identificador".encode(), b"ID"), "no es una hoja"),
                ("not UTF-8", buena.replace("Ana".encode(), b"An\xe1"), "UTF-8"),
                ("an open quote", buena + b'"Participante 2,', "comillas")]:
            with self.subTest(que), self.assertRaisesRegex(moodle.NoEsDeMoodle, dice):
                moodle.leer_hoja(datos)

    def test_the_command_refuses_it_before_running_anything(self):
        with tempfile.TemporaryDirectory() as carpeta:
            mala = os.path.join(carpeta, "hoja.csv")
            with open(mala, "wb") as f:
                f.write(b"Nombre,Nota\nAna,5\n")
            estado, salida, errores = ejercicios("--varios", "sorter", "/bin/true", "--moodle", mala,
                                                 "--csv", os.path.join(carpeta, "sale.csv"))
            self.assertEqual((estado, salida), (2, ""))
            self.assertIn("no es una hoja de calificaciones de Moodle", errores)
            self.assertFalse(os.path.exists(os.path.join(carpeta, "sale.csv")))
            # A good worksheet, and no student of Moodle's to grade in it.
            with open(mala, "wb") as f:
                f.write(hoja(ES, "Participante", [(1, "Ana", "-")], "10,00"))
            estado, salida, errores = ejercicios("--varios", "sorter", "/bin/true", "--moodle", mala,
                                                 "--csv", os.path.join(carpeta, "sale.csv"))
            self.assertEqual((estado, salida), (2, ""))
            self.assertIn("no se dio ninguno", errores)

    def test_every_other_byte_kept(self):
        # Lines ending in \r\n (the sheet saved again by a spreadsheet), quotes doubled
        # where they need not be, a comment of several lines Moodle already holds, an ID
        # with no blank (as the Spanish word comes): only the graded row's grade and
        # comment change.
        cabecera = ",".join(f'"{t}"' for t in ES).encode()
        filas = [b'Participante7,"Ana ""la"" Paz",a@x,"Enviado",,"10,00",S\xc3\xad,"1",-,"Bien\r\nhecho"',
                 b'"Participante 8","Bruno",b@x,,"",10.00,,,"lunes, 1",""']
        datos = b"\xef\xbb\xbf" + b"\r\n".join([cabecera] + filas) + b"\r\n"
        hoja_leida = moodle.leer_hoja(datos)
        bruno = Entrega("Bruno", fuente=True, compila=False, errores=["b.c:1: error: falta «;»"])
        bruno.participante = Participante("Bruno", "8", "Bruno_8")
        escrita, avisos = moodle.calificada(hoja_leida, [bruno])
        self.assertEqual(avisos, [])
        esperada = datos.replace(b'b@x,,"",10.00,,,"lunes, 1",""',
                                 b'b@x,,0.00,10.00,,,"lunes, 1","no compila: b.c:1: error: falta \xc2\xab;\xc2\xbb"')
        self.assertNotEqual(esperada, datos)
        self.assertEqual(escrita, esperada)

    def test_cells_as_fputcsv_writes_them(self):
        # PHP's fputcsv: quoted when a cell holds a comma, quote, backslash, blank or a
        # line's end; a quote doubled, unless a backslash is before it.
        for valor, escrito in [("66.67", b"66.67"), ("Pasa 3 de 3", b'"Pasa 3 de 3"'), ("a,b", b'"a,b"'),
                               ('dice "hola"', b'"dice ""hola"""'), ("línea\notra", '"línea\notra"'.encode()),
                               ('\\"', b'"\\""'), ("a\\b", b'"a\\b"'), ("", b"")]:
            with self.subTest(valor):
                self.assertEqual(moodle.fputcsv(valor), escrito)
                if valor:
                    fila = moodle._registros(escrito + b",x\n", "")[0]
                    self.assertEqual([c.valor for c in fila.celdas], [valor, "x"])

    def test_a_comment_is_html(self):
        # Moodle keeps the comment as HTML: a compiler's «<» and a hint's «&» shown as written.
        e = Entrega("Ana", fuente=True, compila=False, errores=["a.c:1: error: falta «&» en <stdio.h>"])
        self.assertEqual(moodle.comentario(e), "no compila: a.c:1: error: falta «&amp;» en &lt;stdio.h&gt;")

    def test_a_grade_on_the_worksheet_s_maximum(self):
        for sobre_10, maximo, escrita in [(6.666666, 100, "66.67"), (10, 10, "10.00"), (0, 100, "0.00"),
                                          (10 / 3, 7.5, "2.50"), (10, 33.33, "33.33")]:
            with self.subTest(sobre_10=sobre_10, maximo=maximo):
                self.assertEqual(moodle.nota_escrita(sobre_10, maximo), escrita)


if __name__ == "__main__":
    tools_test.main()  # its options (--launcher, --build, ...) are this test's too
