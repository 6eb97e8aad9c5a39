"""The progress line of a long check on standard error, when it is a terminal: the
submissions and dialogues done, and about how long is left."""

import sys
import time


class Avance:
    """The progress line on standard error, when it is a terminal: submissions and
    dialogues done, and about how long is left."""

    CADA = 0.2  # seconds between two redraws

    def __init__(self, por_fila: list[int], total_filas: int, mostrar: bool = True):
        self.activo = mostrar and sys.stderr.isatty()
        self.por_fila = por_fila      # the number of runs of each submission, in run order
        self.total_filas = total_filas
        self.hechas = 0
        self.inicio = time.monotonic()
        self.dibujado = 0.0
        self.quedan = list(por_fila)

    def fila_de(self, indice: int) -> int | None:
        for k, n in enumerate(self.por_fila):
            if indice < n:
                return k
            indice -= n
        return None

    def acabo(self, indice: int) -> None:
        """Run `indice` (in run order) is done."""
        self.hechas += 1
        k = self.fila_de(indice)
        self.quedan[k] -= 1
        ahora = time.monotonic()
        if self.activo and (ahora - self.dibujado >= self.CADA or self.hechas == sum(self.por_fila)):
            self.dibujado = ahora
            self.escribir(ahora)

    def escribir(self, ahora: float, texto: str | None = None) -> None:
        """The line drawn again: `texto`, or how far the runs are."""
        if texto is None:
            total = sum(self.por_fila)
            filas = self.total_filas - sum(1 for q in self.quedan if q > 0)
            texto = f"Comprobando: {filas} de {self.total_filas} entregas, {self.hechas} de {total} diálogos"
            if self.hechas:
                falta = (ahora - self.inicio) / self.hechas * (total - self.hechas)
                texto += f", quedan unos {_duracion(falta)}"
        sys.stderr.write("\r\x1b[K" + texto)
        sys.stderr.flush()

    def cerrar(self) -> None:
        """The line erased, when there is one."""
        if self.activo:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()


def _duracion(segundos):
    segundos = round(segundos)
    return f"{segundos} s" if segundos < 60 else f"{segundos // 60} min {segundos % 60:02d} s"
