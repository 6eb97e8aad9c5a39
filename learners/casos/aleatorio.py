"""Random valid dialogues, one builder per program, made from the program's own options
and values: menu choices, answers in range and out of it, values whose results stay
within 32 bits and single precision, and an ending the program reaches by itself.

A dialogue is a list of steps (a few lines of input each); the steps marked as
removable (a menu choice, a refused answer) can go without the rest losing its
meaning, which is how a failing dialogue is made short. A step marked as open reaches a
point the exercise leaves to the programmer (what a first-degree equation prints, a
division by 0, ...): from the moment the program waits for it on, any output is
allowed, so a builder goes there at the end of a dialogue, or seldom. Where the open
point is a text of the output whatever the input (the power line's words), the
program's entry in ELECCIONES finds it in the reference's output instead."""

from dataclasses import dataclass, field
import random
import re
import string

from learners.casos import cases


@dataclass
class Dialogo:
    pasos: list[tuple[bytes, bool]] = field(default_factory=list)   # (bytes, removable)
    args: list[bytes] = field(default_factory=list)    # one per argument
    abiertos: list[int] = field(default_factory=list)   # the open steps' indices

    def fijo(self, *lineas):
        self.pasos.append((_lineas(lineas), False))

    def quitable(self, *lineas):
        self.pasos.append((_lineas(lineas), True))

    def abre(self, *lineas, quitable=False):
        """A step that reaches an open point: any output from the wait for it on."""
        self.abiertos.append(len(self.pasos))
        self.pasos.append((_lineas(lineas), quitable))

    def entrada(self) -> bytes:
        return b"".join(p for p, _ in self.pasos)

    def antes_de_abrir(self) -> bytes | None:
        """The input before its open step, None when it has none."""
        return b"".join(p for p, _ in self.pasos[: self.abiertos[0]]) if self.abiertos else None

    def quitables(self) -> list[int]:
        return [i for i, (_, q) in enumerate(self.pasos) if q]

    def sin(self, indices: list[int]) -> "Dialogo":
        fuera = set(indices)
        abiertos = [a - sum(i < a for i in fuera) for a in self.abiertos if a not in fuera]
        return Dialogo([p for i, p in enumerate(self.pasos) if i not in fuera], list(self.args), abiertos)


def _lineas(lineas):
    return "".join(f"{l}\n" for l in lineas).encode("utf-8")


def _palabra(azar, largo=8, letras=string.ascii_letters):
    return "".join(azar.choice(letras) for _ in range(azar.randint(1, largo)))


def _real(azar, mayor=100):
    """A real typed with at most two decimals that are exact in binary (.25, .5, .75),
    now and then below 1 or with an exponent (as scanf's %f reads them too)."""
    entero = azar.randint(-mayor, mayor)
    forma = azar.random()
    if forma < 0.1:
        return f"{azar.choice(['', '-'])}0.{azar.choice(['25', '5', '75'])}"
    if forma < 0.2:
        return f"{entero * 4}e-2" if azar.random() < 0.5 else f"{entero // 10}.5e1"
    return str(entero) if forma < 0.6 else f"{entero}.{azar.choice(['25', '5', '75'])}"


def _o_limite(azar, limites, desde, hasta):
    """Half the time one of the values where the program's answer changes, else any
    value from desde to hasta."""
    return azar.choice(limites) if azar.random() < 0.5 else azar.randint(desde, hasta)


def _primo(n):
    if n < 2:
        return False
    d = 2
    while d * d <= n:
        if n % d == 0:
            return False
        d += 1
    return True


def _propios(n):
    return sum(d for d in range(1, n) if n % d == 0)


def noughts(azar, d):
    tablero = {}
    lineas = [(0, 1, 2), (3, 4, 5), (6, 7, 8), (0, 3, 6), (1, 4, 7), (2, 5, 8), (0, 4, 8), (2, 4, 6)]
    marca = 1
    while True:
        libres = [c for c in range(9) if c not in tablero]
        if azar.random() < 0.2:
            d.quitable(str(azar.choice([-1, 3, 5])))  # a row off the board, asked again
        if tablero and azar.random() < 0.2:
            ocupada = azar.choice(list(tablero))
            d.quitable(f"{ocupada // 3} {ocupada % 3}")
        celda = azar.choice(libres)
        tablero[celda] = marca
        if azar.random() < 0.1:  # a column off the board, asked again
            d.fijo(f"{celda // 3} {azar.choice([-1, 3])}", str(celda % 3))
        else:
            d.fijo(f"{celda // 3} {celda % 3}")
        if any(all(tablero.get(c) == marca for c in l) for l in lineas) or len(tablero) == 9:
            return
        marca = 5 if marca == 1 else 1


