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
    def salida(self) -> bytes:
        """The run's output as it was held against the expected one."""
        return self.comparacion.comparada(self.dialogo.salida, self.resultado.salida)


def ejecutable_de(ruta: str, argumentos: list[str], nombre: str, prueba: dialogos.DialogoEsperado,
                  tiempo: float, comparacion: diferencias.Comparacion = diferencias.EXACTA) -> ejecucion.Peticion:
    """A run of the checked program: under the reference's bare name, as the reference
    runs, so that a program that shows its own name shows the same one; compared as VPL
    compares, as VPL runs it: named `./vpl_test`, on a terminal that shows its standard
    error among its output."""
    argv = ([en_vpl.ARGUMENTO_0 if comparacion.vpl else nombre] + list(argumentos)
            + [a.decode("utf-8", "surrogateescape") for a in prueba.args])
    return ejecucion.Peticion(argv, ruta, prueba.entrada, tiempo, len(prueba.salida) + MARGEN_GUARDADO,
                              terminal=comparacion.vpl)


def motivo(prueba: dialogos.DialogoEsperado, r: ejecucion.Resultado, tiempo: float,
           comparacion: diferencias.Comparacion = diferencias.EXACTA) -> str | None:
    """Why the run does not pass the dialogue, or None when it does: a limit or a signal
    that ended it (`limites`), else the first line that differs, else its status (when
    it counts)."""
    razon = limites.motivo(r, tiempo)
    if razon is not None:
        return razon
    i = diferencias.primera(prueba.salida, comparacion.comparada(prueba.salida, r.salida))
    if i is not None:
        return f"la salida es distinta en la línea {prueba.salida.count(SALTO, 0, i) + 1}"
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
