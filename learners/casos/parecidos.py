"""The names a mistyped program name may have meant, asked of the launcher, which keeps
the only rule (`ejercicios --parecidos NOMBRE`)."""

import os
import subprocess


def nombres(nombre: str, base: str) -> list[str]:
    """The names the launcher of tree `base` finds like this one; none when it cannot
    tell."""
    try:
        r = subprocess.run([os.path.join(base, "bin", "ejercicios"), "--parecidos", os.fsencode(nombre)],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return []
    return r.stdout.decode("utf-8", "replace").split() if r.returncode == 0 else []


def pista(nombre: str, base: str) -> str:
    """The question that follows "no such program": " ¿Quisiste decir A, B o C?", or
    nothing when no name is like it."""
    lista = nombres(nombre, base)
    if not lista:
        return ""
    return f" ¿Quisiste decir {_enumerar(lista)}?"


def _enumerar(lista):
    return lista[0] if len(lista) == 1 else ", ".join(lista[:-1]) + " o " + lista[-1]
