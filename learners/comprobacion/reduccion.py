"""A failing random dialogue made short before it is shown: its removable steps (a menu
choice, a refused answer) taken out while it stays valid and still fails."""

import time

from learners.casos import dialogo
from learners.casos import dialogos
from learners.casos import raiz
from learners.comprobacion import diferencias
from learners.comprobacion import entregas
from learners.comprobacion import veredictos
from learners.ejecucion import corredor
from learners.ejecucion import limites


def reducir(p: raiz.Programa, entrega: entregas.Entrega, prueba: dialogos.DialogoEsperado,
            tiempo: float, hasta: float, quien: corredor.Corredor,
            comparacion: diferencias.Comparacion = diferencias.EXACTA) -> dialogos.DialogoEsperado:
    """A failing random dialogue made as short as it stays valid and failing: runs of its
    removable steps (a menu choice, a refused answer) are taken out, halves first, while it
    still fails and the reference still ends by itself. The candidates of one size run all
    at once; past `hasta` (a time.monotonic() value), a round in which a try was stopped at
    the time limit ends the search with the shortest so far. A search whose tries all end
    by themselves goes on to its end however busy the machine: what is shown is the same."""
    actual, mejor = prueba.origen, prueba
    tamano = max(1, len(actual.quitables()) // 2)
    while tamano >= 1:
        quitables = actual.quitables()
        candidatos = [actual.sin(quitables[i : i + tamano]) for i in range(0, len(quitables), tamano)]
        nuevas = [dialogos.DialogoEsperado(prueba.nombre, prueba.tipo, c.args, c.entrada(), b"", 0, True, c,
                                 prueba.semilla)
                  for c in candidatos]
        referencias = dialogo.de_referencia(
            p, [dialogo.peticion(p, c.args, c.entrada() + fin) for c in candidatos for fin in (b"", b"x\n")],
            quien)
        suyos = quien.ejecutar([veredictos.ejecutable_de(entrega.ruta, entrega.argumentos, p.nombre, n, tiempo,
                                                         comparacion) for n in nuevas])
        if time.monotonic() >= hasta and any(r.limite == limites.TIEMPO for r in suyos + referencias):
            break
        abiertas = dialogos.abiertas(p, candidatos, [r.salida for r in referencias[::2]], quien)
        for k, (nueva, suya) in enumerate(zip(nuevas, suyos)):
            ref, mas = referencias[2 * k], referencias[2 * k + 1]
            nueva.salida, nueva.estado, nueva.elecciones = ref.salida, ref.estado, abiertas[k]
            if ref.salida == mas.salida and veredictos.motivo(nueva, suya, tiempo, comparacion):
                actual, mejor = nueva.origen, nueva
                break
        else:
            tamano //= 2
            continue
        tamano = min(tamano, max(1, len(actual.quitables()) // 2))
    return mejor


def reducidos(p: raiz.Programa, entrega: entregas.Entrega, malos: list[veredictos.Veredicto],
              tiempo: float, quien: corredor.Corredor) -> dict[int, veredictos.Veredicto]:
    """The verdicts of the first few failing random dialogues made short (the first few
    are enough), by the id() of the long one's verdict. Shrinking stops after a while once
    tries wait for the time limit: a program that hangs makes each of them wait."""
    cortos = {}
    hasta = time.monotonic() + max(10.0, 3 * tiempo)
    for v in [v for v in malos if v.dialogo.aleatoria][:3]:
        corta = reducir(p, entrega, v.dialogo, tiempo, hasta, quien, v.comparacion)
        r = veredictos.comprobar(p, entrega.ruta, entrega.argumentos, [corta], tiempo, quien, v.comparacion)[0]
        cortos[id(v)] = r if not r.pasa else v
    return cortos
