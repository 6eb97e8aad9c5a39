"""A class's report (`comprobar --varios`), made of its checked submissions: a table,
one row per submission, a summary under it, and with `--csv` the same table as a grade
sheet, with each student's name and grade. (The submissions are checked as one
alone is: `comprobar`.)"""

import os
import re
from typing import TextIO

from learners.casos import dialogos
from learners.casos import visibles
from learners.clase import anchura
from learners.clase import hoja as hoja_de_calculo
from learners.comprobacion import ejecutable
from learners.comprobacion import entregas
from learners.comprobacion import explicacion
from learners.comprobacion import informe_texto
from learners.comprobacion import pedido
from learners.ejecucion import corredor

NINGUNO = "—"
# The columns of the dialogues' kinds, in the order they are shown.
TIPOS = (("ejercicio", "Ejercicio"), ("extra", "Extra"), (dialogos.AL_AZAR, "Al azar"))
LEYENDA = ("«Compila» es «sí» o «no» para un programa fuente y «—» para un ejecutable; cada tipo "
           "de diálogo dice cuántos pasan de cuántos. " + informe_texto.LEYENDA_DE_TIPOS)
# With --similitud, the sheet's columns of the most similar other submission.
SIMILITUD = ["Más parecida", "Similitud (%)"]
# The rules a grade was given under, as the sheet's header says them.
REGLA_VPL = ("como la actividad VPL exportada: su evaluador por defecto, sin mirar el estado de salida, "
             "con la salida de errores en la salida y un salto de línea de más al final admitido "
             "donde la salida esperada no acaba en uno")
REGLA_BLANCOS = "sin contar los blancos del final de cada línea ni las líneas en blanco del final"
REGLA_EXTRA = "los casos extra cuentan"
REGLA_AZAR = "los diálogos al azar cuentan como casos"
SIN_PRESUPUESTO = ("Gastaron el tiempo total de su entrega ({tiempo:g} s por diálogo) antes de acabar "
                   "sus diálogos: {cuales}.")


def compila(e: entregas.Entrega) -> str:
    if not e.fuente:
        return NINGUNO
    return NINGUNO if e.compila is None else "sí" if e.compila else "no"


def primer_fallo(e: entregas.Entrega, breve: bool = False) -> str:
    """What a submission's first failure is, its cause first: the hint, when there is
    one (the dialogue's own, else the compiler's first warning that may explain it), else
    the verdict; then the dialogue. A place in the source is its line («línea 5: …»), the
    file being the submission's own. `breve`: a hint that ends in a question is told by
    that question, which is what fits beside a table's row."""
    if e.error:
        return e.error if e.maquina else f"no se puede comprobar: {e.error}"
    if e.compila is False:
        return "no compila" + (f": {_en_la_linea(e, e.errores[0].strip())}" if e.errores else "")
    malo = next((v for v in e.veredictos if not v.pasa), None)
    if malo is None:
        return ""
    causa = explicacion.pista(malo) or (_en_la_linea(e, e.avisos[0]) if e.avisos else None) or malo.motivo
    if breve:
        causa = _PREGUNTA.sub(r"\1\2", causa)
    return f"{causa} — {malo.dialogo.nombre} ({malo.dialogo.etiqueta})"


# A sentence's detail before its question: «…: ¿falta «&» en scanf?».
_PREGUNTA = re.compile(r"^(línea [0-9]+: )?[^¿]*: (¿[^?]*\?)$")


def _en_la_linea(e, texto):
    """A compiler's line about the submission's own source, its file and column left out
    («ana.c:5:3: error: …» is «línea 5: error: …»)."""
    fichero = re.escape(visibles.escapado(e.fichero or e.nombre))
    return re.sub(rf"^{fichero}:([0-9]+)(:[0-9]+)?: ", r"línea \1: ", texto)


