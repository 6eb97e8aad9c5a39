"""A program started on a pseudo-terminal of its own, as `grabar` plays it and as VPL
runs it, in a session of its own; the caller keeps the master side."""

import os
import subprocess

from learners import errores


def empezar(argv: list, ruta: str, maestro: int, esclavo: int, con_errores: bool) -> subprocess.Popen:
    """The program at `ruta` with its standard input and output (and its standard error,
    with `con_errores`) on the terminal's slave side, which is closed here either way;
    ErrorDeUso, with the master closed, when it cannot start."""
    try:
        return subprocess.Popen(argv, executable=ruta, stdin=esclavo, stdout=esclavo,
                                stderr=esclavo if con_errores else None, start_new_session=True)
    except OSError as e:
        os.close(maestro)
        raise errores.ErrorDeUso(f"no puedo ejecutar {ruta}: {e.strerror}") from None
    finally:
        os.close(esclavo)
