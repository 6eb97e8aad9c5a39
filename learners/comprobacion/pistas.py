"""The compiler's warnings that often explain a wrong dialogue (a scanf argument without
«&», a format that does not match its argument, a variable used before it has a value,
...), each told as one Spanish sentence beside the failing dialogues. They are read from
GCC's diagnostics as JSON: each has its option, its locations and its message. Clang's,
which are text, are read into the same form (`de_clang`), its options named as GCC's
(`CLANG`), its columns counted as GCC's, so that one table gives the same sentences for
both. Clang's most common errors, which it says in English only, get a Spanish sentence
too (`ERRORES_CLANG`), for the page's list of the compiler's messages."""

from collections.abc import Callable
import re
import unicodedata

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


# Clang's options (and, for -Wformat, the kind of message) that tell what one of GCC's
# does: the option GCC would have named.
CLANG = {
    "-Wformat": "-Wformat=",
    "-Wformat-insufficient-args": "-Wformat=",
    "-Wsometimes-uninitialized": "-Wmaybe-uninitialized",
    "-Wconditional-uninitialized": "-Wmaybe-uninitialized",
    "-Wimplicit-fallthrough": "-Wimplicit-fallthrough=",
    "-Wunsequenced": "-Wsequence-point",
    "-Wunused-comparison": "-Wunused-value",
    "-Wdivision-by-zero": "-Wdiv-by-zero",
}
# file:line:column:{ranges}: kind: message [-Woption,...]
_LINEA_CLANG = re.compile(r"^(?P<fichero>.+?):(?P<linea>\d+):(?P<columna>\d+):(?P<rangos>(?:\{[\d:-]+\})*):?"
                          r" (?P<tipo>warning|error|fatal error|note): (?P<mensaje>.*?)"
                          r"(?: \[(?P<opciones>-W[^\]]+)\])?$")
_RANGO = re.compile(r"\{(\d+):(\d+)-(\d+):(\d+)\}")
_TIPOS = re.compile(r"format specifies type '([^']+)' but the argument has type '([^']+)'")
_DIRECTIVA = re.compile(rb"%[-+ #0']*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|L|q|j|z|t)?[a-zA-Z%]")


def columna_de_gcc(linea: bytes, byte: int) -> int:
    """The column GCC tells of the byte at `byte` (from 1) of a source line: counted in
    characters as they show (its -fdiagnostics-column-unit=display, the default), a tab
    to the next multiple of 8, a wide character two, a combining one none, a byte that
    is not UTF-8 one."""
    texto = linea[:max(0, byte - 1)].decode("utf-8", "replace")
    columna = 0
    for c in texto:
        if c == "\t":
            columna += 8 - columna % 8
        elif unicodedata.combining(c) or unicodedata.category(c) == "Cf":
            continue
        else:
            columna += 2 if unicodedata.east_asian_width(c) in "WF" else 1
    return columna + 1


def _punto(fichero, linea, columna, fuente=None):
    """A location as GCC's JSON has it, from clang's (whose columns count bytes)."""
    mostrada = columna_de_gcc(fuente, columna) if fuente is not None else columna
    return {"file": fichero, "line": linea, "column": mostrada, "byte-column": columna}


def de_clang(texto: bytes, linea_de_la_fuente: Callable[[int, str], bytes | None]) -> tuple[list[dict], bytes]:
    """Clang's diagnostics (printed with -fdiagnostics-print-source-range-info and no
    caret lines) as GCC's JSON has them, each note kept in its warning's `notas`, and
    the rest of what it wrote (the linker's messages); `linea_de_la_fuente(n, fichero)`
    is line n of the file a diagnostic names (a program's several sources each its own)."""
    diagnosticos: list[dict] = []
    resto = b""
    for cruda in cases.lines(texto):
        m = _LINEA_CLANG.match(cruda.decode("utf-8", "replace").rstrip("\r\n"))
        if not m:
            if not re.match(rb"\d+ (warning|error)s? generated\.|In file included from ", cruda):
                resto += cruda
            continue
        linea, columna = int(m["linea"]), int(m["columna"])
        fuente = linea_de_la_fuente(linea, m["fichero"])
        caret = _punto(m["fichero"], linea, columna, fuente)
        opcion = ([o for o in (m["opciones"] or "").split(",") if o != "-Werror"] or [None])[-1]
        d: dict = {"kind": m["tipo"], "message": m["mensaje"], "option": CLANG.get(opcion, opcion),
             "locations": [{"caret": caret}], "notas": []}
        if m["tipo"] == "note":
            if diagnosticos:
                diagnosticos[-1]["notas"].append(d)
            continue
        rangos = [tuple(map(int, r)) for r in _RANGO.findall(m["rangos"])]
        tipos = _TIPOS.search(m["mensaje"])
        if d["option"] == "-Wformat=" and tipos:
            # GCC's two locations: the directive (labelled with the type it wants) and
            # the argument (with the type it has).
            for l1, c1, _, _ in rangos:
                directiva = _DIRECTIVA.match(fuente or b"", c1 - 1) if l1 == linea else None
                if directiva:
                    d["locations"] = [{"start": _punto(m["fichero"], linea, c1, fuente),
                                       "caret": _punto(m["fichero"], linea, directiva.end(), fuente),
                                       "label": tipos[1]},
                                      {"caret": caret, "label": tipos[2]}]
                    break
        elif rangos and rangos[0][0] == linea:
            d["locations"][0]["start"] = _punto(m["fichero"], linea, rangos[0][1], fuente)
        diagnosticos.append(d)
    for d in diagnosticos:
        # Where clang put it, beside its own message (the page's list of them), before
        # it goes where GCC would have put it (the checker's report).
        d["de_clang"] = d["locations"][0]["caret"]
        _como_gcc(d, linea_de_la_fuente)
    return diagnosticos, resto


