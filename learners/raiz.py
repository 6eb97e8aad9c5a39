"""Where the tools find the programs, their list and their cases.

ROOT is the tree that holds bin/, libexec/ and share/: the installed one, or a build
tree, which has the same layout. The launcher names it in EJERCICIOS_RAIZ; run by
hand, this file's own place tells it (ROOT/share/ejercicios/learners/).
"""

from dataclasses import dataclass
import difflib
import json
import os

import cases


class ErrorDeUso(Exception):
    """A request the tools cannot serve as asked: status 2, and the message says why."""


@dataclass
class Programa:
    nombre: str
    grupo: str
    descripcion: str
    ruta: str        # the reference program
    casos: str       # its cases file


def raiz():
    nombrada = os.environ.get("EJERCICIOS_RAIZ")
    if nombrada:
        return os.path.abspath(nombrada)
    aqui = os.path.dirname(os.path.abspath(__file__))
    return os.path.abspath(os.path.join(aqui, "..", "..", ".."))


def programas(base=None):
    """The program list, in its order."""
    base = base or raiz()
    ruta = os.path.join(base, "share", "ejercicios", "programs.json")
    try:
        with open(ruta, encoding="utf-8") as f:
            lista = json.load(f)
    except (OSError, ValueError) as e:
        raise ErrorDeUso(f"no encuentro la lista de programas en {ruta} ({e})") from None
    carpeta = os.path.join(base, lista.get("programs_dir", "libexec/ejercicios"))
    return [Programa(p["name"], p["group"], p["description"], os.path.join(carpeta, p["name"]),
                     os.path.join(base, "share", "ejercicios", "cases", p["name"] + ".cases"))
            for p in lista["programs"]]


def programa(nombre, base=None):
    """The program of that name, or ErrorDeUso naming the closest ones."""
    lista = programas(base)
    for p in lista:
        if p.nombre == nombre:
            return p
    parecidos = difflib.get_close_matches(nombre, [p.nombre for p in lista], n=3, cutoff=0.6)
    pista = f" ¿Quisiste decir {' o '.join(parecidos)}?" if parecidos else ""
    raise ErrorDeUso(f"no hay ningún programa llamado «{cases.escape(os.fsencode(nombre))}».{pista}")


def caso_de_ejemplo(casos):
    """The case to show first: an ejercicio one, and one that gets past the first answer
    or two (a menu's exit alone shows little) when there is one."""
    ejercicio = [c for c in casos if c.kind != "extra"] or casos
    return next((c for c in ejercicio if c.input.count(b"\n") >= 3), ejercicio[0])


def casos(p):
    """The cases of a program, each with its kind."""
    try:
        return cases.load(p.casos)
    except (OSError, cases.FormatError) as e:
        raise ErrorDeUso(f"no puedo leer los casos de {p.nombre}: {e}") from None