def _asiento(azar, d, paso):
    fila = [str(azar.randint(0, 9))]
    if azar.random() < 0.2:
        fila.insert(0, str(azar.choice([-1, 10, 12])))
    asiento = [str(azar.randint(0, 7))]
    if azar.random() < 0.2:
        asiento.insert(0, str(azar.choice([-1, 8, 9])))
    d.quitable(paso, *fila, *asiento)


def boxoffice(azar, d):
    for _ in range(azar.randint(0, 12)):
        opcion = azar.choice([1, 1, 1, 2, 3, 3, 4, 5, -1])
        if opcion in (1, 3):
            _asiento(azar, d, str(opcion))
        else:
            d.quitable(str(opcion))
    d.fijo("0")


def _matricula(azar):
    return _palabra(azar, 9, string.ascii_uppercase + string.digits)


def _matricula_de_cifras(azar):
    """A plate of digits only, read as a number too: 1000 and up, so never a menu option."""
    return str(azar.randint(1000, 99999999))


def parking(azar, d):
    matriculas = []
    if azar.random() < 0.1:
        # The 45 spaces taken, and one car more, refused before its plate is asked:
        # one step, since without any of its cars the last one would be given a plate.
        matriculas = [_matricula(azar) for _ in range(45)]
        d.fijo(*(linea for m in matriculas for linea in ("1", m)), "1")
    for _ in range(azar.randint(0, 12)):
        opcion = azar.choice([1, 1, 1, 2, 3, 4, -2] if len(matriculas) < 45 else [2, 3, 4, -2])
        if opcion == 1:
            matriculas.append(_matricula(azar) if azar.random() < 0.6 else _matricula_de_cifras(azar))
            d.quitable("1", matriculas[-1])
        elif opcion == 3:
            # The search is the programmer's choice (doing nothing is allowed): the last step.
            # The plate looked for is of digits: an option 3 that does nothing reads it as
            # an option, refuses it and reads the 0 that ends the dialogue, as a search reads
            # it after the plate; a plate with letters would be text that is not a number.
            cifras = [m for m in matriculas if m.isdigit() and int(m) >= 1000]
            buscada = azar.choice(cifras) if cifras and azar.random() < 0.7 else _matricula_de_cifras(azar)
            d.abre("3", buscada, quitable=True)
            break
        else:
            d.quitable(str(opcion))
    d.fijo("0")


def roster(azar, d):
    for _ in range(3):
        d.fijo(_palabra(azar, 20), str(azar.randint(0, 120)), _palabra(azar, 20) + "@correo.es",
               f"{azar.randint(1, 2)}.{azar.randint(0, 99):02d}", str(azar.randint(1, 31)),
               str(azar.randint(1, 12)), str(azar.randint(1990, 2030)))


def contacts(azar, d):
    cargada = False
    for _ in range(azar.randint(0, 5)):
        opcion = azar.choice([1, 2, 2, 3])
        if opcion == 1:
            datos = []
            for _ in range(3):
                datos += [_palabra(azar, 20), _palabra(azar, 12, string.digits), str(azar.randint(0, 99))]
            d.quitable("1", *datos)
            cargada = True
        elif opcion == 2 and not cargada:
            # What the list shows before the first load is the programmer's choice: the last step.
            d.abre("2", quitable=True)
            break
        else:
            d.quitable(str(opcion))
    d.fijo("0")


def runlog(azar, d):
    d.fijo(*(str(azar.randint(-5, 60)) for _ in range(7)))
    for _ in range(azar.randint(0, 8)):
        opcion = azar.choice([1, 2, 3, 4, 5, 0, 7])
        if opcion == 2:
            dias = [str(azar.choice([0, 8, -1])) for _ in range(azar.randint(0, 2))]
            d.quitable("2", *dias, str(azar.randint(1, 7)))
        elif opcion == 3:
            d.quitable("3", str(azar.randint(-5, 65)))
        else:
            d.quitable(str(opcion))
    d.fijo("6")


