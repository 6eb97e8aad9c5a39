"""The dialogues a program is checked on: its exercise's cases, and random valid
dialogues, each with the reference program's own answer to it and the other answers
the exercise allows where it leaves a choice open (`cases.Choice`)."""

from dataclasses import dataclass, field

from learners.casos import aleatorio
from learners.casos import cases
from learners.casos import dialogo
from learners.casos import raiz
from learners.ejecucion import corredor
from learners.ejecucion import ejecucion

AL_AZAR = "al azar"


@dataclass
class DialogoEsperado:
    """One dialogue to check: the input and what the reference makes of it."""
    nombre: str
    tipo: str
    args: list[bytes]
    entrada: bytes
    salida: bytes
    estado: int | None             # None where the reference did not exit (a signal ended it)
    aleatoria: bool = False
    origen: aleatorio.Dialogo | None = None   # a random one's steps
    semilla: str | None = None     # a random one's seed, which makes it again
    elecciones: list[cases.Choice] = field(default_factory=list)   # where salida is not the only answer
    # The reference's dialogue on the screen, for a report that shows it: run in the
    # check's batch where one of its runs fails (dialogo.lecturas); None when not run.
    pantalla: dialogo.Dialogo | None = None

    def esperada(self, salida: bytes) -> tuple[bytes, bool]:
        """The allowed output nearest to `salida` (equal to it when it is allowed), and
        whether it is another than the reference's, which made another choice."""
        return cases.closest(self.salida, self.elecciones, salida)

    @property
    def etiqueta(self) -> str:
        """Its kind as the reports show it."""
        return f"{self.tipo}, semilla {self.semilla}" if self.aleatoria else self.tipo


def de_casos(casos: list[cases.Case], todo: bool) -> list[DialogoEsperado]:
    """The cases as dialogues to check: the extra ones only with `todo`."""
    return [DialogoEsperado(c.name, c.kind or "ejercicio", c.args, c.input, c.output, c.status,
                            elecciones=c.choices)
            for c in casos if todo or c.kind != "extra"]


def aleatorias(p: raiz.Programa, cuantas: int, semilla: str,
               quien: corredor.Corredor) -> list[DialogoEsperado]:
    """`cuantas` random valid dialogues of p, from this seed, each with the reference
    program's own answer to it."""
    dialogos = aleatorio.serie(p.nombre, cuantas, semilla)
    peticiones = [dialogo.peticion(p, d.args, d.entrada()) for d in dialogos]
    resultados = [dialogo.respuesta(p, r) for r in dialogo.de_referencia(p, peticiones, quien)]
    elecciones = abiertas(p, dialogos, [r.salida for r in resultados], quien)
    return [DialogoEsperado(f"azar-{k + 1}", AL_AZAR, d.args, d.entrada(), r.salida, r.estado, True, d, semilla, e)
            for k, (d, r, e) in enumerate(zip(dialogos, resultados, elecciones))]


def aperturas(p: raiz.Programa, dialogos: list[aleatorio.Dialogo]) -> list[ejecucion.Peticion | None]:
    """For each random dialogue with an open step, the reference's run on the input before
    that step, which ends it where it waits for the step (None for the others)."""
    antes = [d.antes_de_abrir() for d in dialogos]
    return [None if a is None else dialogo.peticion(p, d.args, a) for d, a in zip(dialogos, antes)]


def elecciones(p: raiz.Programa, dialogos: list[aleatorio.Dialogo], salidas: list[bytes],
               abiertos: list[ejecucion.Resultado]) -> list[list[cases.Choice]]:
    """Each random dialogue's choices, given the reference's outputs and its runs of
    `aperturas` (those not None, in order): those its program shows wherever they are
    (aleatorio.ELECCIONES), and any output from where the reference waits for its open
    step on."""
    resultados = iter(abiertos)
    todas = []
    for d, salida in zip(dialogos, salidas):
        suyas = aleatorio.ELECCIONES.get(p.nombre, lambda _: [])(salida)
        if d.antes_de_abrir() is not None:
            desde = len(next(resultados).salida)
            suyas = [c for c in suyas if c.end <= desde] + [cases.Choice(desde, desde, [cases.ANY])]
        todas.append(suyas)
    return todas


def abiertas(p: raiz.Programa, dialogos: list[aleatorio.Dialogo], salidas: list[bytes],
             quien: corredor.Corredor) -> list[list[cases.Choice]]:
    """`elecciones`, the reference's runs of `aperturas` run here."""
    peticiones = [q for q in aperturas(p, dialogos) if q is not None]
    return elecciones(p, dialogos, salidas, dialogo.de_referencia(p, peticiones, quien) if peticiones else [])
