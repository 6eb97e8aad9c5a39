"""The exercise a command line names, and its cases: one of the collection's, perhaps
with a teacher's cases file added after its own, or a teacher's own exercise, which is
its cases file alone, has no reference program and is named after the file."""

import os

from learners import errores
from learners.casos import cases
from learners.casos import raiz
from learners.casos import visibles


def nombrado(operandos: list[str], propios: str | None = None,
             base: str | None = None) -> tuple[raiz.Programa, list[str]]:
    """The exercise a command line names, and the operands left after it. Without a
    teacher's cases file the first operand is a program of the collection; with one, it
    is when it is one's name (a bare word: a path has a "/"), and otherwise the file alone
    is the exercise."""
    if propios is None:
        if not operandos:
            raise errores.ErrorDeUso("falta el nombre del programa")
        return raiz.programa(operandos[0], base), operandos[1:]
    if not os.path.isfile(propios):
        raise errores.ErrorDeUso(f"no encuentro el fichero de casos «{visibles.escapado(propios)}»")
    if operandos and operandos[0] in {p.nombre for p in raiz.programas(base)}:
        p = raiz.programa(operandos[0], base)
        p.propios = propios
        return p, operandos[1:]
    return raiz.Programa(nombre_de_casos(propios), "", "", None, None, propios), operandos


def nombre_de_casos(fichero: str) -> str:
    """The name of a teacher's own exercise: its cases file's, without `.cases`."""
    return os.path.basename(fichero).removesuffix(".cases") or os.path.basename(fichero)


def casos(p: raiz.Programa) -> list[cases.Case]:
    """The cases of an exercise, each with its kind: the collection's, then the
    teacher's, whose names must differ from them."""
    lista: list[cases.Case] = []
    for fichero in (p.casos, p.propios):
        if fichero is None:
            continue
        quien = p.nombre if fichero == p.casos else visibles.escapado(fichero)
        try:
            leidos = cases.load(fichero)
        except OSError as e:
            raise errores.ErrorDeUso(f"no puedo leer los casos de {quien}: {e}") from None
        except cases.FormatError as e:
            raise errores.ErrorDeUso(_errores(quien, e)) from None
        vistos = {c.name for c in lista}
        repetidos = [(c.line, f"el ejercicio {p.nombre} ya tiene un caso llamado «{c.name}»: dale otro nombre")
                     for c in leidos if c.name in vistos]
        if repetidos:
            raise errores.ErrorDeUso(_errores(quien, cases.FormatError(visibles.escapado(fichero), *repetidos[0],
                                                                       repetidos)))
        lista += leidos
    if not lista:
        raise errores.ErrorDeUso(f"{visibles.escapado(p.propios or p.casos or p.nombre)} no tiene ningún caso")
    return lista


def _errores(quien: str, e: cases.FormatError) -> str:
    """A cases file's errors, all of them, each on its own line with its line number."""
    if len(e.errors) == 1:
        return f"no puedo leer los casos de {quien}: {e}"
    return f"no puedo leer los casos de {quien}, que tiene {len(e.errors)} errores:\n{e}"