_LETRAS = string.ascii_letters + "áéíóúñÑ"


def wordpair(azar, d):
    primera = _palabra(azar, 12, _LETRAS)
    segunda = primera if azar.random() < 0.2 else _palabra(azar, 12, _LETRAS)
    d.fijo(primera, segunda)


def threelines(azar, d):
    resto = "" if azar.random() < 0.5 else " " + " ".join(_palabra(azar, 6) for _ in range(3))
    # Each line well inside the 48 bytes a field keeps.
    d.fijo(_palabra(azar, 12, _LETRAS) + resto, " ".join(_palabra(azar, 6, _LETRAS) for _ in range(3)))


def finder(azar, d):
    valores = [azar.randint(-5, 15) for _ in range(10)]
    d.fijo(*map(str, valores), str(azar.choice(valores) if azar.random() < 0.7 else azar.randint(-5, 15)))


def sorter(azar, d):
    d.fijo(" ".join(str(azar.randint(-1000, 1000)) for _ in range(5)))


def distinct(azar, d):
    aceptados = []
    while len(aceptados) < 10:
        if aceptados and azar.random() < 0.3:
            d.quitable(str(azar.choice(aceptados)))
        valor = azar.randint(-20, 20)
        if valor not in aceptados:
            aceptados.append(valor)
            d.fijo(str(valor))


def gridfill(azar, d):
    for _ in range(4):
        d.fijo(" ".join(str(azar.randint(-999, 999)) for _ in range(3)))


def household(azar, d):
    for _ in range(azar.randint(0, 6)):
        opcion = azar.choice([1, 2, 3, 4, 0, 6])
        if opcion == 1:
            d.quitable("1", _real(azar, 20), _real(azar, 20), _real(azar, 10))
        elif opcion == 2:
            meses = 13 if azar.random() < 0.1 else azar.randint(0, 4)  # 13: into a second year
            d.quitable("2", str(meses), *(_real(azar, 500) for _ in range(meses)))
        elif opcion == 3:
            d.quitable("3", str(azar.randint(-50, 50)), str(azar.randint(-50, 50)))
        elif opcion == 4:
            d.quitable("4", str(_o_limite(azar, [-1, 0, 1, 2], -10, 3000)))
        else:
            d.quitable(str(opcion))
    d.fijo("5")


def trio(azar, d):
    numeros = [azar.randint(-99, 999) for _ in range(3)]
    if azar.random() < 0.3:
        numeros[0] = azar.choice([2, 3, 97, 997])  # a prime, for option 4
    if azar.random() < 0.3:
        numeros[1] = azar.choice([6, 28, 496])  # a perfect number, for option 5
    opcion = azar.choice([1, 2, 3, 4, 5, 6, 0, 7])
    d.fijo(*map(str, numeros))
    (d.abre if opcion == 5 else d.fijo)(str(opcion))  # what option 5 does is the programmer's choice


def reckoner(azar, d):
    opcion = azar.choice([1, 2, 3, 4, 5, 0, 6])
    # Now and then operands of up to ten digits, whose sum, difference and product
    # still fit in 32 bits.
    mayor = 10**9 if opcion in (1, 2, 3) and azar.random() < 0.3 else 999
    primero = azar.randint(-mayor, mayor)
    segundo = azar.randint(-8, 8) if opcion == 5 else azar.randint(-mayor, mayor)
    if opcion == 2 and azar.random() < 0.5:
        segundo = 0  # the division the program refuses
    if opcion == 4 and azar.random() < 0.3:
        primero, segundo = azar.randint(-46340, 46340), azar.randint(-46340, 46340)
    if opcion == 5:
        primero = azar.randint(-9, 9)
    d.fijo(str(primero), str(segundo))
    # What a division by 0 does is the programmer's choice (the power line's words too:
    # ELECCIONES).
    (d.abre if opcion == 2 and segundo == 0 else d.fijo)(str(opcion))


def quadratic(azar, d):
    # Discriminants below 2^10, where the square root always settles.
    # Now and then A = 0: a first-degree equation, or none at all when B is 0 too.
    a = 0 if azar.random() < 0.15 else azar.choice([a for a in range(-9, 10) if a])
    b, c = azar.randint(-9, 9), azar.randint(-9, 9)
    d.fijo(str(a), str(b))
    # What A = 0 prints is the programmer's choice; so is, where there are no real roots,
    # saying so or showing 0.00 twice.
    (d.abre if a == 0 or b * b - 4 * a * c < 0 else d.fijo)(str(c))


