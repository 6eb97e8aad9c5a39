#!/usr/bin/env python3
"""Runs transcript cases: each case feeds a program its standard input and compares
its standard output and exit status byte for byte.

A cases file holds one program's cases, one after another:

    # a comment
    case win-on-fifth-move
    args "3" "4"                  (optional: the program's arguments)
    in   "0 0\\n1 0\\n"            (optional: standard input)
    out  "first line\\n"
         "second line\\n"
    status 0                      (optional, 0 when absent)
    kind extra                    (ejercicio: the exercise's own dialogue; extra: what
                                   this project adds, such as the retry on bad input)

A field holds one or more quoted strings, one after another on its line or on the
lines after it; they are joined. Inside quotes: \\n \\t \\r \\0 \\\\ \\" and \\xHH stand
for bytes, everything else is itself (in UTF-8). The program is the file's name, and
it is started under that bare name (its argument 0), wherever the build put it.

On a failure the runner shows the difference, one output line per line, and writes
the cases as they ran into the --actual folder: accepting a deliberate change is
copying that one file over the old one.
"""

import argparse
import difflib
import os
import subprocess
import sys

CAMPOS = ("args", "in", "out", "status", "kind")
KINDS = ("ejercicio", "extra")
ESCAPES = {"n": b"\n", "t": b"\t", "r": b"\r", "0": b"\0", "\\": b"\\", '"': b'"'}


class ErrorDeFormato(Exception):
    pass


def leer_cadenas(texto, origen):
    """The quoted strings of one field's text, as bytes."""
    cadenas = []
    i = 0
    while i < len(texto):
        c = texto[i]
        if c.isspace():
            i += 1
            continue
        if c != '"':
            raise ErrorDeFormato(f"{origen}: expected a quoted string at {texto[i:]!r}")
        i += 1
        actual = bytearray()
        while True:
            if i >= len(texto):
                raise ErrorDeFormato(f"{origen}: unterminated string")
            c = texto[i]
            if c == '"':
                i += 1
                break
            if c == "\\":
                e = texto[i + 1 : i + 2]
                if e == "x":
                    actual += bytes([int(texto[i + 2 : i + 4], 16)])
                    i += 4
                    continue
                if e not in ESCAPES:
                    raise ErrorDeFormato(f"{origen}: unknown escape \\{e}")
                actual += ESCAPES[e]
                i += 2
                continue
            actual += c.encode("utf-8")
            i += 1
        cadenas.append(bytes(actual))
    return cadenas


def leer_casos(ruta):
    casos = []
    caso = None
    campo = None
    with open(ruta, encoding="utf-8") as f:
        lineas = f.read().split("\n")
    for numero, linea in enumerate(lineas, 1):
        origen = f"{ruta}:{numero}"
        if not linea.strip() or linea.lstrip().startswith("#"):
            continue
        if linea[0].isspace():
            if caso is None or campo is None:
                raise ErrorDeFormato(f"{origen}: continuation outside a field")
            caso[campo] += leer_cadenas(linea, origen)
            continue
        palabra, _, resto = linea.partition(" ")
        if palabra == "case":
            caso = {"name": resto.strip(), "args": [], "in": [], "out": [], "status": 0,
                    "kind": None, "line": numero}
            casos.append(caso)
            campo = None
        elif caso is None:
            raise ErrorDeFormato(f"{origen}: a field before the first case")
        elif palabra == "status":
            caso["status"] = int(resto)
            campo = None
        elif palabra == "kind":
            if resto.strip() not in KINDS:
                raise ErrorDeFormato(f"{origen}: kind must be one of {', '.join(KINDS)}")
            caso["kind"] = resto.strip()
            campo = None
        elif palabra in CAMPOS:
            campo = palabra
            caso[campo] += leer_cadenas(resto, origen)
        else:
            raise ErrorDeFormato(f"{origen}: unknown field {palabra!r}")
    nombres = [c["name"] for c in casos]
    repetidos = {n for n in nombres if nombres.count(n) > 1}
    if repetidos:
        raise ErrorDeFormato(f"{ruta}: repeated case names {sorted(repetidos)}")
    return casos


