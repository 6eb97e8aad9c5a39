#!/usr/bin/env python3
"""`ejercicios exportar` as users run it, through bin/ejercicios on the build tree.

The files it writes are read back here by readers of their own, written from the
formats' documentation and not from the exporter: VPL's cases format as its two
evaluators read it (BIOTES and GIOTES), and Moodle XML with CodeRunner's tests. A small
emulation of VPL's run (a terminal in canonical mode without echo, the input a line at
a time and then the end-of-file character, carriage returns removed, the exact-text
comparison) shows that the reference programs pass every exported case and that faulty
solutions do not."""

import concurrent.futures
import csv
import html.parser
import io
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import unittest
import xml.etree.ElementTree as ET

from learners.casos import cases
from learners.casos import ejemplo
from learners.clase import hoja

import tools_test  # beside this file: the options every test of the tools takes

OPCIONES = None
ARGUMENTO_0 = "./vpl_test"
SALIDA_DE_VPL = 256 * 1024  # the output VPL's evaluator keeps: a longer one fails the case


def ejercicios(*args):
    r = subprocess.run([OPCIONES.launcher, "exportar", *args], capture_output=True, timeout=600)
    return r.returncode, r.stdout, r.stderr.decode("utf-8", "replace")


def con_casos(formato, texto, *args):
    """Exports to standard output with a teacher's cases file holding `texto`."""
    with tempfile.TemporaryDirectory() as carpeta:
        origen = os.path.join(carpeta, "propio.cases")
        with open(origen, "w") as f:
            f.write(texto)
        return ejercicios(formato, "--casos", origen, "--salida", "-", *args)


def casos_de(programa, todo):
    todos = cases.load(os.path.join(OPCIONES.build, "share", "ejercicios", "cases", programa + ".cases"))
    return [c for c in todos if todo or c.kind != "extra"]


def anidado(texto):
    """What is wrong with an HTML fragment's nesting: each end tag that does not close the
    element last opened, and each element left open (empty when it nests well)."""
    abiertas, mal = [], []

    class Lector(html.parser.HTMLParser):
        def handle_starttag(self, tag, attrs):
            abiertas.append(tag)

        def handle_endtag(self, tag):
            if abiertas and abiertas[-1] == tag:
                abiertas.pop()
            else:
                mal.append(f"</{tag}> cierra {abiertas[-1] if abiertas else 'nada'}")

    Lector().feed(texto)
    return mal + [f"<{t}> sin cerrar" for t in abiertas]


def programas():
    import json
    with open(os.path.join(OPCIONES.build, "share", "ejercicios", "programs.json")) as f:
        return [p["name"] for p in json.load(f)["programs"]]


# --- VPL's cases format, as its evaluators' manuals and behaviour describe it ---------

# Statements are "name = value"; the name is case-insensitive and its spacing free.
ENTRADA, SALIDA, CASO, REDUCCION = "input", "output", "case", "grade reduction"
CODIGO, ARGUMENTOS = "expected exit code", "program arguments"
FIN_ENTRADA, FIN_SALIDA = "input end", "output end"
GIOTES_CONOCE = {ENTRADA, SALIDA, CASO, REDUCCION, CODIGO, ARGUMENTOS, "multiline end",
                 "fail message", "fail output message", "pass message", "timeout message",
                 "fail exit code message", "final report message", "case title format",
                 "fail mark", "pass mark", "error mark", "timeout mark", "time limit",
                 "variation", "program to run"}


def sentencia(linea, dialecto):
    """The statement a line starts, or None. BIOTES compares only the letters before the
    first "="; GIOTES, the words there."""
    if "=" not in linea:
        return None
    antes = linea.split("=", 1)[0]
    if dialecto == "biotes":
        letras = "".join(c for c in antes if c.isascii() and c.isalpha()).lower()
        for nombre in (ENTRADA, SALIDA, CASO, REDUCCION, CODIGO, ARGUMENTOS, FIN_ENTRADA, FIN_SALIDA):
            if letras == nombre.replace(" ", ""):
                return nombre
        return "?"
    return " ".join(antes.split()).lower()


class Caso:
    def __init__(self, descripcion):
        self.descripcion = descripcion
        self.entrada = ""
        self.salidas = []
        self.codigo = None
        self.y = False  # GIOTES: the status and the output must both match
        self.argumentos = ""
        self.tiempo = None


def leer_vpl(texto, dialecto):
    """The cases of a vpl_evaluate.cases text as the evaluator `dialecto` reads them.
    BIOTES: input ends at output, grade reduction or case; output also at input; or,
    once "input end"/"output end" are given, at those markers. GIOTES: a value ends at
    any statement it knows, or, after "multiline end = TOKEN", the next one ends at a
    line that is TOKEN alone; one blank after "=" is dropped; BIOTES's markers are
    unknown."""
    casos = []
    actual = None
    estado, valor = None, ""
    marcas = {ENTRADA: "", SALIDA: ""}
    hasta = None  # GIOTES: the line that ends the next multi-line value
    fin = None    # ... and the one that ends the value being read
    fin_de = {"biotes": {ENTRADA: {SALIDA, REDUCCION, CASO}, SALIDA: {ENTRADA, SALIDA, REDUCCION, CASO}},
              "giotes": {ENTRADA: GIOTES_CONOCE, SALIDA: GIOTES_CONOCE}}[dialecto]

    def cerrar(quitar_salto):
        nonlocal estado, valor
        if estado == ENTRADA:
            actual.entrada += valor
        elif estado == SALIDA:
            actual.salidas.append(valor[:-1] if quitar_salto and valor.endswith("\n") else valor)
        estado, valor = None, ""

    for linea in texto.split("\n")[:-1] if texto.endswith("\n") else texto.split("\n"):
        nombre = sentencia(linea, dialecto)
        if estado is not None and fin is not None:
            if linea == fin:
                cerrar(False)
                fin = None
            else:
                valor += linea + "\n"
            continue
        if estado is not None:
            marca = marcas[estado]
            if marca:
                if marca in linea:
                    valor += linea[:linea.index(marca)]
                    cerrar(False)
                else:
                    valor += linea + "\n"
                continue
            if nombre not in fin_de[estado]:
                valor += linea + "\n"
                continue
            cerrar(True)
        if nombre is None:
            if linea.strip() and not linea.lstrip().startswith("#"):
                raise ValueError(f"línea suelta: {linea!r}")
            continue
        dato = linea.split("=", 1)[1]
        if nombre in (ENTRADA, SALIDA):
            if dialecto == "giotes" and dato.startswith(" "):
                dato = dato[1:]
            marca = marcas[nombre]
            if marca and marca in dato:
                if nombre == ENTRADA:
                    actual.entrada += dato[:dato.index(marca)]
                else:
                    actual.salidas.append(dato[:dato.index(marca)])
            else:
                estado, valor = nombre, dato + "\n"
                fin, hasta = hasta, None
        elif nombre == "multiline end" and dialecto == "giotes":
            hasta = dato.strip()
        elif nombre == CASO:
            actual = Caso(dato.strip())
            casos.append(actual)
        elif nombre == CODIGO:
            # GIOTES: a negative status asks for both; a 0 keeps the mode before it.
            actual.codigo = int(dato)
            if actual.codigo:
                actual.y = actual.codigo < 0
        elif nombre == ARGUMENTOS:
            actual.argumentos = dato.strip()
        elif nombre == "time limit" and dialecto == "giotes":
            actual.tiempo = float(dato)
        elif nombre in (FIN_ENTRADA, FIN_SALIDA) and dialecto == "biotes":
            marcas[ENTRADA if nombre == FIN_ENTRADA else SALIDA] = dato.strip()
        elif nombre == REDUCCION:
            assert dato.strip().endswith("%"), linea
            actual.reduccion = dato.strip()
        else:
            raise ValueError(f"{dialecto} no conoce la sentencia de {linea!r}")
    assert fin is None, f"falta la línea {fin!r}"
    if estado is not None:
        cerrar(True)
    return casos


