"""The verdicts: someone's program run on each dialogue, under the reference's bare
name, and why a run does not pass (a limit, a signal, the first line that differs, the
exit status), its output held against the expected one as the request's comparison
says (`diferencias.Comparacion`: byte for byte, or as a grader forgives)."""

from dataclasses import dataclass

from learners.casos import dialogos
from learners.casos import en_vpl
from learners.casos import raiz
from learners.comprobacion import diferencias
from learners.ejecucion import corredor
from learners.ejecucion import ejecucion
from learners.ejecucion import limites

MARGEN_GUARDADO = 64 * 1024  # bytes of a checked program's output kept past the expected ones
SALTO = b"\n"


@dataclass
class Veredicto:
    dialogo: dialogos.DialogoEsperado
    resultado: ejecucion.Resultado
    motivo: str | None = None   # None: it passed
    comparacion: diferencias.Comparacion = diferencias.EXACTA

    @property
    def pasa(self) -> bool:
        return self.motivo is None

    @property
    def esperada(self) -> bytes:
        """The allowed output nearest to the run's: the reference's, or another one the
        exercise allows where it leaves a choice open."""
        return comparadas(self.dialogo, self.resultado.salida, self.comparacion)[0]

    @property
    def salida(self) -> bytes:
        """The run's output as it was held against the expected one."""
        return comparadas(self.dialogo, self.resultado.salida, self.comparacion)[1]

    @property
    def otra_eleccion(self) -> bool:
        """It passed with another answer than the reference's, one the exercise allows
        as well: the reference made another, equally right choice."""
        return self.pasa and comparadas(self.dialogo, self.resultado.salida, self.comparacion)[2]


def comparadas(prueba: dialogos.DialogoEsperado, salida: bytes,
               comparacion: diferencias.Comparacion) -> tuple[bytes, bytes, bool]:
    """The allowed output nearest to `salida` (the reference's, or another the exercise
    allows), `salida` as it is held against that one (what the comparison forgives
    written as expected), and whether it is another choice than the reference's."""
    esperada, otra = prueba.esperada(salida)
    return esperada, comparacion.comparada(esperada, salida), otra


def ejecutable_de(ruta: str, argumentos: list[str], nombre: str, prueba: dialogos.DialogoEsperado,
                  tiempo: float, comparacion: diferencias.Comparacion = diferencias.EXACTA) -> ejecucion.Peticion:
    """A run of the checked program: under the reference's bare name, as the reference
    runs, so that a program that shows its own name shows the same one; compared as VPL
    compares, as VPL runs it: named `./vpl_test`, on a terminal that shows its standard
    error among its output, free to start other programs."""
    argv = ([en_vpl.ARGUMENTO_0 if comparacion.vpl else nombre] + list(argumentos)
            + [a.decode("utf-8", "surrogateescape") for a in prueba.args])
    # As VPL runs it, it may start other programs (a system("pause") reaches sh, which
    # says it has no pause); else it execs nothing after itself.
    return ejecucion.Peticion(argv, ruta, prueba.entrada, tiempo, len(prueba.salida) + MARGEN_GUARDADO,
                              terminal=comparacion.vpl, ejecuta_otros=True if comparacion.vpl else None)


def motivo(prueba: dialogos.DialogoEsperado, r: ejecucion.Resultado, tiempo: float,
           comparacion: diferencias.Comparacion = diferencias.EXACTA) -> str | None:
    """Why the run does not pass the dialogue, or None when it does: a limit or a signal
    that ended it (`limites`), else the first line that differs, else its status (when
    it counts)."""
    razon = limites.motivo(r, tiempo)
    if razon is not None:
        return razon
    esperada, comparada, _ = comparadas(prueba, r.salida, comparacion)
    i = diferencias.primera(esperada, comparada)
    if i is not None:
        return f"la salida es distinta en la línea {esperada.count(SALTO, 0, i) + 1}"
    if comparacion.estado and r.estado != prueba.estado:
        return f"terminó con el estado {r.estado} y se esperaba {prueba.estado}"
    return None


def veredicto(prueba: dialogos.DialogoEsperado, r: ejecucion.Resultado, tiempo: float,
              comparacion: diferencias.Comparacion = diferencias.EXACTA) -> Veredicto:
    return Veredicto(prueba, r, motivo(prueba, r, tiempo, comparacion), comparacion)


def comprobar(p: raiz.Programa, ruta: str, argumentos: list[str], esperados: list[dialogos.DialogoEsperado],
              tiempo: float, quien: corredor.Corredor,
              comparacion: diferencias.Comparacion = diferencias.EXACTA) -> list[Veredicto]:
    """The program at `ruta` run on every dialogue at once, and each run's verdict."""
    peticiones = [ejecutable_de(ruta, argumentos, p.nombre, prueba, tiempo, comparacion) for prueba in esperados]
    resultados = quien.ejecutar(peticiones)
    return [veredicto(prueba, r, tiempo, comparacion) for prueba, r in zip(esperados, resultados)]
