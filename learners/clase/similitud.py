"""Similar submissions in a class (`comprobar --varios --similitud`): every pair of its
sources compared as sequences of symbols, so that what a copy changes without changing
the program does not hide it. A source becomes its symbols by a small lexer of its own
(C and C++; Python through `tokenize`): names are one symbol, each kind of literal
(text, character, number) one symbol, comments, preprocessor lines and blanks none;
keywords and punctuators are themselves.

Two sources share a stretch when a run of at least MINIMO symbols is in both. The
stretches of a pair are found greedily, longest first, none reused (greedy string
tiling), and the pair's similarity is the share of both sources' symbols they cover.
What most of the class shares is the statement's skeleton, not a copy: a run of
MINIMO symbols found in more than half the sources (and in COMUNES at least) counts
for nobody, neither in the stretches nor in the sources' sizes. Only pairs that share
enough fingerprints (winnowing over the same runs) are tiled, so that a class of
hundreds costs little.

The comparison and its text are pure functions over (name, bytes); only `de_la_clase`,
which hands them a class's sources and puts what they find in its submissions, reads
files."""

from collections import defaultdict
from collections.abc import Sequence
from dataclasses import dataclass, field
import io
import keyword
import os
import re
import tokenize

from learners.casos import cases
from learners.clase import anchura
from learners.comprobacion import ejecutable
from learners.comprobacion import entregas
from learners.comprobacion import fuentes

MINIMO = 12     # symbols of the shortest run that counts as shared
VENTANA = 4     # winnowing's window: every shared run of MINIMO + VENTANA - 1 symbols is seen
UMBRAL = 50     # the similarity (percent) from which a pair is shown, when not told
COMUNES = 3     # a run is the skeleton only when this many sources at least have it
LEIDOS = 256 * 1024  # bytes of a source compared: the rest of a larger one is not
LINEAS = 6      # lines shown of each side of a stretch
TRAMOS = 3      # stretches shown with their lines, for each pair

C = "C"
PYTHON = "Python"

