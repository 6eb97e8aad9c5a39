#!/usr/bin/env python3
"""Writes, or checks, the example dialogue and the list of texts of each page
docs/programas/NAME.md.

The example is the case `ejercicios ejemplo PROGRAM` shows first, as it shows it,
the typed answers in bold, between two marker lines. The list of texts («Lo que
escribe», above the open points and the example, so that the statement holds it) is
every text of the program's own sources (its .cpp and the header beside it), in their
order, as C literals: whatever a case or a random dialogue checks is one of them, or
the console's, which the page's reading section quotes. The rest of the page is written
by hand and left alone; a program whose open points («Puntos abiertos») hold one of its
own must be named in the manual's PUNTOS ABIERTOS section too. A missing page is made with its title, list and example. The
index, docs/programas/README.md, is written whole from the program list.

    PYTHONPATH=. tests/learners/pages.py --build build/release --write    rewrites the examples
    PYTHONPATH=. tests/learners/pages.py --build build/release --check    fails when one is out of date
"""

import argparse
import glob
import os
import re
import sys

INICIO = "<!-- El ejemplo lo escribe tests/learners/pages.py a partir de los casos: no se edita a mano. -->"
FIN = "<!-- Fin del ejemplo. -->"


def ejemplo(ejemplos, caso, p):
    from learners.ejecucion import corredor
    texto = ejemplos.vista(p, caso, "html", corredor.REFERENCIA)
    cabecera, _, cuerpo = texto.partition("\n")
    return (f"{INICIO}\n"
            f"Caso `{caso.name}`; lo que se escribe va en negrita. Más ejemplos: "
            f"`ejercicios ejemplo {p.nombre} --todo`.\n\n"
            f"<pre>\n{cuerpo}</pre>\n{FIN}\n")


TEXTOS = "<!-- La lista la escribe tests/learners/pages.py a partir del programa: no se edita a mano. -->"
FIN_TEXTOS = "<!-- Fin de la lista. -->"
_LITERAL = re.compile(r'(escribirLinea\(\s*)?"((?:[^"\\\n]|\\.)*)"')
_COMENTARIO = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def textos(fuente, p):
    """The section that lists the texts of program p's sources, in their order, each once."""
    rutas = [r for ext in ("cpp", "hpp") for r in glob.glob(os.path.join(fuente, "src", "*", f"{p.nombre}.{ext}"))]
    vistos = {}  # text -> whether a line's newline follows it
    for ruta in rutas:
        with open(ruta, encoding="utf-8") as f:
            codigo = _COMENTARIO.sub("", f.read())
        codigo = "\n".join(l for l in codigo.split("\n") if not l.lstrip().startswith("#"))
        for m in _LITERAL.finditer(codigo):
            if m.group(2):
                vistos.setdefault(m.group(2), bool(m.group(1)))
    lineas = [TEXTOS, "Cada texto que escribe el programa, tal como está en él: `\\n` es un salto de línea, "
              "`\\t` un tabulador, y `%d`, `%f`, `%s`... son los valores que escribe, con las reglas de "
              "`printf`. Se comprueban byte a byte, blancos y saltos de línea incluidos.", ""]
    lineas += [f'- `"{t}"`' + (" y un salto de línea" if linea else "") for t, linea in vistos.items()]
    lineas.append(FIN_TEXTOS)
    return "## Lo que escribe\n\n" + "\n".join(lineas) + "\n\n"


def pagina(actual, p, seccion, lista):
    if actual is None:
        return (f"# {p.nombre}\n\n{p.descripcion[0].upper()}{p.descripcion[1:]}.\n\n{lista}"
                f"## Ejemplo\n\n{seccion}")
    if INICIO not in actual or FIN not in actual:
        raise SystemExit(f"the page of {p.nombre} has no example markers")
    antes, _, resto = actual.partition(INICIO)
    _, _, despues = resto.partition(FIN + "\n")
    if TEXTOS in antes:
        arriba, _, resto = antes.partition("## Lo que escribe\n\n" + TEXTOS)
        _, _, abajo = resto.partition(FIN_TEXTOS + "\n\n")
        antes = arriba + lista + abajo
    else:
        # A page without its list gets it before its open points, or before its example.
        donde = "## Puntos abiertos\n" if "## Puntos abiertos\n" in antes else "## Ejemplo\n"
        arriba, _, abajo = antes.rpartition(donde)
        antes = arriba + lista + donde + abajo
    return antes + seccion + despues


