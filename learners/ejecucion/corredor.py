"""The runner behind the checker: what starts the checked programs (and their
compilers) with their input, arguments and limits, and gives back their output and how
they ended, with the isolation it applies. The checker's pipeline only talks to this
interface, so that another runner (the page's Web Workers) can stand behind it; the
native one runs them here, in bubblewrap's sandbox (`ejecucion`, `aislamiento`)."""

from collections.abc import Callable
from dataclasses import dataclass
from typing import Protocol

from learners.ejecucion import ejecucion

# Resultado.limite of a run stopped because its group (its submission) had spent its
# total time: the value the runner gives when it caps a group.
PRESUPUESTO = "presupuesto"


@dataclass(frozen=True)
class Grupo:
    """Requests that share one total time: the runs of one submission."""
    nombre: int           # the submission's number in its class
    presupuesto: float    # seconds all its runs may take together


class Aislamiento(Protocol):
    """The isolation a runner applies, as the reports tell it."""
    motivo: str | None    # why the runs are not isolated; None when they are

    def json(self) -> dict: ...

    def resumen(self) -> str: ...


class Corredor(Protocol):
    """What the checker needs of a runner. The reference programs (ours) run through
    its `referencia`, which applies none of the limits of a learner's program."""
    aislamiento: Aislamiento
    referencia: "Corredor"

    def ejecutar(self, peticiones: list[ejecucion.Peticion], avance: Callable[[int], None] | None = None,
                 grupos: list[Grupo] | None = None) -> list[ejecucion.Resultado]:
        """Every request run, the results in the same order; `avance` called with a
        request's index when its run has ended; `grupos`, one per request, the group
        whose total time it counts against."""


class Nativo:
    """The runs on this machine, in the sandbox `ejecucion` chooses once per process
    (`ajeno`), or bare for the reference programs."""

    def __init__(self, ajeno: bool = True):
        self.ajeno = ajeno

    @property
    def referencia(self) -> "Nativo":
        return Nativo(ajeno=False)

    @property
    def aislamiento(self) -> Aislamiento:
        return ejecucion.aislamiento()

    def ejecutar(self, peticiones, avance=None, grupos=None):
        # The sandbox's cap of a group's total time goes here, from `grupos`, once
        # ejecucion takes it; until then each run has its own limit only.
        return ejecucion.ejecutar(peticiones, ajeno=self.ajeno, avance=avance)
