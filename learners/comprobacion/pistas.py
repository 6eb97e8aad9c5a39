"""The compiler's warnings that often explain a wrong dialogue (a scanf argument without
«&», a format that does not match its argument, a variable used before it has a value,
...), each told as one Spanish sentence beside the failing dialogues. They are read from
GCC's diagnostics as JSON: each has its option, its locations and its message."""

from collections.abc import Callable
import re

from learners.casos import cases

_CITA = re.compile(r"[‘'«“\"]([^’'»”\"]+)[’'»”\"]")


def _citado(d):
    """The first quoted name of a message (a variable, a function), or None."""
    m = _CITA.search(d.get("message", ""))
    return cases.escape(m.group(1).encode(), names={}) if m else None


def _trozo(d, linea_de_la_fuente, k, hasta_el_final=False):
    """The source text of location k of a diagnostic, from its start to its caret (or to
    the end of its line)."""
    ubicaciones = d.get("locations") or []
    if k >= len(ubicaciones):
        return None
    caret = ubicaciones[k].get("caret", {})
    inicio = ubicaciones[k].get("start", caret)
    linea = linea_de_la_fuente(caret.get("line"))
    if linea is None or caret.get("line") != inicio.get("line"):
        return None
    fin = None if hasta_el_final else int(caret.get("byte-column", 1))
    return linea[int(inicio.get("byte-column", 1)) - 1:fin].decode("utf-8", "replace")


def _formato(d, linea_de_la_fuente):
    ubicaciones = d.get("locations") or []
    tipos = [u.get("label") for u in ubicaciones[:2]]
    if len(tipos) < 2 or not all(tipos):
        return "un formato de printf o scanf no es el del tipo de su argumento"
    esperado, real = tipos
    directiva = _trozo(d, linea_de_la_fuente, 0) or "el formato"
    if esperado.endswith("*") and "*" not in real and "[" not in real:
        return (f"«{directiva}» necesita la dirección de la variable y recibe su valor ({real}): "
                "¿falta «&» en scanf?")
    if "(*)[" in real:
        return f"«{directiva}» recibe «&» ante un vector, cuyo nombre ya es su dirección: ¿sobra «&»?"
    if real.endswith("*") and not esperado.endswith("*") and "*" not in esperado:
        return f"«{directiva}» necesita un valor ({esperado}) y recibe una dirección: ¿sobra «&» en printf?"
    return f"«{directiva}» es para {esperado} y su argumento es {real}: ¿es ese el formato de su tipo?"


def _sin_valor(d, linea_de_la_fuente):
    nombre = _citado(d)
    return (f"«{nombre}» se usa antes de tener un valor" if nombre
            else "una variable se usa antes de tener un valor")


def _asignacion(d, linea_de_la_fuente):
    """-Wparentheses warns of several things; only an assignment used as a condition
    (its caret on the variable assigned) is told."""
    resto = _trozo(d, linea_de_la_fuente, 0, hasta_el_final=True)
    if resto is None or not re.match(r"[\w.\[\]]+\s*=(?!=)", resto):
        return None
    return "un «=» (asignar) en una condición: ¿querías «==» (comparar)?"


def _sin_declarar(d, linea_de_la_fuente):
    nombre = _citado(d) or "una función"
    return f"«{nombre}» se usa sin declararla: ¿falta su #include o está mal escrita?"


PISTAS = {
    "-Wformat=": _formato,
    "-Wformat-extra-args": lambda d, c: "printf o scanf recibe más argumentos que formatos",
    "-Wuninitialized": _sin_valor,
    "-Wmaybe-uninitialized": _sin_valor,
    "-Wparentheses": _asignacion,
    "-Wimplicit-function-declaration": _sin_declarar,
    "-Wreturn-type": lambda d, c: "una función que devuelve un valor puede acabar sin «return»",
    "-Wimplicit-fallthrough=": lambda d, c: "un «case» sigue en el siguiente: ¿falta un «break»?",
    "-Wempty-body": lambda d, c: "un «;» justo tras la condición deja vacío el cuerpo del if",
    "-Wmisleading-indentation": lambda d, c: ("el sangrado hace creer que una línea va dentro del "
                                              "if o del bucle, y no va: ¿faltan llaves?"),
    "-Wsequence-point": lambda d, c: ("una variable se cambia y se usa en la misma expresión "
                                      "(como i = i++): su resultado no está definido"),
    "-Wunused-value": lambda d, c: "una instrucción que no hace nada: ¿«==» donde iba «=»?",
    "-Wdiv-by-zero": lambda d, c: "una división entre cero",
}


def frase(d: dict, linea_de_la_fuente: Callable[[int], bytes | None]) -> str | None:
    """The sentence of one of GCC's warnings, or None when it tells nothing of a dialogue;
    `linea_de_la_fuente(n)` gives line n of the source (bytes, no newline) or None."""
    pista = PISTAS.get(d.get("option"))
    return pista(d, linea_de_la_fuente) if pista else None