def _indice(programas):
    """The list of the pages, by group, with each program's line from the program list."""
    lineas = ["<!-- Esta página la escribe tests/learners/pages.py a partir de la lista de programas: "
              "no se edita a mano. -->", "# Los programas", "",
              "Una página por ejercicio: qué hace, cómo lee lo que escribes, cada texto que escribe, lo que "
              "deja a tu elección y un diálogo de ejemplo. "
              "`ejercicios ejemplo PROGRAMA` muestra los diálogos en la terminal y "
              "`ejercicios comprobar PROGRAMA TU_PROGRAMA` comprueba el tuyo."]
    grupo = None
    for p in programas:
        if p.grupo != grupo:
            grupo = p.grupo
            lineas += ["", f"## {grupo}", ""]
        lineas.append(f"- [{p.nombre}]({p.nombre}.md): {p.descripcion}")
    return "\n".join(lineas) + "\n"


def sin_manual(fuente, programas):
    """The programs whose page lists an open point of their own (not only what every program
    leaves open about unexpected input, «Lo que hace c...») and that the manual's
    PUNTOS ABIERTOS section does not name."""
    with open(os.path.join(fuente, "man", "ejercicios.1.in"), encoding="utf-8") as f:
        manual = f.read()
    _, _, seccion = manual.partition('.SH "PUNTOS ABIERTOS"\n')
    seccion = seccion.partition("\n.SH ")[0]
    nombrados = {n for l in seccion.split("\n") if l.startswith((".B ", ".BR "))
                 for n in re.findall(r"\w+", l.split(" ", 1)[1])}
    faltan = []
    for p in programas:
        with open(os.path.join(fuente, "docs", "programas", p.nombre + ".md"), encoding="utf-8") as f:
            puntos = f.read().partition("## Puntos abiertos\n")[2].partition("\n## ")[0]
        propios = [l for l in puntos.split("\n") if l.startswith("- ") and not l.startswith("- Lo que hace c")]
        if propios and p.nombre not in nombrados:
            faltan.append(p.nombre)
    return faltan


def main():
    opciones = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    opciones.add_argument("--build", required=True, help="a build tree (its share/ejercicios and libexec)")
    opciones.add_argument("--source", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    modo = opciones.add_mutually_exclusive_group(required=True)
    modo.add_argument("--write", action="store_true")
    modo.add_argument("--check", action="store_true")
    args = opciones.parse_args()
    os.environ["EJERCICIOS_RAIZ"] = os.path.abspath(args.build)
    from learners.casos import ejemplo as ejemplos
    from learners.casos import ejercicio
    from learners.casos import raiz

    carpeta = os.path.join(args.source, "docs", "programas")
    viejas = []
    for p in raiz.programas():
        ruta = os.path.join(carpeta, p.nombre + ".md")
        actual = None
        if os.path.exists(ruta):
            with open(ruta, encoding="utf-8") as f:
                actual = f.read()
        nueva = pagina(actual, p, ejemplo(ejemplos, ejemplos.primero(ejercicio.casos(p)), p), textos(args.source, p))
        if nueva == actual:
            continue
        viejas.append(ruta)
        if args.write:
            os.makedirs(carpeta, exist_ok=True)
            with open(ruta, "w", encoding="utf-8") as f:
                f.write(nueva)
    indice = os.path.join(carpeta, "README.md")
    actual = open(indice, encoding="utf-8").read() if os.path.exists(indice) else None
    nuevo = _indice(raiz.programas())
    if nuevo != actual:
        viejas.append(indice)
        if args.write:
            with open(indice, "w", encoding="utf-8") as f:
                f.write(nuevo)
    faltan = sin_manual(args.source, raiz.programas())
    if faltan:
        print("open points of these programs' pages missing from the manual's PUNTOS ABIERTOS "
              "(man/ejercicios.1.in): " + ", ".join(faltan))
        return 1
    if args.check and viejas:
        print("out of date (PYTHONPATH=. tests/learners/pages.py --build BUILD --write rewrites them):")
        for ruta in viejas:
            print("  " + os.path.relpath(ruta, args.source))
        return 1
    for ruta in viejas:
        print("written: " + os.path.relpath(ruta, args.source))
    return 0


if __name__ == "__main__":
    sys.exit(main())