def escapar(datos):
    """Bytes as the text inside a quoted string."""
    salida = []
    texto = datos.decode("utf-8", errors="surrogateescape")
    for c in texto:
        if c == "\n":
            salida.append("\\n")
        elif c == "\t":
            salida.append("\\t")
        elif c == "\r":
            salida.append("\\r")
        elif c == "\\":
            salida.append("\\\\")
        elif c == '"':
            salida.append('\\"')
        elif "\udc80" <= c <= "\udcff":
            salida.append(f"\\x{ord(c) - 0xDC00:02x}")
        elif ord(c) < 32 or ord(c) == 127:
            salida.append("\\0" if c == "\0" else f"\\x{ord(c):02x}")
        else:
            salida.append(c)
    return "".join(salida)


def en_lineas(datos):
    """Quoted strings for a field, one per line of the data."""
    if not datos:
        return ['""']
    partes = datos.split(b"\n")
    trozos = [p + b"\n" for p in partes[:-1]]
    if partes[-1]:
        trozos.append(partes[-1])
    return [f'"{escapar(t)}"' for t in trozos]


def escribir_caso(caso, salida, estado):
    lineas = [f"case {caso['name']}"]
    if caso["args"]:
        lineas.append("args " + " ".join(f'"{escapar(a)}"' for a in caso["args"]))
    if caso["in"]:
        entrada = en_lineas(b"".join(caso["in"]))
        lineas.append("in   " + entrada[0])
        lineas += ["     " + t for t in entrada[1:]]
    trozos = en_lineas(salida)
    lineas.append("out  " + trozos[0])
    lineas += ["     " + t for t in trozos[1:]]
    if estado != 0:
        lineas.append(f"status {estado}")
    if caso["kind"]:
        lineas.append(f"kind {caso['kind']}")
    return "\n".join(lineas) + "\n"


def ejecutar(programa, caso, tiempo):
    nombre = os.path.basename(programa)
    args = [nombre] + [a.decode("utf-8", errors="surrogateescape") for a in caso["args"]]
    try:
        r = subprocess.run(args, executable=programa, input=b"".join(caso["in"]),
                           capture_output=True, timeout=tiempo)
        return r.stdout, r.returncode, r.stderr
    except subprocess.TimeoutExpired as e:
        return e.stdout or b"", "timeout", e.stderr or b""


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--bin", required=True, help="folder of the built programs")
    p.add_argument("--actual", help="folder to write the cases as they ran")
    p.add_argument("--timeout", type=float, default=10.0)
    p.add_argument("cases", nargs="+")
    opciones = p.parse_args()

    fallos = 0
    total = 0
    for ruta in opciones.cases:
        nombre = os.path.splitext(os.path.basename(ruta))[0]
        programa = os.path.join(opciones.bin, nombre)
        try:
            casos = leer_casos(ruta)
        except (OSError, ErrorDeFormato) as e:
            print(f"error: {e}")
            return 2
        if not casos:
            print(f"error: {ruta} has no cases")
            return 2
        textos = []
        for caso in casos:
            total += 1
            esperado = b"".join(caso["out"])
            salida, estado, errores = ejecutar(programa, caso, opciones.timeout)
            textos.append(escribir_caso(caso, salida, estado if isinstance(estado, int) else -1))
            problemas = []
            if estado != caso["status"]:
                problemas.append(f"exit status {estado}, expected {caso['status']}")
            if salida != esperado:
                problemas.append("standard output differs")
            if errores:
                problemas.append("standard error: " + errores.decode("utf-8", "replace")[:2000])
            if problemas:
                fallos += 1
                print(f"FAIL {nombre}: {caso['name']} ({ruta}:{caso['line']})")
                for problema in problemas:
                    print("  " + problema)
                if salida != esperado:
                    diferencia = difflib.unified_diff(
                        en_lineas(esperado), en_lineas(salida), "expected", "actual", lineterm="", n=2)
                    for linea in diferencia:
                        print("  " + linea)
            else:
                print(f"ok   {nombre}: {caso['name']}")
        if opciones.actual and fallos:
            os.makedirs(opciones.actual, exist_ok=True)
            destino = os.path.join(opciones.actual, os.path.basename(ruta))
            with open(destino, "w", encoding="utf-8") as f:
                f.write("\n".join(textos))
            print(f"the cases as they ran: {destino}")
    print(f"{total - fallos} passed, {fallos} failed")
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
