"""Checks someone's program against a reference program: its cases, then random valid
dialogues compared with the reference run on the same input."""

from dataclasses import dataclass
import random
import signal
import time

import aislamiento
import aleatorio
import cases
import dialogo
import diferencias
import ejecucion

LINEAS_DE_CONTEXTO = 12   # screen lines of the dialogue shown before a difference
LINEAS_DESPUES = 3        # lines shown after the differing one
LINEAS_DE_ERRORES = 8     # last lines of standard error shown
MARGEN_GUARDADO = 64 * 1024  # bytes of a checked program's output kept past the expected ones
SALTO = b"\n"
SENALES = {
    "SIGSEGV": "violación de segmento: ¿un índice fuera del vector o una dirección sin «&» en scanf?",
    "SIGFPE": "error aritmético: ¿una división entera entre 0?",
    "SIGABRT": "el programa se abortó a sí mismo",
    "SIGXFSZ": f"superó el límite de tamaño de fichero ({ejecucion.LIMITE_FICHERO // 2**20} MiB)",
    "SIGKILL": "alguien le envió la señal de terminar sin remedio",
    "SIGBUS": "error de bus: un acceso a una dirección de memoria imposible",
}
MEMORIA = f"superó el límite de memoria ({ejecucion.LIMITE_MEMORIA // 2**20} MiB en total)"


@dataclass
class Prueba:
    """One dialogue to check: the input and what the reference makes of it."""
    nombre: str
    tipo: str
    args: list
    entrada: bytes
    salida: bytes
    estado: int
    aleatoria: bool = False
    origen: object = None   # a random one's steps (aleatorio.Dialogo)
    semilla: str = None     # a random one's seed, which makes it again

    @property
    def etiqueta(self):
        """Its kind as the reports show it."""
        return f"{self.tipo}, semilla {self.semilla}" if self.aleatoria else self.tipo


@dataclass
class Veredicto:
    prueba: Prueba
    resultado: ejecucion.Resultado
    motivo: str = None   # None: it passed

    @property
    def pasa(self):
        return self.motivo is None


def ejecutable_de(ruta, argumentos, nombre, prueba, tiempo):
    """A run of the checked program: under the reference's bare name, as the reference
    runs, so that a program that shows its own name shows the same one."""
    argv = [nombre] + list(argumentos) + [a.decode("utf-8", "surrogateescape") for a in prueba.args]
    return ejecucion.Peticion(argv, ruta, prueba.entrada, tiempo, len(prueba.salida) + MARGEN_GUARDADO)


def _sanitizer_sin_memoria(r):
    """A program built with AddressSanitizer that could not map its shadow memory under a
    per-process address-space limit (there is no such limit where a cgroup caps memory)."""
    return (r.estado is not None or r.senal is not None) and b"AddressSanitizer" in r.errores and any(
        t in r.errores for t in (b"ulimit -v", b"ReserveShadowMemoryRange", b"failed to allocate"))


SANITIZER = ("está compilado con AddressSanitizer, que necesita más memoria virtual que el límite por "
             f"proceso de aquí ({aislamiento.MEMORIA_VIRTUAL // 2**20} MiB, puesto porque no hay "
             "un cgroup propio): compílalo sin -fsanitize=address para comprobarlo, o comprueba donde "
             "haya cgroups (por ejemplo con systemd-run --user --scope -p Delegate=yes)")


def motivo(prueba, r, tiempo):
    if r.error:
        return f"no se pudo ejecutar: {r.error}"
    if r.limite == ejecucion.TIEMPO:
        return f"no terminó en {tiempo:g} s"
    if r.limite == ejecucion.SALIDA:
        return f"demasiada salida (más de {ejecucion.LIMITE_SALIDA // 2**20} MiB)"
    if r.memoria:
        return MEMORIA
    if _sanitizer_sin_memoria(r):
        return "no pudo empezar: " + SANITIZER
    if r.senal is not None:
        return f"terminó por la señal {_senal(r.senal)}"
    i = diferencias.primera(prueba.salida, r.salida)
    if i is not None:
        return f"la salida es distinta en la línea {prueba.salida.count(SALTO, 0, i) + 1}"
    if r.estado != prueba.estado:
        return f"terminó con el estado {r.estado} y se esperaba {prueba.estado}"
    return None