def fourops(azar, d):
    segundo = "0" if azar.random() < 0.1 else _real(azar, 100)
    d.fijo(_real(azar, 1000))
    # What a divisor of 0 prints is the programmer's choice.
    (d.abre if float(segundo) == 0 else d.fijo)(segundo)


def radius(azar, d):
    d.fijo(_real(azar, 100))


_AMIGOS = [(220, 284), (1184, 1210), (2620, 2924), (6, 6), (28, 28), (496, 496)]


def friendly(azar, d):
    for _ in range(azar.randint(0, 4)):
        a, b = azar.randint(-3, 600), azar.randint(-3, 600)
        if a > 0 and b > 0 and _propios(a) == b and _propios(b) == a:
            continue
        d.quitable(f"{a} {b}" if azar.random() < 0.5 else f"{a}\n{b}")
    a, b = azar.choice(_AMIGOS)
    d.fijo(f"{a} {b}" if azar.random() < 0.5 else f"{b} {a}")


def stopper(azar, d):
    for _ in range(azar.randint(0, 5)):
        n = _o_limite(azar, [-1, 0, 1, 4], -5, 3000)
        if n < 2:
            # What follows a number below 2 is the programmer's choice (it may end the
            # program, or bring the prompt back with no message): the last number but the prime.
            d.abre(str(n), quitable=True)
            break
        if not _primo(n):
            d.quitable(str(n))
    d.fijo(str(azar.choice([2, 3] if azar.random() < 0.2 else [n for n in range(2, 3000) if _primo(n)])))


def largest(azar, d):
    valores = [azar.randint(-9, 9) for _ in range(3)]
    d.fijo(*map(str, valores))


def radix(azar, d):
    d.fijo(str(azar.choice([azar.randint(-300, 300), azar.randint(-2**31, 2**31 - 1)])))


def oddeven(azar, d):
    for _ in range(azar.randint(0, 3)):
        d.quitable(str(azar.choice([0, 3, -1, 7])))
    d.fijo(str(azar.randint(1, 2)))


def _contar(azar, d):
    for _ in range(azar.randint(0, 3)):
        d.quitable(str(_o_limite(azar, [101], 101, 1000)))
    d.fijo(str(_o_limite(azar, [100], -50, 100)))


def evenrange(azar, d):
    inicio = azar.randint(-100, 100)
    d.fijo(str(inicio), str(inicio if azar.random() < 0.1 else azar.randint(-100, 100)))


def averager(azar, d):
    for _ in range(azar.randint(0, 8)):
        d.quitable(str(2 * azar.randint(-500, 500)))
    d.fijo(str(2 * azar.randint(-500, 500) + 1))


def _hasta_cero(azar, d):
    # Now and then values of eight digits, thirty at most, whose sum stays within 32 bits.
    mayor = 7 * 10**7 if azar.random() < 0.3 else 10**6
    for _ in range(azar.randint(0, 10)):
        d.quitable(" ".join(str(azar.choice([1, -1]) * azar.randint(1, mayor))
                            for _ in range(azar.randint(1, 3))))
    d.fijo("0")


def multiples(azar, d):
    d.fijo(str(azar.randint(-10**6, 10**6)))


def greeter(azar, d):
    d.fijo(str(azar.randint(-3, 30)))


def intake(azar, d):
    d.fijo(str(azar.randint(-2**31, 2**31 - 1)))


def agecheck(azar, d):
    forma = azar.random()
    if forma < 0.05:
        return  # nothing typed: no number read
    if forma < 0.15:
        d.fijo(_palabra(azar))  # not a number, answered once
        return
    d.fijo(str(_o_limite(azar, [0, 1, 17, 18, 98, 99, 124, 125], -10, 200)))


def cmdline(azar, d):
    mayor = azar.choice([1000, 2**30 - 1])  # short operands, or of up to ten digits whose sum fits in 32 bits
    d.args = [(str(azar.randint(-mayor, mayor)) if azar.random() < 0.8 else _palabra(azar)).encode()
              for _ in range(azar.randint(0, 4))]


def ledger(azar, d):
    for _ in range(azar.randint(0, 5)):
        d.quitable(_real(azar, 5000), azar.choice("sSx1"))
    d.fijo(_real(azar, 5000), azar.choice("nN"))