def contados(e: entregas.Entrega, pedida: pedido.Pedido | None = None) -> list:
    """The verdicts its grade counts: the exercise's cases; the extra ones (the reference's
    own choices, where the exercise leaves the handling open) only with --nota-con-extra,
    and the random dialogues only with --nota-con-azar. None for one that did not run."""
    cuentan = {"ejercicio"} | ({"extra"} if pedida and pedida.nota_con_extra else set()) \
        | ({dialogos.AL_AZAR} if pedida and pedida.nota_con_azar else set())
    return [v for v in e.veredictos if v.dialogo.tipo in cuentan] if e.comprobada else []


def nota(e: entregas.Entrega, pedida: pedido.Pedido | None = None) -> float:
    """Its grade out of 10: the share of the verdicts it counts (`contados`) that pass,
    each weighing the same, as the exported activities weigh their cases. One that did
    not run scores 0."""
    cuentan = contados(e, pedida)
    return 10 * sum(v.pasa for v in cuentan) / len(cuentan) if cuentan else 0.0


def titulo_de_la_nota(pedida: pedido.Pedido) -> str:
    """The grade's column in the sheet, with the rules it was given under."""
    reglas = ([REGLA_VPL] if pedida.como_vpl else []) + ([REGLA_BLANCOS] if pedida.ignorar_blancos else []) \
        + ([REGLA_EXTRA] if pedida.nota_con_extra else []) + ([REGLA_AZAR] if pedida.nota_con_azar else [])
    return "Nota" + (f" ({'; '.join(reglas)})" if reglas else "")


def nota_escrita(valor: float) -> str:
    """A grade as a Spanish spreadsheet reads a number: at most two decimals, after a comma."""
    return f"{valor:.2f}".rstrip("0").rstrip(".").replace(".", ",")


def alumnos(dadas: list[entregas.Entrega]) -> list[str]:
    """Each submission's student: its file's name without the folder they all share and
    without its extension (entregas/ana.c and entregas/bruno/main.c: «ana», «bruno/main»),
    which is kept where two would be one (hugo.c and hugo.cpp). Names are kept whole:
    their blanks and letters as they are, only what does not show escaped (visibles.escapado)."""
    rutas = _relativas(dadas)
    sin = [os.path.splitext(r)[0] for r in rutas]
    de: dict[str, set[str]] = {}  # a name without its extension: the files that have it
    for r, s in zip(rutas, sin):
        de.setdefault(s, set()).add(r)
    suyos = iter(visibles.escapado(s if len(de[s]) == 1 else r) for r, s in zip(rutas, sin))
    # A student of Moodle's is its full name.
    return [e.visible if e.participante else next(suyos) for e in dadas]


def entregadas(dadas: list[entregas.Entrega]) -> list[str]:
    """Each submission as the table names it: its file without the folder they all share,
    or as given when they share none but the root; a student of Moodle's by the full
    name (its files are in a folder of ours)."""
    raiz = _comun(dadas) == os.path.sep
    relativas = iter(_relativas(dadas))
    nombres = []
    for e in dadas:
        if e.participante:
            nombres.append(e.visible)
            continue
        relativa = next(relativas)
        nombres.append(visibles.escapado(e.nombre if raiz else relativa))
    return nombres


def _comun(dadas):
    """The folder every submission's file is in (those of Moodle's students apart)."""
    return ejecutable.carpeta_comun([e.fichero or e.nombre for e in dadas if not e.participante])


def _relativas(dadas):
    """Each submission's file from that folder (those of Moodle's students apart)."""
    comun = _comun(dadas)
    return [os.path.relpath(os.path.abspath(e.fichero or e.nombre), comun) for e in dadas if not e.participante]


def _columnas(dadas):
    """The kinds of dialogue that some submission ran."""
    return [(tipo, titulo) for tipo, titulo in TIPOS
            if any(e.cuenta(tipo)[1] for e in dadas) or (tipo == "ejercicio")]


