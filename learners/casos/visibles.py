"""Names as the tools show them (files, programs, options a user typed): escaped so that
a name can neither move the cursor nor forge a line, nor hide a character."""

import os

from learners.casos import cases

# A file name in a report: as in a case file, and its plain blanks too, which would
# otherwise vanish at its ends and split it in two in the class's table.
_EN_INFORMES = {**cases.WRITTEN, " ": "\\x20"}


def nombre(nombre: str) -> str:
    """A name as it may be printed between «»: every character that is not a visible
    one (cases.escape) and every byte that is not UTF-8 written as \\xHH."""
    return cases.escape(os.fsencode(nombre), names={})


def escapado(nombre: str) -> str:
    """A file name as the reports show it and put it in JSON: blanks, characters that are
    not visible ones and bytes that are not UTF-8 escaped as in a case file, so that no
    name can forge a line or hide in a table."""
    return cases.escape(os.fsencode(nombre), _EN_INFORMES)
