"""Files the tools write for the user (an export, a grade sheet), whole or not at all:
into a temporary file beside the destination, then renamed over it, so that a failed
write leaves no half file."""

import os
import tempfile


class SinCarpeta(OSError):
    """Not even the temporary file could be made: the folder is the trouble."""


def reemplazar(destino: str, datos: bytes, modo: int, prefijo: str) -> None:
    """Writes `datos` as the file `destino`, with the permissions `modo` less the umask
    (as a new file gets them); the temporary file's name starts with `prefijo`. OSError
    when it cannot, SinCarpeta when the temporary file cannot be made."""
    try:
        descriptor, temporal = tempfile.mkstemp(prefix=prefijo, dir=os.path.dirname(os.path.abspath(destino)))
    except OSError as e:
        raise SinCarpeta(e.errno, e.strerror) from None
    try:
        with os.fdopen(descriptor, "wb") as f:
            f.write(datos)
        os.chmod(temporal, modo & ~_mascara())
        os.replace(temporal, destino)
    except BaseException:
        try:
            os.unlink(temporal)
        except OSError:
            pass
        raise


def _mascara():
    actual = os.umask(0)
    os.umask(actual)
    return actual
