#!/usr/bin/env python3
"""What the robustness suite knows of each program: what it reads, the integers that
steer it (menu options, ranges, edges), the options that end it, the capacities of its
text fields, the bounds that keep its output small, and how its run ends.

The table is keyed by the program's name. Run as a script it checks the table against a
build's programs.json (an entry for every program, none for a program that does not
exist) and against the sources: the kinds of read each program makes and the capacity of
every text field it reads into.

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
    reads: frozenset               # the kinds of value it reads
    values: tuple = ()             # integers that steer it
    exits: tuple = ()              # options that end the run (fed rarely, so dialogues go deep)
    fields: tuple = ()             # capacities in bytes of the text fields it reads into
    answers: tuple = ()            # characters it answers to
    exit_answers: tuple = ()       # answers that end the run
    minimum: int | None = None     # integers below this make its output grow without bound
    maximum: int | None = None     # integers above this likewise
    window: int | None = None      # the integers of one input stay this close to one another
    cost: int = 1024               # output bytes that one value typed can bring, at most
    end_of_input: bytes = b""      # what it prints when the input ends at its read
    writes: bool = True
    by_arguments: bool = False     # takes its input from its arguments, reads nothing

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


def _p(name, reads, **rest):
    return Program(name, frozenset(reads), **rest)


PROGRAMS = {p.name: p for p in [
    _p("noughts", [INTEGER], values=(0, 1, 2, -1, 3)),
    _p("boxoffice", [INTEGER], values=(1, 2, 3, 4, 5, -1, 0, 6, 7, 8, 9, 10), exits=(0,),
       cost=2048),
    _p("parking", [INTEGER, WORD], values=(1, 2, 3, 4, -1, 0), exits=(0,), fields=(10,),
       cost=16384),
    _p("roster", [INTEGER, REAL, WORD], values=(5, 3, 2021, -1, 40), fields=(50,)),
    _p("contacts", [INTEGER, WORD], values=(1, 2, 3, -1, 0), exits=(0,), fields=(16, 60)),
    _p("runlog", [INTEGER], values=(1, 2, 3, 4, 5, 7, 0, 8, -1, 6), exits=(6,), cost=2048),
    _p("wordpair", [WORD], fields=(100,)),
    _p("threelines", [WORD, LINE], fields=(50,)),
    _p("finder", [INTEGER], values=(0, 1, 5, 7, 9, 10)),
    _p("sorter", [INTEGER], values=(5, 4, 3, 1, -7, 0)),
    _p("distinct", [INTEGER], values=(4, 4, 5, 0, 0, -1, 1)),
    _p("gridfill", [INTEGER], values=(1, 12, -1, 0)),
    _p("household", [INTEGER, REAL], values=(1, 2, 3, 4, 0, -1, 6, 7, 12, 28), exits=(5,)),
    _p("trio", [INTEGER], values=(1, 2, 3, 4, 5, 6, 0, 7, -1, 97, 91)),
    _p("reckoner", [INTEGER], values=(1, 2, 3, 4, 5, 0, 6, -1, -7, 10, 39)),
    _p("quadratic", [REAL]),
    _p("fourops", [REAL]),
    _p("radius", [REAL]),
    _p("friendly", [INTEGER], values=(220, 284, 6, 28, 10, 12, 1, 0, -3)),
    _p("stopper", [INTEGER], values=(4, 9, 15, 13, 7, 2, 1, 0, -7)),
    _p("largest", [INTEGER], values=(3, 9, 4, 7, 7, 2, 5, -1)),
    _p("radix", [INTEGER], values=(5, 10, 255, 256, 300, 0, -1, -5)),
    _p("oddeven", [INTEGER], values=(1, 2, 3, 0, -1)),
    _p("countup", [INTEGER], values=(100, 95, -2, 101, 99), minimum=-2000, cost=16384),
    _p("countloop", [INTEGER], values=(100, 95, -2, 101, 99), minimum=-2000, cost=16384),
    _p("evenrange", [INTEGER], values=(1, 10, 4, 5, 3, -5, 0), window=200, cost=4096),
    _p("averager", [INTEGER], values=(2, 4, 3, 7, 0, -3, -2147483648, 2147483646)),
    _p("totalizer", [INTEGER], values=(5, 3, -2, 10, 20, 2147483647, -2147483648), exits=(0,)),
    _p("zerostop", [INTEGER], values=(4, 7), exits=(0,), writes=False),
    _p("multiples", [INTEGER], values=(7, 0, -3)),
    _p("greeter", [INTEGER], values=(3, 1, 0, -2), maximum=2000, cost=16384),
    _p("intake", [INTEGER], values=(7,)),
    _p("agecheck", [INTEGER], values=(17, 18, 98, 99, 124, 125, 1, 0, -5),
       end_of_input=NOT_A_NUMBER),
    _p("cmdline", [], by_arguments=True),
    _p("ledger", [REAL, CHAR], answers=("s", "S", "x", "1"), exit_answers=("n", "N")),
]}

# Every field capacity of the table: the sizes tried on a program that has no field.
ALL_FIELDS = tuple(sorted({f for p in PROGRAMS.values() for f in p.fields}))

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


def check(programs_json, source_dir):
    """The table's problems, one text each."""
    with open(programs_json, encoding="utf-8") as f:
        listed = {p["name"]: p for p in json.load(f)["programs"]}
    problems = [f"{n}: in programs.json, not in the table" for n in listed if n not in PROGRAMS]
    problems += [f"{n}: in the table, not in programs.json" for n in PROGRAMS if n not in listed]
    for name, entry in listed.items():
        if name not in PROGRAMS:
            continue
        program = PROGRAMS[name]
        reads, fields = source_facts(source_dir, entry["folder"], name)
        if reads != set(program.reads):
            problems.append(f"{name}: the table says it reads {sorted(program.reads)}, "
                            f"the source {sorted(reads)}")
        if fields != set(program.fields):
            problems.append(f"{name}: the table gives fields {sorted(program.fields)}, "
                            f"the source {sorted(fields, key=str)}")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} BUILD/programs.json")
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    problems = check(sys.argv[1], source_dir)
    for problem in problems:
        print("FAIL " + problem)
    print(f"the robustness table: {len(PROGRAMS)} programs, "
          + ("matches the build and the sources" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
