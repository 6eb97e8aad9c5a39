"""A submission to check, as the user named it: a program, looked at before anything
runs, or a source, compiled (or made ready to run) once the runs' isolation is known,
since its compiler runs inside it."""

from dataclasses import dataclass, field

import ejecutable
import errores
import fuentes


@dataclass
class Entrega:
    """One executable to check, as the user named it; `error` when it cannot run at all
    (then it is reported on its own line and the others go on). A source (`fuente`) has
    its `ruta` once it is prepared, and what the compiler said, as fuentes.Preparada."""
    nombre: str
    ruta: str | None = None
    argumentos: list[str] = field(default_factory=list)
    error: str | None = None
    fuente: bool = False
    compila: bool | None = None
    errores: list[str] = field(default_factory=list)
    avisos: list[str] = field(default_factory=list)


def nombrada(nombre: str, argumentos: list[str]) -> Entrega:
    """A submission as named: a program checked now; a source is compiled later, once
    the runs' isolation is known (the compiler runs inside it)."""
    if fuentes.lenguaje(nombre):
        return Entrega(nombre, argumentos=argumentos, fuente=True)
    try:
        return Entrega(nombre, ejecutable.comprobado(nombre), argumentos)
    except errores.ErrorDeUso as e:
        return Entrega(nombre, error=str(e))


def preparar(entregas: list[Entrega], carpeta: str | None) -> None:
    """The sources among the submissions compiled (or made ready to run), all at once."""
    dadas = [e for e in entregas if e.fuente]
    for e, preparada in zip(dadas, fuentes.preparar([e.nombre for e in dadas], carpeta)):
        e.ruta, e.error, e.compila = preparada.ruta, preparada.error, preparada.compila
        e.errores, e.avisos = preparada.errores, preparada.avisos
