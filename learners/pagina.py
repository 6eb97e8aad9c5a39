"""What the page asks of the learners' tools, run in it by Pyodide through the page's
runner (`ejecucion.navegador`): a check, as `ejercicios comprobar` makes it, or one
source compiled, with what the checker would say of it and each of the compiler's
diagnostics with its hint, for the editor. A check in text gives as well each failing
dialogue its report explains, as data the page draws (`dialogos`)."""

import contextlib
import io
import os
import signal

from learners import ejercicios
from learners.casos import dialogo
from learners.comprobacion import diferencias
from learners.comprobacion import entregas
from learners.comprobacion import explicacion
from learners.comprobacion import fuentes
from learners.comprobacion import informe_texto
from learners.comprobacion import pistas
from learners.ejecucion import limites
from learners.ejecucion import navegador


def atender(pedido, quien: navegador.Navegador) -> dict:
    """`comprobar` runs `ejercicios ARGV...` in the request's folder (its status and what
    it wrote); `compilar` compiles one source."""
    os.chdir(pedido["cwd"])
    if pedido["call"] == "compilar":
        return _compilar(pedido["argv"][0], quien)
    salida, errores = io.StringIO(), io.StringIO()
    with contextlib.redirect_stderr(errores), _informados() as informados:
        estado = ejercicios.main(list(pedido["argv"]), lambda: contextlib.nullcontext(quien), salida)
    vistos = [d for p, e, reducidos in informados for d in dialogos(p, e, reducidos)]
    return {"estado": estado, "salida": salida.getvalue(), "errores": errores.getvalue(), "dialogos": vistos}


@contextlib.contextmanager
def _informados():
    """The submissions whose report in text a check writes meanwhile, each as
    (pedido, entrega, reducidos), the report's own arguments."""
    informar, informados = informe_texto.informar, []

    def anotar(pedido, entrega, reducidos, flujo):
        informados.append((pedido, entrega, reducidos))
        informar(pedido, entrega, reducidos, flujo)

    informe_texto.informar = anotar
    try:
        yield informados
    finally:
        informe_texto.informar = informar


def dialogos(pedido, entrega, reducidos) -> list[dict]:
    """Each failure the report in text explains, in its order, as the page draws it beside
    that text: its verdict's line (`titulo`), the dialogues that fail the same (`iguales`),
    the lines that tell what stopped the run (`parada`), its hint and the compiler's
    warnings; and, where the report shows the dialogue, the expected output (`esperada`)
    and the program's (`escrita`) from a few lines before the first difference to a few
    after it (`columnas`)."""
    if entrega.compila is False:
        return []
    vistos = []
    for lineas, (v, *iguales) in informe_texto.explicadas(pedido, entrega, reducidos):
        r = v.resultado
        visto: dict = {"titulo": lineas[0].removeprefix("✗ "), "nombre": v.dialogo.nombre,
                       "iguales": [f"{o.dialogo.nombre} ({o.dialogo.etiqueta})" for o in iguales],
                       "args": [dialogo.texto(a) for a in v.dialogo.args],
                       "parada": [t.strip() for t in limites.explicacion(r, pedido.tiempo)],
                       "pista": explicacion.pista(v), "avisos": list(entrega.avisos),
                       "otra": v.esperada != v.dialogo.salida, "esperada": None, "escrita": None}
        if not r.error and r.limite != limites.PRESUPUESTO:
            visto["esperada"], visto["escrita"] = columnas(v)
        vistos.append(visto)
    return vistos


def columnas(v) -> tuple[dict, dict]:
    """The expected output and the program's, as the page shows them side by side: each
    from the start of the line explicacion.LINEAS_DE_CONTEXTO lines before the first
    difference to explicacion.LINEAS_DESPUES lines after it (the whole output when none
    differs), a list of `piezas` [typed, text] (the typed lines where the reference's
    dialogue on the screen has them, in the program's as far as it wrote the same), the
    difference's offset in the text of what was written (`diferencia`, None when none),
    its length and how it shows (`marca`: a blank, the end of a line or of the output
    made visible, as the report shows them), the number of the first line shown and
    whether lines were left out before or after."""
    esperada, salida = v.esperada, v.salida
    i = diferencias.primera(esperada, salida)
    linea = esperada.count(b"\n", 0, i) if i is not None else max(0, esperada.count(b"\n") - explicacion.LINEAS_DESPUES)
    desde = 0
    for _ in range(max(0, linea - explicacion.LINEAS_DE_CONTEXTO)):
        desde = esperada.find(b"\n", desde) + 1
    tecleadas = _tecleadas(v.dialogo, esperada)
    comun = len(esperada) if i is None else i
    return (_columna(esperada, desde, i, tecleadas),
            _columna(salida, desde, i, [(p, t) for p, t in tecleadas if p <= comun]))


