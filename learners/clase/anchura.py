"""Text fitted to the screen: a class's table and the sentences around it, and the
progress line, no line wider than the terminal (COLUMNS, else the terminal of standard
output, or of standard error for the progress line, else 80 columns when the width is
unknown). Widths are counted as a terminal shows the text, not in code
points: an accented letter is one column, a wide (East Asian) character two, a
combining mark none; an escaped byte (`\\xff`) is the four characters it prints."""

import os
import re
import shutil
from typing import TextIO
import unicodedata

DESCONOCIDA = 80  # the width when it is unknown: not a terminal, no COLUMNS
CORTE = "…"
SEPARACION = "  "  # between a table's columns
# The least room a table's last column is given beside the others; with less, it goes on
# a line of its own under its row, after SANGRIA.
MINIMO = 20
SANGRIA = "    "
# What a cut never splits: an escape as the reports write it (\x1b, \n, \\), or one character.
_TROZO = re.compile(r"\\x[0-9a-fA-F]{2}|\\.|.", re.S)


def columnas(flujo: TextIO | None = None) -> int:
    """The screen's width: COLUMNS, else that of the terminal of `flujo` (standard output
    unless told), else DESCONOCIDA."""
    if flujo is None:
        return shutil.get_terminal_size((DESCONOCIDA, 24)).columns or DESCONOCIDA
    dicha = os.environ.get("COLUMNS", "")
    if dicha.isdigit() and int(dicha) > 0:
        return int(dicha)
    try:
        return os.get_terminal_size(flujo.fileno()).columns or DESCONOCIDA
    except (AttributeError, ValueError, OSError):
        return DESCONOCIDA


def de(texto: str) -> int:
    """The columns a text takes on a screen."""
    return sum(_de_caracter(c) for c in texto)


def _de_caracter(c):
    if unicodedata.category(c) in ("Mn", "Me"):
        return 0
    return 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1


def cortado(texto: str, anchura: int) -> str:
    """The text whole if it fits in `anchura` columns, else as much of it as fits followed
    by «…», the whole `anchura` columns wide (less only where a wide character or an
    escape would not fit whole)."""
    if de(texto) <= anchura:
        return texto
    hecho, usadas = [], de(CORTE)
    for trozo in _TROZO.findall(texto):
        usadas += de(trozo)
        if usadas > anchura:
            break
        hecho.append(trozo)
    return "".join(hecho) + CORTE


def envuelto(texto: str, anchura: int) -> str:
    """A text broken at its blanks into lines of at most `anchura` columns; a word wider
    than that (a long file name) is kept whole, on a line of its own."""
    lineas: list[str] = []
    for palabra in texto.split(" "):
        if lineas and de(lineas[-1]) + 1 + de(palabra) <= anchura:
            lineas[-1] += " " + palabra
        else:
            lineas.append(palabra)
    return "\n".join(lineas)


def tabla(filas: list[list[str]], anchura: int) -> list[str]:
    """Rows of cells (the first one the titles) as lines of aligned columns, within
    `anchura`: every column kept whole but the last one, free text, which is cut with
    «…» to the room the others leave. Where they leave less than MINIMO columns, the last
    cell goes on a line of its own under its row, cut to the width. A line is wider than
    `anchura` only where the whole columns alone are."""
    anchos = [max(de(fila[i]) for fila in filas) for i in range(len(filas[0]) - 1)]
    delante = sum(anchos) + len(SEPARACION) * len(anchos)
    debajo = anchura - delante < MINIMO
    lineas = []
    for *enteras, libre in filas:
        linea = "".join(c + " " * (a - de(c)) + SEPARACION for c, a in zip(enteras, anchos))
        if debajo:
            lineas.append(linea.rstrip())
            if libre:
                lineas.append(SANGRIA + cortado(libre, anchura - len(SANGRIA)))
        else:
            lineas.append((linea + cortado(libre, anchura - delante)).rstrip())
    return lineas