def exacto(valor):
    """The text of an exact-text output: between the quotes, once the value is trimmed.
    A value not quoted would be read as numbers, a regular expression or words."""
    limpio = valor.strip()
    assert len(limpio) >= 2 and limpio[0] == '"' and limpio[-1] == '"', f"no es texto exacto: {valor!r}"
    return limpio[1:-1]


def argumentos(texto):
    """Program arguments split as VPL splits them: at blanks, or quoted with ' or "."""
    partes = []
    for m in re.finditer(r"""'([^']*)'|"([^"]*)"|(\S+)""", texto):
        partes.append(next(g for g in m.groups() if g is not None))
    return partes


def coincide(esperada, salida):
    """Exact text: equal, or equal once one final newline of the program's output is
    dropped when the expected text (not empty) does not end in one."""
    if salida == esperada:
        return True
    return bool(esperada) and not esperada.endswith(b"\n") and salida.endswith(b"\n") and salida[:-1] == esperada


def aprobado(caso, salida, estado, dialecto):
    """Whether the evaluator passes the case: an output that matches, or (BIOTES, and
    GIOTES but in its "and" mode) the status given, when it is one a program can end
    with (BIOTES's versions take a negative one as no status, or as one never met). A
    run ended by a signal (estado below 0) never passes."""
    if estado is None or estado < 0:
        return False
    bien = any(coincide(exacto(s).encode("utf-8", "surrogateescape"), salida) for s in caso.salidas)
    if caso.codigo is None:
        return bien
    if dialecto == "giotes" and caso.y:
        return bien and estado == abs(caso.codigo)
    return bien or estado == abs(caso.codigo) if dialecto == "giotes" else bien or estado == caso.codigo


def nota_de_vpl(casos, corridas, dialecto="biotes", maxima=10.0):
    """The grade VPL's evaluators give: the maximum less each failed case's grade
    reduction (a share of the grade's range), never below 0, as they write it (two
    decimals)."""
    nota = maxima
    for caso, (salida, estado) in zip(casos, corridas):
        if not aprobado(caso, salida, estado, dialecto):
            nota -= maxima * float(caso.reduccion.rstrip("%")) / 100
    return round(max(0.0, nota), 2)


def sin_retornos(salida):
    """An output's carriage returns as VPL's evaluator takes them: removed, or made
    newlines in an output that has none."""
    return salida.replace(b"\r", b"") if b"\n" in salida else salida.replace(b"\r", b"\n")


def en_vpl(programa, caso, segundos=20):
    """Runs the program as VPL does: on a terminal in canonical mode without echo, its
    input written a line at a time, then the end-of-file character until it ends.
    (output without carriage returns, exit status: None when VPL would stop it)."""
    nuestro, suyo = os.openpty()
    atributos = termios.tcgetattr(suyo)
    atributos[3] = (atributos[3] | termios.ICANON) & ~(termios.ECHO | termios.ECHONL)
    termios.tcsetattr(suyo, termios.TCSANOW, atributos)
    fin = atributos[6][termios.VEOF]
    hijo = subprocess.Popen([ARGUMENTO_0, *argumentos(caso.argumentos)], executable=programa,
                            stdin=suyo, stdout=suyo, stderr=suyo, start_new_session=True)
    os.close(suyo)
    os.set_blocking(nuestro, False)
    lineas = caso.entrada.encode("utf-8", "surrogateescape").splitlines(keepends=True)
    recibido = b""
    plazo = time.monotonic() + segundos
    while True:
        if len(recibido) > SALIDA_DE_VPL or time.monotonic() > plazo:
            # VPL stops it ("Program output too large", or its time): the case fails.
            os.killpg(hijo.pid, 9)
            hijo.wait()
            os.close(nuestro)
            return sin_retornos(recibido), None
        listos = select.select([nuestro], [], [], 0.005)[0]
        if listos:
            try:
                trozo = os.read(nuestro, 4096)
            except OSError:
                trozo = b""
            if not trozo and hijo.poll() is not None:
                break
            recibido += trozo
            continue
        if hijo.poll() is not None:
            continue  # what is left to read comes first; then the end of the terminal
        try:
            if lineas:
                # What the terminal does not take of a line goes next time.
                lineas[0] = lineas[0][os.write(nuestro, lineas[0]):]
                lineas = lineas if lineas[0] else lineas[1:]
            else:
                os.write(nuestro, fin)
        except BlockingIOError:
            pass  # the terminal holds all it can until the program reads
    os.close(nuestro)
    hijo.wait()
    return sin_retornos(recibido), hijo.returncode


def nombre_del_caso(descripcion):
    return descripcion.split(" ", 1)[0]


def dejados(texto):
    """The names of the cases a file says it leaves out."""
    return set(re.findall(r"[Ee]l caso (\S+) de \S+ no se exporta", texto))


