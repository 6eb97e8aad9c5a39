#!/usr/bin/env python3
"""The learners' tools as users run them, through bin/ejercicios on the build tree:
ejemplo's dialogues, comprobar's reports on faulty solutions, its JSON and class mode,
its usage errors, and grabar's cases replayed. (That every case has a kind is the
transcript runner's own check.)"""

import argparse
import json
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import unittest
import unittest.mock

from learners.casos import cases

OPCIONES = None
# A screen wide enough for a class's table to show its cells whole (it is cut to the
# terminal's width otherwise: 80 columns for a pipe).
ANCHO = "1000"  # as COLUMNS


# The time limit of a check here unless its test gives one: far from what a run that ends
# takes, however busy the machine (a run meant to reach its limit is given a short one).
TIEMPO = "10"


def ejercicios(*args, entrada=b""):
    if args[0] == "comprobar" and "--tiempo" not in args:
        args = (args[0], "--tiempo", TIEMPO, *args[1:])
    r = subprocess.run([OPCIONES.launcher, *args], input=entrada, capture_output=True, timeout=120,
                       env=dict(os.environ, COLUMNS=ANCHO))
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def solucion(carpeta, nombre):
    return os.path.join(OPCIONES.learners, carpeta, nombre)


class Sin(str):
    """A text a report must not hold (a hint that does not fit its fault)."""


def comprobar_textos(prueba, salida, textos):
    """Each text in the output, or each Sin text not in it."""
    for texto in textos:
        if isinstance(texto, Sin):
            prueba.assertNotIn(texto, salida)
        else:
            prueba.assertIn(texto, salida)


def comprobar_punteros(prueba, salida):
    """In every failing dialogue's report, the caret under the expected line and the one
    under the written line stand in the same column, under the first character where
    the two lines, as shown, differ."""
    lineas = salida.splitlines()
    vistos = 0
    for k, linea in enumerate(lineas):
        if not (linea.startswith("  Se esperaba") and linea.endswith(":")):
            continue
        esperada, puntero = lineas[k + 1 : k + 3]
        j = lineas.index("  Tu programa escribe:", k)
        escrita, otro = lineas[j + 1 : j + 3]
        prueba.assertRegex(puntero, r"^  │ *\^$")
        prueba.assertEqual(otro, puntero, salida)
        columna = puntero.index("^")
        prueba.assertEqual(esperada[:columna], escrita[:columna], salida)
        prueba.assertNotEqual(esperada[columna : columna + 1], escrita[columna : columna + 1], salida)
        vistos += 1
    return vistos


