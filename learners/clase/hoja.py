"""A class's grade sheet (`comprobar --varios --csv`): a CSV file that spreadsheets open
as what it is."""

import csv
import io

from learners.clase import salidas

# What a spreadsheet takes for a formula at the start of a cell (a file name may begin
# so): such a cell gets an apostrophe first, which shows it as the text it is.
FORMULA = ("=", "+", "-", "@", "\t", "\r")


def escribir(ruta: str, cabecera: list[str], filas: list[list[str]]) -> None:
    """The sheet, written whole or not at all: UTF-8 with a byte order mark, which Excel
    needs to read it as UTF-8; `;` between cells, which Excel expects where the decimal
    mark is a comma, and LibreOffice asks for. ErrorDeUso when it cannot be written."""
    texto = io.StringIO(newline="")
    hoja = csv.writer(texto, delimiter=";", lineterminator="\r\n")
    hoja.writerow(cabecera)
    for fila in filas:
        hoja.writerow([_celda(c) for c in fila])
    salidas.escribir(ruta, texto.getvalue().encode("utf-8-sig"), "la hoja")


def _celda(texto):
    return "'" + texto if texto.startswith(FORMULA) else texto