class Vpl(unittest.TestCase):
    def exportar_todos(self, carpeta, todo, evaluador="biotes"):
        estado, _, errores = ejercicios("vpl", "--todos", carpeta, "--evaluador", evaluador,
                                        *(["--todo"] if todo else []))
        self.assertEqual(estado, 0, errores)
        # The command says each file's least maximum execution time too.
        for p in programas():
            self.assertRegex(errores, f"exportar: {p}: la actividad VPL necesita un tiempo máximo "
                             r"de ejecución de al menos \d+ s")
        textos = {}
        for p in programas():
            with open(os.path.join(carpeta, p, "vpl_evaluate.cases"), encoding="utf-8",
                      errors="surrogateescape") as f:
                textos[p] = f.read()
        return textos

    def test_every_file_reads_back_as_its_cases(self):
        for todo, evaluador in [(t, e) for t in (False, True) for e in ("biotes", "giotes")]:
            with tempfile.TemporaryDirectory() as carpeta:
                textos = self.exportar_todos(carpeta, todo, evaluador)
            for p, texto in textos.items():
                with self.subTest(programa=p, todo=todo, evaluador=evaluador):
                    esperados = {c.name: c for c in casos_de(p, todo)}
                    fuera = dejados(texto)
                    # Left out only what a terminal cannot type or the file cannot hold
                    # (and, for GIOTES, an input without its final newline).
                    for n in fuera:
                        c = esperados[n]
                        self.assertTrue(re.search(rb"[\x00-\x08\x0b-\x1f\x7f]", c.input)
                                        or any(len(l) > 4095 for l in c.input.split(b"\n"))
                                        or b"\0" in c.output, n)
                    # The header says which evaluator the file is for.
                    self.assertIn({"biotes": "# Para el evaluador por defecto de VPL (BIOTES)",
                                   "giotes": "# Para GIOTES"}[evaluador], texto.split("\ncase =")[0])
                    if evaluador == "giotes":
                        self.assertNotIn("input end", texto)
                        dialectos = ["giotes"]
                    else:
                        self.assertNotIn("multiline end", texto)
                        dialectos = ["biotes"] + ([] if "input end" in texto else ["giotes"])
                    for dialecto in dialectos:
                        leidos = leer_vpl(texto, dialecto)
                        # VPL shares the activity's time among the cases, and fails the
                        # whole evaluation at 1 s or less a case: the header asks for 2 s
                        # a case; GIOTES gets them case by case.
                        self.assertIn(f"al menos {2 * len(leidos)} s (2 s por caso, {len(leidos)} casos)",
                                      texto.split("\ncase =")[0])
                        if evaluador == "giotes":
                            self.assertEqual({c.tiempo for c in leidos}, {2})
                        # The header names the cases where VPL lets one more final
                        # newline pass: those whose expected output has none.
                        sin_salto = [nombre_del_caso(c.descripcion) for c in leidos
                                     if not exacto(c.salidas[0]).endswith("\n")]
                        cabecera = texto.split("\ncase =")[0]
                        if sin_salto:
                            self.assertIn("# Lo que VPL no comprueba: en " + ", ".join(sin_salto) + ", cuya",
                                          cabecera)
                        else:
                            self.assertNotIn("Lo que VPL no comprueba", cabecera)
                        self.assertEqual([nombre_del_caso(c.descripcion) for c in leidos],
                                         [n for n in esperados if n not in fuera])
                        for leido in leidos:
                            caso = esperados[nombre_del_caso(leido.descripcion)]
                            tipo = "extra" if caso.kind == "extra" else "del ejercicio"
                            self.assertIn(f"({tipo})", leido.descripcion)
                            entrada = caso.input
                            if evaluador == "giotes" and entrada and not entrada.endswith(b"\n"):
                                # GIOTES ends every input line; the file says so.
                                self.assertRegex(texto, f"# GIOTES pone un salto de línea .*{caso.name}")
                                entrada += b"\n"
                            if evaluador == "biotes" and dialecto == "giotes" and entrada.startswith(b" "):
                                # GIOTES drops the blank after "input ="; the file says so.
                                self.assertRegex(texto, f"# Con GIOTES, la entrada de .*{caso.name}")
                                entrada = entrada[1:]
                            self.assertEqual(leido.entrada.encode("utf-8", "surrogateescape"), entrada)
                            self.assertEqual([a.encode() for a in argumentos(leido.argumentos)], caso.args)
                            if evaluador == "giotes":  # the status always, with the output
                                self.assertEqual((abs(leido.codigo), leido.y), (caso.status, True))
                            else:
                                self.assertEqual(leido.codigo, -caso.status if caso.status else None)
                            # One more output for each other text the exercise allows.
                            self.assertEqual(len(leido.salidas), len(cases.outputs(caso.output, caso.choices)[0]))
                            salida = exacto(leido.salidas[0]).encode("utf-8", "surrogateescape")
                            # What the case shows, as VPL sees it: without carriage
                            # returns, argument 0 being VPL's, and the console's newline
                            # where the input ends at a terminal.
                            mostrada = caso.output.replace(b"\r", b"").replace(
                                b"Argumento 0: " + p.encode(), b"Argumento 0: " + ARGUMENTO_0.encode())
                            if entrada == caso.input:
                                self.assertIn(salida, (mostrada, mostrada + b"\n"))

    def test_the_reference_programs_pass_every_case(self):
        # (evaluator the file is for, the readers and graders that must pass it)
        for evaluador, dialectos in (("biotes", ("biotes", "giotes")), ("giotes", ("giotes",))):
            with tempfile.TemporaryDirectory() as carpeta:
                textos = self.exportar_todos(carpeta, True, evaluador)
            for p, texto in textos.items():
                referencia = os.path.join(OPCIONES.build, "libexec", "ejercicios", p)
                for caso in leer_vpl(texto, dialectos[0]):
                    with self.subTest(programa=p, caso=caso.descripcion, evaluador=evaluador):
                        salida, estado = en_vpl(referencia, caso)
                        for dialecto in dialectos:
                            self.assertTrue(aprobado(caso, salida, estado, dialecto), (dialecto, salida))

    # (faulty solution, its exercise, whether only its exit status is wrong)
    FALLOS = [("intake_final_newline", "intake", False), ("largest_blank", "largest", False),
              ("cmdline_status", "cmdline", True)]

    def test_faulty_solutions_fail_where_a_correct_one_passes(self):
        for fallo, p, solo_estado in self.FALLOS:
            with self.subTest(fallo), tempfile.TemporaryDirectory() as carpeta:
                fichero = os.path.join(carpeta, "vpl_evaluate.cases")
                estado, _, errores = ejercicios("vpl", "--salida", fichero, p)
                self.assertEqual(estado, 0, errores)
                with open(fichero, encoding="utf-8") as f:
                    leidos = leer_vpl(f.read(), "biotes")
                cogidos = 0
                for caso in leidos:
                    bueno = en_vpl(os.path.join(OPCIONES.learners, "c", p), caso)
                    malo = en_vpl(os.path.join(OPCIONES.learners, "faulty", fallo), caso)
                    if not aprobado(caso, *bueno, "giotes"):
                        continue
                    self.assertTrue(aprobado(caso, *bueno, "biotes"))
                    if not aprobado(caso, *malo, "giotes"):
                        cogidos += 1
                        # BIOTES grades the output alone: a wrong one never passes.
                        self.assertEqual(aprobado(caso, *malo, "biotes"), solo_estado)
                self.assertGreater(cogidos, 0)

    def test_another_allowed_choice_passes_where_the_exercise_allows_it(self):
        # (solution with another choice, its exercise, the cases whose choice VPL cannot
        # take, named in the header)
        for otra, p, abiertos in [("reckoner_power_words", "reckoner", None),
                                  ("quadratic_no_real_roots", "quadratic", None),
                                  ("trio_five_does_nothing", "trio", "28-es-perfecto, 33550336-es-perfecto")]:
            with self.subTest(otra), tempfile.TemporaryDirectory() as carpeta:
                fichero = os.path.join(carpeta, "vpl_evaluate.cases")
                estado, _, errores = ejercicios("vpl", "--salida", fichero, p)
                self.assertEqual(estado, 0, errores)
                with open(fichero, encoding="utf-8") as f:
                    texto = f.read()
                cabecera = texto.split("\ncase =")[0]
                if abiertos is None:
                    self.assertNotIn("desde un punto", cabecera)
                    for caso in leer_vpl(texto, "biotes"):
                        suya = en_vpl(os.path.join(OPCIONES.learners, "allowed", otra), caso)
                        for dialecto in ("biotes", "giotes"):
                            self.assertTrue(aprobado(caso, *suya, dialecto), (caso.descripcion, dialecto))
                else:
                    self.assertIn(f"en {abiertos}, ", cabecera)

    def test_a_teachers_file_keeps_what_looks_like_a_statement(self):
        largo = b"x" * 4096
        fichero_casos = (
            'case parece-sentencia\nin "uno\\noutput = 3\\ncase = 4\\n"\n'
            'out "Total:\\ncase = 1\\n  input = \\"2\\"\\ngrade reduction = 5\\n"\nkind ejercicio\n'
            'case sin-salto-final\nin "7"\nout "fin"\nstatus 3\nkind ejercicio\n'
            'case sin-entrada\nout "  hola  \\n\\n"\nkind ejercicio\n'
            'case linea-larga\nin "' + largo.decode() + '\\n"\nout ""\nkind ejercicio\n'
            'case control\nin "\\x03\\n"\nout ""\nkind ejercicio\n'
            # The terminal makes a carriage return a newline: it cannot be typed either.
            'case retorno\nin "a\\rb\\n"\nout ""\nkind ejercicio\n'
            'case solo-extra\nout "x"\nkind extra\n')
        estado, salida, errores = con_casos("vpl", fichero_casos)
        self.assertEqual(estado, 0, errores)
        texto = salida.decode()
        self.assertEqual(dejados(texto), {"linea-larga", "control", "retorno"})
        self.assertIn("linea-larga", errores)
        self.assertIn("4095", errores)
        self.assertIn("input end", texto)  # markers, since some lines read like statements
        leidos = {nombre_del_caso(c.descripcion): c for c in leer_vpl(texto, "biotes")}
        self.assertEqual(set(leidos), {"parece-sentencia", "sin-salto-final", "sin-entrada"})
        self.assertEqual(leidos["parece-sentencia"].entrada, "uno\noutput = 3\ncase = 4\n")
        self.assertEqual(exacto(leidos["parece-sentencia"].salidas[0]),
                         'Total:\ncase = 1\n  input = "2"\ngrade reduction = 5\n')
        self.assertEqual(leidos["sin-salto-final"].entrada, "7")
        self.assertEqual(leidos["sin-salto-final"].codigo, -3)
        self.assertEqual(leidos["sin-entrada"].entrada, "")
        self.assertEqual(exacto(leidos["sin-entrada"].salidas[0]), "  hola  \n\n")

    def test_giotes_form_keeps_what_looks_like_a_statement_and_a_first_blank(self):
        fichero_casos = (
            'case parece-sentencia\nin "uno\\noutput = 3\\ncase = 4\\n"\n'
            'out "Total:\\ncase = 1\\n  input = \\"2\\"\\ngrade reduction = 5\\n"\nkind ejercicio\n'
            'case con-blanco\nin "  7\\n"\nout "a\\n"\nstatus 3\nkind ejercicio\n'
            'case sin-salto-final\nin "7"\nout "fin"\nkind ejercicio\n')
        estado, salida, errores = con_casos("vpl", fichero_casos, "--evaluador", "giotes")
        self.assertEqual(estado, 0, errores)
        texto = salida.decode()
        self.assertEqual(dejados(texto), {"sin-salto-final"})
        self.assertNotIn("Con GIOTES", texto)
        leidos = {nombre_del_caso(c.descripcion): c for c in leer_vpl(texto, "giotes")}
        self.assertEqual(set(leidos), {"parece-sentencia", "con-blanco"})
        self.assertEqual(leidos["parece-sentencia"].entrada, "uno\noutput = 3\ncase = 4\n")
        self.assertEqual(exacto(leidos["parece-sentencia"].salidas[0]),
                         'Total:\ncase = 1\n  input = "2"\ngrade reduction = 5\n')
        self.assertEqual((leidos["con-blanco"].entrada, leidos["con-blanco"].codigo), ("  7\n", -3))

    def test_a_long_input_reaches_the_reference_whole(self):
        # More than a terminal takes at once: lines of 4,000 bytes, 16 KiB in all. The
        # sum is the oracle: a byte lost or doubled on the way changes it.
        lineas = [" ".join(str((i * 7 + j) % 999 + 1) for j in range(1000))[:3990].rsplit(" ", 1)[0]
                  for i in range(4)]
        numeros = [int(n) for linea in lineas for n in linea.split()]  # none is 0, which ends it
        entrada = "".join(linea + "\\n" for linea in lineas) + "0\\n"
        self.assertGreater(len(entrada), 8192)
        estado, salida, errores = con_casos(
            "vpl", f'case largo\nin "{entrada}"\nout "La suma es: 0"\nkind ejercicio\n', "totalizer")
        self.assertEqual(estado, 0, errores)
        leido = leer_vpl(salida.decode(), "biotes")[-1]
        self.assertEqual(nombre_del_caso(leido.descripcion), "largo")
        self.assertEqual(exacto(leido.salidas[0]).rstrip("\n"), f"La suma es: {sum(numeros)}")

    def test_own_cases_with_a_program_are_added_and_run_by_the_reference(self):
        estado, salida, errores = con_casos(
            "vpl", 'case mio-nueve\nin "9\\n"\nout "lo que sea"\nkind ejercicio\n', "intake")
        self.assertEqual(estado, 0, errores)
        leidos = leer_vpl(salida.decode(), "biotes")
        self.assertEqual([nombre_del_caso(c.descripcion) for c in leidos],
                         [c.name for c in casos_de("intake", False)] + ["mio-nueve"])
        self.assertIn("- Numero3: 9\n", exacto(leidos[-1].salidas[0]))
        self.assertIn("el programa de referencia no escribe lo que dice el caso", errores)