class Reports(unittest.TestCase):
    # (faulty solution, program, options, what the report must say, or must not: Sin)
    FALLOS = [
        ("sorter_accent", "sorter", [], ["✗ descendente (ejercicio): la salida es distinta en la línea 13",
                                         "  │ Y·el·vector·ordenado·seria:·↵\n  │                         ^",
                                         "Pista: Falta la tilde: se esperaba «í» y tu programa escribe «i»."]),
        # The first differing byte is inside the letter: the caret goes under the whole letter.
        ("sorter_letter", "sorter", [], ["  │ Y·el·vector·ordenado·sería:·↵\n  │                         ^",
                                         "  │ Y·el·vector·ordenado·serúa:·↵\n  │                         ^"]),
        ("sorter_order", "sorter", [], ["✗ descendente (ejercicio): la salida es distinta en la línea 14",
                                        "Pista: Las mismas líneas salen en otro orden"]),
        ("sorter_latin1", "sorter", [], ["  │ Y·el·vector·ordenado·ser\\xEDa:·↵",
                                         "Pista: Tu programa escribe «í» en otra codificación (Latin-1)"]),
        ("intake_crlf", "intake", [], ["  │ Las·variables·tienen·un·valor·de:␍↵",
                                       "Pista: Tu programa escribe un retorno de carro"]),
        ("intake_final_newline", "intake", [], ["✗ siete (ejercicio): la salida es distinta en la línea 6",
                                                "  │ -·Numero3:·7[fin]",
                                                "Pista: Falta el salto de línea final"]),
        ("largest_blank", "largest", [], ["la salida es distinta en la línea 5",
                                          "mayor:··9↵",
                                          "Pista: Sobra un espacio aquí."]),
        ("largest_trailing_blank", "largest", [], ["  │ El·primer·número·introducido·es·el·mayor:·9·↵\n"
                                                   "  │                                            ^",
                                                   "Pista: Sobra un espacio al final de la línea."]),
        ("intake_missing_newline", "intake", [], ["Pista: Falta un salto de línea («\\n») aquí."]),
        ("intake_extra_newline", "intake", [], ["Pista: Sobra un salto de línea («\\n») aquí."]),
        ("intake_extra_final_newline", "intake", [],
         ["Pista: Sobra un salto de línea («\\n») al final de la salida.", Sin("Falta")]),
        ("intake_added_accent", "intake", [], ["Pista: Sobra la tilde: el ejercicio escribe «Numero1»."]),
        ("radius_decimals", "radius", [], ["✗ radio-1 (ejercicio): la salida es distinta en la línea 3",
                                           "Pista: Se esperaban 3 decimales y tu programa escribe 2"]),
        # An integer where a number with decimals is expected: decimals too.
        ("radius_integer", "radius", [], ["Pista: Se esperaban 3 decimales y tu programa escribe 0: "
                                          "se esperaba «3.140» (%.3f) y tu programa escribe «3»."]),
        ("radius_more_decimals", "radius", [], ["Pista: Se esperaban 3 decimales y tu programa escribe 4: "
                                                "se esperaba «3.140» (%.3f) y tu programa escribe «3.1400»."]),
        ("quadratic_double", "quadratic", [],
         ["✗ raiz-en-precision-simple (ejercicio): la salida es distinta en la línea 3",
          "Pista: El número es casi el esperado («2.12» en vez de «2.13»): ¿haces las cuentas con el tipo y "
          "en el orden del enunciado (float, no double)?"]),
        # 5 % off is another number, not nearly the expected one.
        ("radius_far", "radius", [], ["  │ El·area·de·la·circunferencia·de·radio·1.00·es·3.300↵",
                                      Sin("casi el esperado")]),
        # Past the 80th column the shown lines start further on; the caret goes with them.
        ("contacts_years", "contacts", [], ["  │ …·su·numero·de·teléfono·es·00346001112·y·tiene·30·añosEl·",
                                            "Pista: Falta la «ñ»: se esperaba «ñ» y tu programa escribe «n»."]),
        # Neither of the power line's allowed wordings: told against the nearest one.
        ("reckoner_power_accent", "reckoner", [],
         ["✗ potencia (ejercicio): la salida es distinta en la línea 13",
          "  Se esperaba (la respuesta permitida más parecida a la tuya):\n"
          "  │ El·resultado·de·la·división·es:·49.000000↵", Sin("potencia·es"),
          "Pista: Falta la tilde: se esperaba «ó» y tu programa escribe «o»."]),
        # Next to answers the exercise allows, none of them: still a failure.
        ("trio_exit_seven", "trio", [], ["✗ suma (ejercicio): la salida es distinta en la línea 14",
                                         "  │ 7·Salir↵", Sin("otra elección")]),
        # Each rule for an exchange with a 0 by itself, but not one rule for both.
        ("household_zero_half", "household", [],
         ["✗ intercambio-tambien-con-ceros (ejercicio): la salida es distinta en la línea 33",
          "  Se esperaba (la respuesta permitida más parecida a la tuya):\n"
          "  │ [+]·Los·valores·intercambiados·son:·8·y·0↵"]),
        ("greeter_status", "greeter", [], ["✗ tres (ejercicio): terminó con el estado 1 y se esperaba 0",
                                           "¿termina main con «return 0»?"]),
        # A loop that never ends is reported as such, with what came before it.
        ("totalizer_endless", "totalizer", ["--tiempo", "0.5"],
         ["✗ varias-lineas (ejercicio): no terminó en 0.5 s",
          "Tu programa no terminó en 0.5 s: ¿sigue esperando datos o repite un bucle?",
          "Hasta entonces no había escrito nada.", "  │ 5\n  │ 3\n  │ -2\n  │ 0\n",
          Sin("terminó sin escribir todo")]),  # it never ended: its verdict says so, no hint
        # One that wrote all it should and then loops: what it had written is shown.
        ("greeter_hangs_at_the_end", "greeter", ["--tiempo", "2"],
         ["no terminó en 2 s", "  Esto es lo que había escrito hasta entonces.\n"
          "  El diálogo entero (escribió todo lo que se esperaba):\n  │ \n  │ Introduce un número entero: \n  │ ",
          "\n  │ \n  │ hola\n"]),
        # One that counts down for ever is stopped by the output cap.
        # (Every case fails so: one fault, explained once.)
        ("countup_endless", "countup", [], ["✗ desde-100 (ejercicio): demasiada salida (más de 4 MiB)",
                                            "¿repite un bucle sin fin?",
                                            "  │ 99↵\n  │ ^",
                                            "  Igual fallan desde-95 (ejercicio), desde-menos-2 (ejercicio)"]),
    ]

    def test_each_fault_is_named_with_its_hint(self):
        for fichero, programa, opciones, textos in self.FALLOS:
            with self.subTest(fichero):
                estado, salida, errores = ejercicios("comprobar", *opciones, programa,
                                                     solucion("faulty", fichero))
                self.assertEqual(estado, 1, salida + errores)
                comprobar_textos(self, salida, textos)
                comprobar_punteros(self, salida)
                self.assertRegex(salida.splitlines()[-1], f"^{programa}: fallan? [0-9]+ de ")

    # (faulty source, program, what its report must say or must not) on the compiler's
    # warnings, which stand beside each failing dialogue of a source.
    AVISOS = [
        ("greeter_no_return", "greeter",
         ["greeter_no_return.c:6: una función que devuelve un valor puede acabar sin «return»"]),
        # -Wparentheses on && inside ||: no assignment to tell of.
        ("largest_precedence", "largest", [Sin("un «=» (asignar) en una condición")]),
    ]

    def test_each_faulty_source_gets_its_compilers_hints(self):
        for fichero, programa, textos in self.AVISOS:
            with self.subTest(fichero):
                estado, salida, errores = ejercicios("comprobar", "--tiempo", "10", programa,
                                                     solucion("faulty", fichero + ".c"))
                self.assertEqual(estado, 1, salida + errores)
                self.assertIn("✗ ", salida)
                comprobar_textos(self, salida, textos)


