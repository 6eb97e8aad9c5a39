"""`comprobar`'s report, made of the checked submissions whichever way they were
checked: a JSON line each (`informe_json`), or in text the report of one submission
(`informe_texto`) or a class's table (`clase`), and with `--csv` the class's grade
sheet. The isolation it tells is the runner's, and the dialogues on the screen are
shown with its reference runs."""

from learners.clase import clase
from learners.comprobacion import informe_json
from learners.comprobacion import informe_texto
from learners.comprobacion import pedido
from learners.comprobacion import veredictos
from learners.ejecucion import corredor


def escribir(pedido: pedido.Pedido, quien: corredor.Corredor,
             reducidos: dict[int, veredictos.Veredicto]) -> None:
    """The report of the request's submissions, once checked; `reducidos`, a single
    check's failing random dialogues made short (reduccion.reducidos)."""
    if pedido.json:
        for entrega in pedido.entregas:
            informe_json.escribir(informe_json.linea(pedido, entrega, quien.aislamiento))
    elif pedido.varios:
        clase.tabla(pedido, pedido.entregas)
    else:
        informe_texto.informar(pedido, pedido.entregas[0], reducidos, quien)
    if pedido.csv:
        clase.hoja(pedido, pedido.entregas)
