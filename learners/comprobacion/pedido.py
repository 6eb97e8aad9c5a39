"""What the command line asks of `ejercicios comprobar`: each option is the field of
the same name."""

from dataclasses import dataclass

from learners.casos import raiz
from learners.comprobacion import entregas


@dataclass
class Pedido:
    """What the command line asks of the checker."""
    programa: raiz.Programa
    entregas: list[entregas.Entrega]
    todo: bool = False
    tiempo: float = 2.0
    aleatorio: int = 0
    semilla: str = "1"
    json: bool = False
    csv: str | None = None  # where the class's grade sheet goes
    informes: str | None = None  # the folder (or zip) of each submission's text report
    moodle: str | None = None    # a Moodle assignment's grading worksheet, which --csv writes filled
    varios: bool = False
    estilo: str = "texto"
    aislado: bool = False   # refuse to run anything when runs cannot be isolated
    similitud: bool = False  # a class's similar submissions after its table
    umbral: int | None = None  # the similarity (percent) a pair shown reaches; None: the default