class Forged(unittest.TestCase):
    """Characters that would move the cursor, reorder a line or hide in it, written by a
    program or standing in a submission's name: the terminal never gets them raw, only
    as \\xHH per byte (in a case file's way), in the text reports and in JSON."""
    # (what it is, the character)
    CARACTERES = [
        ("CSI de C1, que borra la pantalla", "\x9b2J"),
        ("NEL de C1", "\x85"),
        ("ESC", "\x1b[2J"),
        ("DEL", "\x7f"),
        ("RLO", "\u202e"),
        ("LRI", "\u2066"),
        ("PDI", "\u2069"),
        ("LRM", "\u200e"),
        ("RLM", "\u200f"),
        ("ALM", "\u061c"),
        ("espacio de anchura cero", "\u200b"),
        ("marca de orden de bytes", "\ufeff"),
        ("separador de líneas", "\u2028"),
        ("separador de párrafos", "\u2029"),
        ("espacio sin ruptura", "\xa0"),
        ("espacio ideográfico", "\u3000"),
    ]

    @staticmethod
    def escapado(c, formato="\\x{:02x}"):
        return "".join(formato.format(b) for b in c[0].encode()) + c[1:]

    def sin_nada_crudo(self, datos, texto):
        self.assertNotIn(texto.encode(), datos)

    def test_in_a_programs_output(self):
        with tempfile.TemporaryDirectory() as carpeta:
            casos = os.path.join(carpeta, "eco.cases")
            with open(casos, "w") as f:
                f.write('case eco\nout "hola\\n"\nkind ejercicio\n')
            for que, c in self.CARACTERES:
                with self.subTest(que):
                    # printf writes its argument: the character between "ho" and "la".
                    r = subprocess.run([OPCIONES.launcher, "comprobar", "--casos", casos, "/usr/bin/printf",
                                        "--", f"ho{c}la\n"], capture_output=True, timeout=120)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.sin_nada_crudo(r.stdout + r.stderr, c[0])
                    salida = r.stdout.decode()
                    visto = self.escapado(c, "\\x{:02X}")
                    self.assertIn(f"  │ ho{visto}la↵\n  │   ^", salida)
                    self.assertEqual(comprobar_punteros(self, salida), 1)

    def test_in_a_typed_line_on_the_screen(self):
        # A teacher's case whose typed line holds the character: the dialogue on the
        # screen up to the difference shows it as typed, escaped.
        with tempfile.TemporaryDirectory() as carpeta:
            casos = os.path.join(carpeta, "propios.cases")
            for que, c in self.CARACTERES:
                with self.subTest(que):
                    tecleado = cases.escape(f"3{c}\n".encode())
                    with open(casos, "w") as f:
                        f.write(f'case tecleado\nin "{tecleado}"\nout "\\nIntroduce un número entero: \\n"\n'
                                '     "\\nhola\\n\\nhola\\n\\nhola\\n"\nkind ejercicio\n')
                    r = subprocess.run([OPCIONES.launcher, "comprobar", "--casos", casos, "greeter",
                                        "/usr/bin/printf", "--", "\nIntroduce un número entero: \n\nadios\n"],
                                       capture_output=True, timeout=120)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.sin_nada_crudo(r.stdout + r.stderr, c[0])
                    self.assertIn(f"  │ Introduce un número entero: \n  │ 3{self.escapado(c)}\n", r.stdout.decode())

    def test_in_a_submissions_name(self):
        with tempfile.TemporaryDirectory() as carpeta:
            nombres = []
            for c in [c[0] for _, c in self.CARACTERES] + [" "]:
                ejecutable, fuente = f"a{c}b", f"c{c}d.c"
                shutil.copy(solucion("c", "sorter"), os.path.join(carpeta, ejecutable))
                with open(os.path.join(carpeta, fuente), "w") as f:
                    f.write("int main(void) { return 0 }\n")
                nombres.append((c, "./" + ejecutable, "./" + fuente))
            def ejecutar(*args):
                r = subprocess.run([OPCIONES.launcher, "comprobar", *args], capture_output=True,
                                   cwd=carpeta, timeout=300)
                for c, ejecutable, fuente in nombres:
                    # A plain blank alone between two characters is kept: names whole.
                    if c != " ":
                        self.sin_nada_crudo(r.stdout + r.stderr, c)
                return r.stdout.decode()
            # The class's table and its JSON lines: a row for each.
            todos = [n for _, e, f in nombres for n in (e, f)]
            tabla = ejecutar("--varios", "sorter", *todos)
            lineas = [json.loads(l) for l in ejecutar("--varios", "--json", "sorter", *todos).splitlines()]
            for (c, ejecutable, fuente), (bien, mal) in zip(nombres, zip(lineas[::2], lineas[1::2])):
                with self.subTest(repr(c)):
                    e, f = (n.replace(c, c if c == " " else self.escapado(c)) for n in (ejecutable, fuente))
                    # The table's names without the folder they share; a blank alone
                    # between two characters as it is.
                    vistos = [n[2:].replace(c, c if c == " " else self.escapado(c)) for n in (ejecutable, fuente)]
                    self.assertRegex(tabla, f"\n{re.escape(vistos[0])} +— +3/3")
                    self.assertRegex(tabla, f"\n{re.escape(vistos[1])} +no +— +no compila: línea 1:")
                    self.assertEqual((bien["executable"], bien["passed"]), (e, True))
                    self.assertEqual((mal["executable"], mal["compiled"]), (f, False))
                    self.assertTrue(mal["compiler_errors"][0].startswith(f + ":1:"), mal)
            # One submission alone: its report of a source that does not compile, its JSON.
            c, ejecutable, fuente = nombres[0]
            f = fuente.replace(c, self.escapado(c))
            self.assertIn(f"✗ {f} no compila.", ejecutar("sorter", fuente))
            self.assertEqual(json.loads(ejecutar("--json", "sorter", ejecutable))["executable"],
                             ejecutable.replace(c, self.escapado(c)))


class RandomDialogues(unittest.TestCase):
    def test_a_failing_random_dialogue_is_shown_short(self):
        # Only takings after a sale in rows 5 to 9 go wrong: the cases do not show it.
        malo = solucion("faulty", "boxoffice_takings")
        estado, salida, _ = ejercicios("comprobar", "--aleatorio", "40", "--semilla", "1", "boxoffice", malo)
        self.assertEqual(estado, 1)
        # Each random dialogue's input, the line under its verdict.
        lineas = salida.splitlines()
        entradas = [lineas[k + 1] for k, l in enumerate(lineas) if l.startswith("✗ ") and "(al azar" in l]
        self.assertTrue(entradas, salida)
        self.assertTrue(all(l.startswith("  Entrada: ") for l in entradas), entradas)
        for linea in entradas:
            # A sale (option, row, seat), the takings and the exit: five lines at most.
            self.assertLessEqual(linea.count("\\n"), 6, linea)
        self.assertIn("Para repetir los diálogos al azar: --aleatorio 40 --semilla 1", salida)

    def test_made_as_short_on_a_busy_machine(self):
        # A machine so busy that the shortening's deadline has passed before its first try:
        # tries that end by themselves are no hang, and the dialogue shown is the same.
        import io
        import itertools
        import types
        from unittest import mock
        from learners.casos import raiz
        from learners.clase import comprobar
        from learners.comprobacion import entregas
        from learners.comprobacion import pedido
        from learners.comprobacion import reduccion
        from learners.ejecucion import corredor
        horas = itertools.count(0, 3600)
        tarde = types.SimpleNamespace(monotonic=lambda: float(next(horas)))
        malo = solucion("faulty", "boxoffice_takings")
        salida = io.StringIO()
        with mock.patch.dict(os.environ, COLUMNS=ANCHO, EJERCICIOS_RAIZ=OPCIONES.build), \
                mock.patch.object(reduccion, "time", tarde), corredor.nativo() as nativo:
            estado = comprobar.comprobar_todo(
                pedido.Pedido(raiz.programa("boxoffice", OPCIONES.build), [entregas.Entrega(malo)], tiempo=10.0,
                              aleatorio=40, semilla="1"), nativo, salida)
        self.assertEqual(estado, 1)
        lineas = salida.getvalue().splitlines()
        entradas = [lineas[k + 1] for k, l in enumerate(lineas) if l.startswith("✗ ") and "(al azar" in l]
        self.assertTrue(entradas, salida.getvalue())
        for linea in entradas:
            self.assertLessEqual(linea.count("\\n"), 6, linea)


