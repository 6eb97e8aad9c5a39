"""The limits of every run of a program that is not ours, in one place: the numbers (the
sandbox's and the runner's), the names of the limits that end a run, and what a learner
reads about how a run ended (a verdict's reason and the sentence that explains it), in
Spanish. `aislamiento` and `ejecucion` take their numbers from here; the verdicts
(`comprobar`) and their explanations (`explicacion`) take the texts."""

import signal

# Per run.
PROCESOS = 64                          # processes (threads) a run may have at once
MEMORIA = 512 * 1024 * 1024            # its total memory, where a cgroup caps it
MEMORIA_VIRTUAL = 1024 * 1024 * 1024   # address space of each process, where none does
FICHERO = 16 * 1024 * 1024             # largest file a run may write
DISCO = 32 * 1024 * 1024               # its working folder (HOME, /tmp), in the sandbox
COMPARTIDA = 4 * 1024 * 1024           # its /dev/shm; every other folder is read-only
SALIDA_MAXIMA = 4 * 1024 * 1024        # bytes of standard output after which it is stopped
ERRORES_GUARDADOS = 64 * 1024          # bytes of standard error kept: the last ones
TIEMPO_POR_DEFECTO = 2.0               # seconds a dialogue may take, unless told
TIEMPO_DE_COMPILACION = 60.0           # seconds a compile may take

# What a run may write in memory-backed folders, all together, stays within its memory.
assert DISCO + COMPARTIDA < MEMORIA

# Which limit of ours ended a run (Resultado.limite).
TIEMPO = "tiempo"            # its own time limit
SALIDA = "salida"            # its output cap
PRESUPUESTO = "presupuesto"  # the total time of its group (one submission's runs)

MEMORIA_SUPERADA = f"superó el límite de memoria ({MEMORIA // 2**20} MiB en total)"
SANITIZER = ("está compilado con AddressSanitizer, que necesita más memoria virtual que el límite por "
             f"proceso de aquí ({MEMORIA_VIRTUAL // 2**20} MiB, puesto porque no hay "
             "un cgroup propio): compílalo sin -fsanitize=address para comprobarlo, o comprueba donde "
             "haya cgroups (por ejemplo con systemd-run --user --scope -p Delegate=yes)")
SENALES = {
    "SIGSEGV": "violación de segmento: ¿un índice fuera del vector o una dirección sin «&» en scanf?",
    "SIGFPE": "error aritmético: ¿una división entera entre 0?",
    "SIGABRT": "el programa se abortó a sí mismo",
    "SIGXFSZ": f"superó el límite de tamaño de fichero ({FICHERO // 2**20} MiB)",
    "SIGKILL": "alguien le envió la señal de terminar sin remedio",
    "SIGBUS": "error de bus: un acceso a una dirección de memoria imposible",
}


def nombre_de_senal(numero: int) -> str:
    """A signal's name (SIGSEGV), or its number when it has none."""
    try:
        return signal.Signals(numero).name
    except ValueError:
        return str(numero)


def sanitizer_sin_memoria(r) -> bool:
    """A program built with AddressSanitizer that could not map its shadow memory under a
    per-process address-space limit (there is no such limit where a cgroup caps memory)."""
    return (r.estado is not None or r.senal is not None) and b"AddressSanitizer" in r.errores and any(
        t in r.errores for t in (b"ulimit -v", b"ReserveShadowMemoryRange", b"failed to allocate"))


def _presupuesto(r) -> str:
    """The budget a run was stopped at, between brackets, when the runner said it."""
    return f" ({r.presupuesto:g} s)" if getattr(r, "presupuesto", None) else ""


def motivo(r, tiempo: float) -> str | None:
    """Why a run (an ejecucion.Resultado) fails whatever it wrote: it could not start, a
    limit or a signal ended it. None when it ended by itself (its output and its status
    decide then)."""
    if r.error:
        return f"no se pudo ejecutar: {r.error}"
    if r.limite == TIEMPO:
        return f"no terminó en {tiempo:g} s"
    if r.limite == SALIDA:
        return f"demasiada salida (más de {SALIDA_MAXIMA // 2**20} MiB)"
    if r.limite == PRESUPUESTO:
        return f"no se ejecutó entero: la entrega ya había gastado su tiempo total{_presupuesto(r)}"
    if r.memoria:
        return MEMORIA_SUPERADA
    if sanitizer_sin_memoria(r):
        return "no pudo empezar: " + SANITIZER
    if r.senal is not None:
        return f"terminó por la señal {nombre_de_senal(r.senal)}"
    return None


def explicacion(r, tiempo: float) -> list[str]:
    """The lines that tell a learner what stopped the run (none when nothing did)."""
    if r.error:
        return []
    if r.limite == TIEMPO:
        return [f"  Tu programa no terminó en {tiempo:g} s: ¿sigue esperando datos o repite un bucle?",
                "  Esto es lo que había escrito hasta entonces." if r.salida
                else "  Hasta entonces no había escrito nada."]
    if r.limite == SALIDA:
        return [f"  Tu programa escribió más de {SALIDA_MAXIMA // 2**20} MiB, lo más que se "
                "guarda, y se cortó ahí: ¿repite un bucle sin fin?"]
    if r.limite == PRESUPUESTO:
        return [f"  Los diálogos de tu entrega, todos juntos, agotaron su tiempo{_presupuesto(r)} y "
                "esta se paró ahí: ¿alguna sigue esperando datos o repite un bucle?",
                "  Esto es lo que había escrito hasta entonces." if r.salida
                else "  Hasta entonces no había escrito nada."]
    if r.memoria:
        return [f"  El sistema paró tu programa porque {MEMORIA_SUPERADA}: ¿guarda datos en un bucle sin fin?"]
    if sanitizer_sin_memoria(r):
        return ["  Tu programa " + SANITIZER + "."]
    if r.senal is not None:
        nombre = nombre_de_senal(r.senal)
        return [f"  Tu programa terminó por la señal {nombre}"
                + (f" ({SENALES[nombre]})." if nombre in SENALES else ".")]
    return []
