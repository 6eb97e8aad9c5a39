#!/usr/bin/env python3
"""The case names users see and type, as `ejercicios ejemplo` shows them for every
program: in the headers of `--todo` and in the first dialogue's header and its "Hay más
ejemplos" list. Each is lowercase Spanish any keyboard types (letters a to z, digits,
single hyphens between words) and holds none of the English words names once had."""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import unittest

OPCIONES = None

REGLA = re.compile(r"[a-z0-9]+(-[a-z0-9]+)*")
CABECERA = re.compile(r"── (.*) \((ejercicio|extra)\) ──")
LISTA = "Hay más ejemplos: "

# Words of the English names, less those Spanish spells the same (no, total, final,
# division, divisor, base, precision, diagonal, once, sale, as...).
INGLES = frozenset("""
    accented after again age all alone amicable amount an and answer answers anti are
    ascending asked asks at average bad before below between beyond board both by carries
    cars cell cent cents charge column composites cost counts cross crosses day degree
    deposit descending difference discriminant distance divided double draw dropped eight
    empty end ends equal equation even exchange exit exponent extremes fifth finite first
    five float found four fractions from full garage golden greatest half hundred in
    infinite infinity input inside into invalid is kept largest last later letters limit
    line lines list load long lower mid minus months move name near nearest negative
    negatives next ninth none not nought noughts number occupied odd of on one ones
    operand operands option options order paint pair past perfect persons phone place
    plate plates positive power prime product question quit radius ranges reached refused
    repeats return reversed root roots row search seat seats second sell settling seven
    several show single sixth smallest square start still sum sums table takings text
    texts the then third thirds three tie to too toward trailing truncates twelve twice
    two typed up used water week wide win words year zero zeros
""".split())


def ejemplo(programa, *opciones):
    """The names ejemplo shows for a program, in order: headers, then the listed ones."""
    r = subprocess.run([OPCIONES.launcher, "ejemplo", programa, *opciones],
                       capture_output=True, timeout=120)
    salida = r.stdout.decode("utf-8", "backslashreplace")
    if r.returncode != 0:
        raise AssertionError(f"ejemplo {programa} {' '.join(opciones)}: status {r.returncode}: "
                             f"{r.stderr.decode('utf-8', 'backslashreplace')}")
    nombres = []
    for linea in salida.split("\n"):
        cabecera = CABECERA.fullmatch(linea)
        if cabecera:
            nombres.append(cabecera.group(1))
        elif linea.startswith(LISTA):
            nombres += linea[len(LISTA):].removesuffix(".").split(", ")
    return nombres


def problema(nombre):
    """What is wrong with a name, or None."""
    if not REGLA.fullmatch(nombre):
        return "not lowercase a-z and digits joined by single hyphens"
    ingles = [w for w in nombre.split("-") if w in INGLES]
    if ingles:
        return f"English: {', '.join(ingles)}"
    return None


class Names(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(OPCIONES.build, "share", "ejercicios", "programs.json"), encoding="utf-8") as f:
            programas = [p["name"] for p in json.load(f)["programs"]]
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as hilos:
            todos = hilos.map(lambda p: ejemplo(p, "--todo"), programas)
            primeros = hilos.map(ejemplo, programas)
            cls.nombres = {p: (t, s) for p, t, s in zip(programas, todos, primeros)}

    def test_every_name_shown_follows_the_rule(self):
        for programa, (todos, primeros) in self.nombres.items():
            with self.subTest(programa):
                self.assertTrue(todos)
                malos = {n: problema(n) for n in todos + primeros if problema(n)}
                self.assertEqual(malos, {}, f"{programa} has case names that break the rule")

    def test_both_views_show_each_name_once(self):
        for programa, (todos, primeros) in self.nombres.items():
            with self.subTest(programa):
                self.assertEqual(len(set(todos)), len(todos), f"{programa}: a name repeats")
                self.assertEqual(sorted(primeros), sorted(todos), programa)


def main():
    global OPCIONES
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--launcher", required=True)
    p.add_argument("--build", required=True)
    OPCIONES, resto = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + resto, verbosity=2)


if __name__ == "__main__":
    main()
