"""The learners' tools' command line: one grammar, written once in ordenes.json beside
this file. The build makes the launcher's help, the manual page and the bash completion
from the same file; here it gives each tool's parser and its --help.

The grammar: options anywhere before `--`; the words that are not options are the
tool's operands (PROGRAMA, EJECUTABLE, ...); everything after the first `--` goes to
the learner's program as is. So no word a user meant for us is ever handed on to a
learner's program, nor the reverse.

argparse reads the options, but none of its own (English) texts reaches the user:
every error it raises is told again here in Spanish.
"""

import argparse
from dataclasses import dataclass
import json
import os
import re
import textwrap

from learners import errores

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "ordenes.json"),
          encoding="utf-8") as _f:
    GRAMATICA = json.load(_f)
ORDENES = {o["nombre"]: o for o in GRAMATICA["ordenes"]}
ANCHO = 79


@dataclass
class Leida:
    """A command line as read: `opciones` by field name (`--tiempo` is `tiempo`; only
    those given), the operands in order, and the learner's arguments (None without `--`)."""
    opciones: dict[str, object]
    operandos: list[str]
    argumentos: list[str] | None = None
    ayuda: bool = False


class _Analizador(argparse.ArgumentParser):
    def error(self, message):
        # Only reached by a path of argparse that does not raise ArgumentError: its
        # text is English, so it is not shown.
        raise errores.ErrorDeUso("la orden no es correcta")


def _opciones(orden):
    return ORDENES[orden]["opciones"] + GRAMATICA["comunes"]


def _campo(nombre):
    return nombre.lstrip("-").replace("-", "_")  # --como-vpl: como_vpl


def _analizador(orden):
    a = _Analizador(prog=f"ejercicios {orden}", add_help=False, allow_abbrev=False,
                    exit_on_error=False)
    for o in _opciones(orden):
        nombres = [o["corta"], o["nombre"]] if "corta" in o else [o["nombre"]]
        if "valor" in o:
            a.add_argument(*nombres, dest=_campo(o["nombre"]), default=None)
        else:
            a.add_argument(*nombres, dest=_campo(o["nombre"]), action="store_true", default=None)
    a.add_argument("operandos", nargs="*")
    return a


def tiene_argumentos(orden: str) -> bool:
    """Whether the tool runs a program that takes arguments after `--`."""
    return any("[-- " in uso for uso in ORDENES[orden]["usos"])


def leer(orden: str, args: list[str]) -> Leida:
    """The command line of `ejercicios ORDEN`, its option values checked; ErrorDeUso,
    in Spanish, for anything that does not follow the grammar."""
    if "--" in args:
        corte = args.index("--")
        args, argumentos = args[:corte], args[corte + 1:]
    else:
        argumentos = None
    try:
        leido, sobras = _analizador(orden).parse_known_intermixed_args(args)
    except argparse.ArgumentError as e:
        nombre = (e.argument_name or "").split("/")[-1]
        opcion = next((o for o in _opciones(orden) if o["nombre"] == nombre), None)
        if opcion is None:
            raise errores.ErrorDeUso("la orden no es correcta") from None
        if "valor" in opcion:
            raise errores.ErrorDeUso(f"{nombre} necesita un valor: {nombre} {opcion['valor']}") from None
        raise errores.ErrorDeUso(f"{nombre} no lleva valor") from None
    leida = Leida({}, leido.operandos, argumentos, bool(leido.help))
    if leida.ayuda:
        return leida
    if sobras:
        pista = ("; si es un argumento de tu programa, ponlo tras «--»"
                 if tiene_argumentos(orden) else "")
        raise errores.ErrorDeUso(f"no conozco la opción «{sobras[0]}»{pista}")
    for o in ORDENES[orden]["opciones"]:
        valor = getattr(leido, _campo(o["nombre"]))
        if valor is not None:
            leida.opciones[_campo(o["nombre"])] = _valor(o, valor)
    return leida


def _valor(opcion, texto):
    """An option's value as its kind says: a whole number, seconds, one of its values,
    or any text."""
    nombre, tipo = opcion["nombre"], opcion.get("tipo")
    if isinstance(texto, bool) or tipo is None and "valores" not in opcion:
        return texto
    if "valores" in opcion:
        if texto not in opcion["valores"]:
            raise errores.ErrorDeUso(f"{nombre} es {' o '.join(opcion['valores'])}, no «{texto}»")
        return texto
    minimo, maximo = opcion["minimo"], opcion["maximo"]
    if tipo == "entero":
        forma, convertir, que = r"[0-9]+", int, "un número entero"
    else:
        # Digits with an optional fraction: no sign, exponent, inf or nan.
        forma, convertir, que = r"[0-9]+(\.[0-9]*)?|\.[0-9]+", float, "un número de segundos"
    if re.fullmatch(forma, texto) and minimo <= convertir(texto) <= maximo:
        return convertir(texto)
    pista = ""
    if tipo != "entero" and "," in texto and re.fullmatch(forma, texto.replace(",", ".", 1)):
        pista = " (los decimales se escriben con punto)"
    raise errores.ErrorDeUso(f"{nombre} necesita {que} de {minimo} a {maximo}, no «{texto}»{pista}")


def usos(orden: str) -> list[str]:
    """The usage lines of a tool, as every text shows them."""
    return [f"ejercicios {orden} {uso}" for uso in ORDENES[orden]["usos"]]


def _lineas(etiqueta, lineas):
    sangria = " " * len(etiqueta)
    return [(etiqueta if i == 0 else sangria) + linea for i, linea in enumerate(lineas)]


def general() -> str:
    """The usage of every tool, for `ejercicios.py` alone or a tool it does not know."""
    lineas = _lineas("uso: ", [u for o in ORDENES for u in usos(o)])
    return "\n".join(lineas + ["", *GRAMATICA["nota"],
                               "Con --help tras la orden, lo que hace cada una."]) + "\n"


def ayuda(orden: str) -> str:
    """The text of `ejercicios ORDEN --help`."""
    o = ORDENES[orden]
    lineas = _lineas("uso: ", usos(orden)) + [""]
    lineas += textwrap.wrap(o["descripcion"], ANCHO) + [""] + GRAMATICA["nota"] + ["", "Opciones:"]
    filas = []
    for op in _opciones(orden):
        nombre = f"{op['corta']}, {op['nombre']}" if "corta" in op else op["nombre"]
        if "valor" in op:
            nombre += " " + op["valor"]
        filas.append((nombre, op["ayuda"].format(**op)))
    ancho = max(len(n) for n, _ in filas) + 4
    for nombre, texto in filas:
        partes = textwrap.wrap(texto, ANCHO - ancho)
        lineas.append(f"  {nombre:<{ancho - 2}}{partes[0]}")
        lineas += [" " * ancho + p for p in partes[1:]]
    return "\n".join(lineas) + "\n"