class VplOwnCases(unittest.TestCase):
    """A teacher's cases (no reference program) as VPL gets them."""

    CASOS = ('case comillas\nargs "di \\"hola\\"" "5"\nout "x\\n"\nkind ejercicio\n\n'
             # A Ctrl-D typed in the input: a terminal ends the input there, it is no byte.
             'case fin-de-fichero\nin "9\\n\\x04\\n"\nout "x\\n"\nkind ejercicio\n\n'
             'case tres\nin "3\\n"\nout "y\\n"\nkind ejercicio\n\n'
             'case cuatro\nin "4\\n"\nout "z\\n"\nkind ejercicio\n')

    def test_arguments_inputs_and_grade_reductions(self):
        for evaluador in ("biotes", "giotes"):
            with self.subTest(evaluador):
                estado, salida, errores = con_casos("vpl", self.CASOS, "--evaluador", evaluador)
                self.assertEqual(estado, 0, errores)
                texto = salida.decode()
                self.assertEqual(dejados(texto), {"fin-de-fichero"}, texto)
                self.assertIn("caracteres de control en la entrada", errores)
                leidos = {nombre_del_caso(c.descripcion): c for c in leer_vpl(texto, evaluador)}
                self.assertEqual(sorted(leidos), ["comillas", "cuatro", "tres"])
                # An argument that holds a double quote reaches the program whole.
                self.assertEqual(argumentos(leidos["comillas"].argumentos), ['di "hola"', "5"])
                # The cases' grade reductions add up to the whole grade: a submission that
                # fails them all gets 0 (three cases: a third each, no two digits will do).
                reducciones = [float(r) for r in re.findall(r"^grade reduction = ([0-9.]+)%$", texto, re.M)]
                self.assertEqual(len(reducciones), 3, texto)
                self.assertAlmostEqual(sum(reducciones), 100, delta=0.001)


# --- Moodle XML with a CodeRunner question ---------------------------------------------

