#!/usr/bin/env python3
"""The random dialogues reach what the cases reach: a program's lines that its
exercise's cases run (every kind, extra included), measured with gcov on the program
built with counters (tests/learners/coverage.cmake), are all run as well by the 100
random dialogues `comprobar --aleatorio 100` makes with its default seed. A line the
cases reach and no random dialogue does is a kind of fault the random dialogues can
never catch.

The two sets of runs write their counts into folders of their own (GCOV_PREFIX), so
the build's own counters are never touched and the two are read apart."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from learners.casos import aleatorio
from learners.casos import cases
from learners.comprobacion import pedido

CUANTAS = 100
SEMILLA = pedido.Pedido.semilla   # the seed `comprobar` uses when none is given
HANG = 30  # seconds: only catches a hang

# Only the programs' own sources are compared (src/ but src/console/): the console is
# every program's, and what only the cases reach in it is what the random dialogues
# leave out on purpose (the end of input, text that is not a number or is longer than
# its field, values of every width), which its unit tests and the robustness suite try.
CONSOLA = "console/"

# Lines the cases reach that no random dialogue can, as (file under src/, function,
# the line's text) -> why; a text of None stands for every line of the function. The
# random dialogues are what a plain printf/scanf solution must answer like the
# reference, so they never type a value beyond 32 bits, where an int overflows, nor
# reals whose results leave single precision, where a float prints inf or nan.
ANCHO = "an argument beyond 32 bits: atoi's int would overflow"
INFINITO = "coefficients whose root or discriminant leaves single precision: a float prints inf or nan"
EXCEPCIONES = {
    ("basicinput/cmdline.cpp", "main",
     'escribir("\\nEl argumento %s está fuera de rango, no podemos operar", argv[1]);'): ANCHO,
    ("basicinput/cmdline.cpp", "main",
     'escribir("\\nEl argumento %s está fuera de rango, no podemos operar", argv[2]);'): ANCHO,
    ("basicinput/cmdline.cpp", "main", "return 1;"): ANCHO,
    ("formulas/quadratic.cpp", "main",
     'escribir("\\nNo se pueden calcular las raíces con estos coeficientes\\n\\n");'): INFINITO,
    ("formulas/quadratic.cpp", "main", "return 0;"): INFINITO,   # the one after that answer
    ("formulas/quadratic.hpp", "calcularRaices", "raiz1 = 0.0f;"): INFINITO,   # a discriminant nan
    ("formulas/quadratic.hpp", "calcularRaices", "raiz2 = 0.0f;"): INFINITO,
    ("formulas/quadratic.hpp", "calcularRaices", "return;"): INFINITO,
}

OPCIONES = None


def _objetos_y_datos(prefijo: str) -> list[tuple[str, str]]:
    """Each object file's notes (.gcno, beside the object) and where its counts go
    under `prefijo`: the same path, below the prefix."""
    pares = []
    for objeto in OPCIONES.objetos.split(";"):
        base = os.path.splitext(objeto)[0]
        pares.append((base + ".gcno", prefijo + base + ".gcda"))
    return pares


def correr(programa: str, entradas: list[tuple[list[bytes], bytes]], prefijo: str):
    """Runs the program on each (arguments, input), its counts written below prefijo."""
    entorno = dict(os.environ, GCOV_PREFIX=prefijo, GCOV_PREFIX_STRIP="0")
    for args, entrada in entradas:
        # A file, not a pipe: the program gets its whole input at its first read, as
        # every run, so what it runs does not hang on how a pipe splits the input.
        with tempfile.TemporaryFile() as f:
            f.write(entrada)
            f.seek(0)
            subprocess.run([programa, *args], stdin=f, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=entorno, timeout=HANG, check=False)


def _funcion(nombre: str) -> str:
    """A function's own name out of its demangled one: `leerEntero` from
    `consola::leerEntero()`, `leerDecimal` for a lambda inside it."""
    return nombre.split("(")[0].split("<")[0].split("::")[-1]


def alcanzadas(prefijo: str) -> dict[str, dict[int, str]]:
    """The lines run at least once, per source file, each with its function's name,
    as gcov reads the counts."""
    lineas: dict[str, dict[int, str]] = {}
    for notas, datos in _objetos_y_datos(prefijo):
        if not os.path.exists(datos):
            continue
        # gcov looks for the notes beside the counts.
        shutil.copyfile(notas, os.path.splitext(datos)[0] + ".gcno")
        salida = subprocess.run([OPCIONES.gcov, "--json-format", "--stdout", "--demangled-names", datos],
                                capture_output=True, check=True, cwd=os.path.dirname(datos)).stdout
        for documento in salida.splitlines():
            for fichero in json.loads(documento)["files"]:
                ruta = os.path.normpath(os.path.join(os.path.dirname(datos), fichero["file"]))
                nombres = {f["name"]: f["demangled_name"] for f in fichero["functions"]}
                hechas = lineas.setdefault(ruta, {})
                hechas.update((l["line_number"], _funcion(nombres.get(l.get("function_name", ""), l.get("function_name", ""))))
                              for l in fichero["lines"] if l["count"] > 0)
    return lineas


def _texto(ruta: str, numero: int) -> str:
    with open(ruta, encoding="utf-8") as f:
        return f.read().splitlines()[numero - 1].strip()


class Coverage(unittest.TestCase):
    def test_random_dialogues_reach_every_line_the_cases_reach(self):
        nombre = os.path.basename(OPCIONES.programa)
        casos = [(c.args, c.input) for c in cases.load(OPCIONES.casos)]
        dialogos = aleatorio.serie(nombre, CUANTAS, SEMILLA)
        with tempfile.TemporaryDirectory() as carpeta:
            correr(OPCIONES.programa, casos, carpeta + "/casos")
            correr(OPCIONES.programa, [(d.args, d.entrada()) for d in dialogos], carpeta + "/azar")
            por_casos = alcanzadas(carpeta + "/casos")
            por_azar = alcanzadas(carpeta + "/azar")
        fuentes = os.path.normpath(OPCIONES.fuentes) + "/"
        faltan = []
        for ruta, hechas in sorted(por_casos.items()):
            relativa = ruta[len(fuentes):]
            if not ruta.startswith(fuentes) or relativa.startswith(CONSOLA):
                continue  # the system's headers, the console
            for numero in sorted(hechas.keys() - por_azar.get(ruta, {}).keys()):
                texto, funcion = _texto(ruta, numero), hechas[numero]
                if not {(relativa, funcion, None), (relativa, funcion, texto)} & EXCEPCIONES.keys():
                    faltan.append(f"{relativa}:{numero} ({funcion}): {texto}")
        if faltan:
            self.fail(f"{nombre}: lines the cases reach and {CUANTAS} random dialogues "
                      f"(seed {SEMILLA!r}) do not:\n" + "\n".join(faltan))


if __name__ == "__main__":
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--programa", required=True, help="the program built with counters")
    p.add_argument("--gcov", required=True)
    p.add_argument("--casos", required=True, help="its cases file")
    p.add_argument("--fuentes", required=True, help="the programs' sources, src/")
    p.add_argument("--objetos", required=True, help="its object files, separated by ;")
    OPCIONES, resto = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + resto, verbosity=2)
