"""The lines that explain one failed dialogue: its verdict, its input where the screen
shown does not hold it, what stopped the run, the last of its standard error (a Python
source's traceback as running the source shows it), the dialogue on the screen up to
the first difference (or, for a run stopped once it had written all it should, the
whole of it; for one stopped by its submission's total time, what it had written), the
expected and the written lines with a caret under that difference, and a hint; and
what a failure is apart from its dialogue, which tells two failures that are one."""

from collections.abc import Sequence
import re

from learners.casos import cases
from learners.casos import dialogo
from learners.casos import dialogos
from learners.casos import visibles
from learners.comprobacion import diferencias
from learners.comprobacion import entregas
from learners.comprobacion import fuentes
from learners.comprobacion import veredictos
from learners.ejecucion import aislamiento
from learners.ejecucion import ejecucion
from learners.ejecucion import limites

LINEAS_DE_CONTEXTO = 12   # screen lines of the dialogue shown before a difference
LINEAS_DESPUES = 3        # lines shown after the differing one
LINEAS_DE_ERRORES = 8     # last lines of standard error shown


def lineas(v: veredictos.Veredicto, tiempo: float, estilo: str, avisos: Sequence[str] = (),
           entrega: entregas.Entrega | None = None) -> list[str]:
    """The lines that explain one failed dialogue, made of its verdict and its
    dialogue's screen (DialogoEsperado.pantalla, when `con_pantalla` asked for it) alone;
    `avisos`, the compiler's warnings that may explain it (lines of
    entregas.Entrega.avisos), go after them. With `entrega`, the submission it is one of,
    a Python source's traceback names its file."""
    return (_explicacion(v, tiempo, estilo, entrega)
            + [f"  Aviso del compilador: {a}" for a in avisos])


def con_pantalla(prueba: dialogos.DialogoEsperado, r: ejecucion.Resultado) -> bool:
    """The explanation of this run of the dialogue shows the dialogue on the screen (the
    reference's, which its check runs for it): a run that started, was not stopped by its
    submission's total time, and wrote something else or was stopped."""
    if r.error or r.limite == limites.PRESUPUESTO:
        return False
    return not r.termino or diferencias.primera(prueba.salida, r.salida) is not None


def pista(v: veredictos.Veredicto) -> str | None:
    """The hint of a failed dialogue, when there is one: what its first difference
    suggests, else what its exit status does. None when a limit, a signal or an error
    stopped it: its output is cut short for that reason, and its verdict says so."""
    prueba, r, salida = v.dialogo, v.resultado, v.salida
    if r.error or not r.termino:
        return None
    esperada = v.esperada
    i = diferencias.primera(esperada, salida)
    texto = diferencias.pista(esperada, salida, i) if i is not None else None
    if (texto is None and v.comparacion.estado and r.estado != prueba.estado
            and r.estado is not None and prueba.estado is not None):
        texto = diferencias.pista_de_estado(prueba.estado, r.estado)
    return texto


def causa(v: veredictos.Veredicto, tiempo: float, entrega: entregas.Entrega | None = None) -> tuple | None:
    """What a failure is apart from the dialogue it fails, when that can be told (two
    failures with the same are one fault, explained once): its hint with its verdict but
    for the verdict's line numbers (a newline too many at the end fails each dialogue at
    its own line); or, for a run that a limit or a signal stopped, its verdict, what the
    report says of it, its standard error and whether it had written all it should. None
    when only the lines of the dialogue tell it (another difference without a hint)."""
    texto = pista(v)
    r = v.resultado
    if texto:
        return (re.sub(r"[0-9]+", "#", v.motivo or ""), texto)
    if r.error or not r.termino:
        errores = traza(r.errores, entrega) if entrega else r.errores
        entera = r.salida == v.dialogo.esperada(r.salida)[0]  # stopped once it had written all it should
        return (v.motivo, tuple(limites.explicacion(r, tiempo)), errores, entera)
    return None