class Stopped(unittest.TestCase):
    def test_a_run_stopped_by_time_has_its_output_in_json(self):
        estado, salida, _ = ejercicios("comprobar", "--tiempo", "2", "--json", "greeter",
                                       solucion("faulty", "greeter_hangs_at_the_end"))
        self.assertEqual(estado, 1)
        casos = {c.name: c for c in cases.load(os.path.join(OPCIONES.build, "share", "ejercicios", "cases",
                                                           "greeter.cases"))}
        parados = [c for c in json.loads(salida)["cases"] if c["reason"].startswith("no terminó")]
        self.assertTrue(parados, salida)
        for caso in parados:
            # All it had written by then: all the dialogue's output, escaped as in a case.
            self.assertEqual(caso["output"], cases.escape(casos[caso["case"]].output), caso)
        estado, salida, _ = ejercicios("comprobar", "--json", "greeter", solucion("faulty", "greeter_status"))
        self.assertTrue(all("output" not in c for c in json.loads(salida)["cases"]), salida)


class ExtraCases(unittest.TestCase):
    def test_plain_c_fails_only_extra_cases(self):
        estado, salida, _ = ejercicios("comprobar", "--todo", "--json", "totalizer",
                                       solucion("c", "totalizer"))
        self.assertEqual(estado, 1)
        resultado = json.loads(salida)
        self.assertFalse(resultado["passed"])
        fallan = {c["case"]: c["reason"] for c in resultado["cases"] if not c["passed"]}
        self.assertTrue(all(c["kind"] == "extra" for c in resultado["cases"] if not c["passed"]))
        self.assertEqual(fallan["no-es-un-numero"], f"no terminó en {TIEMPO} s")
        self.assertEqual(fallan["suma-de-mas-de-32-bits"], "la salida es distinta en la línea 1")


class Classes(unittest.TestCase):
    def test_a_class_in_one_command(self):
        bien, mal = solucion("c", "sorter"), solucion("faulty", "sorter_order")
        estado, salida, _ = ejercicios("comprobar", "--varios", "sorter", bien, mal)
        self.assertEqual(estado, 1)
        cabecera, blanco, titulos, *filas = salida.splitlines()
        self.assertRegex(cabecera, "^Cada diálogo se ejecuta aislado")
        self.assertEqual(titulos.split(), ["Entrega", "Compila", "Ejercicio", "Primer", "fallo"])
        # Each named without the folder both share, its first failure's cause first.
        self.assertEqual(filas[0].split(), ["c/sorter", "—", "3/3"])
        self.assertEqual(filas[1].split()[:3], ["faulty/sorter_order", "—", "0/3"])
        self.assertIn("0/3        Las mismas líneas salen en otro orden", filas[1])
        self.assertIn("— descendente (ejercicio)", filas[1])
        self.assertIn("sorter: 2 entregas; pasan 1 y falla 1.", filas)
        estado, salida, _ = ejercicios("comprobar", "--varios", "--json", "sorter", bien, mal)
        lineas = [json.loads(l) for l in salida.splitlines()]
        self.assertEqual([(l["executable"], l["passed"]) for l in lineas], [(bien, True), (mal, False)])
        self.assertEqual(lineas[1]["cases"][0], {"program": "sorter", "case": "descendente",
                                                 "kind": "ejercicio", "passed": False,
                                                 "reason": "la salida es distinta en la línea 14"})


class OpenChoices(unittest.TestCase):
    def test_another_allowed_choice_passes_and_is_told_so(self):
        # The power line with the division's words, which the exercise allows too.
        otra = solucion("allowed", "reckoner_power_words")
        estado, salida, errores = ejercicios("comprobar", "--aleatorio", "20", "reckoner", otra)
        self.assertEqual(estado, 0, salida + errores)
        lineas = [l for l in salida.splitlines() if l.startswith("✓")]
        self.assertEqual(len(lineas), 1, salida)
        self.assertIn("potencia (ejercicio), potencia-7-10-en-precision-simple (ejercicio)", lineas[0])
        self.assertTrue(lineas[0].endswith("el programa de referencia hizo otra elección, igual de válida."))
        estado, salida, _ = ejercicios("comprobar", "--json", "reckoner", otra)
        (linea,) = [json.loads(l) for l in salida.splitlines()]
        casos = {c["case"]: c for c in linea["cases"]}
        self.assertIs(casos["potencia"]["other_choice"], True)
        self.assertNotIn("other_choice", casos["suma"])
        # The reference's own choice is no other one.
        estado, salida, _ = ejercicios("comprobar", "--aleatorio", "20", "reckoner", solucion("c", "reckoner"))
        self.assertEqual(estado, 0, salida)
        self.assertNotIn("otra elección", salida)


