"""What the robustness driver knows of each program: what it reads, the integers that
steer it (menu options, ranges, edges), the options that end it, the capacities of its
text fields, the bounds that keep its output small, and how its run ends."""

from dataclasses import dataclass

ENTERO, REAL, PALABRA, LINEA, CARACTER = "entero", "real", "palabra", "linea", "caracter"

NO_NUMERICO = "\nHas introducido un valor no numérico\n\n".encode()


@dataclass(frozen=True)
class Programa:
    nombre: str
    lee: frozenset                 # the kinds of value it reads
    valores: tuple = ()            # integers that steer it
    salidas: tuple = ()            # options that end the run (fed rarely, so dialogues go deep)
    campos: tuple = ()             # text fields: (smallest, largest) capacity in bytes
    respuestas: tuple = ()         # characters it answers to
    salidas_respuesta: tuple = ()  # answers that end the run
    minimo: int | None = None      # integers below this make its output grow without bound
    maximo: int | None = None      # integers above this likewise
    ventana: int | None = None     # the integers of one input stay this close to one another
    coste: int = 1024              # output bytes that one value typed can bring, at most
    fin_de_entrada: bytes = b""    # what it prints when the input ends at its read
    escribe: bool = True
    por_argumentos: bool = False   # takes its input from its arguments, reads nothing

    def estado(self, argumentos):
        """The exit status its description gives: cmdline refuses fewer than two operands,
        and an operand whose leading number lies outside 32 bits."""
        if not self.por_argumentos:
            return 0
        if len(argumentos) < 2:
            return 1
        return 0 if all(_cabe_en_32_bits(a) for a in argumentos[:2]) else 1


def _cabe_en_32_bits(argumento):
    """Whether the leading number of the text, read by the atoi rules (blanks, a sign,
    digits; none counts as 0), is a signed 32-bit value."""
    texto = argumento.encode() if isinstance(argumento, str) else argumento
    texto = texto.lstrip(b" \t\n\v\f\r")
    negativo = texto[:1] == b"-"
    if texto[:1] in (b"-", b"+"):
        texto = texto[1:]
    cifras = len(texto) - len(texto.lstrip(b"0123456789"))
    valor = int(texto[:cifras]) if cifras else 0
    return valor <= (2**31 if negativo else 2**31 - 1)


def _p(nombre, lee, **resto):
    return Programa(nombre, frozenset(lee), **resto)


PROGRAMAS = {p.nombre: p for p in [
    _p("noughts", [ENTERO], valores=(0, 1, 2, -1, 3)),
    _p("boxoffice", [ENTERO], valores=(1, 2, 3, 4, 5, -1, 0, 6, 7, 8, 9, 10), salidas=(0,),
       coste=2048),
    _p("parking", [ENTERO, PALABRA], valores=(1, 2, 3, 4, -1, 0), salidas=(0,), campos=((10, 10),),
       coste=16384),
    _p("roster", [ENTERO, REAL, PALABRA], valores=(5, 3, 2021, -1, 40), campos=((49, 52),)),
    _p("contacts", [ENTERO, PALABRA], valores=(1, 2, 3, -1, 0), salidas=(0,),
       campos=((60, 60), (13, 16))),
    _p("runlog", [ENTERO], valores=(1, 2, 3, 4, 5, 7, 0, 8, -1, 6), salidas=(6,), coste=2048),
    _p("wordpair", [PALABRA], campos=((97, 104),)),
    _p("threelines", [PALABRA, LINEA], campos=((49, 56),)),
    _p("finder", [ENTERO], valores=(0, 1, 5, 7, 9, 10)),
    _p("sorter", [ENTERO], valores=(5, 4, 3, 1, -7, 0)),
    _p("distinct", [ENTERO], valores=(4, 4, 5, 0, 0, -1, 1)),
    _p("gridfill", [ENTERO], valores=(1, 12, -1, 0)),
    _p("household", [ENTERO, REAL], valores=(1, 2, 3, 4, 0, -1, 6, 7, 12, 28), salidas=(5,)),
    _p("trio", [ENTERO], valores=(1, 2, 3, 4, 5, 6, 0, 7, -1, 97, 91)),
    _p("reckoner", [ENTERO], valores=(1, 2, 3, 4, 5, 0, 6, -1, -7, 10, 39)),
    _p("quadratic", [REAL]),
    _p("fourops", [REAL]),
    _p("radius", [REAL]),
    _p("friendly", [ENTERO], valores=(220, 284, 6, 28, 10, 12, 1, 0, -3)),
    _p("stopper", [ENTERO], valores=(4, 9, 15, 13, 7, 2, 1, 0, -7)),
    _p("largest", [ENTERO], valores=(3, 9, 4, 7, 7, 2, 5, -1)),
    _p("radix", [ENTERO], valores=(5, 10, 255, 256, 300, 0, -1, -5)),
    _p("oddeven", [ENTERO], valores=(1, 2, 3, 0, -1)),
    _p("countup", [ENTERO], valores=(100, 95, -2, 101, 99), minimo=-2000, coste=16384),
    _p("countloop", [ENTERO], valores=(100, 95, -2, 101, 99), minimo=-2000, coste=16384),
    _p("evenrange", [ENTERO], valores=(1, 10, 4, 5, 3, -5, 0), ventana=200, coste=4096),
    _p("averager", [ENTERO], valores=(2, 4, 3, 7, 0, -3, -2147483648, 2147483646)),
    _p("totalizer", [ENTERO], valores=(5, 3, -2, 10, 20, 2147483647, -2147483648), salidas=(0,)),
    _p("zerostop", [ENTERO], valores=(4, 7), salidas=(0,), escribe=False),
    _p("multiples", [ENTERO], valores=(7, 0, -3)),
    _p("greeter", [ENTERO], valores=(3, 1, 0, -2), maximo=2000, coste=16384),
    _p("intake", [ENTERO], valores=(7,)),
    _p("agecheck", [ENTERO], valores=(17, 18, 98, 99, 124, 125, 1, 0, -5),
       fin_de_entrada=NO_NUMERICO),
    _p("cmdline", [], por_argumentos=True),
    _p("ledger", [REAL, CARACTER], respuestas=("s", "S", "x", "1"), salidas_respuesta=("n", "N")),
]}
