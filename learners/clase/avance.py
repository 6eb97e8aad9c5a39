"""The progress line of a long check on standard error, when it is a terminal: the
sources compiled, the submissions and dialogues done, and about how long is left, in
one line of the terminal's width (shorter forms on a narrow one), drawn over itself."""

import sys
import time

from learners.clase import anchura


class Avance:
    """The progress line on standard error, when it is a terminal: while sources still
    compile, how many have; the submissions and dialogues done; once every compile has
    ended, about how long is left."""

    CADA = 0.2  # seconds between two redraws

    def __init__(self, filas: int, compilaciones: int, dialogos: int, mostrar: bool = True):
        self.activo = mostrar and sys.stderr.isatty()
        self.filas = filas                  # submissions whose dialogues run, or will once compiled
        self.compilaciones = compilaciones  # compiles to wait for (each one of those submissions)
        self.dialogos = dialogos            # dialogues of each submission
        self.compiladas = 0
        self.hechas = 0                     # dialogues done
        self.de_fila: dict[int, int] = {}   # a submission: its dialogues done
        self.acabadas = 0                   # submissions whose dialogues are all done
        # The pace is measured from the end of the last compile (which takes a share of
        # the processors the dialogues will not).
        self.inicio, self.antes = time.monotonic(), 0
        self.dibujado = 0.0
        if self.activo and compilaciones:
            self.escribir(self.inicio)

    def compilo(self, bien: bool) -> None:
        """A compile has ended; `bien` when its dialogues are to run."""
        self.compiladas += 1
        if not bien:
            self.filas -= 1
        if self.compiladas == self.compilaciones:
            self.inicio, self.antes = time.monotonic(), self.hechas
        self._quizas(ahora=True)

    def acabo(self, fila) -> None:
        """A dialogue of submission `fila` (any key that names it) is done."""
        self.hechas += 1
        self.de_fila[fila] = self.de_fila.get(fila, 0) + 1
        termino = self.de_fila[fila] == self.dialogos
        self.acabadas += termino
        self._quizas(ahora=termino)

    def _quizas(self, ahora=False):
        """The line drawn again if it was not a moment ago, or `ahora`: when a compile or
        a submission has ended, which may be the last thing to happen for a while (a slow
        compile going on)."""
        cuando = time.monotonic()
        if self.activo and (ahora or cuando - self.dibujado >= self.CADA):
            self.dibujado = cuando
            self.escribir(cuando)

    def texto(self, ahora: float, ancho: int = 1000) -> str:
        """The line, in the longest of its forms that fits in `ancho` columns (the
        shortest cut to fit, if none does)."""
        total = self.filas * self.dialogos
        entregas = f"{self.acabadas} de {self.filas} entregas"
        dialogos = f"{self.hechas} de {total} diálogos"
        if self.compiladas < self.compilaciones:
            compiladas = f"{self.compiladas} de {self.compilaciones}"
            formas = [f"Compilando: {compiladas} programas fuente; comprobando: {entregas}, {dialogos}",
                      f"Compilando: {compiladas}; comprobando: {entregas}, {dialogos}",
                      f"Compilados {compiladas}; {entregas}"]
        else:
            hechas = self.hechas - self.antes
            quedan = (f", quedan unos {_duracion((ahora - self.inicio) / hechas * (total - self.hechas))}"
                      if hechas else "")
            formas = [f"Comprobando: {entregas}, {dialogos}{quedan}", f"{entregas}, {dialogos}{quedan}",
                      f"{entregas}{quedan}"]
        return next((f for f in formas if anchura.de(f) <= ancho), anchura.cortado(formas[-1], ancho))

    def escribir(self, ahora: float) -> None:
        # One column short of the terminal's width: a line that fills it may wrap.
        ancho = anchura.columnas(sys.stderr) - 1
        sys.stderr.write("\r\x1b[K" + self.texto(ahora, ancho))
        sys.stderr.flush()

    def cerrar(self) -> None:
        """The line erased, when there is one."""
        if self.activo:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()


def _duracion(segundos):
    segundos = round(segundos)
    return f"{segundos} s" if segundos < 60 else f"{segundos // 60} min {segundos % 60:02d} s"
