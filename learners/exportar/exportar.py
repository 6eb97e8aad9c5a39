"""`ejercicios exportar`: an exercise's cases written for Moodle, as a VPL cases file
(vpl.py) or as a CodeRunner question in Moodle XML (moodle.py).

Each file is written whole to a temporary file beside it and then renamed into place,
so that a failed export leaves no half file. With --todos, every exercise goes into
CARPETA: CARPETA/PROGRAMA/vpl_evaluate.cases (VPL wants that name) or
CARPETA/PROGRAMA.xml.

A CodeRunner question can take its statement from a teacher's Markdown file
(--enunciado) and a model answer (--solucion), which is first checked on the
question's cases as `ejercicios comprobar` checks a source: nothing is written unless
it passes them all.
"""

from collections.abc import Callable
import dataclasses
import functools
import io
import os
import sys
from typing import TextIO

from learners import errores
from learners import ficheros
from learners.casos import cases
from learners.casos import ejemplo
from learners.casos import en_vpl
from learners.casos import ejercicio
from learners.casos import raiz
from learners.casos import dialogos
from learners.casos import visibles
from learners.clase import comprobar
from learners.comprobacion import entregas
from learners.comprobacion import fuentes
from learners.ejecucion import corredor
from learners.ejecucion import limites
from learners.exportar import moodle
from learners.exportar import vpl

FORMATOS = ("vpl", "moodle")


class NadaQueExportar(errores.ErrorDeUso):
    """No case of the exercise can go into the format asked for."""


class SolucionQueFalla(Exception):
    """The model answer does not pass the question's cases (status 1)."""


class Ejercicio:
    """What one export writes: a name, the reference program (None for a teacher's
    file alone), the cases, and the exercise as the checker runs it."""

    def __init__(self, nombre: str, programa: raiz.Programa | None, casos: list[cases.Case],
                 ejercicio: raiz.Programa):
        self.nombre = nombre
        self.programa = programa
        self.casos = casos
        self.ejercicio = ejercicio


def _aviso(texto):
    print(f"ejercicios exportar: aviso: {texto}", file=sys.stderr)


def _ejercicio(nombre, fichero):
    """The exercise named (and a teacher's cases file), as the other tools read it."""
    p, sobra = ejercicio.nombrado([nombre] if nombre is not None else [], fichero)
    if sobra:
        raiz.programa(nombre)  # not one of the collection's: it says so, and which are like it
    return Ejercicio(p.nombre, p if p.referencia else None, ejercicio.casos(p), p)


def _elegidos(ejercicio, todo):
    casos = [c for c in ejercicio.casos if todo or c.kind != "extra"]
    if not casos:
        raise errores.ErrorDeUso(f"{ejercicio.nombre} no tiene casos que exportar")
    return casos


def _dejado(ejercicio, caso, motivo, comentarios):
    texto = f"el caso {caso.name} de {ejercicio.nombre} no se exporta: {motivo}"
    comentarios.append(texto[0].upper() + texto[1:] + ".")
    _aviso(texto)


def texto_vpl(ejercicio: Ejercicio, todo: bool = False, evaluador: str = "biotes") -> str:
    comentarios = [f"{ejercicio.nombre}: casos para VPL escritos por «ejercicios exportar»."]
    if ejercicio.programa is None:
        comentarios.append("Sin programa de referencia: las salidas son las del fichero de casos.")
    elegidos = []
    con_salto = []
    for caso in _elegidos(ejercicio, todo):
        motivo = None
        if evaluador == "giotes" and vpl.sin_salto_final(caso) and en_vpl.motivo_para_dejarlo(caso) is None:
            # GIOTES gives the input's last line a newline: the reference program,
            # when there is one, says what is written then.
            if ejercicio.programa is None:
                motivo = "la entrada no acaba en un salto de línea, y GIOTES le pone uno"
            else:
                caso = dataclasses.replace(caso, input=caso.input + b"\n")
                con_salto.append(caso.name)
        if motivo is None:
            salida, motivo = en_vpl.esperada(ejercicio.programa, caso)
        if motivo is None and ejercicio.programa is not None:
            # What the case shows, as VPL would: argument 0 is VPL's, and the input
            # may end at the terminal. Past that, the reference program decides.
            mostrada = caso.output.replace(b"\r", b"")
            vista = mostrada.replace(ejercicio.nombre.encode(), vpl.ARGUMENTO_0.encode())
            if salida not in (mostrada, mostrada + b"\n", vista, vista + b"\n"):
                _aviso(f"en el caso {caso.name} de {ejercicio.nombre} el programa de referencia "
                       "no escribe lo que dice el caso: se exporta lo que escribe")
        if motivo:
            _dejado(ejercicio, caso, motivo, comentarios)
        else:
            assert salida is not None  # given by en_vpl.esperada with no reason to leave it out
            elegidos.append((caso, salida))
    if con_salto:
        comentarios.append("GIOTES pone un salto de línea al final de la entrada de " + ", ".join(con_salto)
                           + "; la salida esperada es la que escribe entonces el programa de referencia.")
    if not elegidos:
        raise NadaQueExportar(f"ningún caso de {ejercicio.nombre} se puede exportar a VPL")
    print(f"ejercicios exportar: {ejercicio.nombre}: {vpl.aviso_de_tiempo(len(elegidos))}", file=sys.stderr)
    return vpl.fichero(elegidos, comentarios, evaluador)


