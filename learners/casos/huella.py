"""The installation a check depends on (the program list, the exercise's cases, its
reference program), noted when the check starts and compared when it ends: a package
upgraded or removed meanwhile would otherwise make every run fail, each blamed on a
learner's file."""

import os

from learners import errores
from learners.casos import raiz
from learners.casos import visibles

CAMBIO = ("la instalación de ejercicios cambió mientras se comprobaba (¿se actualizó o se quitó el "
          "paquete?): {que}. Ninguna entrega tiene la culpa de lo que se ejecutó entretanto: vuelve "
          "a comprobar cuando acabe la instalación")
NINGUNA = ("no se pudo empezar ningún diálogo de ninguna entrega ({error}): es cosa de esta máquina, "
           "no de las entregas")


class NoEsDeLasEntregas(errores.ErrorDeUso):
    """What failed is this machine's (its installation, its sandbox): no submission is
    reported."""


def _nota(ruta):
    """What tells one file's version: its inode, size and modification time."""
    try:
        s = os.stat(ruta)
    except OSError:
        return None
    return s.st_ino, s.st_size, s.st_mtime_ns


class Huella:
    """The installation's files as they were when the check started."""

    def __init__(self, p: raiz.Programa):
        lista = os.path.join(raiz.raiz(), "share", "ejercicios", "programs.json")
        self.ficheros = {r: _nota(r) for r in (lista, p.casos, p.propios, p.ruta) if r}

    def comprobar(self, motivo: str = "") -> None:
        """NoEsDeLasEntregas when some file is not as it was; `motivo`, what made
        the caller look (runs that could not start), is told too."""
        for ruta, nota in self.ficheros.items():
            ahora = _nota(ruta)
            if ahora != nota:
                que = f"{visibles.nombre(ruta)} {'ya no está' if ahora is None else 'es otro'}"
                raise NoEsDeLasEntregas(CAMBIO.format(que=que + motivo))