def errores_mostrados(v: veredictos.Veredicto,
                      entrega: entregas.Entrega | None = None) -> tuple[list[bytes], bool] | None:
    """What the explanation shows of what the run wrote on standard error, when it did
    not end as expected (a traceback, named as `traza` names it): its last lines, and
    whether lines before them were left out; None when it shows none."""
    r = v.resultado
    if not r.errores or (r.termino and r.estado == v.dialogo.estado):
        return None
    ultimas = cases.lines(traza(r.errores, entrega) if entrega else r.errores)
    return ultimas[-LINEAS_DE_ERRORES:], len(ultimas) > LINEAS_DE_ERRORES or r.errores_cortados


def _en_la_referencia(salida, esperada, inicio):
    """Where the line that starts at `inicio` of the allowed output compared starts in the
    reference's own (the dialogue on the screen is the reference's): the same line, by
    number, since the other texts a choice allows keep the lines."""
    if esperada == salida:
        return inicio
    donde = 0
    for _ in range(esperada.count(b"\n", 0, inicio)):
        donde = salida.find(b"\n", donde) + 1
        if donde == 0:
            return len(salida)
    return donde


def _explicacion(v, tiempo, estilo, entrega):
    prueba, r = v.dialogo, v.resultado
    cabecera = [f"✗ {prueba.nombre} ({prueba.etiqueta}): {v.motivo}"]
    if r.error:
        return cabecera
    lineas = limites.explicacion(r, tiempo)
    if r.limite == limites.PRESUPUESTO:
        # What it did before is not what it would have done: what it wrote is shown as
        # it is, not against the expected output.
        return cabecera + _entrada(prueba) + lineas + _escrito(r.salida)
    mostrados = errores_mostrados(v, entrega)
    if mostrados:
        ultimas, cortados = mostrados
        lineas.append("  Lo último que escribió en la salida de errores:")
        if cortados:
            lineas.append("  │ …")
        lineas += ["  │ " + diferencias.ventana(diferencias.visible(t)) for t in ultimas]
    # Compared with the allowed output nearest to its own (the reference's, or another
    # where the exercise leaves a choice open), as the request's comparison holds them.
    esperada, salida = v.esperada, v.salida
    i = diferencias.primera(esperada, salida)
    if i is None:
        if r.termino:
            texto = pista(v)
            igual = "  La salida es la esperada." + (f" Pista: {texto}" if texto else "")
            return cabecera + _entrada(prueba) + lineas + [igual]
        # Stopped (by a limit or a signal) once it had written all that was expected.
        pantalla, vista = _pantalla(prueba, len(prueba.salida), estilo,
                                    "  El diálogo entero (escribió todo lo que se esperaba)")
        return cabecera + _entrada(prueba, vista) + lineas + pantalla
    inicio = diferencias.inicio_de_linea(esperada, i)
    pantalla, vista = _pantalla(prueba, _en_la_referencia(prueba.salida, esperada, inicio), estilo,
                                "  El diálogo hasta ahí")
    lineas += pantalla
    columna = diferencias.columna(esperada[inicio:], i - inicio)
    # Where it took another allowed text before, it is held to that one, not the reference's.
    otra = " (la respuesta permitida más parecida a la tuya)" if esperada != prueba.salida else ""
    for titulo, datos in ((f"Se esperaba{otra}", esperada), ("Tu programa escribe", salida)):
        lineas.append(f"  {titulo}:")
        trozos = diferencias.lineas_desde(datos, inicio, LINEAS_DESPUES + 1)
        desde = diferencias.desde_donde(columna)
        for k, trozo in enumerate(trozos or [b""]):
            lineas.append("  │ " + diferencias.ventana(diferencias.visible(trozo), desde))
            if k == 0:
                lineas.append("  │ " + " " * (columna - desde + (len(diferencias.CORTE) if desde else 0))
                             + diferencias.PUNTERO)
    texto = pista(v)
    if texto:
        lineas.append(f"  Pista: {texto}")
    return cabecera + _entrada(prueba, vista) + lineas


