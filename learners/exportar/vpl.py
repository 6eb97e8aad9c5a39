"""An exercise's cases as a VPL `vpl_evaluate.cases` file, for one of VPL's two
evaluators: BIOTES, its default, or GIOTES, which reads most of BIOTES's files but not
its end markers and has its own.

VPL runs the program on a pseudo-terminal in canonical mode without echo, with
argument 0 `./vpl_test`; it writes the input a line at a time, then the end-of-file
character, and compares what the program wrote, carriage returns removed, with the
text between the quotes (a missing final newline there is tolerated). So each expected
output is what the reference program writes under those very conditions: it is run so
here. Its console prints one newline when the input ends at a terminal.

The format's multi-line values end at the next statement, and a line of input or
output that reads like one (`case = ...`) would end them early; so would the file's own
end of a value without a final newline. Then the whole file uses the end markers
(`input end`, `output end`), and every value ends at its marker.

GIOTES's form: a value that holds such a line is preceded by `multiline end = MARCA`
and ends at a line that is MARCA alone; GIOTES drops the blank after `=`, so one blank
always stands there; and it gives every line of an input its newline, so an input that
does not end in one cannot be written for it.
"""

from learners.casos import cases
from learners.casos import en_vpl

ARGUMENTO_0 = en_vpl.ARGUMENTO_0
ESPERA = en_vpl.ESPERA
EVALUADORES = ("biotes", "giotes")  # VPL's default evaluator first
# VPL gives each case the activity's maximum execution time over the number of cases,
# and with 1 s or less a case fails the whole evaluation («Global timeout»): 2 s a case.
SEGUNDOS_POR_CASO = 2


def tiempo_minimo(casos: int) -> int:
    """The least maximum execution time (s) a VPL activity with that many cases needs."""
    return SEGUNDOS_POR_CASO * casos


def aviso_de_tiempo(casos: int) -> str:
    return (f"la actividad VPL necesita un tiempo máximo de ejecución de al menos "
            f"{tiempo_minimo(casos)} s ({SEGUNDOS_POR_CASO} s por caso, {casos} casos): VPL lo reparte "
            "entre los casos, y si a cada uno le toca 1 s o menos la evaluación falla entera "
            "(«Global timeout»)")

# The statements of both evaluators, each as its reader writes a statement's name
# once normalized: BIOTES keeps the letters, GIOTES the words one blank apart.
_SENTENCIAS = ("case", "input", "input end", "output", "output end", "grade reduction",
               "fail message", "fail output message", "pass message", "timeout message",
               "fail exit code message", "program to run", "program arguments",
               "expected exit code", "variation", "time limit", "multiline end",
               "final report message", "case title format", "fail mark", "pass mark",
               "error mark", "timeout mark")
_BIOTES = {s.replace(" ", "") + "=" for s in _SENTENCIAS}
_GIOTES = {s + "=" for s in _SENTENCIAS}


def _parece_sentencia(linea):
    """Whether either evaluator would take this line for one of its statements."""
    antes, igual, _ = linea.partition(b"=")
    if not igual:
        return False
    texto = antes.decode("latin-1")
    letras = "".join(c for c in texto if c.isascii() and c.isalpha()).lower()
    palabras = " ".join(texto.split()).lower()
    return letras + "=" in _BIOTES or palabras + "=" in _GIOTES


def sin_salto_final(caso: cases.Case) -> bool:
    """Whether the case's input ends without a newline, which GIOTES adds."""
    return bool(caso.input) and not caso.input.endswith(b"\n")


def _marca(textos):
    marca = "@@FIN@@"
    n = 0
    while any(marca.encode() in t for t in textos):
        n += 1
        marca = f"@@FIN{n}@@"
    return marca


def _necesita_marcas(entrada, salida):
    if entrada and not entrada.endswith(b"\n"):
        return True
    lineas = entrada.split(b"\n")[1:] + (b'"' + salida + b'"').split(b"\n")[1:]
    return any(_parece_sentencia(linea) for linea in lineas)


def _argumento(a):
    comilla = '"' if b'"' not in a else "'"
    return comilla + a.decode("utf-8", "surrogateescape") + comilla


def _porcentaje(n):
    return f"{100 / n:.6g}%"


CABECERA = {
    "biotes": "Para el evaluador por defecto de VPL (BIOTES); para GIOTES, "
              "«ejercicios exportar vpl --evaluador giotes».",
    "giotes": "Para GIOTES: en la actividad VPL, GIOTES como evaluador.",
}
# What each evaluator grades otherwise than «ejercicios comprobar» (said after the header).
DIFERENCIAS = {
    "biotes": ["Lo que BIOTES no comprueba: el estado de salida. Da por bueno un caso si acierta la "
               "salida o el estado, así que un estado 0 escrito aprobaría cualquier salida de un "
               "programa que acabe bien, y no se escribe: un programa que acaba con «return 1» pasa "
               "si su salida es la esperada.",
               "VPL compara lo que el programa escribe en un terminal, con su salida de errores: un "
               "«system(\"pause\")» escribe «sh: 1: pause: not found» y el caso falla.",
               "«ejercicios comprobar --como-vpl» califica como este fichero (salvo por el tiempo de "
               "cada caso: man ejercicios)."],
    "giotes": ["Cada caso exige su estado de salida además de la salida (un estado negativo; para "
               "el 0, un -1 y después un 0, que conserva ese modo).",
               "VPL compara lo que el programa escribe en un terminal, con su salida de errores: un "
               "«system(\"pause\")» escribe «sh: 1: pause: not found» y el caso falla."],
}


