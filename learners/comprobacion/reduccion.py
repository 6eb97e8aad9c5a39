"""A failing random dialogue made short before it is shown: its removable steps (a menu
choice, a refused answer) taken out while it stays valid and still fails; its dialogue
on the screen run with its last runs, so that the report runs nothing."""

import time

from learners.casos import dialogo
from learners.casos import dialogos
from learners.casos import raiz
from learners.comprobacion import entregas
from learners.comprobacion import explicacion
from learners.comprobacion import veredictos
from learners.ejecucion import corredor

PRIMEROS = 3  # failing random dialogues made short and shown: the first few are enough


def primeros(dados: list[veredictos.Veredicto]) -> list[veredictos.Veredicto]:
    """The failing random dialogues of a submission that its report shows: the first few."""
    return [v for v in dados if not v.pasa and v.dialogo.aleatoria][:PRIMEROS]


def reducir(p: raiz.Programa, entrega: entregas.Entrega, v: veredictos.Veredicto,
            tiempo: float, hasta: float, quien: corredor.Corredor) -> veredictos.Veredicto:
    """A failing random dialogue's verdict `v` made as short as it stays valid and failing:
    runs of its removable steps (a menu choice, a refused answer) are taken out, halves
    first, while it still fails and the reference still ends by itself. The candidates of
    one size, and the reference's runs that answer them, run all at once; `hasta` (a
    time.monotonic() value) ends the search with the shortest so far."""
    prueba = v.dialogo
    actual, mejor = prueba.origen, v
    tamano = max(1, len(actual.quitables()) // 2)
    while tamano >= 1 and time.monotonic() < hasta:
        quitables = actual.quitables()
        candidatos = [actual.sin(quitables[i : i + tamano]) for i in range(0, len(quitables), tamano)]
        nuevas = [dialogos.DialogoEsperado(prueba.nombre, prueba.tipo, c.args, c.entrada(), b"", 0, True, c,
                                 prueba.semilla)
                  for c in candidatos]
        referencias = [dialogo.peticion(p, c.args, c.entrada() + fin) for c in candidatos for fin in (b"", b"x\n")]
        resultados = quien.ejecutar(referencias + [veredictos.ejecutable_de(entrega.ruta, entrega.argumentos,
                                                                            p.nombre, n, tiempo)
                                                   for n in nuevas])
        suyos = resultados[len(referencias):]
        for k, (nueva, suya) in enumerate(zip(nuevas, suyos)):
            ref, mas = (dialogo.ejecutada(p, r) for r in resultados[2 * k : 2 * k + 2])
            nueva.salida, nueva.estado = ref.salida, ref.estado
            motivo = veredictos.motivo(nueva, suya, tiempo)
            if ref.salida == mas.salida and motivo:
                actual, mejor = nueva.origen, veredictos.Veredicto(nueva, suya, motivo)
                break
        else:
            tamano //= 2
            continue
        tamano = min(tamano, max(1, len(actual.quitables()) // 2))
    return mejor


def reducidos(p: raiz.Programa, entrega: entregas.Entrega, malos: list[veredictos.Veredicto],
              tiempo: float, quien: corredor.Corredor) -> dict[int, veredictos.Veredicto]:
    """The verdicts of the first few failing random dialogues (`primeros`) made short, by
    the id() of the long one's verdict, each short one with its dialogue on the screen
    (dialogos.DialogoEsperado.pantalla). Shrinking stops after a while: a program that
    hangs makes each try wait."""
    cortos = {}
    hasta = time.monotonic() + max(10.0, 3 * tiempo)
    for v in primeros(malos):
        cortos[id(v)] = reducir(p, entrega, v, tiempo, hasta, quien)
    nuevas = [c.dialogo for c in cortos.values()
              if c.dialogo.pantalla is None and explicacion.con_pantalla(c.dialogo, c.resultado)]
    lecturas = quien.ejecutar([dialogo.lecturas(p, d.args, d.entrada) for d in nuevas]) if nuevas else []
    for d, r in zip(nuevas, lecturas):
        d.pantalla = dialogo.de_lecturas(d.entrada, dialogo.ejecutada(p, r))
        if d.pantalla is None:
            d.pantalla = dialogo.sin_lecturas(p, d.args, d.entrada, r, quien)
    return cortos
