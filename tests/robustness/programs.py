#!/usr/bin/env python3
"""What the robustness suite knows of each program: the integers that steer it (menu
options, ranges, edges), the options and answers that end it, the bounds that keep its
output small, and what it prints when its input ends. The table is keyed by the
program's name; the rest of a program comes from elsewhere: whether it takes arguments
from the build's programs.json, the kinds of read it makes and the capacity of every
text field it reads into from its sources.

Run as a script it checks that every program of a build's programs.json has an entry,
that no entry names a program that does not exist, that a program's sources tell the
capacity of every field it reads into, and that they read nothing exactly where the
program is ARGS.

    programs.py BUILD/programs.json
"""

from dataclasses import dataclass
import json
import os
import re
import sys

INTEGER, REAL, WORD, LINE, CHAR = "integer", "real", "word", "line", "char"

NOT_A_NUMBER = "\nHas introducido un valor no numérico\n\n".encode()


@dataclass(frozen=True)
class Program:
    name: str
    reads: frozenset = frozenset() # the kinds of value it reads (its sources)
    fields: tuple = ()             # capacities in bytes of the text fields it reads into (its sources)
    field_sizes: tuple = ()        # the capacities tried: its fields, or every program's
    by_arguments: bool = False     # takes its input from its arguments, reads nothing (ARGS)
    values: tuple = ()             # integers that steer it
    exits: tuple = ()              # options that end the run (fed rarely, so dialogues go deep)
    answers: tuple = ()            # characters it answers to
    exit_answers: tuple = ()       # answers that end the run
    minimum: int | None = None     # integers below this make its output grow without bound
    maximum: int | None = None     # integers above this likewise
    window: int | None = None      # the integers of one input stay this close to one another
    cost: int = 1024               # output bytes that one value typed can bring, at most
    end_of_input: bytes = b""      # what it prints when the input ends at its read

    def status(self, arguments):
        """The exit status its description gives: cmdline refuses fewer than two operands,
        and an operand whose leading number lies outside 32 bits."""
        if not self.by_arguments:
            return 0
        if len(arguments) < 2:
            return 1
        return 0 if all(_fits_32_bits(a) for a in arguments[:2]) else 1


def _fits_32_bits(argument):
    """Whether the leading number of the text, read by the atoi rules (blanks, a sign,
    digits; none counts as 0), is a signed 32-bit value."""
    text = argument.encode() if isinstance(argument, str) else argument
    text = text.lstrip(b" \t\n\v\f\r")
    negative = text[:1] == b"-"
    if text[:1] in (b"-", b"+"):
        text = text[1:]
    digits = len(text) - len(text.lstrip(b"0123456789"))
    value = int(text[:digits]) if digits else 0
    return value <= (2**31 if negative else 2**31 - 1)


def _p(name, **rest):
    return name, rest


TABLE = dict([
    _p("noughts", values=(0, 1, 2, -1, 3)),
    _p("boxoffice", values=(1, 2, 3, 4, 5, -1, 0, 6, 7, 8, 9, 10), exits=(0,), cost=2048),
    _p("parking", values=(1, 2, 3, 4, -1, 0), exits=(0,), cost=16384),
    _p("roster", values=(5, 3, 2021, -1, 40)),
    _p("contacts", values=(1, 2, 3, -1, 0), exits=(0,)),
    _p("runlog", values=(1, 2, 3, 4, 5, 7, 0, 8, -1, 6), exits=(6,), cost=2048),
    _p("wordpair"),
    _p("threelines"),
    _p("finder", values=(0, 1, 5, 7, 9, 10)),
    _p("sorter", values=(5, 4, 3, 1, -7, 0)),
    _p("distinct", values=(4, 4, 5, 0, 0, -1, 1)),
    _p("gridfill", values=(1, 12, -1, 0)),
    _p("household", values=(1, 2, 3, 4, 0, -1, 6, 7, 12, 28), exits=(5,)),
    _p("trio", values=(1, 2, 3, 4, 5, 6, 0, 7, -1, 97, 91)),
    _p("reckoner", values=(1, 2, 3, 4, 5, 0, 6, -1, -7, 10, 39)),
    _p("quadratic"),
    _p("fourops"),
    _p("radius"),
    _p("friendly", values=(220, 284, 6, 28, 10, 12, 1, 0, -3)),
    _p("stopper", values=(4, 9, 15, 13, 7, 2, 1, 0, -7)),
    _p("largest", values=(3, 9, 4, 7, 7, 2, 5, -1)),
    _p("radix", values=(5, 10, 255, 256, 300, 0, -1, -5)),
    _p("oddeven", values=(1, 2, 3, 0, -1)),
    _p("countup", values=(100, 95, -2, 101, 99), minimum=-2000, cost=16384),
    _p("countloop", values=(100, 95, -2, 101, 99), minimum=-2000, cost=16384),
    _p("evenrange", values=(1, 10, 4, 5, 3, -5, 0), window=200, cost=4096),
    _p("averager", values=(2, 4, 3, 7, 0, -3, -2147483648, 2147483646)),
    _p("totalizer", values=(5, 3, -2, 10, 20, 2147483647, -2147483648), exits=(0,)),
    _p("zerostop", values=(4, 7), exits=(0,)),
    _p("multiples", values=(7, 0, -3)),
    _p("greeter", values=(3, 1, 0, -2), maximum=2000, cost=16384),
    _p("intake", values=(7,)),
    _p("agecheck", values=(17, 18, 98, 99, 124, 125, 1, 0, -5), end_of_input=NOT_A_NUMBER),
    _p("cmdline"),
    _p("ledger", answers=("s", "S", "x", "1"), exit_answers=("n", "N")),
])

