"""The files `comprobar` writes besides its report (`--csv`'s grade sheet, `--informes`'
reports): each path checked before anything runs, so that a wrong one is told at once
and not after the whole class has run, and every failure to write said in Spanish."""

import errno
import os
import tempfile

from learners import errores
from learners import ficheros
from learners.casos import visibles

PREFIJO = ".ejercicios-"  # what the temporary files beside a written one start with

# Why the system refused, as a teacher reads it.
MOTIVOS = {
    errno.ENOENT: "no existe esa carpeta",
    errno.ENOTDIR: "una parte del camino no es una carpeta",
    errno.EACCES: "no hay permiso para escribir ahí",
    errno.EPERM: "no hay permiso para escribir ahí",
    errno.EROFS: "es un sistema de ficheros de solo lectura",
    errno.ENOSPC: "no queda espacio en el disco",
    errno.EDQUOT: "se ha llegado a la cuota de disco",
    errno.EISDIR: "es una carpeta",
    errno.EEXIST: "ya existe y no es una carpeta",
    errno.ENAMETOOLONG: "el nombre es demasiado largo",
}


def motivo(e: OSError) -> str:
    """Why an OSError happened, in Spanish."""
    return MOTIVOS.get(e.errno, f"el sistema lo rechaza ({errno.errorcode.get(e.errno, e.errno)})")


def _probar(carpeta):
    """A file can be made in `carpeta`: one is made and removed (the one true test, root
    and read-only mounts included). OSError when not."""
    descriptor, temporal = tempfile.mkstemp(prefix=PREFIJO, dir=carpeta)
    os.close(descriptor)
    os.unlink(temporal)


def comprobar_hoja(ruta: str, que: str = "la hoja") -> None:
    """The file `que` is (the grade sheet, the zip of the reports) can be written at
    `ruta`; ErrorDeUso saying why not."""
    try:
        if os.path.isdir(ruta):
            raise IsADirectoryError(errno.EISDIR, "")
        _probar(os.path.dirname(os.path.abspath(ruta)))
    except OSError as e:
        raise errores.ErrorDeUso(f"no puedo escribir {que} {visibles.escapado(ruta)}: {motivo(e)}") from None


def es_zip(ruta: str) -> bool:
    """`--informes` names a zip file (a name ending in .zip), not a folder."""
    return ruta.lower().endswith(".zip") and not os.path.isdir(ruta)


def comprobar_carpeta(ruta: str) -> None:
    """The reports' folder is there, made if need be (its parent must be), and files can
    be written in it; ErrorDeUso saying why not."""
    try:
        if not os.path.isdir(ruta):
            os.mkdir(ruta)
        _probar(ruta)
    except OSError as e:
        raise errores.ErrorDeUso(f"no puedo escribir los informes en {visibles.escapado(ruta)}: "
                                 f"{motivo(e)}") from None


def escribir(ruta: str, datos: bytes, que: str) -> None:
    """A file written whole or not at all; ErrorDeUso naming `que` it is when it cannot."""
    try:
        ficheros.reemplazar(ruta, datos, 0o666, PREFIJO)
    except OSError as e:
        raise errores.ErrorDeUso(f"no puedo escribir {que} {visibles.escapado(ruta)}: {motivo(e)}") from None
