"""Hostile input for a program, from a seed alone: its own options and values, extreme
integers, awkward reals, long words, UTF-8 letters across its field sizes, empty lines,
CR LF, tabs, NUL bytes, invalid UTF-8 and 1 MiB lines, often cut at a random byte."""

import os
import random
import re

from programs import CHAR, INTEGER, LINE, REAL, WORD

INT_MIN, INT_MAX = -(2 ** 31), 2 ** 31 - 1
MEBIBYTE = 1 << 20

EXTREMES = [INT_MIN, INT_MAX, 0, -1, 1]
NOT_INTEGERS = [b"2147483648", b"-2147483649", b"99999999999999999999999", b"+", b"-", b"--3",
                b"0x10", b"abc", b"\xd9\xa3", b"uno", b".5", b"+-1", b"1" * 40]
REALS = [b"1e38", b"1e39", b"-0", b"1e-50", b"2.5", b"3.4028235e38", b"3.4028236e38",
         b"-3.5e38", b"1e-46", b".5", b"5.", b"-.5e+2", b"1e", b"1e+", b"1E5", b"inf", b"nan",
         b"-inf", b"0x1p3", b"1,5", b"0", b"1000000.01", b"-20", b"1" * 60,
         b"0." + b"0" * 60 + b"1", b"12.5abc", b"1e-", b"9e999999999999"]
LETTERS = ["ñ", "é", "€", "𝄞", "ü"]
SEPARATORS = [b"\n", b" ", b"\t", b"\r\n", b"\n\n", b" \t ", b"\v", b"\f"]
SEPARATOR_WEIGHTS = [60, 12, 5, 8, 6, 3, 1, 1]
# A seed's theme: what its input leans towards.
THEMES = ["mutation", "integers", "extremes", "options", "reals", "words", "fields", "empty",
          "crlf", "tabs", "nul", "invalid", "megaline", "mutation", "options", "mutation"]
HOSTILE_THEMES = ("nul", "invalid", "empty")


def ascii_word(rng, length):
    return bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyzABCXYZ0123456789._-@") for _ in range(length))


def around_a_field(rng, program):
    """A word whose bytes reach around a field's capacity, with multi-byte letters at
    every offset of the cut."""
    capacity = rng.choice(program.field_sizes)
    target = max(1, rng.randint(capacity - 5, capacity + 4))
    letter = rng.choice(LETTERS).encode()
    word = ascii_word(rng, rng.randint(0, 3))
    while len(word) < target:
        word += letter if rng.random() < 0.8 else ascii_word(rng, 1)
    return word


def integer(rng, program, theme):
    if program.values and (theme == "options" or rng.random() < 0.5):
        v = rng.choice(program.values)
        if v in program.exits and rng.random() < 0.85:
            v = rng.choice([x for x in program.values if x not in program.exits] or [v])
        return b"%d" % v
    choice = rng.random()
    if theme == "extremes" or choice < 0.3:
        return b"%d" % rng.choice(EXTREMES)
    if choice < 0.5:
        return rng.choice(NOT_INTEGERS)
    if choice < 0.65:
        v = rng.choice(program.values or (7,))
        return rng.choice([b"+%d", b"%dabc", b"%d.5", b"00%d", b"%de3"]) % v
    if choice < 0.8:
        return b"%d" % rng.randint(-20, 120)
    return b"%d" % rng.randint(INT_MIN, INT_MAX)


def word(rng, program, theme):
    choice = rng.random()
    if theme == "fields" or choice < 0.3:
        return around_a_field(rng, program)
    if choice < 0.45:
        letters = [rng.choice(LETTERS).encode() if rng.random() < 0.2 else ascii_word(rng, 1)
                   for _ in range(300)]
        return b"".join(letters)[:300] if rng.random() < 0.5 else ascii_word(rng, 300)
    if choice < 0.55:
        return b"a\0b" + ascii_word(rng, rng.randint(0, 5))
    return ascii_word(rng, rng.randint(1, 8))