def _en_cada(salida, texto, *otros, hasta=b""):
    """A choice at each `texto` of the output (up to the `hasta` after it, included):
    each of `otros` may stand in its place."""
    elegidas, i = [], salida.find(texto)
    while i >= 0:
        fin = salida.find(hasta, i + len(texto)) if hasta else i
        if fin < 0:
            break
        fin += len(hasta or texto)
        elegidas.append(cases.Choice(i, fin, list(otros)))
        i = salida.find(texto, fin)
    return elegidas


def _intercambios_con_cero(salida):
    """household's exchanges with a 0 among the two: the exercise's own rule keeps both
    where they are, the reference exchanges them all the same. One choice for all of them
    at once, so that a program keeps to one of the two rules."""
    con_cero = [m for m in re.finditer(rb"Los valores intercambiados son: (-?\d+) y (-?\d+)\n", salida)
                if b"0" in (m.group(1), m.group(2)) and m.group(1) != m.group(2)]
    if not con_cero:
        return []
    inicio, fin = con_cero[0].start(1), con_cero[-1].end(2)
    suyo, desde = b"", inicio
    for m in con_cero:
        suyo += salida[desde:m.start(1)] + m.group(2) + b" y " + m.group(1)
        desde = m.end(2)
    return [cases.Choice(inicio, fin, [suyo])]


def _binario_del_valor_absoluto(salida):
    """radix's binary line for a negative number: the exercise's own steps (the lowest bit,
    then a signed halving) give the eight lowest digits of its absolute value; the
    reference shows those of its 32-bit pattern."""
    decimal = re.search(rb"El n\xc3\xbamero en decimal es (-\d+)", salida)
    binario = re.search(rb"El n\xc3\xbamero en binario es ((?:[01] ){8})", salida)
    if not decimal or not binario:
        return []
    absoluto = -int(decimal.group(1))
    suyo = "".join(f"{(absoluto >> (7 - k)) & 1} " for k in range(8)).encode()
    return [] if suyo == binario.group(1) else [cases.Choice(binario.start(1), binario.end(1), [suyo])]


# The choices a program's output has wherever it shows them, by program: from its
# reference's output, the Choice list that holds them.
ELECCIONES = {
    # The power line may keep the division's words.
    "reckoner": lambda salida: _en_cada(salida, b"El resultado de la potencia es: ",
                                        "El resultado de la división es: ".encode()),
    # What the listing shows of a model, which nothing fills: any text in its line.
    "parking": lambda salida: _en_cada(salida, b"modelo: ", (b"modelo: ", cases.ANY, b"\n"), hasta=b"\n"),
    # The exercise's menu numbers its exit entry 5, as the perfect-number check before it.
    "trio": lambda salida: _en_cada(salida, b"\n6 Salir\n", b"\n5 Salir\n"),
    "household": _intercambios_con_cero,
    "radix": _binario_del_valor_absoluto,
}


CONSTRUCTORES = {
    "noughts": noughts, "boxoffice": boxoffice, "parking": parking, "roster": roster,
    "contacts": contacts, "runlog": runlog, "wordpair": wordpair, "threelines": threelines,
    "finder": finder, "sorter": sorter, "distinct": distinct, "gridfill": gridfill,
    "household": household, "trio": trio, "reckoner": reckoner, "quadratic": quadratic,
    "fourops": fourops, "radius": radius, "friendly": friendly, "stopper": stopper,
    "largest": largest, "radix": radix, "oddeven": oddeven, "countup": _contar,
    "countloop": _contar, "evenrange": evenrange, "averager": averager,
    "totalizer": _hasta_cero, "zerostop": _hasta_cero, "multiples": multiples,
    "greeter": greeter, "intake": intake, "agecheck": agecheck, "cmdline": cmdline,
    "ledger": ledger,
}


def generar(nombre: str, azar: random.Random) -> Dialogo:
    """A random valid dialogue of the program of that name."""
    d = Dialogo()
    CONSTRUCTORES[nombre](azar, d)
    return d


def serie(nombre: str, cuantas: int, semilla: str) -> list[Dialogo]:
    """The `cuantas` random dialogues a check with this seed runs, in its order."""
    azar = random.Random(semilla)
    return [generar(nombre, azar) for _ in range(cuantas)]
