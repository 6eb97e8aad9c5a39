#!/usr/bin/env python3
"""The random dialogues of `comprobar --aleatorio` (learners/aleatorio.py): over 200
dialogues from a few seeds, each program's builder types every value it is there to
try: the ends of each small range it draws from (of a wide one, its kinds of value),
each menu option, each refused answer before the one accepted, each way its dialogue
ends. A value that is silently never
typed is a fault that no random dialogue can catch."""

import random
import unittest

from learners.casos import aleatorio

SEMILLAS = ["a", "b", "c", "d"]
POR_SEMILLA = 50


def dialogos(nombre):
    todos = []
    for semilla in SEMILLAS:
        azar = random.Random(f"{nombre}-{semilla}")
        todos += [aleatorio.generar(nombre, azar) for _ in range(POR_SEMILLA)]
    return todos


def pasos(d):
    """Each step of a dialogue as (its lines, whether it can be taken out)."""
    return [(p.decode("utf-8").splitlines(), q) for p, q in d.pasos]


def lineas(d):
    return d.entrada().decode("utf-8").splitlines()


# What must be typed somewhere, as (what, test on the 200 dialogues).
def escribe(*valores):
    """Each value typed as a line of its own."""
    return [(f"types {v!r}", lambda ds, v=v: any(v in lineas(d) for d in ds)) for v in valores]


def en_linea(k, *valores):
    """Each value typed as line k of a dialogue."""
    return [(f"line {k} {v!r}", lambda ds, v=v: any(lineas(d)[k] == v for d in ds)) for v in valores]


def paso(que, condicion):
    """A step whose lines (and whether it can go) pass the test."""
    return [(que, lambda ds: any(condicion(l, q) for d in ds for l, q in pasos(d)))]


def dialogo(que, condicion):
    return [(que, lambda ds: any(condicion(d) for d in ds))]


def opciones(*valores):
    """Each option chosen as the first line of a step of a menu (one that can go)."""
    return [(f"option {v}", lambda ds, v=v: any(q and l[0] == v for d in ds for l, q in pasos(d))) for v in valores]


def numeros(d):
    return [int(t) for l in lineas(d) for t in l.split() if t.lstrip("-").isdigit()]


def campo(posicion, *valores):
    """Each value typed as line `posicion` of some step (roster's records)."""
    return [(f"line {posicion} {v!r}", lambda ds, v=v: any(len(l) > posicion and l[posicion] == v
                                                              for d in ds for l, _ in pasos(d)))
            for v in valores]


def _butaca(l):
    """A sale or a cancellation: its refused rows, its row, its refused seats, its seat, read as
    boxoffice reads them, asking again until the row is 0 to 9 and the seat 0 to 7."""
    i, filas_malas, asientos_malos = 1, [], []
    while not 0 <= int(l[i]) <= 9:
        filas_malas.append(l[i])
        i += 1
    fila = l[i]
    i += 1
    while not 0 <= int(l[i]) <= 7:
        asientos_malos.append(l[i])
        i += 1
    return filas_malas, [fila], asientos_malos, [l[i]]


def butacas(ds):
    return [_butaca(l) for d in ds for l, q in pasos(d) if q and l[0] in ("1", "3")]


def en_butacas(que, parte, *valores):
    return [(f"{que} {v}", lambda ds, v=v: any(v in b[parte] for b in butacas(ds))) for v in valores]


