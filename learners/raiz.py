"""Where the tools find the programs, their list and their cases.

ROOT is the tree that holds bin/, libexec/ and share/: the installed one, or a build
tree, which has the same layout. The launcher names it in EJERCICIOS_RAIZ; run by
hand, this file's own place tells it (ROOT/share/ejercicios/learners/).
"""

from dataclasses import dataclass
import json
import os
import subprocess

import cases


class ErrorDeUso(Exception):
    """A request the tools cannot serve as asked: status 2, and the message says why."""


@dataclass
class Programa:
    """An exercise: one of the collection's, perhaps with a teacher's cases added, or a
    teacher's own, which has no reference program and is named after its cases file."""
    nombre: str
    grupo: str
    descripcion: str
    ruta: str        # the reference program; None for a teacher's own exercise
    casos: str       # its cases file; None for a teacher's own exercise
    propios: str = None  # a teacher's cases file, added after the collection's cases

    @property
    def referencia(self):
        """Whether a reference program answers for it (what random dialogues need)."""
        return self.ruta is not None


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
    parecidos = _parecidos(nombre, base or raiz())
    pista = f" ¿Quisiste decir {_enumerar(parecidos)}?" if parecidos else ""
    raise ErrorDeUso(f"no hay ningún programa llamado «{_visible(nombre)}».{pista}")


def _parecidos(nombre, base):
    """The names a mistyped one may have meant, by the launcher's rule (it keeps the
    only one); none when the launcher cannot tell."""
    try:
        r = subprocess.run([os.path.join(base, "bin", "ejercicios"), "--parecidos", os.fsencode(nombre)],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return []
    return r.stdout.decode("utf-8", "replace").split() if r.returncode == 0 else []


def _enumerar(nombres):
    return nombres[0] if len(nombres) == 1 else ", ".join(nombres[:-1]) + " o " + nombres[-1]


def caso_de_ejemplo(casos):
    """The case to show first: an ejercicio one, and one that gets past the first answer
    or two (a menu's exit alone shows little; for a program of arguments, the first with
    two) when there is one."""
    ejercicio = [c for c in casos if c.kind != "extra"] or casos
    return next((c for c in ejercicio if c.input.count(b"\n") >= 3 or len(c.args) >= 2), ejercicio[0])


def ejercicio(operandos, propios=None, base=None):
    """The exercise a command line names, and the operands left after it. Without a
    teacher's cases file the first operand is a program of the collection; with one, it
    is when it is one's name (a bare word: a path has a "/"), and otherwise the file alone
    is the exercise."""
    if propios is None:
        if not operandos:
            raise ErrorDeUso("falta el nombre del programa")
        return programa(operandos[0], base), operandos[1:]
    if not os.path.isfile(propios):
        raise ErrorDeUso(f"no encuentro el fichero de casos «{_visible(propios)}»")
    nombres = {p.nombre for p in programas(base)}
    if operandos and operandos[0] in nombres:
        p = programa(operandos[0], base)
        p.propios = propios
        return p, operandos[1:]
    return Programa(nombre_de_casos(propios), "", "", None, None, propios), operandos


def nombre_de_casos(fichero):
    """The name of a teacher's own exercise: its cases file's, without `.cases`."""
    return os.path.basename(fichero).removesuffix(".cases") or os.path.basename(fichero)


def _visible(nombre):
    return cases.escape(os.fsencode(nombre))


def casos(p):
    """The cases of an exercise, each with its kind: the collection's, then the
    teacher's, whose names must differ from them."""
    lista = []
    for fichero in (p.casos, p.propios):
        if fichero is None:
            continue
        try:
            leidos = cases.load(fichero)
        except (OSError, cases.FormatError) as e:
            quien = p.nombre if fichero == p.casos else _visible(fichero)
            raise ErrorDeUso(f"no puedo leer los casos de {quien}: {e}") from None
        vistos = {c.name for c in lista}
        for c in leidos:
            if c.name in vistos:
                raise ErrorDeUso(f"{_visible(fichero)}:{c.line}: el ejercicio {p.nombre} ya tiene "
                                 f"un caso llamado «{c.name}»: dale otro nombre")
        lista += leidos
    if not lista:
        raise ErrorDeUso(f"{_visible(p.propios or p.casos)} no tiene ningún caso")
    return lista