def _pagina(nombre):
    ruta = os.path.join(raiz.raiz(), "share", "doc", "ejercicios", "programas", nombre + ".md")
    try:
        with open(ruta, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        raise errores.ErrorDeUso(f"no encuentro la página del ejercicio en {ruta} ({e.strerror})") from None


def _texto(ruta, que):
    """A UTF-8 text file the question carries (a statement, an answer)."""
    try:
        with open(ruta, encoding="utf-8", newline="") as f:
            texto = f.read()
    except UnicodeDecodeError:
        raise errores.ErrorDeUso(f"{que} {visibles.nombre(ruta)} no está en UTF-8, y XML no puede "
                                 "llevar otra cosa") from None
    except OSError as e:
        raise errores.ErrorDeUso(f"no puedo leer {que} {visibles.nombre(ruta)}: {e.strerror}") from None
    if moodle.sin_xml(texto):
        raise errores.ErrorDeUso(f"{que} {visibles.nombre(ruta)} lleva caracteres de control que XML 1.0 "
                                 "no puede llevar")
    return texto


def _lenguaje_de_la_solucion(ruta):
    """The model answer of a c_program question is a C source."""
    tipo = fuentes.lenguaje(ruta)
    if tipo is fuentes.C:
        return
    if not os.path.isfile(ruta):
        raise errores.ErrorDeUso(f"no encuentro la solución {visibles.nombre(ruta)}")
    cual = ("un fuente en C++" if tipo is fuentes.CPP else "un fuente en Python" if tipo is fuentes.PYTHON
            else "un programa y no un fuente")
    raise errores.ErrorDeUso(f"la solución {visibles.nombre(ruta)} es {cual}, y la pregunta CodeRunner es "
                             "de C (c_program): da un fuente en C (.c)")


def comprobar_solucion(ejercicio: Ejercicio, pruebas: list[cases.Case], ruta: str,
                       maquina=corredor.nativo) -> None:
    """The model answer checked on the question's tests by the checker's own pipeline
    (compiled in its sandbox, each test a dialogue); SolucionQueFalla names the first
    one it does not pass, or why it does not compile."""
    entrega = entregas.Entrega(ruta)
    esperados = dialogos.de_casos(pruebas, True)
    with maquina() as quien:
        motivo = quien.aislamiento.motivo
        if motivo is not None:
            _aviso(comprobar.SIN_AISLAR.format(motivo=motivo).removeprefix("aviso: "))
        with fuentes.carpeta() as carpeta:
            fuentes.preparar([entrega], carpeta, quien)
            if entrega.error:
                raise errores.ErrorDeUso(entrega.error)
            if not entrega.compila:
                raise SolucionQueFalla("\n".join([f"la solución {visibles.nombre(ruta)} no compila:"]
                                                  + entrega.errores))
            comprobar.comprobar(ejercicio.ejercicio, [entrega], esperados, limites.TIEMPO_POR_DEFECTO,
                                quien, False)
    if entrega.error:  # this machine failed it (its sandbox), not the solution
        raise errores.ErrorDeUso(entrega.error)
    for v in entrega.veredictos:
        if not v.pasa:
            raise SolucionQueFalla(f"la solución {visibles.nombre(ruta)} no pasa el caso {v.dialogo.nombre} "
                                   f"de {ejercicio.nombre}: {v.motivo}")


def texto_moodle(ejercicio: Ejercicio, todo: bool = False, enunciado: str | None = None,
                 solucion: str | None = None, maquina=corredor.nativo) -> str:
    if solucion is not None:
        _lenguaje_de_la_solucion(solucion)
    if enunciado is not None:
        # The teacher's statement, whole: the title from its first "# " line.
        titulo, html = moodle.enunciado(_texto(enunciado, "el enunciado"), hasta=None)
    elif ejercicio.programa is not None:
        titulo, html = moodle.enunciado(_pagina(ejercicio.nombre))
    else:
        titulo, html = ejercicio.nombre, f"<p>Los casos de {ejercicio.nombre}.</p>"
    respuesta = _texto(solucion, "la solución") if solucion is not None else None
    comentarios: list[str] = []
    pruebas = []
    for caso in _elegidos(ejercicio, todo):
        motivo = moodle.motivo_para_dejarlo(caso)
        if motivo:
            _dejado(ejercicio, caso, motivo, comentarios)
        else:
            pruebas.append(caso)
    if not pruebas:
        raise NadaQueExportar(f"ningún caso de {ejercicio.nombre} se puede exportar a CodeRunner")
    if solucion is not None:
        comprobar_solucion(ejercicio, pruebas, solucion, maquina)
    return moodle.fichero(titulo or ejercicio.nombre, html, pruebas,
                          ejemplo.primero(pruebas), comentarios, respuesta)


ESCRITORES: dict[str, Callable[..., str]] = {"vpl": texto_vpl, "moodle": texto_moodle}


def escribir(ruta: str, texto: str, flujo: TextIO | None = None) -> None:
    """Writes the text whole or not at all: into a temporary file beside `ruta`, then
    renamed over it. "-" is the tool's output, `flujo` (standard output unless told)."""
    if ruta == "-":
        # Bytes that are not UTF-8 go out as they came, through the tool's own output
        # and its write errors.
        flujo = sys.stdout if flujo is None else flujo
        flujo.flush()
        if isinstance(flujo, io.TextIOWrapper):  # a file's, not a string's
            flujo.reconfigure(errors="surrogateescape")
        flujo.write(texto)
        return
    try:
        ficheros.reemplazar(ruta, texto.encode("utf-8", "surrogateescape"), 0o644, ".exportar-")
    except ficheros.SinCarpeta as e:
        carpeta = os.path.dirname(os.path.abspath(ruta))
        raise errores.ErrorDeUso(f"no puedo escribir en {visibles.nombre(carpeta)}: {e.strerror}") from None
    except OSError as e:
        raise errores.ErrorDeUso(f"no puedo escribir {visibles.nombre(ruta)}: {e.strerror}") from None


def exportar(operandos: list[str], todo: bool = False, salida: str | None = None, todos: str | None = None,
             casos: str | None = None, evaluador: str | None = None, enunciado: str | None = None,
             solucion: str | None = None, maquina=corredor.nativo, flujo: TextIO | None = None) -> int:
    """`ejercicios exportar FORMATO [PROGRAMA]` with its options; the exit status: 0,
    or 1 when the model answer does not pass the question's cases. `flujo` is the tool's
    output (standard output unless told), where `--salida -` writes."""
    if not operandos:
        raise errores.ErrorDeUso("falta el formato: vpl o moodle")
    formato = operandos[0]
    if formato not in FORMATOS:
        raise errores.ErrorDeUso(f"no conozco el formato «{visibles.nombre(formato)}»: "
                              "los hay vpl y moodle")
    if len(operandos) > 2:
        raise errores.ErrorDeUso(f"sobra «{visibles.nombre(operandos[2])}»")
    nombre = operandos[1] if len(operandos) > 1 else None
    escritor = ESCRITORES[formato]
    if evaluador is not None:
        if formato != "vpl":
            raise errores.ErrorDeUso("--evaluador es de vpl: una pregunta CodeRunner no tiene evaluador que elegir")
        escritor = functools.partial(texto_vpl, evaluador=evaluador)
    propios = [o for o, v in (("--enunciado", enunciado), ("--solucion", solucion)) if v is not None]
    if propios and formato != "moodle":
        raise errores.ErrorDeUso(f"{propios[0]} es de moodle: un fichero de casos de VPL no lleva "
                                 "enunciado ni solución")
    if todos is not None:
        if nombre is not None:
            raise errores.ErrorDeUso("con --todos no se nombra ningún programa: se exportan todos")
        if salida is not None or casos is not None or propios:
            raise errores.ErrorDeUso("--todos escribe un fichero por ejercicio: no va con "
                                  "--salida, --casos, --enunciado ni --solucion")
        textos = []
        for p in raiz.programas():
            try:
                textos.append((p.nombre, escritor(_ejercicio(p.nombre, None), todo)))
            except NadaQueExportar as e:
                _aviso(f"{e}: no se escribe su fichero")
        try:
            os.makedirs(todos, exist_ok=True)
            for cual, _ in textos:
                if formato == "vpl":
                    os.makedirs(os.path.join(todos, cual), exist_ok=True)
        except OSError as e:
            raise errores.ErrorDeUso(f"no puedo crear {visibles.nombre(todos)}: {e.strerror}") from None
        for cual, texto in textos:
            destino = (os.path.join(todos, cual, "vpl_evaluate.cases") if formato == "vpl"
                       else os.path.join(todos, cual + ".xml"))
            escribir(destino, texto)
        return 0
    if nombre is None and casos is None:
        raise errores.ErrorDeUso("falta el nombre del programa (o --casos FICHERO, o --todos CARPETA)")
    ejercicio = _ejercicio(nombre, casos)
    if formato == "moodle":
        escritor = functools.partial(texto_moodle, enunciado=enunciado, solucion=solucion, maquina=maquina)
    try:
        texto = escritor(ejercicio, todo)
    except SolucionQueFalla as e:
        print(f"ejercicios exportar: {e}", file=sys.stderr)
        print("ejercicios exportar: no se escribe la pregunta", file=sys.stderr)
        return 1
    if salida is None:
        salida = "vpl_evaluate.cases" if formato == "vpl" else ejercicio.nombre + ".xml"
    escribir(salida, texto, flujo)
    return 0
