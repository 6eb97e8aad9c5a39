"""The dialogues a program is checked on: its exercise's cases, and random valid
dialogues, each with the reference program's own answer to it."""

from dataclasses import dataclass

from learners.casos import aleatorio
from learners.casos import cases
from learners.casos import dialogo
from learners.casos import raiz
from learners.ejecucion import corredor

AL_AZAR = "al azar"


@dataclass
class DialogoEsperado:
    """One dialogue to check: the input and what the reference makes of it."""
    nombre: str
    tipo: str
    args: list[bytes]
    entrada: bytes
    salida: bytes
    estado: int
    aleatoria: bool = False
    origen: aleatorio.Dialogo | None = None   # a random one's steps
    semilla: str | None = None     # a random one's seed, which makes it again
    # The reference's dialogue on the screen, for a report that shows it: run in the
    # check's batch where one of its runs fails (dialogo.lecturas); None when not run.
    pantalla: dialogo.Dialogo | None = None

    @property
    def etiqueta(self) -> str:
        """Its kind as the reports show it."""
        return f"{self.tipo}, semilla {self.semilla}" if self.aleatoria else self.tipo


def de_casos(casos: list[cases.Case], todo: bool) -> list[DialogoEsperado]:
    """The cases as dialogues to check: the extra ones only with `todo`."""
    return [DialogoEsperado(c.name, c.kind or "ejercicio", c.args, c.input, c.output, c.status)
            for c in casos if todo or c.kind != "extra"]


def aleatorias(p: raiz.Programa, cuantas: int, semilla: str,
               quien: corredor.Corredor | None = None) -> list[DialogoEsperado]:
    """`cuantas` random valid dialogues of p, from this seed, each with the reference
    program's own answer to it."""
    dialogos = aleatorio.serie(p.nombre, cuantas, semilla)
    peticiones = [dialogo.peticion(p, d.args, d.entrada()) for d in dialogos]
    resultados = dialogo.de_referencia(p, peticiones, quien)
    return [DialogoEsperado(f"azar-{k + 1}", AL_AZAR, d.args, d.entrada(), r.salida, r.estado, True, d, semilla)
            for k, (d, r) in enumerate(zip(dialogos, resultados))]
