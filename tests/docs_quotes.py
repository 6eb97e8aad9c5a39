#!/usr/bin/env python3
"""The programs' own texts as the docs quote them: exactly as the programs write them.

A text of a program is quoted in the README, the manual page and the program pages as
a literal, between double quotes and with C's escapes (`"\\nNo es un número válido,
vuelve a intentarlo: "` in Markdown, `\\(dq\\en...\\(dq` in roff), and each such literal
must be, byte for byte, one of the string literals of the programs' sources. A text
that the programs write (in their cases) quoted any other way, in «» or in plain
backticks, loses its newlines and blanks: it fails, naming the file."""

import argparse
import glob
import os
import re
import sys

from learners.casos import cases

ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"'}
PALABRAS = 3  # a quote this long that a program writes is one of its texts


def c_literal(texto):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), texto)


def roff(texto):
    return texto.replace("\\ ", " ").replace("\\e", "\\").replace("\\-", "-")


def citas(ruta, texto):
    """(literal or None, other quote or None) for every quotation of the file."""
    if ruta.endswith(".md"):
        for m in re.finditer(r'`"((?:[^"\\`]|\\.)*)"`', texto):
            yield c_literal(m.group(1)), None
        sin_literales = re.sub(r'`"((?:[^"\\`]|\\.)*)"`', "", texto)
        for m in re.finditer(r"«([^»]*)»|`([^`]*)`", sin_literales):
            yield None, m.group(1) or m.group(2)
    else:
        for m in re.finditer(r"\\\(dq(.*?)\\\(dq", texto):
            yield c_literal(roff(m.group(1))), None
        for m in re.finditer(r"«([^»]*)»", texto):
            yield None, roff(m.group(1))


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--source", required=True)
    p.add_argument("--cases", required=True, help="the folder of the programs' cases files")
    opciones = p.parse_args()
    propios = set()
    for ruta in glob.glob(os.path.join(opciones.source, "src", "**", "*.[ch]pp"), recursive=True):
        with open(ruta, encoding="utf-8") as f:
            propios |= {c_literal(m.group(1)) for m in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', f.read())}
    escrito = "".join(c.output.decode("utf-8", "replace")
                      for f in sorted(glob.glob(os.path.join(opciones.cases, "*.cases")))
                      for c in cases.load(f))
    docs = [os.path.join(opciones.source, "README.md"), os.path.join(opciones.source, "man", "ejercicios.1.in")]
    docs += sorted(glob.glob(os.path.join(opciones.source, "docs", "programas", "*.md")))
    fallos, literales = [], 0
    for ruta in docs:
        with open(ruta, encoding="utf-8") as f:
            texto = f.read()
        for literal, otra in citas(ruta, texto):
            nombre = os.path.relpath(ruta, opciones.source)
            if literal is not None:
                literales += 1
                if literal not in propios:
                    fallos.append(f"{nombre}: {literal!r} is quoted as a program's text, and no "
                                  "program's source holds it")
            elif len(otra.split()) >= PALABRAS and otra.strip() in escrito:
                fallos.append(f"{nombre}: «{otra}» is a program's text: quote it as the program writes "
                              'it, a literal in double quotes with its \\n and blanks')
    if not literales:
        fallos.append("no program's text is quoted as a literal anywhere: the check reads nothing")
    for f in fallos:
        print(f)
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
