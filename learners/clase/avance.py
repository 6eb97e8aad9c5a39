"""The progress line of a long check on standard error, when it is a terminal: the
sources compiled, the submissions and dialogues done, and about how long is left."""

import sys
import time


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
        self.de_fila = {}                   # a submission: its dialogues done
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

    def texto(self, ahora: float) -> str:
        total = self.filas * self.dialogos
        texto = f"{self.acabadas} de {self.filas} entregas, {self.hechas} de {total} diálogos"
        if self.compiladas < self.compilaciones:
            return f"Compilando: {self.compiladas} de {self.compilaciones} programas fuente; comprobando: {texto}"
        hechas = self.hechas - self.antes
        if hechas:
            texto += f", quedan unos {_duracion((ahora - self.inicio) / hechas * (total - self.hechas))}"
        return "Comprobando: " + texto

    def escribir(self, ahora: float) -> None:
        sys.stderr.write("\r\x1b[K" + self.texto(ahora))
        sys.stderr.flush()

    def cerrar(self) -> None:
        """The line erased, when there is one."""
        if self.activo:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()


def _duracion(segundos):
    segundos = round(segundos)
    return f"{segundos} s" if segundos < 60 else f"{segundos // 60} min {segundos % 60:02d} s"