class Anotado:
    """The native runner, noting each request as its run ends (`acabadas`), its reference
    runs too; it fails a run asked for once a check's batch (the one with `despues`) has
    ended (`acabado`)."""
    terminal, presupuestos = False, True

    def __init__(self, nativo):
        self.nativo, self.acabadas, self.acabado = nativo, [], False
        self.aislamiento = nativo.aislamiento

    @property
    def referencia(self):
        return self

    def ejecutar(self, peticiones, avance=None, grupos=None, despues=None):
        if self.acabado:
            raise AssertionError(f"{peticiones[0].argv} run after the batch")
        todas = list(peticiones)

        def siguientes(indice, resultado):
            self.acabadas.append(todas[indice])
            pares = despues(indice, resultado)
            todas.extend(p for p, _ in pares)
            return pares
        resultados = self.nativo.ejecutar(peticiones, avance, grupos, siguientes if despues else None)
        self.acabado = self.acabado or despues is not None
        return resultados


class ReportsOfResults(unittest.TestCase):
    """A report is made of the check's results alone: the runs its dialogues on the
    screen take (the reference's) and those that make a random dialogue short are all
    in the check's batch, and nothing starts while the report is written."""

    # (program, faulty solutions, options of the request, what the report must show)
    CASOS = [
        ("sorter", ["sorter_order"], {}, ["  El diálogo hasta ahí:"]),
        # Stopped once it had written all: the whole dialogue on the screen.
        ("greeter", ["greeter_hangs_at_the_end"], {"tiempo": 2.0}, ["  El diálogo entero"]),
        # Random dialogues made short in the batch: a sale, the takings and the exit.
        ("boxoffice", ["boxoffice_takings"], {"aleatorio": 40, "semilla": "1"},
         ["(al azar, semilla 1)", "  El diálogo hasta ahí:"]),
        # A class's report files: each dialogue's screen run once for both.
        ("sorter", ["sorter_order", "sorter_accent"], {"varios": True, "informes": True},
         ["  El diálogo hasta ahí:"]),
    ]

    def comprobar(self, programa, malos, opciones):
        import io
        from unittest import mock
        from learners.casos import raiz
        from learners.clase import comprobar
        from learners.comprobacion import entregas, pedido
        from learners.ejecucion import corredor
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        if opciones.get("informes"):
            opciones = dict(opciones, informes=os.path.join(carpeta, "informes"))
        dadas = [entregas.Entrega(solucion("faulty", m), fichero=solucion("faulty", m), grupo=k)
                 for k, m in enumerate(malos)]
        escribir = comprobar.informe.escribir

        def sin_procesos(*args):
            with mock.patch("subprocess.Popen", side_effect=AssertionError("a process started by the report")):
                escribir(*args)
        salida = io.StringIO()
        with mock.patch.dict(os.environ, COLUMNS=ANCHO, EJERCICIOS_RAIZ=OPCIONES.build), corredor.nativo() as nativo, \
                mock.patch.object(comprobar.informe, "escribir", sin_procesos):
            quien = Anotado(nativo)
            estado = comprobar.comprobar_todo(pedido.Pedido(raiz.programa(programa, OPCIONES.build), dadas,
                                                            **opciones), quien, salida)
        texto = salida.getvalue()
        if opciones.get("informes"):
            texto = ""
            for nombre in sorted(os.listdir(opciones["informes"])):
                with open(os.path.join(opciones["informes"], nombre), encoding="utf-8") as f:
                    texto += f.read()
        return estado, texto, quien

    def test_nothing_runs_after_the_batch(self):
        for programa, malos, opciones, textos in self.CASOS:
            with self.subTest(malos=malos, opciones=opciones):
                estado, texto, quien = self.comprobar(programa, malos, opciones)
                self.assertEqual(estado, 1, texto)
                comprobar_textos(self, texto, textos)
                self.assertTrue(quien.acabado)
                pantallas = [(tuple(q.argv), q.entrada) for q in quien.acabadas if q.referencia
                             and "EJERCICIOS_LECTURAS" in q.entorno]
                self.assertTrue(pantallas)
                self.assertEqual(len(pantallas), len(set(pantallas)), pantallas)

    def test_a_short_random_dialogue_as_a_check_alone_shows_it(self):
        # The same short dialogues as the command shows, made in the batch (with the same
        # time limit, which no try of the shortening reaches).
        _, texto, _ = self.comprobar("boxoffice", ["boxoffice_takings"],
                                     {"aleatorio": 40, "semilla": "1", "tiempo": float(TIEMPO)})
        _, salida, _ = ejercicios("comprobar", "--tiempo", TIEMPO, "--aleatorio", "40", "--semilla", "1", "boxoffice",
                                  solucion("faulty", "boxoffice_takings"))
        self.assertEqual(texto, salida)


class _Respuesta(bytes):
    """An answer of the page to its runner, as Pyodide hands it over (a Uint8Array's proxy)."""

    def to_bytes(self):
        return bytes(self)


