"""Names as the tools show them (files, programs, options a user typed): escaped so that
a name can neither move the cursor nor forge a line, nor hide a character."""

import os
import re

from learners.casos import cases

# A plain blank but one alone between two characters that are not blanks.
_BLANCO_SUELTO = re.compile(r"(?<![^ ]) | (?![^ ])")


def nombre(nombre: str) -> str:
    """A name as it may be printed between «»: every character that is not a visible
    one (cases.escape) and every byte that is not UTF-8 written as \\xHH."""
    return cases.escape(os.fsencode(nombre), names={})


def escapado(nombre: str) -> str:
    """A file name as a student's row, a report and its file show it and JSON has it,
    kept whole: every character that does not show (a control, a format character, a
    blank other than the plain one) and every byte that is not UTF-8 escaped as in a case
    file (\\n, \\t, \\xHH), and so is a plain blank that is not one alone between two
    other characters (at an end it would vanish, and two would look like the gap between
    a table's columns); the rest, blanks and accents, as it is. No name can forge a line or hide in a table."""
    return _BLANCO_SUELTO.sub("\\\\x20", cases.escape(os.fsencode(nombre), cases.WRITTEN))