def fichero(elegidos: list[tuple[cases.Case, bytes]], comentarios: list[str],
            evaluador: str = "biotes") -> str:
    """The file's text (str, its bytes that are not UTF-8 as surrogates) for the cases
    `elegidos`, each (case, expected output), in the evaluator's form; `comentarios` go
    at the top, where both evaluators take a line starting with `#` and holding no `=`
    for a comment."""
    tiempo = aviso_de_tiempo(len(elegidos))
    comentarios = ([comentarios[0], CABECERA[evaluador], tiempo[0].upper() + tiempo[1:] + "."]
                   + DIFERENCIAS[evaluador] + comentarios[1:])
    sin_salto = [c.name for c, salida in elegidos if not salida.endswith(b"\n")]
    if sin_salto:
        # Both evaluators' exact text takes one more final newline than expected.
        comentarios.append("Lo que VPL no comprueba: en " + ", ".join(sin_salto) + ", cuya salida no "
                           "acaba en un salto de línea, da por buena también la que acaba en uno.")
    abiertos = [c.name for c, salida in elegidos if not _salidas(c, salida)[1]]
    if abiertos:
        comentarios.append("Donde el enunciado deja elegir, cada texto que permite es una salida más del "
                           "caso; en " + ", ".join(abiertos) + ", donde permite cualquier salida desde un "
                           "punto, VPL solo da por buena la del programa de referencia.")
    if evaluador == "giotes":
        return _fichero_giotes(elegidos, comentarios)
    return _fichero_biotes(elegidos, comentarios)


def _salidas(caso, salida):
    """The outputs the case's file gives (the reference's, as VPL sees it, then each
    other one the exercise allows as a text; any one passes), and whether they are all
    the exercise allows."""
    otras, abierta = cases.outputs(caso.output, caso.choices)
    if len(otras) == 1 or not salida.startswith(caso.output):
        return [salida], len(otras) == 1 and not abierta
    resto = salida[len(caso.output):]  # the console's newline at a terminal's end of input
    return [salida] + [o + resto for o in otras[1:]], not abierta


def _texto(b):
    return b.decode("utf-8", "surrogateescape")


def _comentarios(comentarios):
    return [f"# {c}".replace("=", "\uff1d") for c in comentarios]


def _sentencias_del_caso(caso, n, evaluador):
    """The statements before a case's input and output."""
    tipo = "extra" if caso.kind == "extra" else "del ejercicio"
    lineas = [f"case = {caso.name} ({tipo})"]
    if caso.args:
        lineas.append("program arguments = " + " ".join(_argumento(a) for a in caso.args))
    if caso.status:
        # Negative: the status and the output must both match (GIOTES); BIOTES,
        # which only knows "either", never sees a status below 0 and so grades
        # the output alone.
        lineas.append(f"expected exit code = -{caso.status}")
    elif evaluador == "giotes":
        # GIOTES keeps the mode of a negative status before a 0: both must match.
        # (BIOTES would take a 0 as enough to pass: its file says none.)
        lineas += ["expected exit code = -1", "expected exit code = 0"]
    lineas.append(f"grade reduction = {_porcentaje(n)}")
    return lineas


def _fichero_giotes(elegidos, comentarios):
    marca = _marca([t for c, s in elegidos for t in (c.input, *_salidas(c, s)[0])])
    lineas = _comentarios(comentarios)

    def valor(sentencia, datos):
        # Lines after the first that read like a statement need the marker.
        if any(_parece_sentencia(l) for l in datos.split(b"\n")[1:]):
            return [f"multiline end = {marca}", f"{sentencia} = {_texto(datos)}", marca]
        return [f"{sentencia} = {_texto(datos)}"]

    for caso, salida in elegidos:
        lineas += _sentencias_del_caso(caso, len(elegidos), "giotes")
        lineas.append(f"time limit = {SEGUNDOS_POR_CASO}")
        if caso.input:
            lineas += valor("input", caso.input[:-1])  # the reader gives each line its newline
        for una in _salidas(caso, salida)[0]:
            lineas += valor("output", b'"' + una + b'"')
    return "\n".join(lineas) + "\n"


def _fichero_biotes(elegidos, comentarios):
    marcas = any(_necesita_marcas(c.input, una) for c, salida in elegidos for una in _salidas(c, salida)[0])
    marca = _marca([t for c, s in elegidos for t in (c.input, *_salidas(c, s)[0])]) if marcas else ""
    blancos = [c.name for c, _ in elegidos if c.input.startswith(b" ")]
    if blancos:
        # GIOTES drops the blank after "input =", BIOTES keeps it: no way to write it
        # that both read the same.
        comentarios = comentarios + [
            "Con GIOTES, la entrada de " + ", ".join(blancos) + " pierde el blanco con que "
            "empieza; BIOTES la lee entera."]
    lineas = _comentarios(comentarios)
    if marcas:
        lineas += [f"input end = {marca}", f"output end = {marca}"]
    for caso, salida in elegidos:
        lineas += _sentencias_del_caso(caso, len(elegidos), "biotes")
        if caso.input or marcas:
            entrada = _texto(caso.input)
            if not marcas:
                entrada = entrada[:-1]  # the reader gives back each line's newline
            lineas.append(f"input ={entrada}{marca}")
        lineas += [f'output ="{_texto(una)}"{marca}' for una in _salidas(caso, salida)[0]]
    return "\n".join(lineas) + "\n"