def _senal(numero):
    try:
        return signal.Signals(numero).name
    except ValueError:
        return str(numero)


def comprobar(p, ruta, argumentos, pruebas, tiempo):
    peticiones = [ejecutable_de(ruta, argumentos, p.nombre, prueba, tiempo) for prueba in pruebas]
    resultados = ejecucion.ejecutar(peticiones)
    return [Veredicto(prueba, r, motivo(prueba, r, tiempo)) for prueba, r in zip(pruebas, resultados)]


def de_casos(casos, todo):
    return [Prueba(c.name, c.kind or "ejercicio", c.args, c.input, c.output, c.status)
            for c in casos if todo or c.kind != "extra"]


AL_AZAR = "al azar"


def aleatorias(p, cuantas, semilla):
    """`cuantas` random valid dialogues of p, from this seed, each with the reference
    program's own answer to it."""
    azar = random.Random(semilla)
    dialogos = [aleatorio.generar(p.nombre, azar) for _ in range(cuantas)]
    peticiones = [dialogo.peticion(p, d.args, d.entrada()) for d in dialogos]
    resultados = dialogo.de_referencia(p, peticiones)
    return [Prueba(f"azar-{k + 1}", AL_AZAR, d.args, d.entrada(), r.salida, r.estado, True, d, semilla)
            for k, (d, r) in enumerate(zip(dialogos, resultados))]


