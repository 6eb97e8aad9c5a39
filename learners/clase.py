"""`ejercicios comprobar --varios`: a class's submissions checked in one run."""

import comprobar
import informes


def comprobar_clase(pedido, pruebas):
    p = pedido.programa
    estado = 0
    for entrega in pedido.entregas:
        if entrega.error:
            estado = 2
            informes._no_se_comprueba(pedido, entrega)
            continue
        veredictos = comprobar.comprobar(p, entrega.ruta, entrega.argumentos, pruebas, pedido.tiempo)
        if any(not v.pasa for v in veredictos):
            estado = max(estado, 1)
        informes._informar(pedido, entrega, veredictos)
    return estado