class Page(unittest.TestCase):
    """The page's entry, run here with the page's runner (each message's requests handed
    on, the runs that follow from their results in the next message) over this machine's
    runs: what it gives back is what the command prints, and the process's standard
    output is left as it was."""

    def atender(self, argv):
        """What the page's entry gives for `ejercicios ARGV...`, and the page's runner."""
        import signal
        from learners import pagina
        from learners.ejecucion import corredor, navegador

        class Pagina(navegador.Navegador):
            def __init__(self, nativo):
                super().__init__(None, "node")
                self.nativo, self.lotes = nativo, []

            @property
            def aislamiento(self):
                return self.nativo.aislamiento

            def _mensaje(self, serie, desde, peticiones, enviados):
                self.lotes.append(peticiones)
                return [(k, navegador.Hecha(r)) for k, r in enumerate(self.nativo.ejecutar(peticiones), desde)]

        for s in (signal.SIGHUP, signal.SIGTERM):
            self.addCleanup(signal.signal, s, signal.getsignal(s))
        self.addCleanup(os.chdir, os.getcwd())
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        antes = sys.stdout
        # The tree the launcher names (the page's is its own).
        with unittest.mock.patch.dict(os.environ, COLUMNS=ANCHO, EJERCICIOS_RAIZ=OPCIONES.build), \
                corredor.nativo() as nativo:
            quien = Pagina(nativo)
            dado = pagina.atender({"call": "comprobar", "argv": ["comprobar", *argv], "cwd": carpeta}, quien)
        self.assertIs(sys.stdout, antes)
        return dado, quien

    def test_the_page_gives_what_the_command_prints(self):
        malo = solucion("faulty", "sorter_order")
        dado, quien = self.atender(["--tiempo", TIEMPO, "sorter", malo])
        estado, salida, errores = ejercicios("comprobar", "--tiempo", TIEMPO, "sorter", malo)
        self.assertEqual((dado["estado"], dado["salida"], dado["errores"]), (estado, salida, errores))
        self.assertIn("  El diálogo hasta ahí:", salida)
        # The dialogues' screens, the reference's runs, go in the page's second message.
        self.assertEqual([[q.referencia for q in lote] for lote in quien.lotes], [[False] * 3, [True] * 3])

    def test_each_failing_dialogue_as_data_to_draw(self):
        # Each failure the text explains, the expected output and the program's with the
        # typed lines where the text's dialogue on the screen has them, and the first
        # difference where the text's caret is: in a line, at a missing newline, at the
        # end of what a stopped program wrote.
        casos = [("sorter", "sorter_order", "1", "5", ["negativos (ejercicio)", "repetidos (ejercicio)"]),
                 ("intake", "intake_missing_newline", "↵", "-", []),
                 ("countup", "countup_endless", "[fin]", "9",
                  ["desde-95 (ejercicio)", "desde-menos-2 (ejercicio)", "rechaza-101-y-luego-99 (ejercicio)"])]
        for programa, malo, esperado, escrito, iguales in casos:
            with self.subTest(malo=malo):
                dado, _ = self.atender([programa, solucion("faulty", malo)])
                (d,) = dado["dialogos"]
                texto = dado["salida"]
                self.assertIn(f"✗ {d['titulo']}\n", texto)
                self.assertEqual(d["iguales"], iguales)
                if d["pista"]:
                    self.assertIn(f"  Pista: {d['pista']}\n", texto)
                for linea in d["parada"]:
                    self.assertIn(f"  {linea}\n", texto)
                columnas = [d["esperada"], d["escrita"]]
                # Up to the difference both say the same; there each has its own character.
                escritos = ["".join(t for tecleada, t in c["piezas"] if not tecleada) for c in columnas]
                en = [c["diferencia"] for c in columnas]
                self.assertEqual(en[0], en[1])
                self.assertEqual(escritos[0][:en[0]], escritos[1][:en[1]])
                self.assertEqual([c["marca"] for c in columnas], [esperado, escrito])
                if esperado == "[fin]":
                    self.assertEqual(len(escritos[0]), en[0])
                else:
                    self.assertEqual(escritos[0][en[0]:en[0] + 1], "\n" if esperado == "↵" else esperado)
                # The screen the text shows up to the difference, typed lines and all, is
                # how the expected column reads there.
                pantalla = "".join(t for _, t in d["esperada"]["piezas"])
                hasta_ahi = texto.split("  El diálogo ")[1].split("\n  Se esperaba")[0].split("\n")[1:]
                vistas = [t.removeprefix("  │ ") for t in hasta_ahi if t != "  │ …"]
                self.assertIn("\n".join(vistas), pantalla)
                tecleadas = [t for tecleada, t in d["esperada"]["piezas"] if tecleada]
                self.assertTrue(tecleadas)
                self.assertIn([True, tecleadas[0]], d["escrita"]["piezas"])

    def test_a_dialogue_drawn_with_the_standard_error_the_text_shows(self):
        # A traceback, its lines as the text shows them, the source named as given.
        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        fuente = os.path.join(carpeta, "sorter.py")
        with open(fuente, "w", encoding="utf-8") as f:
            f.write("print('Hola')\nraise ValueError('no sé ordenar')\n")
        dado, _ = self.atender(["sorter", fuente])
        d = dado["dialogos"][0]
        self.assertEqual(d["errores"][-1], "ValueError: no sé ordenar\n")
        self.assertFalse(d["errores_cortados"])
        mostradas = dado["salida"].split("  Lo último que escribió en la salida de errores:\n")[1].split("\n")
        self.assertEqual([t.replace("·", " ").removesuffix("↵") + "\n" for t in mostradas[:len(d["errores"])]],
                         [f"  │ {t}" for t in d["errores"]])

    def test_no_dialogue_to_draw_where_the_text_explains_none(self):
        # A passing check, and the JSON lines (which the page draws nothing from).
        for argv in (["sorter", solucion("c", "sorter")],
                     ["sorter", solucion("faulty", "sorter_order"), "--json"]):
            with self.subTest(argv=argv):
                self.assertEqual(self.atender(argv)[0]["dialogos"], [])

    def test_a_reference_run_in_a_batch_is_the_pages_own_program(self):
        # Among a learner's runs, a reference run goes to the page as the page's own build.
        from learners.casos import dialogo, dialogos, raiz
        from learners.comprobacion import veredictos
        from learners.ejecucion import navegador
        tipos = []

        def puente(mensaje):
            cabecera, _ = navegador._desempaquetar(bytes(mensaje))
            tipos.extend(c["tipo"] for c in cabecera["peticiones"])
            return _Respuesta(navegador._empaquetar(
                {"resultados": [{"indice": cabecera["desde"] + k, "salida": 0, "errores": 0, "estado": 0}
                                for k in range(len(cabecera["peticiones"]))]}, [b""]))

        p = raiz.programa("sorter", OPCIONES.build)
        suya = veredictos.ejecutable_de(solucion("faulty", "sorter_order"), [], "sorter",
                                        dialogos.DialogoEsperado("uno", "ejercicio", [], b"1\n", b"", 0), 1.0)
        navegador.Navegador(puente).ejecutar([suya, dialogo.lecturas(p, [], b"1\n")])
        self.assertEqual(tipos, ["programa", "referencia"])

    def test_what_follows_a_result_goes_while_the_other_runs_go_on(self):
        # A page that answers each message with one run ended, the last asked first: the
        # run that follows from it goes with the next message, while the first one still
        # runs; each result comes back in its request's place; a program's bytes go with
        # its first run of a series only, and again in the next series.
        from learners.ejecucion import ejecucion, navegador
        mensajes = []
        corriendo = []

        def puente(mensaje):
            cabecera, _ = navegador._desempaquetar(bytes(mensaje))
            mensajes.append(cabecera)
            corriendo.extend(range(cabecera["desde"], cabecera["desde"] + len(cabecera["peticiones"])))
            k = corriendo.pop()
            return _Respuesta(navegador._empaquetar(
                {"resultados": [{"indice": k, "salida": 0, "errores": 1, "estado": k}]}, [b"%d" % k, b""]))

        with tempfile.NamedTemporaryFile() as programa:
            def peticion():
                return ejecucion.Peticion([programa.name], programa.name)

            series = [navegador.Navegador(puente).ejecutar([peticion(), peticion()],
                                                            despues=lambda k, r: [(peticion(), None)] * (k < 2))
                      for _ in range(2)]
        for resultados in series:
            self.assertEqual([(r.estado, r.salida) for r in resultados], [(k, b"%d" % k) for k in range(4)])
        enviadas = [[(c["programa"], "bytes" in c) for c in m["peticiones"]] for m in mensajes]
        self.assertEqual(enviadas, [[(0, True), (0, False)], [(0, False)], [], [(0, False)]] * 2)
        self.assertEqual([m["desde"] for m in mensajes], [0, 2, 3, 3] * 2)
        numeros = [m["serie"] for m in mensajes]
        self.assertEqual(numeros, [numeros[0]] * 4 + [numeros[4]] * 4)
        self.assertNotEqual(numeros[0], numeros[4])

    def test_the_pages_own_source_compiled_once_and_linked_as_an_object(self):
        # The page's support source is compiled by itself before the first compile that
        # links it, and its object goes with every compile from then on; while it has
        # not compiled (here, the first time), each compile takes the source.
        from learners.ejecucion import aislamiento, ejecucion, navegador
        compilados = []

        def puente(mensaje):
            # The support's first compile fails; its next one gives the object.
            cabecera, trozos = navegador._desempaquetar(bytes(mensaje))
            (c,) = cabecera["peticiones"]
            apoyo = c["argv"][1] == "-c"
            compilados.append((apoyo, {n: trozos[i] for n, i in c["ficheros"].items() if n.startswith("__pagina")}))
            objeto = apoyo and len(compilados) > 1
            resultado = {"indice": cabecera["desde"], "salida": 0, "errores": 0, "estado": 0 if objeto or not apoyo else 1}
            if objeto:
                resultado["ficheros"] = {navegador.APOYO_O: 1}
            return _Respuesta(navegador._empaquetar({"resultados": [resultado]}, [b"", b"objeto"]))

        carpeta = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, carpeta)
        fuente = os.path.join(carpeta, "a.c")
        with open(fuente, "wb") as f:
            f.write(b"int main(void) { return 0; }\n")
        compilar = ejecucion.Peticion(["cc", "a.c", "-o", "salida/programa"], "/usr/bin/cc",
                                      enlaces=[aislamiento.Enlace(fuente, "a.c"),
                                               aislamiento.Enlace(carpeta, "salida", escribible=True)])
        self.addCleanup(setattr, navegador.Navegador, "_apoyo", navegador.Navegador._apoyo)
        navegador.Navegador._apoyo = None
        for _ in range(3):
            navegador.Navegador(puente).ejecutar([compilar], despues=lambda k, r: [])
        fuente_de_apoyo = {navegador.APOYO: navegador.APOYO_C}
        self.assertEqual(compilados, [(True, fuente_de_apoyo), (False, fuente_de_apoyo),
                                      (True, fuente_de_apoyo), (False, {navegador.APOYO_O: b"objeto"}),
                                      (False, {navegador.APOYO_O: b"objeto"})])