class GradeAsVpl(unittest.TestCase):
    """`comprobar --como-vpl` against the exported activity graded as VPL's evaluators
    grade it: each submission run as VPL runs it (above), the exported cases matched by
    the evaluator's rules (nota_de_vpl); the sheet's grade is the default evaluator's."""

    # (student, how sorter's plain solution is changed, its grade: with VPL's default
    # evaluator, with GIOTES, by comprobar without --como-vpl)
    ENTREGAS = [
        ("correcto", (), 10, 10, 10),
        # VPL's default evaluator does not look at the exit status (GIOTES's file asks)...
        ("uno", (("return 0;", "return 1;"),), 10, 0, 0),
        ("opcion", (("return 0;", "return valores[0];"),), 10, 0, 0),
        # ... VPL shows standard error in the output, as a terminal does...
        ("pausa", (("#include <stdio.h>", "#include <stdio.h>\n#include <stdlib.h>"),
                   ("    return 0;", "    system(\"pause\");\n    return 0;")), 0, 0, 10),
        # ... lets one more final newline pass where the expected text has none...
        ("salto", (("    return 0;", "    printf(\"\\n\");\n    return 0;"),), 10, 10, 0),
        # ... and compiles with GCC's own dialect (which has typeof).
        ("gnu", (("    int valores[5];", "    int valores[5];\n    typeof(valores[0]) sobra = 0;\n    (void)sobra;"),),
         10, 10, 0),
    ]

    def test_the_sheet_grades_as_vpl(self):
        with open(os.path.join(OPCIONES.source, "tests", "learners", "c", "sorter.c")) as f:
            correcto = f.read()
        leidos = {}
        for evaluador in ("biotes", "giotes"):
            estado, texto, errores = ejercicios("vpl", "--salida", "-", "--evaluador", evaluador, "sorter")
            self.assertEqual(estado, 0, errores)
            leidos[evaluador] = leer_vpl(texto.decode("utf-8"), evaluador)
        with tempfile.TemporaryDirectory() as carpeta:
            en_vpl_ = {}
            for nombre, cambios, *_ in self.ENTREGAS:
                fuente = correcto
                for antes, despues in cambios:
                    self.assertIn(antes, fuente)
                    fuente = fuente.replace(antes, despues)
                with open(os.path.join(carpeta, nombre + ".c"), "w") as f:
                    f.write(fuente)
                # VPL's run script compiles every source with gcc, and its evaluator runs it.
                programa = os.path.join(carpeta, nombre)
                subprocess.run(["cc", "-o", programa, programa + ".c", "-lm", "-lutil"], check=True)
                for evaluador, casos in leidos.items():
                    en_vpl_[nombre, evaluador] = nota_de_vpl(casos, [en_vpl(programa, c) for c in casos], evaluador)
            for nombre, _, biotes, giotes, _ in self.ENTREGAS:
                with self.subTest(nombre):
                    self.assertEqual((en_vpl_[nombre, "biotes"], en_vpl_[nombre, "giotes"]), (biotes, giotes))
            for opciones, columna in (([], 4), (["--como-vpl"], 2)):
                hoja = os.path.join(carpeta, "notas.csv")
                r = subprocess.run([OPCIONES.launcher, "comprobar", "--tiempo", "10", "--varios", "sorter",
                                    *[e[0] + ".c" for e in self.ENTREGAS], "--csv", hoja, *opciones],
                                   cwd=carpeta, capture_output=True, timeout=300)
                self.assertIn(r.returncode, (0, 1), r.stderr)
                with open(hoja, encoding="utf-8-sig", newline="") as f:
                    filas = list(csv.reader(f, delimiter=";"))
                k = next(i for i, t in enumerate(filas[0]) if t.startswith("Nota"))
                notas = {fila[0]: float(fila[k].replace(",", ".")) for fila in filas[1:]}
                with self.subTest(opciones=opciones):
                    self.assertEqual(notas, {e[0]: e[columna] for e in self.ENTREGAS})
                    if opciones:
                        self.assertEqual(notas, {n: en_vpl_[n, "biotes"] for n, *_ in self.ENTREGAS})
                        self.assertIn("Nota (como la actividad VPL exportada", filas[0][k])
                    else:
                        self.assertEqual(filas[0][k], "Nota")

    # The time limit of a run, on both sides: a plain solution loops on some extra cases,
    # and both stop it there; every other run ends far within it, however busy the
    # machine. The runs, each waiting for its end, go side by side.
    LIMITE = 20
    A_LA_VEZ = 8

    def test_each_case_passes_as_in_vpl(self):
        # Every plain solution on every exported case (the extra ones too: an input that
        # ends at the terminal, argument 0...): --como-vpl passes a case exactly where
        # VPL's default evaluator does.
        with tempfile.TemporaryDirectory() as carpeta:
            estado, _, errores = ejercicios("vpl", "--todos", carpeta, "--todo")
            self.assertEqual(estado, 0, errores)
            casos = {}
            for p in programas():
                with open(os.path.join(carpeta, p, "vpl_evaluate.cases"), encoding="utf-8",
                          errors="surrogateescape") as f:
                    casos[p] = leer_vpl(f.read(), "biotes")

            def comprobado(p):
                return subprocess.run([OPCIONES.launcher, "comprobar", "--tiempo", str(self.LIMITE), "--como-vpl",
                                       "--todo", "--json", p, os.path.join(OPCIONES.learners, "c", p)],
                                      capture_output=True, timeout=600)
            with concurrent.futures.ThreadPoolExecutor(self.A_LA_VEZ) as hilos:
                aqui = {p: hilos.submit(comprobado, p) for p in casos}
                alli = {(p, nombre_del_caso(c.descripcion)): (c, hilos.submit(
                    en_vpl, os.path.join(OPCIONES.learners, "c", p), c, self.LIMITE))
                        for p in casos for c in casos[p]}
            for p in casos:
                r = aqui[p].result()
                en_la_actividad = {nombre: aprobado(c, *corrida.result(), "biotes")
                                   for (suyo, nombre), (c, corrida) in alli.items() if suyo == p}
                with self.subTest(programa=p):
                    self.assertIn(r.returncode, (0, 1), r.stderr)
                    self.assertEqual({c["case"]: c["passed"] for c in json.loads(r.stdout)["cases"]},
                                     en_la_actividad)


def pruebas(texto):
    """The question and its tests (stdin, expected output, shown as example) as Moodle
    reads them."""
    raiz = ET.fromstring(texto)
    pregunta = raiz.find("question")
    assert pregunta.get("type") == "coderunner"
    assert pregunta.findtext("coderunnertype") == "c_program"
    assert pregunta.findtext("grader") == "TemplateGrader"
    return pregunta, [(t.findtext("stdin/text") or "", t.findtext("expected/text") or "",
                       t.get("useasexample")) for t in pregunta.iter("testcase")]


def twig(plantilla, variables):
    """The few pieces of Twig a per-test template uses: `{{ NAME | json_encode | e('py') }}`,
    with PHP's json_encode (ASCII only, "/" escaped) and CodeRunner's Python escaper
    (backslashes and double quotes). Anything else in braces is not expected."""
    def valor(m):
        nombre, filtros = m.group(1), [f.strip() for f in m.group(2).split("|")[1:]]
        assert filtros == ["json_encode", "e('py')"], m.group(0)
        codificado = json.dumps(variables[nombre]).replace("/", "\\/")
        return codificado.replace("\\", "\\\\").replace('"', '\\"')
    hecho = re.sub(r"\{\{\s*([\w.]+)((?:\s*\|\s*[^|}]+)*)\s*\}\}", valor, plantilla)
    assert "{{" not in hecho and "{%" not in hecho and "{#" not in hecho, hecho
    return hecho