def _tecleadas(prueba, esperada):
    """The typed lines of the reference's dialogue on the screen, each as (offset in its
    output, bytes), as far as `esperada` (another text the exercise allows) is the same."""
    hecho, tecleadas = 0, []
    for escrita, datos in (prueba.pantalla or dialogo.Dialogo()).piezas:
        if escrita:
            tecleadas.append((hecho, datos))
        else:
            hecho += len(datos)
    comun = diferencias.primera(prueba.salida, esperada)
    return [(p, t) for p, t in tecleadas if comun is None or p <= comun]


def _columna(datos, desde, i, tecleadas):
    """One output from offset `desde` with its typed lines, as `columnas` tells: to
    explicacion.LINEAS_DESPUES lines after the one that holds the difference at `i`, or
    to its end (but a few lines' width past the difference in a line without end)."""
    if i is None:
        hasta = len(datos)
    else:
        inicio = diferencias.inicio_de_linea(datos, i)
        hasta = inicio + sum(map(len, diferencias.lineas_desde(datos, inicio, explicacion.LINEAS_DESPUES + 1)))
        hasta = min(hasta, i + 8 * diferencias.ANCHO)
        while hasta < len(datos) and datos[hasta] & 0xC0 == 0x80:
            hasta += 1  # a character whole
    piezas, hecho = [], desde
    for p, t in tecleadas:
        if desde <= p <= hasta:
            if p > hecho:
                piezas.append([False, dialogo.texto(datos[hecho:p])])
            piezas.append([True, dialogo.pantalla([(True, t)])])
            hecho = p
    if hasta > hecho:
        piezas.append([False, dialogo.texto(datos[hecho:hasta])])
    columna = {"piezas": piezas, "linea": datos.count(b"\n", 0, desde) + 1,
               "antes": desde > 0, "despues": hasta < len(datos), "diferencia": None}
    if i is not None:
        fin = min(i + 1, len(datos))
        while fin < len(datos) and datos[fin] & 0xC0 == 0x80:
            fin += 1
        caracter = datos[i:fin]
        marca = diferencias.visible(caracter)
        columna |= {"diferencia": len(dialogo.texto(datos[desde:i])), "largo": len(dialogo.texto(caracter)),
                    "marca": marca if caracter in (b"", b"\n") else marca[:-len(diferencias.FIN)]}
    return columna


class _Anotado:
    """A runner that keeps the results of the runs it made."""

    def __init__(self, quien):
        self.quien, self.resultados = quien, []
        self.aislamiento, self.referencia = quien.aislamiento, quien.referencia

    def ejecutar(self, peticiones, avance=None, grupos=None):
        resultados = self.quien.ejecutar(peticiones, avance, grupos)
        self.resultados += resultados
        return resultados


def _compilar(nombre, quien):
    def linea(numero):
        with open(nombre, "rb") as f:
            lineas = f.read().split(b"\n")
        return lineas[numero - 1].rstrip(b"\r") if 0 < numero <= len(lineas) else None

    quien = _Anotado(quien)
    with fuentes.carpeta() as carpeta:
        (e,) = fuentes.preparar([entregas.Entrega(nombre)], carpeta, quien)
        programa = navegador.leer(e.ruta) if e.compila else b""
    diagnosticos = []
    if quien.resultados:
        leidos, _ = pistas.de_clang(quien.resultados[0].errores, linea)
        for d in leidos:
            caret = d["de_clang"]  # beside clang's message, where clang put it
            diagnosticos.append({"kind": d["kind"], "line": caret["line"], "column": caret["column"],
                                 "byte": caret["byte-column"], "message": d["message"],
                                 "hint": pistas.frase(d, linea)})
    return {"compila": bool(e.compila), "errores": e.errores or ([e.error] if e.error else []),
            "avisos": e.avisos, "diagnosticos": diagnosticos, "programa": programa,
            **_ejecucion()}


def _ejecucion() -> dict:
    """What the page's terminal needs to run a compiled program and tell how it ended, as
    the checker has it: its memory and guard's bytes, the signals a run may end by (each
    with its name and hint) and the time without reading or writing after which it is
    stopped (a dialogue's time)."""
    senales = {}
    for numero in (signal.SIGABRT, signal.SIGFPE, signal.SIGSEGV):
        nombre = limites.nombre_de_senal(numero)
        senales[int(numero)] = [nombre, limites.SENALES.get(nombre)]
    return {"memoria": navegador.MEMORIA, "guarda": navegador.GUARDA, "senales": senales,
            "inactivo": limites.TIEMPO_POR_DEFECTO}