class UsageErrors(unittest.TestCase):
    def test_usage_errors(self):
        with tempfile.NamedTemporaryFile() as no_ejecutable:
            for args, texto in [
                (["comprobar", "sortr", solucion("c", "sorter")], "¿Quisiste decir sorter?"),
                (["comprobar", "sorter", "/no/existe"], "no encuentro el ejecutable «/no/existe»"),
                (["comprobar", "sorter", no_ejecutable.name], "no tiene permiso de ejecución"),
                (["comprobar", "sorter"], "falta el ejecutable"),
                (["comprobar", "--tiempo", "x", "sorter", solucion("c", "sorter")], "--tiempo necesita un número"),
                (["ejemplo", "sorter", "nada"], "sorter no tiene ningún caso llamado «nada»"),
                (["grabar", "sorter", "a.cases", "b"], "los argumentos del programa van tras «--»"),
            ]:
                with self.subTest(args):
                    estado, salida, errores = ejercicios(*args)
                    self.assertEqual(estado, 2)
                    self.assertIn(texto, errores)
                    self.assertEqual(salida, "")


class Examples(unittest.TestCase):
    def test_each_answer_follows_its_prompt(self):
        for args, textos in [
            (["sorter"], ["── descendente (ejercicio) ──\n$ ejercicios sorter\n\nIntroduce los valores del array: 5\n\n"
                          "Introduce los valores del array: 4\n", "Hay más ejemplos: negativos, repetidos"]),
            # The line read takes the rest of the first line without waiting.
            (["threelines", "hola-y-luego-una-linea"],
             ["Introduce la primera cadena: hola\n\nIntroduce la segunda cadena: \n"
              "introduce la tercera cadena: buenos días\n"]),
            # agecheck answers the end of input; that answer is not part of this dialogue.
            (["agecheck", "edad-17"], ["\nDime tu edad: 17\n\nCon 17 años eres menor de edad.\n"]),
            (["cmdline", "un-operando"], ["$ ejercicios cmdline 5\n", "(termina con el estado 1)\n"]),
            # The run ends at the end of input: the person pressed Ctrl-D.
            (["totalizer", "fin-de-la-entrada-antes-del-cero"], ["$ ejercicios totalizer\n4 5\n^D\n"]),
        ]:
            with self.subTest(args):
                estado, salida, _ = ejercicios("ejemplo", *args)
                self.assertEqual(estado, 0)
                for texto in textos:
                    self.assertIn(texto, salida)


