"""What the command line asks of `ejercicios comprobar`: each option is the field of
the same name."""

from dataclasses import dataclass

from learners.casos import raiz
from learners.comprobacion import diferencias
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
    como_vpl: bool = False  # graded as the exported VPL activity grades (diferencias.Comparacion.vpl)
    ignorar_blancos: bool = False  # blanks at the ends of lines, blank lines at the end, do not count
    nota_con_azar: bool = False  # the random dialogues count in the grade
    nota_con_extra: bool = False  # the extra cases (the reference's own choices) count in the grade

    @property
    def comparacion(self) -> diferencias.Comparacion:
        """How each dialogue's output is held against the expected one."""
        return diferencias.Comparacion(blancos=self.ignorar_blancos, vpl=self.como_vpl)