def tabla(pedida: pedido.Pedido, dadas: list[entregas.Entrega], flujo: TextIO) -> None:
    """A class's table, fitted to the screen, and its summary, written on `flujo`."""
    columnas = _columnas(dadas)
    cabecera = ["Entrega", "Compila"] + [t for _, t in columnas] + ["Primer fallo"]
    cuerpo = []
    nombres = entregadas(dadas)
    for nombre, e in zip(nombres, dadas):
        cuentas = []
        for tipo, _ in columnas:
            bien, total = e.cuenta(tipo)
            cuentas.append(f"{bien}/{total}" if total else NINGUNO)
        cuerpo.append([nombre, compila(e)] + cuentas + [primer_fallo(e, breve=True)])
    # Fitted to the screen: the names and counts whole, the first failure cut to fit.
    ancho = anchura.columnas(flujo)
    for linea in anchura.tabla([cabecera] + cuerpo, ancho):
        print(linea, file=flujo)
    print(file=flujo)
    print(anchura.envuelto(_resumen(pedida.programa.nombre, dadas), ancho), file=flujo)
    sin_tiempo = [nombre for nombre, e in zip(nombres, dadas) if e.sin_presupuesto]
    if sin_tiempo:
        cuales = ", ".join(sin_tiempo)
        print(anchura.envuelto(SIN_PRESUPUESTO.format(tiempo=pedida.tiempo, cuales=cuales), ancho),
              file=flujo)
    print(anchura.envuelto(LEYENDA, ancho), file=flujo)


def resumen_del_aislamiento(pedida: pedido.Pedido, aislamiento: corredor.Aislamiento) -> str:
    """The report's first line, the isolation its runs had: a class's broken into lines
    as wide as the screen, like its table; one submission's as it is."""
    resumen = aislamiento.resumen()
    return anchura.envuelto(resumen, anchura.columnas()) if pedida.varios else resumen


def _resumen(programa, dadas):
    n = len(dadas)
    partes = [f"pasan {sum(e.pasa for e in dadas)}"]
    fallan = sum(e.comprobada and not e.pasa for e in dadas)
    no_compilan = sum(e.compila is False for e in dadas)
    errores = sum(e.error is not None and not e.maquina for e in dadas)
    maquina = sum(e.maquina for e in dadas)
    if fallan:
        partes.append(f"{'falla' if fallan == 1 else 'fallan'} {fallan}")
    if no_compilan:
        partes.append(f"{'no compila' if no_compilan == 1 else 'no compilan'} {no_compilan}")
    if errores:
        partes.append(f"no se {'puede' if errores == 1 else 'pueden'} comprobar {errores}")
    if maquina:
        partes.append(f"no se {'pudo' if maquina == 1 else 'pudieron'} comprobar por un fallo de esta máquina {maquina}")
    lista = ", ".join(partes[:-1]) + " y " + partes[-1] if len(partes) > 1 else partes[0]
    return f"{programa}: {n} entrega{'s' if n != 1 else ''}; {lista}."


def hoja(pedida: pedido.Pedido, dadas: list[entregas.Entrega]) -> None:
    """The table as a grade sheet, every count a cell of its own, so that none is taken
    for a date."""
    if pedida.csv is None:
        raise ValueError("no grade sheet was asked for")
    columnas = _columnas(dadas)
    cabecera = ["Alumno", "Entrega", "Compila"]
    for _, titulo in columnas:
        cabecera += [f"{titulo}: pasan", f"{titulo}: de"]
    cabecera += [titulo_de_la_nota(pedida), "Primer fallo"]
    if pedida.similitud:
        cabecera += SIMILITUD
    celdas = []
    for alumno, e in zip(alumnos(dadas), dadas):
        suyas = [alumno, visibles.escapado(e.nombre), compila(e)]
        for tipo, _ in columnas:
            bien, total = e.cuenta(tipo)
            suyas += [str(bien), str(total)] if total else ["", ""]
        celdas.append(suyas + [nota_escrita(nota(e, pedida)), primer_fallo(e)])
        if pedida.similitud:
            celdas[-1] += [e.similares[0].otra, str(e.similares[0].similitud)] if e.similares else ["", ""]
    hoja_de_calculo.escribir(pedida.csv, cabecera, celdas)
