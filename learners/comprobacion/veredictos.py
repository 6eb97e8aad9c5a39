"""The verdicts: someone's program run on each dialogue, under the reference's bare
name, and why a run does not pass (a limit, a signal, the first line that differs, the
exit status)."""

from dataclasses import dataclass

from learners.casos import dialogos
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

    @property
    def pasa(self) -> bool:
        return self.motivo is None

    @property
    def otra_eleccion(self) -> bool:
        """It passed with another answer than the reference's, one the exercise allows
        as well: the reference made another, equally right choice."""
        return self.pasa and self.dialogo.esperada(self.resultado.salida)[1]


def ejecutable_de(ruta: str, argumentos: list[str], nombre: str, prueba: dialogos.DialogoEsperado,
                  tiempo: float) -> ejecucion.Peticion:
    """A run of the checked program: under the reference's bare name, as the reference
    runs, so that a program that shows its own name shows the same one."""
    argv = [nombre] + list(argumentos) + [a.decode("utf-8", "surrogateescape") for a in prueba.args]
    return ejecucion.Peticion(argv, ruta, prueba.entrada, tiempo, len(prueba.salida) + MARGEN_GUARDADO)


def motivo(prueba: dialogos.DialogoEsperado, r: ejecucion.Resultado, tiempo: float) -> str | None:
    """Why the run does not pass the dialogue, or None when it does: a limit or a signal
    that ended it (`limites`), else the first line that differs, else its status."""
    razon = limites.motivo(r, tiempo)
    if razon is not None:
        return razon
    esperada = prueba.esperada(r.salida)[0]
    i = diferencias.primera(esperada, r.salida)
    if i is not None:
        return f"la salida es distinta en la línea {esperada.count(SALTO, 0, i) + 1}"
    if r.estado != prueba.estado:
        return f"terminó con el estado {r.estado} y se esperaba {prueba.estado}"
    return None


def comprobar(p: raiz.Programa, ruta: str, argumentos: list[str], esperados: list[dialogos.DialogoEsperado],
              tiempo: float, quien: corredor.Corredor) -> list[Veredicto]:
    """The program at `ruta` run on every dialogue at once, and each run's verdict."""
    peticiones = [ejecutable_de(ruta, argumentos, p.nombre, prueba, tiempo) for prueba in esperados]
    resultados = quien.ejecutar(peticiones)
    return [Veredicto(prueba, r, motivo(prueba, r, tiempo)) for prueba, r in zip(esperados, resultados)]