class Record(unittest.TestCase):
    def test_a_recorded_case_passes_when_replayed(self):
        with tempfile.TemporaryDirectory() as carpeta:
            fichero = os.path.join(carpeta, "trio.cases")
            estado, salida, _ = ejercicios("grabar", "--nombre", "suma", "--tipo", "ejercicio", "trio", fichero,
                                           entrada=b"3\n4\n5\n1\n")
            self.assertEqual(estado, 0)
            self.assertIn("El resultado de la suma entre el primer y segundo numero es: 7", salida)
            # Input that ends before the dialogue does: an extra case, named for us.
            estado, _, errores = ejercicios("grabar", "trio", fichero, entrada=b"3\n4\n")
            self.assertEqual(estado, 0)
            self.assertIn("Caso «grabado-1» (extra) añadido", errores)
            estado, _, errores = ejercicios("grabar", "--nombre", "suma", "trio", fichero, entrada=b"1\n")
            self.assertEqual(estado, 2)
            self.assertIn("ya tiene un caso llamado «suma»", errores)
            leidos = cases.load(fichero)
            self.assertEqual([(c.name, c.kind, c.input) for c in leidos],
                             [("suma", "ejercicio", b"3\n4\n5\n1\n"), ("grabado-1", "extra", b"3\n4\n")])
            runner = os.path.join(OPCIONES.source, "tests", "transcripts.py")
            r = subprocess.run([sys.executable, runner, "--bin",
                                os.path.join(OPCIONES.build, "libexec", "ejercicios"), fichero],
                               capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stdout)

    def test_a_teachers_program_is_played_on_a_terminal(self):
        # A C program that never flushes: a terminal shows its prompt before it reads, so
        # grabar --con must give it one. The answer is typed only once the prompt shows.
        with tempfile.TemporaryDirectory() as carpeta:
            fuente = os.path.join(carpeta, "doble.c")
            with open(fuente, "w") as f:
                f.write('#include <stdio.h>\nint main(void) { int n; printf("N\\u00famero: ");\n'
                        '  while (scanf("%d", &n) == 1) printf("El doble es %d\\nOtro: ", 2 * n);\n'
                        '  return 0; }\n')
            fichero = os.path.join(carpeta, "doble.cases")
            maestro, esclavo = pty.openpty()
            proceso = subprocess.Popen([OPCIONES.launcher, "grabar", "--con", fuente, "--nombre", "dos",
                                        "--tipo", "ejercicio", fichero],
                                       stdin=esclavo, stdout=esclavo, stderr=subprocess.PIPE)
            os.close(esclavo)
            visto = bytearray()

            def hasta(texto, veces=1):
                # A hang bound only: the prompt either shows or never does.
                while visto.count(texto) < veces:
                    listos, _, _ = select.select([maestro], [], [], 120)
                    self.assertTrue(listos, f"never shown: {texto!r}; shown: {bytes(visto)!r}")
                    visto.extend(os.read(maestro, 65536))

            hasta("Número: ".encode())
            os.write(maestro, b"21\n")
            hasta(b"Otro: ")
            os.write(maestro, b"4\n")
            hasta(b"Otro: ", 2)
            os.write(maestro, b"\x04")
            _, errores = proceso.communicate(timeout=120)
            os.close(maestro)
            self.assertEqual(proceso.returncode, 0, errores)
            (caso,) = cases.load(fichero)
            self.assertEqual((caso.input, caso.output),
                             (b"21\n4\n", "Número: El doble es 42\nOtro: El doble es 8\nOtro: ".encode()))
            # The case shows the output a line at a time, as it was written.
            with open(fichero, encoding="utf-8") as f:
                self.assertIn('out  "Número: El doble es 42\\n"\n     "Otro: El doble es 8\\n"', f.read())

    def test_input_from_a_file_or_dev_null(self):
        # (standard input, the case recorded): read as from a pipe.
        with tempfile.TemporaryDirectory() as carpeta:
            dada = os.path.join(carpeta, "entrada")
            with open(dada, "wb") as f:
                f.write(b"3\n4\n5\n1\n")
            for origen, caso in ((dada, ("grabado-1", "ejercicio", b"3\n4\n5\n1\n")),
                                 (os.devnull, ("grabado-1", "extra", b""))):
                with self.subTest(origen), open(origen, "rb") as entrada:
                    fichero = os.path.join(carpeta, "trio.cases")
                    r = subprocess.run([OPCIONES.launcher, "grabar", "trio", fichero], stdin=entrada,
                                       capture_output=True, timeout=120)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    (leido,) = cases.load(fichero)
                    self.assertEqual((leido.name, leido.kind, leido.input), caso)
                    os.unlink(fichero)

    def test_arguments_after_the_file(self):
        with tempfile.TemporaryDirectory() as carpeta:
            fichero = os.path.join(carpeta, "cmdline.cases")
            estado, _, _ = ejercicios("grabar", "--nombre", "dos", "--tipo", "ejercicio", "cmdline", fichero,
                                      "--", "3", "4")
            self.assertEqual(estado, 0)
            (caso,) = cases.load(fichero)
            self.assertEqual((caso.args, caso.status), ([b"3", b"4"], 0))
            self.assertIn(b"La suma es 7", caso.output)


def leer_opciones(descripcion, propias=()):
    """The options every test of the tools takes, and a test's own ((name, help) pairs):
    the options read, and the rest of the command line, for unittest."""
    p = argparse.ArgumentParser(description=descripcion)
    p.add_argument("--launcher", required=True)
    p.add_argument("--build", required=True)
    p.add_argument("--learners", required=True, help="where the C solutions were built")
    p.add_argument("--source", required=True)
    for nombre, ayuda in propias:
        p.add_argument(nombre, help=ayuda)
    return p.parse_known_args()


def main():
    global OPCIONES
    OPCIONES, resto = leer_opciones(__doc__)
    unittest.main(argv=[sys.argv[0]] + resto, verbosity=2)


if __name__ == "__main__":
    main()
