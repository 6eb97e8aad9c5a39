"""The runner behind the checker: what starts the checked programs (and their
compilers) with their input, arguments and limits, and gives back their output and how
they ended, with the isolation it applies. The checker's pipeline only talks to this
interface, so that another runner (the page's Web Workers) can stand behind it; the
native one runs them here, in bubblewrap's sandbox (`ejecucion`, `aislamiento`), with the
isolation chosen once where a command starts and passed down, never read from a global."""

from collections.abc import Callable, Iterator
import contextlib
from dataclasses import dataclass, replace
from typing import Protocol

from learners.ejecucion import aislamiento as _aislamiento
from learners.ejecucion import ejecucion
from learners.ejecucion import limites

# Resultado.limite of a run stopped because its group (its submission) had spent its
# total time.
PRESUPUESTO = limites.PRESUPUESTO


@dataclass(frozen=True)
class Grupo:
    """Requests that share one total time: the runs of one submission."""
    nombre: int           # the submission's number in its class
    presupuesto: float    # seconds all its runs may take together


class Aislamiento(Protocol):
    """The isolation a runner applies, as the reports tell it."""
    @property
    def motivo(self) -> str | None:
        """Why the runs are not isolated; None when they are."""

    def json(self) -> dict: ...

    def resumen(self) -> str: ...


class SinAislar:
    """The isolation of the bare runs, our own programs': none."""
    motivo = "son los programas de referencia, que se ejecutan sin aislar"

    def json(self) -> dict:
        return {"sandbox": None}

    def resumen(self) -> str:
        return "Los programas de referencia se ejecutan sin aislar."


# Called when a run has ended, with its index and its result: the requests that follow
# from it, each with its group (or None), to be run too.
Despues = Callable[[int, ejecucion.Resultado], list[tuple[ejecucion.Peticion, Grupo | None]]]


class Corredor(Protocol):
    """What the checker needs of a runner. The reference programs (ours) run through
    its `referencia`, which applies none of the limits of a learner's program; a request
    marked as theirs (Peticion.referencia) runs so in any batch, beside the others.
    What a runner can do beyond running a batch it says (`terminal`, `presupuestos`):
    the pipeline asks these, never which runner it was given."""

    @property
    def aislamiento(self) -> Aislamiento: ...

    @property
    def referencia(self) -> "Corredor": ...

    @property
    def terminal(self) -> bool:
        """Its runs are this machine's, bare, so that a program can be run here on a
        terminal of its own (`ejecucion.terminal`) as it would through this runner."""

    @property
    def presupuestos(self) -> bool:
        """It applies groups' total times (`grupos`); a runner without them is given no
        groups."""

    def ejecutar(self, peticiones: list[ejecucion.Peticion], avance: Callable[[int], None] | None = None,
                 grupos: list[Grupo | None] | None = None,
                 despues: Despues | None = None) -> list[ejecucion.Resultado]:
        """Every request run, the results in the same order; `avance` called with a
        request's index when its run has ended; `grupos`, one per request, the group
        whose total time it counts against. `despues`, when given, is called as each
        run ends, and the requests it gives are run too, as soon as the runner can:
        their results follow the others', in the order they were given (the first one
        given has the index len(peticiones)), and `despues` is called as they end too."""


class Nativo:
    """The runs on this machine, within `aislamiento` (chosen where a command starts:
    `nativo()`), or bare (None) for the reference programs."""
    presupuestos = True

    def __init__(self, aislamiento: _aislamiento.Aislamiento | None):
        self._aislamiento = aislamiento

    @property
    def aislamiento(self) -> Aislamiento:
        return self._aislamiento or SinAislar()

    @property
    def referencia(self) -> Corredor:
        return REFERENCIA

    @property
    def terminal(self) -> bool:
        return self._aislamiento is None

    def ejecutar(self, peticiones: list[ejecucion.Peticion], avance: Callable[[int], None] | None = None,
                 grupos: list[Grupo | None] | None = None,
                 despues: Despues | None = None) -> list[ejecucion.Resultado]:
        presupuestos = ejecucion.Presupuestos()

        def agrupadas(peticiones: list[ejecucion.Peticion],
                      grupos: list[Grupo | None] | None) -> list[ejecucion.Peticion]:
            """The requests, each marked with its group, whose seconds the runs learn."""
            if not grupos:
                return peticiones
            for g in grupos:
                if g:
                    presupuestos.dar(g.nombre, g.presupuesto)
            return [replace(p, grupo=g.nombre) if g else p for p, g in zip(peticiones, grupos)]

        def siguientes(indice: int, resultado: ejecucion.Resultado) -> list[ejecucion.Peticion]:
            assert despues is not None
            pares = despues(indice, resultado)
            return agrupadas([p for p, _ in pares], [g for _, g in pares])

        return ejecucion.ejecutar(agrupadas(peticiones, grupos), self._aislamiento, avance=avance,
                                  presupuestos=presupuestos, despues=siguientes if despues else None)


REFERENCIA = Nativo(None)  # our own programs, bare


@contextlib.contextmanager
def nativo() -> Iterator[Nativo]:
    """This machine's runner for a command: the isolation that applies here, chosen once,
    and undone when the command ends (its cgroups removed)."""
    elegido = _aislamiento.elegir()
    try:
        yield Nativo(elegido)
    finally:
        elegido.cerrar()
