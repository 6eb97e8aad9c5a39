"""`comprobar --json`: one line of JSON per submission, the same whether it was checked
alone or in a class: a verdict per dialogue, the isolation the runs had and, for a
source, what preparing it gave.

A source says `compiled`: true or false for C and C++, null for Python (nothing is
compiled). A source that does not compile has its `compiler_errors`; one that compiled
and fails some dialogue has its `compiler_warnings` (the hints that may explain it, as
the text shows them beside each failing dialogue: never when every dialogue passes). A
submission that cannot be checked at all has its `error` instead of cases; one whose
runs spent the submission's total time says `budget_reached`. A dialogue stopped by its
time (or the submission's) has the `output` it had written by then. A dialogue passed
with another answer than the reference program's, one the exercise allows as well
(where it leaves a choice open), says `other_choice`: true. With `--similitud`, each says
what other submissions are `similar` to it (null when it was not compared: no source)."""

import json
from typing import TextIO

from learners.casos import cases
from learners.comprobacion import entregas
from learners.comprobacion import pedido
from learners.comprobacion import veredictos
from learners.ejecucion import corredor
from learners.ejecucion import limites


def escribir(linea: dict, flujo: TextIO) -> None:
    """One report line on `flujo`, its texts as they are (UTF-8)."""
    print(json.dumps(linea, ensure_ascii=False), file=flujo)


def linea(pedida: pedido.Pedido, e: entregas.Entrega, aislamiento: corredor.Aislamiento) -> dict:
    """The line of one submission, once checked."""
    p = pedida.programa
    linea = {"program": p.nombre, "executable": e.visible, "passed": e.pasa}
    if e.error:
        return linea | {"error": e.error, "isolation": aislamiento.json()}
    linea |= {"seed": pedida.semilla if pedida.aleatorio else None, "isolation": aislamiento.json(),
              "cases": [_caso(p, v) for v in e.veredictos]}
    if e.fuente:
        linea["compiled"] = e.compila
        if e.compila is False:
            linea["compiler_errors"] = list(e.errores)
        elif e.compila and not e.pasa:
            linea["compiler_warnings"] = list(e.avisos)
    if e.sin_presupuesto:
        linea["budget_reached"] = True
    if pedida.similitud:
        # The others like it, each stretch as the lines [first, last] in it and in the other.
        linea["similar"] = None if e.similares is None else [
            {"executable": s.otra, "similarity": s.similitud,
             "matches": [{"lines": list(suyas), "other_lines": list(otras)} for suyas, otras in s.tramos]}
            for s in e.similares]
    return linea


def _caso(p, v: veredictos.Veredicto):
    caso = {"program": p.nombre, "case": v.dialogo.nombre, "kind": v.dialogo.tipo,
            "passed": v.pasa, "reason": v.motivo}
    if v.otra_eleccion:
        caso["other_choice"] = True
    if v.dialogo.aleatoria:
        # A random dialogue has no case to look it up in: its input, escaped as in a case.
        caso["input"] = cases.escape(v.dialogo.entrada)
        caso["args"] = [cases.escape(a) for a in v.dialogo.args]
    if v.resultado.limite in (limites.TIEMPO, limites.PRESUPUESTO):
        # Stopped by time: what it had written by then, escaped as in a case.
        caso["output"] = cases.escape(v.resultado.salida)
    return caso