def reducir(p, ruta, argumentos, prueba, tiempo, hasta):
    """A failing random dialogue made as short as it stays valid and failing: runs of its
    removable steps (a menu choice, a refused answer) are taken out, halves first, while it
    still fails and the reference still ends by itself. The candidates of one size run all
    at once; `hasta` (a time.monotonic() value) ends the search with the shortest so far."""
    actual, mejor = prueba.origen, prueba
    tamano = max(1, len(actual.quitables()) // 2)
    while tamano >= 1 and time.monotonic() < hasta:
        quitables = actual.quitables()
        candidatos = [actual.sin(quitables[i : i + tamano]) for i in range(0, len(quitables), tamano)]
        pruebas = [Prueba(prueba.nombre, prueba.tipo, c.args, c.entrada(), b"", 0, True, c, prueba.semilla)
                   for c in candidatos]
        referencias = dialogo.de_referencia(
            p, [dialogo.peticion(p, c.args, c.entrada() + fin) for c in candidatos for fin in (b"", b"x\n")])
        suyos = ejecucion.ejecutar([ejecutable_de(ruta, argumentos, p.nombre, n, tiempo) for n in pruebas])
        for k, (nueva, suya) in enumerate(zip(pruebas, suyos)):
            ref, mas = referencias[2 * k], referencias[2 * k + 1]
            nueva.salida, nueva.estado = ref.salida, ref.estado
            if ref.salida == mas.salida and motivo(nueva, suya, tiempo):
                actual, mejor = nueva.origen, nueva
                break
        else:
            tamano //= 2
            continue
        tamano = min(tamano, max(1, len(actual.quitables()) // 2))
    return mejor


def informe(p, v, tiempo, estilo, avisos=()):
    """The lines that explain one failed dialogue; `avisos`, the compiler's warnings that
    may explain it (lines of fuentes.Preparada.avisos), go after them."""
    return _explicacion(p, v, tiempo, estilo) + [f"  Aviso del compilador: {a}" for a in avisos]


def _explicacion(p, v, tiempo, estilo):
    prueba, r = v.prueba, v.resultado
    lineas = [f"✗ {prueba.nombre} ({prueba.etiqueta}): {v.motivo}"]
    if prueba.aleatoria:
        if prueba.args:
            lineas.append("  Argumentos: " + " ".join(f'"{cases.escape(a)}"' for a in prueba.args))
        lineas.append(f'  Entrada: "{cases.escape(prueba.entrada)}"')
    if r.error:
        return lineas
    if r.limite == ejecucion.TIEMPO:
        lineas.append(f"  Tu programa no terminó en {tiempo:g} s: ¿sigue esperando datos o repite un bucle?")
        lineas.append("  Esto es lo que había escrito hasta entonces." if r.salida
                      else "  Hasta entonces no había escrito nada.")
    elif r.limite == ejecucion.SALIDA:
        lineas.append(f"  Tu programa escribió más de {ejecucion.LIMITE_SALIDA // 2**20} MiB, lo más que se "
                      "guarda, y se cortó ahí: ¿repite un bucle sin fin?")
    elif r.memoria:
        lineas.append(f"  El sistema paró tu programa porque {MEMORIA}: ¿guarda datos en un bucle sin fin?")
    elif _sanitizer_sin_memoria(r):
        lineas.append("  Tu programa " + SANITIZER + ".")
    elif r.senal is not None:
        nombre = _senal(r.senal)
        lineas.append(f"  Tu programa terminó por la señal {nombre}"
                      + (f" ({SENALES[nombre]})." if nombre in SENALES else "."))
    # What it wrote on standard error when it did not end as expected (a traceback).
    if r.errores and (not r.termino or r.estado != prueba.estado):
        lineas.append("  Lo último que escribió en la salida de errores:")
        ultimas = cases.lines(r.errores)
        if len(ultimas) > LINEAS_DE_ERRORES or r.errores_cortados:
            lineas.append("  │ …")
        lineas += ["  │ " + diferencias.ventana(diferencias.visible(t)) for t in ultimas[-LINEAS_DE_ERRORES:]]
    i = diferencias.primera(prueba.salida, r.salida)
    if i is None:
        if r.termino and r.estado != prueba.estado:
            lineas.append("  La salida es la esperada. Pista: "
                          + diferencias.pista_de_estado(prueba.estado, r.estado))
        return lineas
    inicio = diferencias.inicio_de_linea(prueba.salida, i)
    conversacion = dialogo.entrelazar(p, prueba.args, prueba.entrada)
    pantalla = dialogo.pantalla(conversacion.salida_hasta(inicio), estilo)
    if pantalla:
        vistas = pantalla.split("\n")
        if vistas[-1] == "":
            vistas.pop()
        if len(vistas) > LINEAS_DE_CONTEXTO:
            vistas = ["…"] + vistas[-LINEAS_DE_CONTEXTO:]
        lineas.append("  El diálogo hasta ahí" + (" (lo que se escribe, en negrita):" if estilo == "terminal" else ":"))
        lineas += ["  │ " + t for t in vistas]
    columna = diferencias.columna(prueba.salida[inicio:], i - inicio)
    for titulo, datos in (("Se esperaba", prueba.salida), ("Tu programa escribe", r.salida)):
        lineas.append(f"  {titulo}:")
        trozos = diferencias.lineas_desde(datos, inicio, LINEAS_DESPUES + 1)
        desde = diferencias.desde_donde(columna)
        for k, trozo in enumerate(trozos or [b""]):
            lineas.append("  │ " + diferencias.ventana(diferencias.visible(trozo), desde))
            if k == 0:
                lineas.append("  │ " + " " * (columna - desde + (len(diferencias.CORTE) if desde else 0))
                             + diferencias.PUNTERO)
    # When a limit or a signal stopped it, the output is cut short for that reason.
    texto = diferencias.pista(prueba.salida, r.salida, i) if r.termino else None
    if texto is None and r.termino and r.estado != prueba.estado:
        texto = diferencias.pista_de_estado(prueba.estado, r.estado)
    if texto:
        lineas.append(f"  Pista: {texto}")
    return lineas
