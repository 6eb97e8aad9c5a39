"""The lines that explain one failed dialogue: its verdict, what stopped the run, the
last of its standard error, the dialogue on the screen up to the first difference, the
expected and the written lines with a caret under that difference, and a hint."""

from learners.casos import cases
from learners.casos import dialogo
from learners.casos import raiz
from learners.comprobacion import diferencias
from learners.comprobacion import veredictos
from learners.ejecucion import corredor
from learners.ejecucion import limites

LINEAS_DE_CONTEXTO = 12   # screen lines of the dialogue shown before a difference
LINEAS_DESPUES = 3        # lines shown after the differing one
LINEAS_DE_ERRORES = 8     # last lines of standard error shown

def lineas(p: raiz.Programa, v: veredictos.Veredicto, tiempo: float, estilo: str,
           quien: corredor.Corredor, avisos: list[str] = ()) -> list[str]:
    """The lines that explain one failed dialogue; `avisos`, the compiler's warnings that
    may explain it (lines of entregas.Entrega.avisos), go after them."""
    return _explicacion(p, v, tiempo, estilo, quien) + [f"  Aviso del compilador: {a}" for a in avisos]


def pista(v: veredictos.Veredicto) -> str | None:
    """The hint of a failed dialogue, when there is one: what its first difference
    suggests, else what its exit status does. None when a limit, a signal or an error
    stopped it: its output is cut short for that reason, and its verdict says so."""
    prueba, r, salida = v.dialogo, v.resultado, v.salida
    if r.error or not r.termino:
        return None
    i = diferencias.primera(prueba.salida, salida)
    texto = diferencias.pista(prueba.salida, salida, i) if i is not None else None
    if texto is None and v.comparacion.estado and r.estado != prueba.estado:
        texto = diferencias.pista_de_estado(prueba.estado, r.estado)
    return texto


def _explicacion(p, v, tiempo, estilo, quien):
    prueba, r = v.dialogo, v.resultado
    lineas = [f"✗ {prueba.nombre} ({prueba.etiqueta}): {v.motivo}"]
    if prueba.aleatoria:
        if prueba.args:
            lineas.append("  Argumentos: " + " ".join(f'"{cases.escape(a)}"' for a in prueba.args))
        lineas.append(f'  Entrada: "{cases.escape(prueba.entrada)}"')
    if r.error:
        return lineas
    lineas += limites.explicacion(r, tiempo)
    if r.limite == limites.PRESUPUESTO:
        return lineas  # what it did before is not what it would have done
    # What it wrote on standard error when it did not end as expected (a traceback).
    if r.errores and (not r.termino or r.estado != prueba.estado):
        lineas.append("  Lo último que escribió en la salida de errores:")
        ultimas = cases.lines(r.errores)
        if len(ultimas) > LINEAS_DE_ERRORES or r.errores_cortados:
            lineas.append("  │ …")
        lineas += ["  │ " + diferencias.ventana(diferencias.visible(t)) for t in ultimas[-LINEAS_DE_ERRORES:]]
    i = diferencias.primera(prueba.salida, v.salida)
    if i is None:
        if r.termino and r.estado != prueba.estado:
            lineas.append("  La salida es la esperada. Pista: " + pista(v))
        return lineas
    inicio = diferencias.inicio_de_linea(prueba.salida, i)
    conversacion = dialogo.entrelazar(p, prueba.args, prueba.entrada, quien)
    pantalla = dialogo.pantalla(conversacion.salida_hasta(inicio), estilo)
    if pantalla:
        vistas = pantalla.split("\n")
        if vistas[-1] == "":
            vistas.pop()
        if len(vistas) > LINEAS_DE_CONTEXTO:
            vistas = ["…"] + vistas[-LINEAS_DE_CONTEXTO:]
        lineas.append("  El diálogo hasta ahí" + (" (lo que se escribe, en negrita):" if estilo == "terminal" else ":"))
        lineas += ["  │ " + t for t in vistas]
    columna = diferencias.columna(prueba.salida[inicio:], i - inicio)
    for titulo, datos in (("Se esperaba", prueba.salida), ("Tu programa escribe", v.salida)):
        lineas.append(f"  {titulo}:")
        trozos = diferencias.lineas_desde(datos, inicio, LINEAS_DESPUES + 1)
        desde = diferencias.desde_donde(columna)
        for k, trozo in enumerate(trozos or [b""]):
            lineas.append("  │ " + diferencias.ventana(diferencias.visible(trozo), desde))
            if k == 0:
                lineas.append("  │ " + " " * (columna - desde + (len(diferencias.CORTE) if desde else 0))
                             + diferencias.PUNTERO)
    texto = pista(v)
    if texto:
        lineas.append(f"  Pista: {texto}")
    return lineas