def line(rng, program, theme):
    parts = [word(rng, program, theme) for _ in range(rng.randint(0, 4))]
    blanks = [b" ", b"  ", b"\t", b" \t"]
    return rng.choice([b"", b" ", b"\t"]) + b"".join(p + rng.choice(blanks) for p in parts)


def hostile(rng, theme):
    """Something no read expects."""
    choice = theme if theme in HOSTILE_THEMES else rng.choice(
        ["nul", "invalid", "empty", "blanks", "cr"])
    if choice == "nul":
        return rng.choice([b"\0", b"\0\0\n", b"1\0", b"\0" + ascii_word(rng, 3)])
    if choice == "invalid":
        return rng.choice([b"\xff", b"\xc3", b"\xe2\x82", b"\xf0\x9d\x84", b"\x80\x80",
                           b"\xc0\xaf", b"\xed\xa0\x80", b"a\xfe b"])
    if choice == "empty":
        return b"\n" * rng.randint(1, 4)
    if choice == "blanks":
        return rng.choice([b"   ", b"\t\t", b"\v\f", b" \r "])
    return b"\r"


def megaline(rng):
    """One line of 1 MiB."""
    choice = rng.randrange(5)
    if choice == 0:
        return ("ñ" * (MEBIBYTE // 2)).encode()
    if choice == 1:
        return b"7" * MEBIBYTE
    if choice == 2:
        return b"ab " * (MEBIBYTE // 3)
    if choice == 3:
        return b" " * MEBIBYTE
    return rng.randbytes(MEBIBYTE).replace(b"\n", b"x")


def piece(rng, program, theme):
    kinds, weights = [], []
    for kind, weight in ((INTEGER, 6), (REAL, 6), (WORD, 5), (LINE, 3), (CHAR, 4)):
        if kind in program.reads:
            kinds.append(kind)
            weights.append(weight)
    kinds += ["other", "hostile"]
    weights += [1, 1]
    if theme in ("integers", "extremes", "options") and INTEGER not in program.reads:
        kinds.append(INTEGER)
        weights.append(1)
    if theme == "reals":
        kinds.append(REAL)
        weights.append(sum(weights))
    if theme in ("words", "fields"):
        kinds.append(WORD)
        weights.append(sum(weights))
    if theme in HOSTILE_THEMES:
        kinds.append("hostile")
        weights.append(sum(weights) // 2)
    kind = rng.choices(kinds, weights)[0]
    if kind == "other":
        kind = rng.choice([INTEGER, REAL, WORD, LINE])
    if kind == INTEGER:
        return integer(rng, program, theme)
    if kind == REAL:
        return rng.choice(REALS)
    if kind == WORD:
        return word(rng, program, theme)
    if kind == LINE:
        return line(rng, program, theme)
    if kind == CHAR:
        if program.exit_answers and rng.random() < 0.1:
            return rng.choice(program.exit_answers).encode()
        return rng.choice(list(program.answers) + ["ñ", "?", "sí"]).encode()
    return hostile(rng, theme)


def separator(rng, theme):
    if theme == "tabs" and rng.random() < 0.6:
        return rng.choice([b"\t", b"\t\n", b" \t"])
    return rng.choices(SEPARATORS, SEPARATOR_WEIGHTS)[0]


def mutate(rng, program, base, theme):
    """A transcript case's input with some of its lines changed, repeated or dropped."""
    lines = base.splitlines(keepends=True) or [b""]
    for _ in range(rng.randint(1, 4)):
        change = rng.randrange(6)
        i = rng.randrange(len(lines))
        if change == 0:
            lines[i] = piece(rng, program, theme) + b"\n"
        elif change == 1:
            lines.insert(i, piece(rng, program, theme) + separator(rng, theme))
        elif change == 2:
            j = rng.randint(i, len(lines))
            lines[i:i] = lines[i:j] * rng.randint(1, 3)
        elif change == 3 and len(lines) > 1:
            del lines[i]
        elif change == 4:
            j = rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
        else:
            lines.append(b"".join(piece(rng, program, theme) + separator(rng, theme)
                                  for _ in range(rng.randint(1, 8))))
    return b"".join(lines)


NUMBER = re.compile(rb"[+-]?[0-9]+")


def bound(rng, program, data):
    """Keeps every integer the program could read within the bounds that keep its
    output small (greeter's count, countup's start, evenrange's range)."""
    if program.minimum is None and program.maximum is None and program.window is None:
        return data
    anchor = None

    def change(m):
        nonlocal anchor
        text = m.group()
        if len(text.lstrip(b"+-").lstrip(b"0")) > 10:
            return text  # far outside 32 bits: not a number to the program
        v = int(text)
        if not INT_MIN <= v <= INT_MAX:
            return text
        if program.window is not None:
            if anchor is None:
                anchor = v
            if abs(v - anchor) <= program.window:
                return text
            v = min(INT_MAX, max(INT_MIN, anchor + rng.randint(-program.window, program.window)))
        elif program.minimum is not None and v < program.minimum:
            v = rng.randint(program.minimum, 100)
        elif program.maximum is not None and v > program.maximum:
            v = rng.randint(-5, program.maximum)
        else:
            return text
        # A sign or digit just before ("--5", "5-7") would join the new digits: keep apart.
        apart = m.start() > 0 and data[m.start() - 1] in b"+-0123456789"
        return (b" %d" if apart else b"%d") % v

    return NUMBER.sub(change, data)


def cuts_bounded(program, data):
    """Whether every cut of this input keeps the program's output small."""
    rng = random.Random(0)
    return all(bound(rng, program, data[:i]) == data[:i] for i in range(len(data) + 1))


def input_to_cut(program, cases):
    """The arguments and input of the longest transcript case whose every cut keeps the
    output small; the program that reads no input gets the arguments of its first case
    that ends with status 0."""
    if program.by_arguments:
        ending = next((c for c in cases if c.status == 0), None)
        return ([os.fsdecode(a) for a in ending.args] if ending else []), b""
    candidates = [c.input for c in cases if not c.args]
    candidates = [d for d in candidates if cuts_bounded(program, d)]
    return [], max(candidates, key=len, default=b"")


def generate(program, seed, cases):
    """One input (arguments and standard input) for a program, from its seed alone."""
    rng = random.Random(seed)
    theme = THEMES[seed % len(THEMES)]
    if program.by_arguments:
        count = rng.choices(range(6), [2, 2, 4, 3, 2, 1])[0]
        arguments = []
        for _ in range(count):
            a = piece(rng, program, theme) if rng.random() < 0.5 else integer(rng, program, "extremes")
            if theme == "megaline" and rng.random() < 0.3:
                a = ascii_word(rng, 100_000)
            arguments.append(a.replace(b"\0", b"0"))
        return arguments, b""
    bases = [c.input for c in cases if c.input]
    if theme == "mutation" and bases:
        data = mutate(rng, program, rng.choice(bases), theme)
    else:
        parts = []
        for _ in range(rng.randint(1, 60)):
            parts.append(piece(rng, program, theme))
            parts.append(separator(rng, theme))
        if theme in HOSTILE_THEMES:
            for _ in range(rng.randint(1, 3)):
                i = rng.randrange(len(parts) + 1)
                parts.insert(i, hostile(rng, theme))
        data = b"".join(parts)
    if theme == "megaline":
        i = rng.randint(0, len(data))
        data = data[:i] + megaline(rng) + b"\n" + data[i:]
    if theme == "crlf":
        data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    if rng.random() < 0.5:
        data = data[: rng.randint(0, len(data))]  # the end of input, anywhere
    return [], bound(rng, program, data)


def output_limit(program, arguments, data, cap):
    """The most output this input may bring: a little per value typed."""
    values = len(data.split()) + data.count(b"\n") + 1
    values += sum(len(a) for a in arguments) + len(arguments)
    return min(cap, 65536 + program.cost * values)
