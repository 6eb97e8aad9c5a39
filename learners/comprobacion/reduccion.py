"""A failing random dialogue made short before it is shown: its removable steps (a menu
choice, a refused answer) taken out while it stays valid and still fails, a round of
runs at a time, each round's runs joining the check's batch as the last round's end."""

import time

from learners.casos import aleatorio
from learners.casos import dialogo
from learners.casos import dialogos
from learners.casos import raiz
from learners.comprobacion import diferencias
from learners.comprobacion import entregas
from learners.comprobacion import veredictos
from learners.ejecucion import ejecucion
from learners.ejecucion import limites

PRIMEROS = 3  # failing random dialogues made short and shown: the first few are enough


def primeros(dados: list[veredictos.Veredicto]) -> list[veredictos.Veredicto]:
    """The failing random dialogues of a submission that its report shows: the first few."""
    return [v for v in dados if not v.pasa and v.dialogo.aleatoria][:PRIMEROS]


def plazo(tiempo: float) -> float:
    """When shrinking stops once its tries wait for the time limit (a time.monotonic()
    value), started now: a program that hangs makes each of them wait."""
    return time.monotonic() + max(10.0, 3 * tiempo)


class Reduccion:
    """A failing random dialogue made as short as it stays valid and failing: runs of its
    removable steps (a menu choice, a refused answer) are taken out, halves first, while
    it still fails and the reference still ends by itself. Each round's runs (the
    candidates of one size, and the reference's runs that answer them) are given to run
    all at once (`ronda`), and their results taken one by one (`acabo`), which gives the
    next round's once the last has come; past `hasta` (`plazo`), a round in which a try
    was stopped at the time limit ends the search with the shortest so far (a search
    whose tries all end by themselves goes on to its end however busy the machine, and
    what is shown is the same). It is over (`acabada`) with `corta`, its shortest
    failing verdict, or None when none was shorter than `prueba`, which ran as
    `resultado`."""

    def __init__(self, p: raiz.Programa, entrega: entregas.Entrega, prueba: dialogos.DialogoEsperado,
                 resultado: ejecucion.Resultado, tiempo: float, hasta: float,
                 comparacion: diferencias.Comparacion = diferencias.EXACTA):
        self.p, self.entrega, self.prueba, self.resultado = p, entrega, prueba, resultado
        self.tiempo, self.hasta, self.comparacion = tiempo, hasta, comparacion
        if prueba.origen is None or entrega.ruta is None:
            raise ValueError("only a random dialogue of a submission made ready is made short")
        self.actual, self.ruta = prueba.origen, entrega.ruta
        self.tamano = max(1, len(self.actual.quitables()) // 2)
        self.corta: veredictos.Veredicto | None = None
        self.fallo: ejecucion.Resultado | None = None  # a run of the reference that could not start
        self.acabada = False
        self._nuevas: list[dialogos.DialogoEsperado] = []
        self._candidatos: list[aleatorio.Dialogo] = []  # one per new dialogue
        self._aperturas: list[ejecucion.Peticion | None] = []  # dialogos.aperturas of the candidates
        self._resultados: list[ejecucion.Resultado | None] = []

    def ronda(self) -> list[ejecucion.Peticion]:
        """The next round's runs: the reference's two on each candidate (as it is, and
        with one more line, which must change nothing), then the checked program's on
        each, then the reference's that find where a candidate's open step starts
        (dialogos.aperturas). None once the search is over."""
        while self.tamano >= 1:
            quitables = self.actual.quitables()
            candidatos = [self.actual.sin(quitables[i : i + self.tamano])
                          for i in range(0, len(quitables), self.tamano)]
            if not candidatos:
                self.tamano //= 2
                continue
            prueba = self.prueba
            self._nuevas = [dialogos.DialogoEsperado(prueba.nombre, prueba.tipo, c.args, c.entrada(), b"", 0,
                                                     True, c, prueba.semilla)
                            for c in candidatos]
            self._candidatos = candidatos
            self._aperturas = dialogos.aperturas(self.p, candidatos)
            peticiones = ([dialogo.peticion(self.p, c.args, c.entrada() + fin)
                           for c in candidatos for fin in (b"", b"x\n")]
                          + [veredictos.ejecutable_de(self.ruta, self.entrega.argumentos, self.p.nombre,
                                                      n, self.tiempo, self.comparacion)
                             for n in self._nuevas]
                          + [q for q in self._aperturas if q is not None])
            self._resultados = [None] * len(peticiones)
            return peticiones
        self.acabada = True
        return []

    def acabo(self, indice: int, resultado: ejecucion.Resultado) -> list[ejecucion.Peticion]:
        """Run `indice` of the round has ended: the next round's runs once it was the
        round's last (none while others go, nor once the search is over)."""
        self._resultados[indice] = resultado
        resultados = [r for r in self._resultados if r is not None]
        if len(resultados) < len(self._resultados):
            return []
        n = len(self._nuevas)
        referencias, suyos, abiertos = resultados[: 2 * n], resultados[2 * n : 3 * n], resultados[3 * n :]
        self.fallo = next((r for r in referencias + abiertos if r.error), None)
        if self.fallo is not None or (time.monotonic() >= self.hasta
                                      and any(r.limite == limites.TIEMPO for r in resultados)):
            self.acabada = True
            return []
        elecciones = dialogos.elecciones(self.p, self._candidatos, [r.salida for r in referencias[::2]], abiertos)
        for k, (nueva, suya) in enumerate(zip(self._nuevas, suyos)):
            ref, mas = referencias[2 * k], referencias[2 * k + 1]
            nueva.salida, nueva.estado, nueva.elecciones = ref.salida, ref.estado, elecciones[k]
            motivo = veredictos.motivo(nueva, suya, self.tiempo, self.comparacion)
            if ref.salida == mas.salida and motivo:
                self.actual = self._candidatos[k]
                self.corta = veredictos.Veredicto(nueva, suya, motivo, self.comparacion)
                self.tamano = min(self.tamano, max(1, len(self.actual.quitables()) // 2))
                break
        else:
            self.tamano //= 2
        return self.ronda()