TABLA = {
    "noughts": escribe("-1", "3", "5", "0 0", "2 2")
    + paso("an occupied cell, asked again", lambda l, q: q and " " in l[0])
    + paso("a column off the board, asked again", lambda l, q: not q and len(l) == 2)
    + dialogo("a win in five moves", lambda d: sum(not q for _, q in d.pasos) == 5)
    + dialogo("the board filled", lambda d: sum(not q for _, q in d.pasos) == 9),
    "boxoffice": opciones("1", "2", "3", "4", "5", "-1")
    + dialogo("the exit at once", lambda d: d.entrada() == b"0\n")
    + en_butacas("refused row", 0, "-1", "10", "12") + en_butacas("row", 1, "0", "9")
    + en_butacas("refused seat", 2, "-1", "8", "9") + en_butacas("seat", 3, "0", "7"),
    "parking": opciones("1", "2", "3", "4", "-2")
    + dialogo("the exit at once", lambda d: d.entrada() == b"0\n")
    + paso("a car more than the 45 spaces", lambda l, q: not q and l.count("1") > 45)
    + paso("a plate of 1 character", lambda l, q: l[0] == "1" and len(l[1]) == 1)
    + paso("a plate of 9 characters", lambda l, q: l[0] == "1" and len(l[1]) == 9)
    + dialogo("a plate looked for that is there",
              lambda d: any(l[0] == "3" and ["1", l[1]] in [m for m, _ in pasos(d)] for l, _ in pasos(d)))
    + dialogo("a plate looked for that is not",
              lambda d: any(l[0] == "3" and ["1", l[1]] not in [m for m, _ in pasos(d)] for l, _ in pasos(d))),
    "roster": campo(1, "0", "120") + paso("a height below 2", lambda l, q: l[3].startswith("1."))
    + paso("a height over 2", lambda l, q: l[3].startswith("2.")) + campo(4, "1", "31") + campo(5, "1", "12")
    + campo(6, "1990", "2030")
    + paso("a name of 20 letters", lambda l, q: len(l[0]) == 20)
    + paso("a name of 1 letter", lambda l, q: len(l[0]) == 1),
    "contacts": opciones("1", "2", "3")
    + dialogo("the exit at once", lambda d: d.entrada() == b"0\n")
    + paso("a phone of 12 digits", lambda l, q: l[0] == "1" and any(len(t) == 12 for t in l[2::3]))
    + paso("an age below 10", lambda l, q: l[0] == "1" and any(int(t) < 10 for t in l[3::3]))
    + paso("an age over 90", lambda l, q: l[0] == "1" and any(int(t) > 90 for t in l[3::3])),
    "runlog": dialogo("a week from -5", lambda d: "-5" in pasos(d)[0][0])
    + dialogo("a week up to 60", lambda d: "60" in pasos(d)[0][0])
    + opciones("1", "2", "3", "4", "5", "0", "7")
    + [(f"day refused {v}", lambda ds, v=v: any(q and l[0] == "2" and v in l[1:-1] for d in ds for l, q in pasos(d)))
       for v in ("0", "8", "-1")]
    + [(f"day {v}", lambda ds, v=v: any(q and l[0] == "2" and l[-1] == v for d in ds for l, q in pasos(d)))
       for v in ("1", "7")]
    + paso("a negative distance", lambda l, q: q and l[0] == "3" and int(l[1]) < 0)
    + paso("a distance over 60", lambda l, q: q and l[0] == "3" and int(l[1]) > 60),
    "wordpair": dialogo("the same word twice", lambda d: lineas(d)[0] == lineas(d)[1])
    + dialogo("two words", lambda d: lineas(d)[0] != lineas(d)[1])
    + dialogo("a letter beyond ASCII", lambda d: any(ord(c) > 127 for c in d.entrada().decode())),
    "threelines": dialogo("a first line of one word", lambda d: " " not in lineas(d)[0])
    + dialogo("a first line of several", lambda d: " " in lineas(d)[0]),
    "finder": dialogo("a value that is there", lambda d: lineas(d)[10] in lineas(d)[:10])
    + dialogo("one that is not", lambda d: lineas(d)[10] not in lineas(d)[:10])
    + escribe("-5", "15"),
    "distinct": paso("a repeated value, refused", lambda l, q: q) + escribe("-20", "20"),
    "household": opciones("1", "2", "3", "4", "0", "6")
    + paso("no months", lambda l, q: l[:2] == ["2", "0"]) + paso("four months", lambda l, q: l[:2] == ["2", "4"])
    + paso("thirteen months, into a second year", lambda l, q: l[:2] == ["2", "13"])
    + paso("a real with decimals", lambda l, q: l[0] in "12" and any("." in t for t in l[1:]))
    + paso("a number for its divisors", lambda l, q: l[0] == "4" and len(l) == 2)
    + [(f"the divisors of {v}", lambda ds, v=v: any(l == ["4", v] for d in ds for l, q in pasos(d)))
       for v in ("-1", "0", "1", "2")],
    "trio": [(f"option {v}", lambda ds, v=v: any(lineas(d)[3] == v for d in ds)) for v in "01234567"]
    + dialogo("a prime first, option 4", lambda d: lineas(d)[3] == "4" and aleatorio._primo(numeros(d)[0]))
    + dialogo("a perfect second, option 5", lambda d: lineas(d)[3] == "5" and numeros(d)[1] in (6, 28, 496)),
    "reckoner": [(f"option {v}", lambda ds, v=v: any(lineas(d)[2] == v for d in ds)) for v in "0123456"]
    + dialogo("a negative exponent", lambda d: lineas(d)[2] == "5" and int(lineas(d)[1]) < 0)
    + dialogo("a negative base", lambda d: lineas(d)[2] == "5" and int(lineas(d)[0]) < 0)
    + dialogo("a division by 0", lambda d: lineas(d)[2] == "2" and lineas(d)[1] == "0")
    + dialogo("a sum of ten digits", lambda d: lineas(d)[2] == "1" and abs(sum(numeros(d)[:2])) >= 10**9),
    "quadratic": en_linea(0, "-9", "9") + en_linea(1, "-9", "9") + en_linea(2, "-9", "9")
    + en_linea(0, "0") + dialogo("no equation: A and B 0", lambda d: numeros(d)[:2] == [0, 0])
    + dialogo("no real roots", lambda d: (lambda a, b, c: b * b - 4 * a * c < 0)(*numeros(d)))
    + dialogo("real roots", lambda d: (lambda a, b, c: b * b - 4 * a * c >= 0)(*numeros(d))),
    "fourops": dialogo("a real with decimals", lambda d: "." in d.entrada().decode())
    + en_linea(1, "0") + dialogo("a real with an exponent", lambda d: "e" in d.entrada().decode())
    + dialogo("a real below 1", lambda d: lineas(d)[0].lstrip("-").startswith("0."))
    + dialogo("negative values", lambda d: lineas(d)[0].startswith("-") and lineas(d)[1].startswith("-")),
    "radius": dialogo("a real with decimals", lambda d: "." in d.entrada().decode())
    + dialogo("a negative radius", lambda d: d.entrada().startswith(b"-")),
    "friendly": [(f"the pair {a} {b}", lambda ds, a=a, b=b: any(lineas(d)[-1] in (f"{a} {b}", f"{b} {a}") for d in ds))
                 for a, b in aleatorio._AMIGOS]
    + paso("a pair on one line, refused", lambda l, q: q and " " in l[0])
    + paso("a pair on two lines, refused", lambda l, q: q and len(l) == 2)
    + dialogo("a pair refused with a value below 1", lambda d: any(q and min(map(int, " ".join(l).split())) < 1
                                                                   for l, q in pasos(d))),
    "stopper": paso("a value that is not prime, refused", lambda l, q: q)
    + dialogo("a prime at once", lambda d: len(d.pasos) == 1)
    + escribe("-1", "0", "1", "4", "2"),
    "largest": en_linea(0, "-9", "9") + en_linea(1, "-9", "9") + en_linea(2, "-9", "9") + dialogo("a repeated value", lambda d: len(set(lineas(d))) < 3)
    + [(f"the greatest {k + 1}", lambda ds, k=k: any(len(set(numeros(d))) == 3 and
                                                    max(numeros(d)) == numeros(d)[k] for d in ds))
       for k in range(3)],
    "radix": dialogo("a small negative", lambda d: -300 <= numeros(d)[0] < 0)
    + dialogo("a large negative", lambda d: numeros(d)[0] < -2**30)
    + dialogo("a large positive", lambda d: numeros(d)[0] > 2**30),
    "oddeven": escribe("0", "3", "-1", "7", "1", "2"),
    "countup": dialogo("a negative start", lambda d: numeros(d)[-1] < 0) + paso("a value over 100, refused", lambda l, q: q)
    + escribe("100", "101"),
    "countloop": dialogo("a negative start", lambda d: numeros(d)[-1] < 0) + paso("a value over 100, refused", lambda l, q: q)
    + escribe("100", "101"),
    "evenrange": dialogo("from low to high", lambda d: numeros(d)[0] < numeros(d)[1])
    + dialogo("from high to low", lambda d: numeros(d)[0] > numeros(d)[1])
    + dialogo("both ends the same", lambda d: numeros(d)[0] == numeros(d)[1]),
    "averager": dialogo("an odd value at once", lambda d: len(d.pasos) == 1)
    + dialogo("eight even values", lambda d: len(d.pasos) == 9)
    + dialogo("negative values", lambda d: all(n < 0 for n in numeros(d)[-2:])),
    "totalizer": dialogo("a zero at once", lambda d: d.entrada() == b"0\n")
    + dialogo("a value of eight digits", lambda d: any(abs(n) >= 10**7 for n in numeros(d)))
    + paso("three values on a line", lambda l, q: len(l[0].split()) == 3)
    + paso("a negative value", lambda l, q: l[0].startswith("-")),
    "zerostop": dialogo("a zero at once", lambda d: d.entrada() == b"0\n")
    + paso("three values on a line", lambda l, q: len(l[0].split()) == 3),
    "multiples": dialogo("a negative table", lambda d: numeros(d)[0] < 0),
    "greeter": escribe("-3", "0", "30"),
    "intake": dialogo("a negative value", lambda d: numeros(d)[0] < 0),
    "agecheck": dialogo("a negative age", lambda d: numeros(d)[:1] and numeros(d)[0] < 0)
    + dialogo("an age below 18", lambda d: numeros(d)[:1] and 0 < numeros(d)[0] < 18)
    + dialogo("an age over 124", lambda d: numeros(d)[:1] and numeros(d)[0] > 124)
    + dialogo("a word, not a number", lambda d: lineas(d)[:1] and not numeros(d))
    + dialogo("nothing typed", lambda d: d.entrada() == b"")
    + escribe("0", "1", "17", "18", "98", "99", "124", "125"),
    "cmdline": dialogo("no arguments", lambda d: d.args == [])
    + dialogo("four arguments", lambda d: len(d.args) == 4)
    + dialogo("an argument that is not a number", lambda d: any(not a.lstrip(b"-").isdigit() for a in d.args))
    + dialogo("an argument of ten digits", lambda d: any(len(a.lstrip(b"-")) == 10 for a in d.args)),
    "ledger": paso("another operation with s", lambda l, q: q and l[1] == "s")
    + paso("another with S", lambda l, q: q and l[1] == "S")
    + paso("another with an answer that is not n", lambda l, q: q and l[1] in ("x", "1"))
    + paso("the end with n", lambda l, q: not q and l[1] == "n")
    + paso("the end with N", lambda l, q: not q and l[1] == "N")
    + paso("a negative amount with decimals", lambda l, q: l[0].startswith("-") and "." in l[0]),
    "sorter": dialogo("five values on a line", lambda d: len(lineas(d)) == 1 and len(numeros(d)) == 5)
    + dialogo("negative and positive values", lambda d: min(numeros(d)) < 0 < max(numeros(d))),
    "gridfill": dialogo("four rows of three", lambda d: [len(l.split()) for l in lineas(d)] == [3] * 4),
}


class Boundaries(unittest.TestCase):
    def test_every_program_has_its_rows(self):
        self.assertEqual(sorted(TABLA), sorted(aleatorio.CONSTRUCTORES))

    def test_each_value_a_builder_means_to_try_is_typed(self):
        for nombre, filas in TABLA.items():
            ds = dialogos(nombre)
            for que, condicion in filas:
                with self.subTest(f"{nombre}: {que}"):
                    self.assertTrue(condicion(ds))


if __name__ == "__main__":
    unittest.main(verbosity=2)