def _como_gcc(d, linea_de_la_fuente):
    """Where clang and GCC put a warning on different lines, GCC's line: a fall-through
    is told at the statement that falls through, not at the next label; a misleading
    indentation at its if (clang's note), not at the statement."""
    caret = d["locations"][0]["caret"]
    if d["option"] == "-Wmisleading-indentation" and d["notas"]:
        d["locations"] = d["notas"][0]["locations"]
    elif d["option"] == "-Wimplicit-fallthrough=":
        n = caret["line"]
        antes = linea_de_la_fuente(n, caret["file"]) or b""
        if not antes[:caret["byte-column"] - 1].strip():
            while n > 1:
                n -= 1
                texto = (linea_de_la_fuente(n, caret["file"]) or b"").strip()
                if texto and not texto.startswith((b"//", b"/*", b"*")):
                    break
            d["locations"] = [{"caret": {**caret, "line": n, "column": 1, "byte-column": 1}}]


def _cabecera(m):
    nombre = m[1]
    if not nombre.endswith(".h"):
        return (f"<{nombre}> es de C++, y este programa se compila como C: en C, printf y scanf "
                "vienen de <stdio.h>; un programa en C++ (un fichero .cpp) se comprueba con "
                "«ejercicios comprobar» en tu ordenador")
    return f"no hay ninguna cabecera <{nombre}>: ¿está bien escrito su nombre? (<stdio.h>, <math.h>…)"


# Clang's most common errors, which it says in English only: a Spanish sentence for each,
# by its message.
ERRORES_CLANG = [
    (re.compile(r"expected ';' in 'for'"),
     lambda m: "los paréntesis de un for llevan dos «;»: for (inicio; condición; paso)"),
    (re.compile(r"expected ';'"),
     lambda m: "falta un «;»: cada instrucción y cada declaración acaban en «;»"),
    (re.compile(r"use of undeclared identifier '([^']+)'"),
     lambda m: (f"«{m[1]}» no está declarada: ¿falta declararla antes (como int {m[1]};) o está "
                "mal escrita? C distingue las mayúsculas de las minúsculas")),
    (re.compile(r"'([^']+)' file not found"), _cabecera),
    (re.compile(r"extraneous closing brace"),
     lambda m: "sobra esta «}»: cierra una llave que no se abrió (¿se cerró antes la función?)"),
    (re.compile(r"^expected identifier or '\('$"),
     lambda m: "esto queda fuera de toda función: ¿la cerró antes una «}» de más?"),
]


def _de_error(d):
    for patron, pista in ERRORES_CLANG:
        m = patron.search(d.get("message", ""))
        if m:
            return pista(m)
    return None


# What the linker says when the program has no function main: GNU ld's, in English and
# in Spanish; lld's (clang's, and the page's), which may name the C library's own caller
# of main.
_SIN_MAIN = re.compile(rb"(undefined reference to|referencia a) `main'|undefined symbol: _*main(_void|_argc_argv)?\b")
# How a program begins, in each language as the messages name it.
MAIN = {"C": "int main(void)", "C++": "int main()"}


def sin_main(texto: bytes, lenguaje: str) -> str | None:
    """The hint of a link that found no function main (`texto`: what the linker said), or
    None; `lenguaje` as the messages name it ("C", "C++")."""
    if not _SIN_MAIN.search(texto):
        return None
    return f"no hay función main: un programa en {lenguaje} empieza en {MAIN.get(lenguaje, MAIN['C'])} {{ … }}"


def frase(d: dict, linea_de_la_fuente: Callable[[int], bytes | None]) -> str | None:
    """The sentence of one of GCC's warnings, or None when it tells nothing of a dialogue;
    of one of clang's errors, or None when it is not a common one; `linea_de_la_fuente(n)`
    gives line n of the source (bytes, no newline) or None."""
    if d.get("kind") in ("error", "fatal error"):
        return _de_error(d)
    opcion = d.get("option")
    pista = PISTAS.get(opcion) if opcion else None
    return pista(d, linea_de_la_fuente) if pista else None