def calificar(pregunta, respuesta, entrada, esperada, extra=""):
    """One test's row as CodeRunner's per-test template grader makes it: the template
    expanded for this answer and test, run with python3 (the question's language) on
    the test's standard input; its one line of JSON."""
    assert pregunta.findtext("language") == "python3"
    assert pregunta.findtext("iscombinatortemplate") == "0"
    guion = twig(pregunta.findtext("template"), {"STUDENT_ANSWER": respuesta, "TEST.expected": esperada,
                                                 "TEST.extra": extra})
    with tempfile.TemporaryDirectory() as carpeta:
        with open(os.path.join(carpeta, "prog.py"), "w") as f:
            f.write(guion)
        r = subprocess.run([sys.executable, "prog.py"], input=entrada.encode(), cwd=carpeta,
                           capture_output=True, timeout=120)
    assert r.returncode == 0 and not r.stderr, r.stderr
    lineas = r.stdout.decode().splitlines()
    assert len(lineas) == 1, lineas
    return json.loads(lineas[0])


def c_que_escribe(salida):
    """A C program that writes these bytes and nothing else."""
    literal = "".join(f"\\x{b:02x}" for b in salida.encode())
    return f'#include <stdio.h>\nint main(void) {{ fwrite("{literal}", 1, {len(salida.encode())}, stdout); return 0; }}\n'


