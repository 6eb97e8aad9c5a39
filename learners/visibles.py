"""Names as the tools show them (files, programs, options a user typed): escaped so that
a name can neither move the cursor nor forge a line."""

import os

import cases


def nombre(nombre: str) -> str:
    """A name as it may be printed: control characters and bytes that are not UTF-8
    written as \\xHH, so a name can neither move the cursor nor forge a line."""
    return cases.escape(os.fsencode(nombre), names={})


def escapado(nombre: str) -> str:
    """A file name as the reports show it and put it in JSON: blanks, control characters
    and bytes that are not UTF-8 escaped as in a case file, so that no name can forge a
    line."""
    return cases.escape(os.fsencode(nombre))