def _entrada(prueba, vista=False):
    """The dialogue's arguments, and its input unless the dialogue shown holds all of it
    (`vista`): a random one's always, which is what repeats it."""
    lineas = []
    if prueba.args:
        lineas.append("  Argumentos: " + " ".join(f'"{cases.escape(a)}"' for a in prueba.args))
    if prueba.entrada and (prueba.aleatoria or not vista):
        lineas.append(f'  Entrada: "{cases.escape(prueba.entrada)}"')
    return lineas


def _pantalla(prueba, hasta, estilo, titulo):
    """The dialogue on the screen up to offset `hasta` of its expected output, its last
    lines under `titulo`, and whether they show all of its input. An exercise of one's
    own has none (its prompts cannot be told from the rest), nor a dialogue whose
    screen was not run."""
    piezas = (prueba.pantalla or dialogo.Dialogo()).salida_hasta(hasta)
    vistas, entera = _ultimas(dialogo.pantalla(piezas, estilo))
    if not vistas:
        return [], False
    tecleado = sum(len(datos) for escrita, datos in piezas if escrita)
    titulo += " (lo que se escribe, en negrita):" if estilo == "terminal" else ":"
    return [titulo] + vistas, entera and tecleado == len(prueba.entrada)


def _escrito(salida):
    """The last lines of what a run wrote, as on the screen."""
    return _ultimas(dialogo.texto(salida))[0]


def _ultimas(pantalla):
    """The last LINEAS_DE_CONTEXTO lines of a screen, framed, and whether they are all."""
    vistas = pantalla.split("\n")
    if vistas[-1] == "":
        vistas.pop()
    entera = len(vistas) <= LINEAS_DE_CONTEXTO
    if not entera:
        vistas = ["…"] + vistas[-LINEAS_DE_CONTEXTO:]
    return ["  │ " + t for t in vistas], entera


# A frame of Python's traceback, and one of the interpreter's own runpy, which starts a
# zip application (fuentes) and is none of the submission's.
_MARCO = re.compile(r'  File "(.*)", line (\d+)(, in .*)?')
_RUNPY = re.compile(r'  File "(<frozen runpy>|.*/runpy\.py)", line \d+, in .*')


def traza(errores: bytes, entrega: entregas.Entrega) -> bytes:
    """A Python source's standard error, its traceback as running the source itself
    shows it: the source run as a zip application (fuentes) is named as the submission
    names it, with its lines, and the interpreter's frames that start it are left out.
    Anything else as it is."""
    if not (entrega.fuente and entrega.ruta):
        return errores
    # Where the application is: in the sandbox, under the name it runs as; outside, its file.
    donde = re.compile(re.escape(aislamiento.PROGRAMA) + "/[^/]+/|" + re.escape(entrega.ruta) + "/")
    fichero = entrega.fichero or entrega.nombre
    nombre = visibles.escapado(fichero)
    texto = errores.decode("utf-8", "surrogateescape").split("\n")
    fuera, saltar = [], False
    for k, linea in enumerate(texto):
        if saltar and linea.startswith("    "):
            continue  # the source line (and its marks) of a frame left out
        saltar = False
        if _RUNPY.fullmatch(linea):
            saltar = True
            continue
        marco = _MARCO.fullmatch(linea)
        suyo = donde.match(marco.group(1)) if marco else None
        if marco and suyo:
            modulo = marco.group(1)[suyo.end():]
            if modulo != fuentes.MODULO:
                fuera.append(linea.replace(marco.group(1), modulo, 1))
                continue
            fuera.append(f'  File "{nombre}", line {marco.group(2)}' + linea[marco.end(2):])
            siguiente = texto[k + 1] if k + 1 < len(texto) else ""
            fuente = _linea_de(fichero, int(marco.group(2)))
            if fuente and not siguiente.startswith("    "):
                fuera.append("    " + fuente)
            continue
        fuera.append(linea)
    return "\n".join(fuera).encode("utf-8", "surrogateescape")


def _linea_de(fichero, numero):
    """Line `numero` of a source, without its indentation, or None."""
    try:
        with open(fichero, "rb") as f:
            for k, linea in enumerate(f, 1):
                if k == numero:
                    return linea.strip().decode("utf-8", "surrogateescape")
    except OSError:
        pass
    return None