# ---- The check against the build and the sources -------------------------------------

_READ_KINDS = {"leerEntero": INTEGER, "leerReal": REAL, "leerPalabra": WORD,
               "leerLinea": LINE, "leerRestoDeLinea": LINE, "leerCaracter": CHAR,
               "leerByte": CHAR, "intentarLeerEntero": INTEGER, "leerNumeroDecimal": REAL}
_TEXT_READ = re.compile(r"\b(leerPalabra|leerLinea|leerRestoDeLinea)\(([^;]*)\);")
_ANY_READ = re.compile(r"\b(" + "|".join(_READ_KINDS) + r")\(")
_ARRAY = re.compile(r"\bchar\s+(\w+)\[(\d+)\]")
_ARRAY_LIKE = re.compile(r"\bchar\s+(\w+)\[sizeof\((?:\w+::)*(\w+)\)\]")
_INCLUDE = re.compile(r'^#include "(\w+/\w+\.hpp)"', re.M)


def _program_sources(source_dir, folder, name):
    """The program's source and the headers of the programs' folders it includes."""
    texts, pending, seen = [], [os.path.join(folder, name + ".cpp")], set()
    while pending:
        path = pending.pop()
        if path in seen or path.startswith("console/"):
            continue
        seen.add(path)
        with open(os.path.join(source_dir, path), encoding="utf-8") as f:
            text = f.read()
        texts.append(text)
        pending += _INCLUDE.findall(text)
    return "\n".join(texts)


def source_facts(source_dir, folder, name):
    """(kinds of read, capacities of the fields read into) as the sources show them."""
    text = _program_sources(source_dir, folder, name)
    reads = {_READ_KINDS[m] for m in _ANY_READ.findall(text)}
    sizes = {n: int(s) for n, s in _ARRAY.findall(text)}
    for alias, original in _ARRAY_LIKE.findall(text):
        if original in sizes:
            sizes[alias] = sizes[original]
    fields = set()
    for _, argument in _TEXT_READ.findall(text):
        field = re.findall(r"\w+", argument)[-1]
        fields.add(sizes.get(field, f"{field}: size not found"))
    return reads, fields


SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")


def load(programs_json, source_dir=SOURCES):
    """(the programs of the list by name, each whole, and the problems, one text each)."""
    with open(programs_json, encoding="utf-8") as f:
        listed = {p["name"]: p for p in json.load(f)["programs"]}
    problems = [f"{n}: in programs.json, not in the table" for n in listed if n not in TABLE]
    problems += [f"{n}: in the table, not in programs.json" for n in TABLE if n not in listed]
    found = {}
    for name, entry in listed.items():
        reads, fields = source_facts(source_dir, entry["folder"], name)
        problems += [f"{name}: {f} in its source" for f in fields if isinstance(f, str)]
        if bool(reads) == entry["args"]:
            problems.append(f"{name}: " + ("ARGS in src/CMakeLists.txt, yet its source reads"
                                           if reads else "its source reads nothing, yet it is not ARGS"))
        found[name] = (frozenset(reads), tuple(sorted(f for f in fields if isinstance(f, int))))
    every_field = tuple(sorted({f for _, fields in found.values() for f in fields}))
    programs = {name: Program(name, reads, fields, fields or every_field,
                              by_arguments=listed[name]["args"], **TABLE.get(name, {}))
                for name, (reads, fields) in found.items()}
    return programs, problems


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} BUILD/programs.json")
    programs, problems = load(sys.argv[1])
    for problem in problems:
        print("FAIL " + problem)
    print(f"the robustness table: {len(programs)} programs, "
          + ("matches the build and the sources" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