_CLAVES_C = frozenset("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class co_await co_return co_yield compl concept const const_cast consteval constexpr
constinit continue decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not
not_eq nullptr operator or or_eq private protected public register reinterpret_cast requires
restrict return short signed sizeof static static_assert static_cast struct switch template
this thread_local throw true try typedef typeid typename union unsigned using virtual void
volatile wchar_t while xor xor_eq _Alignas _Alignof _Atomic _Bool _Complex _Generic
_Imaginary _Noreturn _Static_assert _Thread_local""".split())

_PREFIJO = r"(?:u8|u|U|L)?"
_SIMBOLO_C = re.compile("|".join([
    r"(?P<blanco>[ \t\r\f\v]+)",
    r"(?P<linea>\n)",
    r"(?P<continua>\\\n)",
    r"(?P<comentario>//(?:\\\n|[^\n])*|/\*(?:.|\n)*?(?:\*/|\Z))",
    r"(?P<crudo>" + _PREFIJO + r'R"(?P<delimitador>[^()\\ \n]{0,16})\((?:.|\n)*?(?:\)(?P=delimitador)"|\Z))',
    r"(?P<texto>" + _PREFIJO + r'"(?:\\.|[^"\\\n])*"?)',
    r"(?P<caracter>" + _PREFIJO + r"'(?:\\.|[^'\\\n])*'?)",
    r"(?P<numero>\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.'])*)",
    r"(?P<nombre>[A-Za-z_$\x80-\xff][A-Za-z0-9_$\x80-\xff]*)",
    r"(?P<signo>%:%:|\.\.\.|<<=|>>=|->\*|<=>|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||\*=|/=|%=|\+=|-="
    r"|&=|\^=|\|=|##|::|\.\*|<:|:>|<%|%>|%:|.)",
]))
_PREPROCESADOR = re.compile(r"(?:\\\n|[^\n])*")
_LITERAL = {"texto": "S", "crudo": "S", "caracter": "N", "numero": "N"}


def lenguaje(nombre: str) -> str | None:
    """The language a source's name says (C also for C++ and their headers), or None: no
    source. The compiler's own table says it (fuentes)."""
    extension = os.path.splitext(nombre)[1]
    tipo = fuentes.de_extension(extension)
    if tipo == fuentes.PYTHON:
        return PYTHON
    return C if tipo is not None or extension.lower() in fuentes.CABECERAS else None


def simbolos(nombre: str, datos: bytes) -> list[tuple[str, int]]:
    """A source's symbols, each with the line (from 1) where it starts."""
    return (_de_python if lenguaje(nombre) == PYTHON else _de_c)(datos)


def _de_c(datos):
    texto = datos.decode("latin-1")  # one character a byte: lines and names whatever the encoding
    hechos, linea, inicio, k = [], 1, True, 0
    while k < len(texto):
        if inicio and texto[k] == "#":  # a preprocessor line, to its end and its continuations
            fin = _PREPROCESADOR.match(texto, k).end()
            linea += texto.count("\n", k, fin)
            k = fin
            continue
        m = _SIMBOLO_C.match(texto, k)
        tipo, parte = m.lastgroup, m.group()
        if tipo not in ("blanco", "linea", "continua", "comentario"):
            hechos.append((_LITERAL.get(tipo) or ("I" if tipo == "nombre" and parte not in _CLAVES_C else parte),
                           linea))
            inicio = False
        elif tipo == "linea":
            inicio = True
        linea += parte.count("\n")
        k = m.end()
    return hechos


def _de_python(datos):
    hechos = []
    omitidos = {tokenize.COMMENT, tokenize.NL, tokenize.ENCODING, tokenize.ENDMARKER}
    omitidos |= {getattr(tokenize, t) for t in ("FSTRING_MIDDLE", "FSTRING_END") if hasattr(tokenize, t)}
    try:
        for t in tokenize.tokenize(io.BytesIO(datos).readline):
            if t.type in omitidos:
                continue
            if t.type == tokenize.NAME:
                parte = t.string if keyword.iskeyword(t.string) else "I"
            elif t.type == tokenize.NUMBER:
                parte = "N"
            elif t.type == tokenize.STRING or t.type == getattr(tokenize, "FSTRING_START", None):
                parte = "S"
            elif t.type == tokenize.NEWLINE:
                parte = ";"
            elif t.type == tokenize.INDENT:
                parte = "{"
            elif t.type == tokenize.DEDENT:
                parte = "}"
            else:
                parte = t.string
            hechos.append((parte, t.start[0]))
    except (tokenize.TokenError, SyntaxError, UnicodeDecodeError):
        pass  # what could be read before the source stops being Python
    return hechos


@dataclass
class Tramo:
    """A stretch two sources share: its first and last line in each, and its symbols."""
    lineas_a: tuple[int, int]
    lineas_b: tuple[int, int]
    simbolos: int


@dataclass
class Par:
    """Two similar sources, by their places in the list compared: their similarity
    (percent) and their shared stretches, in the order of the first source."""
    a: int
    b: int
    similitud: int
    tramos: list[Tramo]


@dataclass
class Fuente:
    """A source as compared: its symbols as numbers, which of them are its own (not the
    class's skeleton), its runs' fingerprints."""
    nombre: str
    lenguaje: str
    codigos: list[int]
    lineas: list[int]
    propios: list[bool] = field(default_factory=list)
    claves: list[int] = field(default_factory=list)     # the run starting at each symbol
    huellas: set[int] = field(default_factory=set)

    @property
    def tamano(self) -> int:
        return sum(self.propios)


def comparar(fuentes: list[tuple[str, bytes]], umbral: int = UMBRAL) -> list[Par]:
    """The pairs of sources (each unordered pair once) whose similarity is `umbral`
    percent or more, most similar first. Sources of different languages are never a pair."""
    numeros: dict[str, int] = {}
    hechas = []
    for nombre, datos in fuentes:
        s = simbolos(nombre, datos)
        hechas.append(Fuente(nombre, lenguaje(nombre) or C, [numeros.setdefault(t, len(numeros)) for t, _ in s],
                             [linea for _, linea in s]))
    pares = []
    for idioma in sorted({f.lenguaje for f in hechas}):
        suyas = [k for k, f in enumerate(hechas) if f.lenguaje == idioma]
        _preparar([hechas[k] for k in suyas])
        for x, y in _candidatos([hechas[k] for k in suyas], umbral):
            par = _par(hechas[suyas[x]], hechas[suyas[y]], suyas[x], suyas[y])
            if par.similitud >= umbral:
                pares.append(par)
    return sorted(pares, key=lambda p: (-p.similitud, p.a, p.b))


def _preparar(fuentes):
    """Each source's runs, what of it is skeleton (its runs that more than half the
    sources have, when COMUNES have them at least) and its fingerprints of the rest."""
    cuantas = defaultdict(int)
    for f in fuentes:
        f.claves = [hash(tuple(f.codigos[i:i + MINIMO])) for i in range(len(f.codigos) - MINIMO + 1)]
        for clave in set(f.claves):
            cuantas[clave] += 1
    basta = max(len(fuentes) // 2 + 1, COMUNES)
    for f in fuentes:
        f.propios = [True] * len(f.codigos)
        for i, clave in enumerate(f.claves):
            if cuantas[clave] >= basta:
                f.propios[i:i + MINIMO] = [False] * MINIMO
        propias = [c if all(f.propios[i:i + MINIMO]) else None for i, c in enumerate(f.claves)]
        f.huellas = _aventar(propias)


def _aventar(claves):
    """Winnowing: the smallest key of every window of VENTANA runs; runs of the
    skeleton (None) are never chosen."""
    huellas = set()
    for i in range(max(len(claves) - VENTANA + 1, 0)):
        ventana = [c for c in claves[i:i + VENTANA] if c is not None]
        if ventana:
            huellas.add(min(ventana))
    return huellas


def _candidatos(fuentes, umbral):
    """The pairs (by place) that share enough fingerprints to be worth tiling: half the
    threshold's share, or more, of their fingerprints."""
    donde = defaultdict(list)
    for k, f in enumerate(fuentes):
        for h in f.huellas:
            donde[h].append(k)
    comunes = defaultdict(int)
    for lista in donde.values():
        if len(lista) > 1:
            for x in range(len(lista)):
                for y in range(x + 1, len(lista)):
                    comunes[lista[x], lista[y]] += 1
    return sorted((x, y) for (x, y), n in comunes.items()
                  if 200 * n >= umbral * (len(fuentes[x].huellas) + len(fuentes[y].huellas)) / 2)


def _par(a, b, ka, kb):
    """Two sources' stretches by greedy string tiling over their own symbols, and their
    similarity."""
    usado_a = [not p for p in a.propios]
    usado_b = [not p for p in b.propios]
    indice = defaultdict(list)
    for j, clave in enumerate(b.claves):
        indice[clave].append(j)
    x, y = a.codigos, b.codigos
    teselas = []
    while True:
        halladas = []
        for i, clave in enumerate(a.claves):
            if usado_a[i]:
                continue
            for j in indice.get(clave, ()):
                if usado_b[j] or (i and j and x[i - 1] == y[j - 1] and not usado_a[i - 1] and not usado_b[j - 1]):
                    continue  # taken, or inside a longer match that starts before
                n = 0
                while (i + n < len(x) and j + n < len(y) and x[i + n] == y[j + n]
                       and not usado_a[i + n] and not usado_b[j + n]):
                    n += 1
                if n >= MINIMO:
                    halladas.append((n, i, j))
        if not halladas:
            break
        for n, i, j in sorted(halladas, key=lambda t: (-t[0], t[1], t[2])):
            if any(usado_a[i:i + n]) or any(usado_b[j:j + n]):
                continue  # overlaps a longer one: what is left of it is looked for again
            usado_a[i:i + n] = [True] * n
            usado_b[j:j + n] = [True] * n
            teselas.append((i, j, n))
    cubiertos = sum(n for _, _, n in teselas)
    total = a.tamano + b.tamano
    similitud = 200 * cubiertos // total if total else 0
    return Par(ka, kb, similitud, _tramos(a, b, sorted(teselas)))


def _tramos(a, b, teselas):
    """The stretches of a pair's tiles (i, j, n), in the order of the first source: one
    tile that follows another in both sources with nothing between them but the same
    skeleton is the same stretch."""
    juntas = []
    for i, j, n in teselas:
        if juntas:
            i0, j0, fin_a, fin_b, m = juntas[-1]
            if (i >= fin_a and j >= fin_b and a.codigos[fin_a:i] == b.codigos[fin_b:j]
                    and not any(a.propios[fin_a:i]) and not any(b.propios[fin_b:j])):
                juntas[-1] = (i0, j0, i + n, j + n, m + n)
                continue
        juntas.append((i, j, i + n, j + n, n))
    return [Tramo((a.lineas[i], a.lineas[fin_a - 1]), (b.lineas[j], b.lineas[fin_b - 1]), n)
            for i, j, fin_a, fin_b, n in juntas]


@dataclass
class Parecida:
    """Another submission like one: its name as shown, their similarity, and each stretch
    they share as (its lines in this one, its lines in the other)."""
    otra: str
    similitud: int
    tramos: list[tuple[tuple[int, int], tuple[int, int]]]


@dataclass
class Clase:
    """What `de_la_clase` found, as its text needs it."""
    pares: list[Par]
    nombres: list[str]
    datos: list[bytes]
    umbral: int
    sin_fuente: list[str]

    def texto(self, ancho: int) -> list[str]:
        return texto(self.pares, self.nombres, self.datos, self.umbral, ancho, self.sin_fuente)


def de_la_clase(dadas: list[entregas.Entrega], umbral: int | None = None) -> Clase:
    """A class's sources compared: each source's `similares` set (most similar first),
    those of the submissions that are no source (an executable) or cannot be read left
    None, and told by name."""
    umbral = UMBRAL if umbral is None else umbral
    leidas, sin_fuente = [], []
    for e in dadas:
        nombre = e.fichero or e.nombre
        datos = ejecutable.leido(nombre, LEIDOS) if e.fuente and lenguaje(nombre) else None
        if datos is None:
            sin_fuente.append(e.visible)
        else:
            leidas.append((e, nombre, datos))
    pares = comparar([(nombre, datos) for _, nombre, datos in leidas], umbral)
    suyas: list[list[Parecida]] = [[] for _ in leidas]
    for par in pares:
        a, b = leidas[par.a][0], leidas[par.b][0]
        suyas[par.a].append(Parecida(b.visible, par.similitud, [(t.lineas_a, t.lineas_b) for t in par.tramos]))
        suyas[par.b].append(Parecida(a.visible, par.similitud, [(t.lineas_b, t.lineas_a) for t in par.tramos]))
    for (e, _, _), parecidas in zip(leidas, suyas):
        e.similares = parecidas
    return Clase(pares, [e.visible for e, _, _ in leidas], [datos for _, _, datos in leidas], umbral, sin_fuente)


# The report, in Spanish.

TITULO = ("Entregas parecidas: {cuantos} con una similitud del {umbral} % o más (--umbral). Se "
          "comparan sus símbolos, sin nombres, comentarios, blancos ni el contenido de los literales; "
          "lo que tienen más de la mitad de las entregas es el código de partida y no cuenta.")
NINGUNO = ("Entregas parecidas: ningún par llega a una similitud del {umbral} % (--umbral); "
           "se comparan sus símbolos, sin nombres, comentarios, blancos ni el contenido de los literales.")
SIN_FUENTE = "No se comparan, porque no hay fuente que comparar: {cuales}."
MAS = "      … y {n} líneas más"
OTROS = "  Y además: {cuales}."


def texto(pares: list[Par], nombres: list[str], datos: list[bytes], umbral: int, ancho: int,
          sin_fuente: Sequence[str] = ()) -> list[str]:
    """The section printed after a class's table: each pair with its score, its
    stretches' lines in both sources (the first TRAMOS with their lines shown, escaped
    so that no line can forge another) and the submissions that were not compared.
    `nombres` are the names shown, `datos` the sources, by the pairs' places."""
    cuantos = f"{len(pares)} par{'es' if len(pares) != 1 else ''}"
    lineas = [anchura.envuelto((TITULO if pares else NINGUNO).format(cuantos=cuantos, umbral=umbral), ancho)]
    if sin_fuente:
        lineas.append(anchura.envuelto(SIN_FUENTE.format(cuales=", ".join(sin_fuente)), ancho))
    partidas = {}
    for par in pares:
        a, b = nombres[par.a], nombres[par.b]
        for k in (par.a, par.b):
            if k not in partidas:
                partidas[k] = cases.lines(datos[k])
        lineas += ["", f"{a} y {b}: {par.similitud} %"]
        mayores = sorted(range(len(par.tramos)), key=lambda t: -par.tramos[t].simbolos)[:TRAMOS]
        for t in sorted(mayores):
            tramo = par.tramos[t]
            for nombre, k, lineas_de in ((a, par.a, tramo.lineas_a), (b, par.b, tramo.lineas_b)):
                lineas.append(anchura.envuelto(f"  {_rango(nombre, lineas_de)}:", ancho))
                lineas += [anchura.cortado(linea, ancho) for linea in _mostradas(partidas[k], *lineas_de)]
        resto = [_rango(a, t.lineas_a) + " y " + _rango(b, t.lineas_b)
                 for k, t in enumerate(par.tramos) if k not in mayores]
        if resto:
            lineas.append(anchura.envuelto(OTROS.format(cuales="; ".join(resto)), ancho))
    return lineas


def _rango(nombre, lineas):
    desde, hasta = lineas
    return f"{nombre}, línea {desde}" if desde == hasta else f"{nombre}, líneas {desde} a {hasta}"


def _mostradas(partidas, desde, hasta):
    """A stretch's lines as the report shows them, LINEAS at most (the last one then
    saying how many more there are): numbered, their tabs as blanks and the indentation
    they all have taken away, every byte that is not a visible character escaped."""
    hasta_aqui = min(hasta if hasta - desde < LINEAS else desde + LINEAS - 2, len(partidas))
    textos = [partidas[n - 1].rstrip(b"\r\n").expandtabs(4) for n in range(desde, hasta_aqui + 1)]
    sangria = min((len(t) - len(t.lstrip(b" ")) for t in textos if t.strip()), default=0)
    ancho = len(str(hasta_aqui))
    mostradas = [f"    {n:>{ancho}}  {cases.escape(t[sangria:], names={})}"
                 for n, t in zip(range(desde, hasta_aqui + 1), textos)]
    if hasta > hasta_aqui:
        mostradas.append(MAS.format(n=hasta - hasta_aqui))
    return mostradas