class Moodle(unittest.TestCase):
    def test_every_question_holds_its_cases_byte_for_byte(self):
        primero = ejemplo.primero
        for todo in (False, True):
            with tempfile.TemporaryDirectory() as carpeta:
                estado, _, errores = ejercicios("moodle", "--todos", carpeta, *(["--todo"] if todo else []))
                self.assertEqual(estado, 0, errores)
                for p in programas():
                    with self.subTest(programa=p, todo=todo):
                        ruta = os.path.join(carpeta, p + ".xml")
                        esperados = [c for c in casos_de(p, todo) if not c.args and not c.status]
                        if not esperados:
                            self.assertFalse(os.path.exists(ruta))
                            self.assertIn(f"ningún caso de {p}", errores)
                            continue
                        with open(ruta, "rb") as f:
                            texto = f.read()
                        pregunta, leidas = pruebas(texto)
                        fuera = dejados(texto.decode())
                        for c in esperados:
                            if c.name in fuera:
                                datos = c.input + c.output
                                self.assertTrue(re.search(rb"[\x00-\x08\x0b\x0c\x0e-\x1f]", datos), c.name)
                        esperados = [c for c in esperados if c.name not in fuera]
                        self.assertEqual([(e, s) for e, s, _ in leidas],
                                         [(c.input.decode(), c.output.decode()) for c in esperados])
                        marcadas = [i for i, (_, _, u) in enumerate(leidas) if u == "1"]
                        self.assertEqual(marcadas, [esperados.index(primero(esperados))])
                        enunciado = pregunta.findtext("questiontext/text")
                        self.assertTrue(enunciado.startswith("<p>"), enunciado[:80])
                        self.assertNotIn("Ejemplo", enunciado)
                        self.assertTrue(pregunta.findtext("name/text").startswith(p + ": "))

    def test_what_xml_cannot_carry_is_left_out_and_said(self):
        fichero_casos = ('case retorno\nin "a\\r\\nb\\n"\nout "uno\\r\\n<&>\\"\\n"\nkind ejercicio\n'
                         'case control\nin "\\x01\\n"\nout ""\nkind ejercicio\n'
                         'case latin1\nin "\\xe9\\n"\nout ""\nkind ejercicio\n'
                         'case especiales\nout "a.b*c (d) [e] {f} ^g$ h|i? \\\\ /j/ k+"\nkind ejercicio\n')
        estado, texto, errores = con_casos("moodle", fichero_casos)
        self.assertEqual(estado, 0, errores)
        self.assertEqual(dejados(texto.decode()), {"control", "latin1"})
        self.assertIn("control", errores)
        _, leidas = pruebas(texto)
        self.assertEqual([(e, s) for e, s, _ in leidas],
                         [("a\r\nb\n", 'uno\r\n<&>"\n'), ("", "a.b*c (d) [e] {f} ^g$ h|i? \\ /j/ k+")])

    def test_students_see_the_plain_output_and_the_grading_is_byte_for_byte(self):
        # (case name, expected output): what CodeRunner's own graders would bend.
        salidas = [("especiales", "49.000000 a.b*c (d) [e] {f} ^g$ h|i? \\ /j/ k+ \\A \\z\n"),
                   ("blancos-finales", "uno  \ndos\t\n"), ("saltos-finales", "fin\n\n\n"),
                   ("sin-salto", "sin salto"), ("retorno", "a\r\nb\r\n"), ("vacia", ""),
                   ("acentos", "número: «ñ» \U0001F600\n")]
        fichero_casos = "".join(cases.render(cases.Case(n, output=o.encode(), kind="ejercicio"))
                                for n, o in salidas)
        estado, texto, errores = con_casos("moodle", fichero_casos)
        self.assertEqual(estado, 0, errores)
        pregunta, leidas = pruebas(texto)
        # Shown as the program prints it: no pattern, no escapes.
        self.assertEqual([s for _, s, _ in leidas], [o for _, o in salidas])
        for (nombre, salida), (entrada, esperada, _) in zip(salidas, leidas):
            # (what the answer writes, whether the test passes)
            intentos = [(salida, True), (salida + "\n", False), (salida + " ", False),
                        (salida.rstrip(), salida == salida.rstrip()), (salida.upper(), salida == salida.upper())]
            for escrita, pasa in intentos:
                with self.subTest(caso=nombre, escrita=escrita):
                    fila = calificar(pregunta, c_que_escribe(escrita), entrada, esperada)
                    self.assertEqual(fila["fraction"], 1.0 if pasa else 0.0, fila)
                    self.assertEqual(fila["got"], escrita)

    def test_another_allowed_choice_gets_the_mark(self):
        # A case whose power line may keep the division's words, a model's text in its
        # line, and any output after "fin: ".
        fichero_casos = ('case potencia\nout  "El resultado de la potencia es: 49.000000\\n"\n'
                         '  or "El resultado de la división es: 49.000000\\n"\n'
                         '     "modelo: \\n"\n  or "modelo: " ... "\\n"\n'
                         '     "fin: 0\\n"\n  or "fin: " ...\nkind ejercicio\n')
        estado, texto, errores = con_casos("moodle", fichero_casos)
        self.assertEqual(estado, 0, errores)
        pregunta, [(entrada, esperada, _)] = pruebas(texto)
        self.assertEqual(esperada, "El resultado de la potencia es: 49.000000\nmodelo: \nfin: 0\n")
        extra = pregunta.find("testcases/testcase/extra/text").text
        # (what the answer writes, whether the test passes)
        intentos = [(esperada, True), ("El resultado de la división es: 49.000000\nmodelo: Seat\nfin: x", True),
                    ("El resultado de la division es: 49.000000\nmodelo: \nfin: 0\n", False),
                    ("El resultado de la potencia es: 49.000000\nmodelo: a\nb\nfin: 0\n", False)]
        for escrita, pasa in intentos:
            with self.subTest(escrita=escrita):
                fila = calificar(pregunta, c_que_escribe(escrita), entrada, esperada, extra)
                self.assertEqual(fila["fraction"], 1.0 if pasa else 0.0, fila)

    def test_a_source_that_does_not_compile_or_crashes_gets_nothing(self):
        _, texto, _ = con_casos("moodle", 'case uno\nin "1\\n"\nout "1\\n"\nkind ejercicio\n')
        pregunta, [(entrada, esperada, _)] = pruebas(texto)
        # (answer, what the row's "got" says)
        tabla = [("int main(void) { return x; }\n", "No compila"),
                 ('#include <stdio.h>\nint main(void) { puts("1"); return 3; }\n', "estado 3"),
                 ('#include <stdio.h>\nint main(void) { puts("1"); fflush(stdout); *(volatile int *)0 = 0; }\n',
                  "estado -11"),
                 ("int main(void) { for (;;) ; }\n", "no terminó")]
        for respuesta, dice in tabla:
            with self.subTest(respuesta):
                fila = calificar(pregunta, respuesta, entrada, esperada)
                self.assertEqual(fila["fraction"], 0.0)
                self.assertIn(dice, fila["got"])

    # (Markdown given, a piece the statement's HTML holds): every piece a statement
    # uses, CommonMark's nesting and escapes, and HTML or a script link escaped, never
    # passed through.
    MARKDOWN = [
        ("un párrafo\nen dos líneas", "<p>un párrafo\nen dos líneas</p>"),
        ("usa `printf(\"%d\", a<b)`", "<p>usa <code>printf(&quot;%d&quot;, a&lt;b)</code></p>"),
        ("```\nint main() { return a<b && 1; }\n\n  x = *p;\n```",
         "<pre><code>int main() { return a&lt;b &amp;&amp; 1; }\n\n  x = *p;\n</code></pre>"),
        ("*leer* y **escribir** y _ver_", "<p><em>leer</em> y <strong>escribir</strong> y <em>ver</em></p>"),
        ("**un programa _que** cuente_", "<p><strong>un programa _que</strong> cuente_</p>"),
        ("x\\*y\\* y 2\\*3", "<p>x*y* y 2*3</p>"),
        ("- uno\n- dos", "<ul>\n<li>uno</li>\n<li>dos</li>\n</ul>"),
        ("1. uno\n2. dos", "<ol>\n<li>uno</li>\n<li>dos</li>\n</ol>"),
        ("1. uno\n   - a\n   - b\n2. dos",
         "<ol>\n<li>uno\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n</li>\n<li>dos</li>\n</ol>"),
        ("antes\n\n    x = a * b;\n    y = 1;", "<pre><code>x = a * b;\ny = 1;\n</code></pre>"),
        ("## Entrada", "<h4>Entrada</h4>"),
        ("### Salida", "<h5>Salida</h5>"),
        ("[la guía](https://example.org/a?b=1&c=2)", '<a href="https://example.org/a?b=1&amp;c=2">la guía</a>'),
        ("<script>alert(1)</script><b onclick=x>", "&lt;script&gt;alert(1)&lt;/script&gt;&lt;b onclick=x&gt;"),
        ("[pulsa](javascript:alert(1))", "<p>[pulsa](javascript:alert(1))</p>"),
        ('[a](http://x.org/"onmouseover="y)', '<a href="http://x.org/%22onmouseover=%22y">a</a>'),
        ("`<b>` fuera de <i>", "<code>&lt;b&gt;</code> fuera de &lt;i&gt;"),
        ("antes\n\n<!-- una nota\nde quien lo escribe -->\ndespués <!-- otra -->",
         "<p>antes</p>\n<p>después </p>"),  # a comment is the author's, not the learners'
        ("## Ejemplo\ntambién", "<h4>Ejemplo</h4>\n<p>también</p>"),  # a teacher's file goes whole
    ]

    def test_a_teachers_statement_in_markdown(self):
        casos = 'case uno\nout "1\\n"\nkind ejercicio\n'
        for markdown, pieza in self.MARKDOWN:
            with self.subTest(markdown), tempfile.TemporaryDirectory() as carpeta:
                ruta = os.path.join(carpeta, "enunciado.md")
                with open(ruta, "w") as f:
                    f.write("# El doble\n\n" + markdown + "\n")
                estado, texto, errores = con_casos("moodle", casos, "--enunciado", ruta)
                self.assertEqual(estado, 0, errores)
                pregunta = ET.fromstring(texto).find("question")
                self.assertEqual(pregunta.findtext("name/text"), "El doble")
                self.assertEqual(pregunta.find("questiontext").get("format"), "html")
                html = pregunta.findtext("questiontext/text")
                self.assertIn(pieza, html)
                self.assertNotIn("Los casos de", html)
                # No tag but those the Markdown makes, and a link's only attribute its address.
                self.assertNotRegex(html, r'<(?!/?(?:p|code|pre|em|strong|ul|ol|li|h4|h5|a)>|a href="[^"]*">)')
                self.assertEqual(anidado(html), [], html)

    def test_a_statement_replaces_the_page_of_one_of_the_collection(self):
        with tempfile.TemporaryDirectory() as carpeta:
            ruta = os.path.join(carpeta, "enunciado.md")
            with open(ruta, "w") as f:
                f.write("Tres números, *uno a uno*.\n")
            estado, texto, errores = ejercicios("moodle", "intake", "--enunciado", ruta, "--salida", "-")
        self.assertEqual(estado, 0, errores)
        pregunta = ET.fromstring(texto).find("question")
        self.assertEqual(pregunta.findtext("questiontext/text"), "<p>Tres números, <em>uno a uno</em>.</p>")
        self.assertEqual(pregunta.findtext("name/text"), "intake")

    def test_a_model_answer_is_checked_before_anything_is_written(self):
        fuente = os.path.join(OPCIONES.source, "tests", "learners", "c", "intake.c")
        faltan = os.path.join(OPCIONES.learners, "faulty", "intake_final_newline.c")
        blanco = os.path.join(OPCIONES.learners, "faulty", "largest_trailing_blank.c")
        # One that writes the first case's output whatever it reads: it passes that case only.
        primero = casos_de("sorter", False)[0]
        solo_el_primero = os.path.join(tempfile.mkdtemp(), "primero.c")
        self.addCleanup(shutil.rmtree, os.path.dirname(solo_el_primero))
        with open(solo_el_primero, "w") as f:
            f.write(c_que_escribe(primero.output.decode()))
        # (program, answer, exit status, what standard error says)
        tabla = [("intake", fuente, 0, ""),
                 ("sorter", solo_el_primero, 1, "no pasa el caso"),
                 ("intake", faltan, 1, "no pasa el caso siete de intake: la salida es distinta en la línea 6"),
                 # A blank at the end of a line, which CodeRunner's exact grader would let pass.
                 ("largest", blanco, 1, "no pasa el caso"),
                 ("intake", "NOCOMPILA", 1, "no compila:"),
                 ("intake", os.path.join(OPCIONES.source, "tests", "learners", "cli_test.py"), 2, "en Python"),
                 ("intake", os.path.join(OPCIONES.build, "libexec", "ejercicios", "intake"), 2,
                  "un programa y no un fuente")]
        for programa, respuesta, esperado, dice in tabla:
            with self.subTest(respuesta=os.path.basename(respuesta)), tempfile.TemporaryDirectory() as carpeta:
                if respuesta == "NOCOMPILA":
                    respuesta = os.path.join(carpeta, "mal.c")
                    with open(respuesta, "w") as f:
                        f.write("int main(void) { return x; }\n")
                destino = os.path.join(carpeta, "pregunta.xml")
                estado, salida, errores = ejercicios("moodle", programa, "--solucion", respuesta,
                                                     "--salida", destino)
                self.assertEqual(estado, esperado, errores)
                self.assertIn(dice, errores)
                self.assertEqual(salida, b"")
                if esperado:
                    self.assertFalse(os.path.exists(destino))
                    continue
                with open(destino, "rb") as f:
                    pregunta, leidas = pruebas(f.read())
                with open(respuesta) as f:
                    self.assertEqual(pregunta.findtext("answer"), f.read())
                self.assertEqual(pregunta.findtext("validateonsave"), "1")
                # What validating on save does: the answer passes every test.
                for entrada, esperada, _ in leidas:
                    self.assertEqual(calificar(pregunta, pregunta.findtext("answer"), entrada, esperada)["fraction"],
                                     1.0)


