"""The verdicts: someone's program run on each dialogue, under the reference's bare
name, and why a run does not pass (a limit, a signal, the first line that differs, the
exit status)."""

from dataclasses import dataclass
import signal

from learners.casos import dialogos
from learners.casos import raiz
from learners.comprobacion import diferencias
from learners.ejecucion import aislamiento
from learners.ejecucion import corredor
from learners.ejecucion import ejecucion

MARGEN_GUARDADO = 64 * 1024  # bytes of a checked program's output kept past the expected ones
SALTO = b"\n"
MEMORIA = f"superó el límite de memoria ({ejecucion.LIMITE_MEMORIA // 2**20} MiB en total)"
SANITIZER = ("está compilado con AddressSanitizer, que necesita más memoria virtual que el límite por "
             f"proceso de aquí ({aislamiento.MEMORIA_VIRTUAL // 2**20} MiB, puesto porque no hay "
             "un cgroup propio): compílalo sin -fsanitize=address para comprobarlo, o comprueba donde "
             "haya cgroups (por ejemplo con systemd-run --user --scope -p Delegate=yes)")
PRESUPUESTO = ("no se ejecutó entero: la entrega ya había gastado su tiempo total (el límite de un "
               "diálogo por cada uno de sus diálogos)")


@dataclass
class Veredicto:
    dialogo: dialogos.DialogoEsperado
    resultado: ejecucion.Resultado
    motivo: str | None = None   # None: it passed

    @property
    def pasa(self) -> bool:
        return self.motivo is None


def ejecutable_de(ruta: str, argumentos: list[str], nombre: str, prueba: dialogos.DialogoEsperado,
                  tiempo: float) -> ejecucion.Peticion:
    """A run of the checked program: under the reference's bare name, as the reference
    runs, so that a program that shows its own name shows the same one."""
    argv = [nombre] + list(argumentos) + [a.decode("utf-8", "surrogateescape") for a in prueba.args]
    return ejecucion.Peticion(argv, ruta, prueba.entrada, tiempo, len(prueba.salida) + MARGEN_GUARDADO)


def sanitizer_sin_memoria(r: ejecucion.Resultado) -> bool:
    """A program built with AddressSanitizer that could not map its shadow memory under a
    per-process address-space limit (there is no such limit where a cgroup caps memory)."""
    return (r.estado is not None or r.senal is not None) and b"AddressSanitizer" in r.errores and any(
        t in r.errores for t in (b"ulimit -v", b"ReserveShadowMemoryRange", b"failed to allocate"))


def motivo(prueba: dialogos.DialogoEsperado, r: ejecucion.Resultado, tiempo: float) -> str | None:
    """Why the run does not pass the dialogue, or None when it does."""
    if r.error:
        return f"no se pudo ejecutar: {r.error}"
    if r.limite == corredor.PRESUPUESTO:
        return PRESUPUESTO
    if r.limite == ejecucion.TIEMPO:
        return f"no terminó en {tiempo:g} s"
    if r.limite == ejecucion.SALIDA:
        return f"demasiada salida (más de {ejecucion.LIMITE_SALIDA // 2**20} MiB)"
    if r.memoria:
        return MEMORIA
    if sanitizer_sin_memoria(r):
        return "no pudo empezar: " + SANITIZER
    if r.senal is not None:
        return f"terminó por la señal {nombre_de_senal(r.senal)}"
    i = diferencias.primera(prueba.salida, r.salida)
    if i is not None:
        return f"la salida es distinta en la línea {prueba.salida.count(SALTO, 0, i) + 1}"
    if r.estado != prueba.estado:
        return f"terminó con el estado {r.estado} y se esperaba {prueba.estado}"
    return None


def nombre_de_senal(numero: int) -> str:
    """A signal's name (SIGSEGV), or its number when it has none."""
    try:
        return signal.Signals(numero).name
    except ValueError:
        return str(numero)


def comprobar(p: raiz.Programa, ruta: str, argumentos: list[str], esperados: list[dialogos.DialogoEsperado],
              tiempo: float, quien: corredor.Corredor) -> list[Veredicto]:
    """The program at `ruta` run on every dialogue at once, and each run's verdict."""
    peticiones = [ejecutable_de(ruta, argumentos, p.nombre, prueba, tiempo) for prueba in esperados]
    resultados = quien.ejecutar(peticiones)
    return [Veredicto(prueba, r, motivo(prueba, r, tiempo)) for prueba, r in zip(esperados, resultados)]
