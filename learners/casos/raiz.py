"""Where the tools find the programs and their list, in the tree they work on (`arbol`)."""

from dataclasses import dataclass
import json
import os

from learners import arbol
from learners import errores
from learners.casos import parecidos
from learners.casos import visibles


@dataclass
class Programa:
    """An exercise: one of the collection's, perhaps with a teacher's cases added, or a
    teacher's own, which has no reference program and is named after its cases file."""
    nombre: str
    grupo: str
    descripcion: str
    ruta: str | None         # the reference program; None for a teacher's own exercise
    casos: str | None        # its cases file; None for a teacher's own exercise
    propios: str | None = None  # a teacher's cases file, added after the collection's cases

    @property
    def referencia(self) -> bool:
        """Whether a reference program answers for it (what random dialogues need)."""
        return self.ruta is not None

    def ruta_del_programa(self) -> str:
        """The path of the program that answers for it; ValueError for one without."""
        if self.ruta is None:
            raise ValueError(f"{self.nombre} has no program of its own to run")
        return self.ruta


raiz = arbol.raiz  # the tree the tools work on


def programas(base: str | None = None) -> list[Programa]:
    """The program list, in its order."""
    base = base or raiz()
    ruta = os.path.join(base, "share", "ejercicios", "programs.json")
    try:
        with open(ruta, encoding="utf-8") as f:
            lista = json.load(f)
    except (OSError, ValueError) as e:
        raise errores.ErrorDeUso(f"no encuentro la lista de programas en {ruta} ({e})") from None
    carpeta = os.path.join(base, lista.get("programs_dir", "libexec/ejercicios"))
    return [Programa(p["name"], p["group"], p["description"], os.path.join(carpeta, p["name"]),
                     os.path.join(base, "share", "ejercicios", "cases", p["name"] + ".cases"))
            for p in lista["programs"]]


def programa(nombre: str, base: str | None = None) -> Programa:
    """The program of that name, or ErrorDeUso naming the closest ones."""
    for p in programas(base):
        if p.nombre == nombre:
            return p
    pista = parecidos.pista(nombre, base or raiz())
    raise errores.ErrorDeUso(f"no hay ningún programa llamado «{visibles.escapado(nombre)}».{pista}")
