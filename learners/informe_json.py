"""`comprobar --json`: one line of JSON per checked executable, with a verdict per
dialogue, the isolation the runs had and, for a source, what its compile gave."""

import json

import cases
import comprobar
import ejecucion
import entregas
import pedido
import raiz
import visibles


def escribir(linea: dict) -> None:
    """One report line on standard output, its texts as they are (UTF-8)."""
    print(json.dumps(linea, ensure_ascii=False))


def informe(p: raiz.Programa, nombre: str, veredictos: list[comprobar.Veredicto],
            semilla: str | None) -> dict:
    """The line of one executable, shown as `nombre`; `semilla` when random dialogues
    were checked."""
    return {
        "program": p.nombre,
        "executable": nombre,
        "passed": all(v.pasa for v in veredictos),
        "seed": semilla,
        "isolation": ejecucion.aislamiento().json(),
        "cases": [_caso(p, v) for v in veredictos],
    }


def _caso(p, v):
    caso = {"program": p.nombre, "case": v.prueba.nombre, "kind": v.prueba.tipo,
            "passed": v.pasa, "reason": v.motivo}
    if v.prueba.aleatoria:
        # A random dialogue has no case to look it up in: its input, escaped as in a case.
        caso["input"] = cases.escape(v.prueba.entrada)
        caso["args"] = [cases.escape(a) for a in v.prueba.args]
    return caso


def de_entrega(pedido: pedido.Pedido, entrega: entregas.Entrega,
               veredictos: list[comprobar.Veredicto]) -> dict:
    """The line of one submission checked alone: a source's says it compiled, and when a
    dialogue fails, the compiler's warnings."""
    linea = informe(pedido.programa, visibles.escapado(entrega.nombre), veredictos,
                    pedido.semilla if pedido.aleatorio else None)
    if entrega.fuente:
        linea["compiled"] = True
        if any(not v.pasa for v in veredictos):
            linea["compiler_warnings"] = entrega.avisos
    return linea


def no_compila(pedido: pedido.Pedido, entrega: entregas.Entrega) -> dict:
    """The line of a source that does not compile, with the compiler's first errors."""
    return {"program": pedido.programa.nombre, "executable": visibles.escapado(entrega.nombre),
            "passed": False, "compiled": False, "compiler_errors": entrega.errores,
            "isolation": ejecucion.aislamiento().json()}
