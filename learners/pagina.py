"""What the page asks of the learners' tools, run in it by Pyodide through the page's
runner (`ejecucion.navegador`): a check, as `ejercicios comprobar` makes it, or one
source compiled, with what the checker would say of it and each of the compiler's
diagnostics with its hint, for the editor."""

from collections.abc import Callable
import contextlib
import io
import os
import signal

from learners import ejercicios
from learners.comprobacion import entregas
from learners.comprobacion import fuentes
from learners.comprobacion import pistas
from learners.ejecucion import corredor
from learners.ejecucion import ejecucion
from learners.ejecucion import limites
from learners.ejecucion import navegador


def atender(pedido, quien: navegador.Navegador) -> dict:
    """`comprobar` runs `ejercicios ARGV...` in the request's folder (its status and what
    it wrote); `compilar` compiles one source."""
    os.chdir(pedido["cwd"])
    if pedido["call"] == "compilar":
        return _compilar(pedido["argv"][0], quien)
    salida, errores = io.StringIO(), io.StringIO()
    with contextlib.redirect_stderr(errores):
        estado = ejercicios.main(list(pedido["argv"]), lambda: contextlib.nullcontext(quien), salida)
    return {"estado": estado, "salida": salida.getvalue(), "errores": errores.getvalue()}


class _Anotado:
    """A runner that keeps the results of the runs it made through `quien`."""

    def __init__(self, quien: corredor.Corredor):
        self.quien = quien
        self.resultados: list[ejecucion.Resultado] = []
        self.aislamiento, self.referencia = quien.aislamiento, quien.referencia
        self.terminal, self.presupuestos = quien.terminal, quien.presupuestos

    def ejecutar(self, peticiones: list[ejecucion.Peticion], avance: Callable[[int], None] | None = None,
                 grupos: list[corredor.Grupo | None] | None = None,
                 despues: corredor.Despues | None = None) -> list[ejecucion.Resultado]:
        resultados = self.quien.ejecutar(peticiones, avance, grupos, despues)
        self.resultados += resultados
        return resultados


def _compilar(nombre: str, quien: corredor.Corredor) -> dict:
    def linea(numero):
        with open(nombre, "rb") as f:
            lineas = f.read().split(b"\n")
        return lineas[numero - 1].rstrip(b"\r") if 0 < numero <= len(lineas) else None

    anotado = _Anotado(quien)
    with fuentes.carpeta() as carpeta:
        (e,) = fuentes.preparar([entregas.Entrega(nombre)], carpeta, anotado)
        programa = navegador.leer(e.ruta) if e.compila and e.ruta else b""
    diagnosticos = []
    if anotado.resultados:
        leidos, _ = pistas.de_clang(anotado.resultados[0].errores, linea)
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