class Errors(unittest.TestCase):
    def test_usage_errors_leave_no_file(self):
        with tempfile.TemporaryDirectory() as carpeta:
            existente = os.path.join(carpeta, "ya.cases")
            with open(existente, "w") as f:
                f.write("antes\n")
            fichero = os.path.join(carpeta, "fichero")
            with open(fichero, "w") as f:
                f.write("")
            TABLA = [
                (["pdf", "quadratic"], "no conozco el formato «pdf»"),
                ([], "falta el formato"),
                (["vpl"], "falta el nombre del programa"),
                (["vpl", "cuadratic", "--salida", existente], "no hay ningún programa llamado «cuadratic»"),
                (["moodle", "--todos", carpeta, "quadratic"], "con --todos no se nombra ningún programa"),
                (["vpl", "--todos", carpeta, "--salida", existente], "no va con --salida"),
                (["vpl", "quadratic", "--salida", os.path.join(carpeta, "no", "hay")], "no puedo escribir"),
                (["vpl", "quadratic", "--salida", os.path.join(fichero, "dentro")], "no puedo escribir"),
                (["vpl", "--casos", os.path.join(carpeta, "no-hay.cases")], "no encuentro el fichero de casos"),
                (["vpl", "quadratic", "sobra"], "sobra «sobra»"),
                (["moodle", "quadratic", "--evaluador", "giotes"], "--evaluador es de vpl"),
                (["vpl", "quadratic", "--evaluador", "vpl"], "--evaluador es biotes o giotes"),
                (["vpl", "quadratic", "--solucion", existente], "--solucion es de moodle"),
                (["vpl", "quadratic", "--enunciado", existente], "--enunciado es de moodle"),
                (["moodle", "--todos", carpeta, "--enunciado", existente], "no va con --salida, --casos, --enunciado"),
                (["moodle", "quadratic", "--enunciado", os.path.join(carpeta, "no-hay.md")],
                 "no puedo leer el enunciado"),
                (["moodle", "quadratic", "--solucion", os.path.join(carpeta, "no-hay.c")],
                 "no encuentro la solución"),
            ]
            for args, mensaje in TABLA:
                with self.subTest(args):
                    estado, salida, errores = ejercicios(*args)
                    self.assertEqual(estado, 2, errores)
                    self.assertIn(mensaje, errores)
                    self.assertEqual(salida, b"")
            with open(existente) as f:
                self.assertEqual(f.read(), "antes\n")
            self.assertEqual(sorted(os.listdir(carpeta)), ["fichero", "ya.cases"])

    def test_a_cases_file_with_errors_names_them_all(self):
        estado, salida, errores = con_casos("vpl", 'case bien\nout "a\\q"\nstatus x\ncase Mal\nout ""\n')
        self.assertEqual((estado, salida), (2, b""))
        self.assertIn("que tiene 3 errores", errores)
        for linea in ("propio.cases:2: ", "propio.cases:3: status", "propio.cases:4: el nombre de caso"):
            self.assertIn(linea, errores)

    def test_the_default_file_names(self):
        with tempfile.TemporaryDirectory() as carpeta:
            for formato, nombre in (("vpl", "vpl_evaluate.cases"), ("moodle", "intake.xml")):
                r = subprocess.run([OPCIONES.launcher, "exportar", formato, "intake"], cwd=carpeta,
                                   capture_output=True, timeout=60)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(os.path.isfile(os.path.join(carpeta, nombre)))
            self.assertEqual(sorted(os.listdir(carpeta)), ["intake.xml", "vpl_evaluate.cases"])


class Sheet(unittest.TestCase):
    """The class's grade sheet (comprobar --varios --csv) as a spreadsheet reads it."""

    def test_cells_that_read_as_formulas_and_the_ends_of_rows(self):
        # (first cell given, that cell in the file): what a spreadsheet takes for the
        # start of a formula gets an apostrophe first, and nothing else does.
        celdas = [("=carla", "'=carla"), ("+34 600", "'+34 600"), ("-1", "'-1"), ("@suma", "'@suma"),
                  ("\tana", "'\tana"), ("\rana", "'\rana"), ("ana", "ana"), ("a=b-c", "a=b-c"), ("", "")]
        with tempfile.TemporaryDirectory() as carpeta:
            ruta = os.path.join(carpeta, "notas.csv")
            hoja.escribir(ruta, ["Entrega", "Nota"], [[c, "1"] for c, _ in celdas])
            with open(ruta, "rb") as f:
                datos = f.read()
        self.assertTrue(datos.startswith(b"\xef\xbb\xbf"), "Excel needs the mark to read UTF-8")
        filas = list(csv.reader(io.StringIO(datos[3:].decode(), newline=""), delimiter=";"))
        self.assertEqual(filas, [["Entrega", "Nota"]] + [[c, "1"] for _, c in celdas])
        # Read from the bytes: each row ends in CR LF, and no LF stands alone.
        self.assertTrue(datos.endswith(b";1\r\n"))
        self.assertEqual(datos.count(b"\r\n"), 1 + len(celdas))
        self.assertNotIn(b"\n", datos.replace(b"\r\n", b""))


class Completion(unittest.TestCase):
    def test_the_format_then_the_program(self):
        # (words typed so far, the last one being completed) -> what bash offers
        tabla = [(["exportar", ""], {"vpl", "moodle"}), (["exportar", "--todo", "mo"], {"moodle"}),
                 (["exportar", "vpl", "qu"], {"quadratic"}), (["exportar", "moodle", "intake", ""], set()),
                 (["exportar", "--todo"], {"--todo", "--todos"}), (["ex"], {"exportar"})]
        script = os.path.join(OPCIONES.build, "share", "bash-completion", "completions", "ejercicios")
        for palabras, ofrecidas in tabla:
            with self.subTest(palabras):
                linea = " ".join(["ejercicios"] + [f"'{p}'" for p in palabras])
                r = subprocess.run(["bash", "-c", f'source "{script}"; COMP_WORDS=({linea}); '
                                    f"COMP_CWORD={len(palabras)}; _ejercicios; "
                                    'printf "%s\\n" "${COMPREPLY[@]}"'], capture_output=True, timeout=60)
                self.assertEqual(set(r.stdout.decode().split()), ofrecidas, r.stderr)


def main():
    global OPCIONES
    OPCIONES, resto = tools_test.leer_opciones(__doc__)
    unittest.main(argv=[sys.argv[0]] + resto)


if __name__ == "__main__":
    main()
