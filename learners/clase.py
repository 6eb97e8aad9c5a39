"""`ejercicios comprobar --varios`: a class's submissions, sources and executables
mixed, checked in one run. Every source is compiled first, all at once; then every
dialogue of every submission runs in one batch over the machine's processors, with a
progress line on a terminal. The summary is a table, one row per submission, which
`--csv` also writes as a grade sheet; with `--json`, one line per submission."""

from dataclasses import dataclass, field
import os

import avance
import comprobar
import ejecucion
import fuentes
import hoja
import informe_json
import informe_texto
import pedido
import pruebas
import visibles

NINGUNO = "—"
# The columns of the dialogues' kinds, in the order they are shown.
TIPOS = (("ejercicio", "Ejercicio"), ("extra", "Extra"), (pruebas.AL_AZAR, "Al azar"))
LEYENDA = ("«Compila» es «sí» o «no» para un programa fuente y «—» para un ejecutable; cada tipo "
           "de diálogo dice cuántos pasan de cuántos. " + informe_texto.LEYENDA_DE_TIPOS)


@dataclass
class Fila:
    """One submission: its name as given, what preparing it gave, and its verdicts."""
    dada: str
    preparada: fuentes.Preparada
    veredictos: list[comprobar.Veredicto] = field(default_factory=list)

    @property
    def nombre(self):
        return visibles.escapado(self.dada)

    @property
    def comprobada(self):
        return self.preparada.error is None and self.preparada.compila is not False

    @property
    def pasa(self):
        return self.comprobada and all(v.pasa for v in self.veredictos)

    def cuenta(self, tipo):
        """(passed, total) of the dialogues of one kind."""
        suyos = [v for v in self.veredictos if v.prueba.tipo == tipo]
        return sum(v.pasa for v in suyos), len(suyos)

    def compila(self):
        if not self.preparada.fuente:
            return NINGUNO
        return {True: "sí", False: "no"}.get(self.preparada.compila, NINGUNO)

    def primer_fallo(self):
        p = self.preparada
        if p.error:
            return f"no se puede comprobar: {p.error}"
        if p.compila is False:
            return "no compila" + (f": {p.errores[0].strip()}" if p.errores else "")
        malo = next((v for v in self.veredictos if not v.pasa), None)
        return f"{malo.prueba.nombre} ({malo.prueba.etiqueta}): {malo.motivo}" if malo else ""


def comprobar_clase(pedido: pedido.Pedido, dialogos: list[pruebas.Prueba]) -> int:
    """Checks every submission of the request against the same dialogues and prints
    the table (or JSON lines); the exit status as for one executable."""
    p = pedido.programa
    dadas = [e.nombre for e in pedido.entregas]
    ficheros = [_fichero(d) for d in dadas]
    fuente = any(fuentes.lenguaje(f) for f in ficheros)
    # The sources' builds live in a folder of their own until the class is checked.
    with fuentes.carpeta(fuente) as carpeta:
        progreso = avance.Avance([], 0)
        if progreso.activo and fuente:
            progreso.escribir(0, "Compilando los programas fuente…")
        filas = [Fila(d, pr) for d, pr in zip(dadas, fuentes.preparar(ficheros, carpeta))]
        progreso.cerrar()
        _ejecutar(pedido, dialogos, [f for f in filas if f.comprobada])
    if pedido.json:
        for fila in filas:
            informe_json.escribir(_json(pedido, fila))
    else:
        _tabla(p, pedido, filas)
    if pedido.csv:
        _hoja(pedido, filas)
    if any(f.preparada.error for f in filas):
        return 2
    return 0 if all(f.pasa for f in filas) else 1


def _fichero(nombre):
    """A class's submissions are files (`entregas/*`, or `*` in their folder), not
    commands to look up in the PATH. A source is one already, and keeps its name as
    given, which its compiler's messages show."""
    if "/" in nombre or not os.path.lexists(nombre) or fuentes.lenguaje(nombre) is not None:
        return nombre
    return os.path.join(".", nombre)


def _ejecutar(pedido, dialogos, filas):
    """Every dialogue of every submission, in one batch."""
    p, tiempo = pedido.programa, pedido.tiempo
    peticiones = [comprobar.ejecutable_de(f.preparada.ruta, [], p.nombre, prueba, tiempo)
                  for f in filas for prueba in dialogos]
    progreso = avance.Avance([len(dialogos)] * len(filas), len(filas))
    try:
        resultados = ejecucion.ejecutar(peticiones, avance=progreso.acabo)
    finally:
        progreso.cerrar()
    for k, fila in enumerate(filas):
        suyos = resultados[k * len(dialogos):(k + 1) * len(dialogos)]
        fila.veredictos = [comprobar.Veredicto(prueba, r, comprobar.motivo(prueba, r, tiempo))
                           for prueba, r in zip(dialogos, suyos)]


def _columnas(pedido, filas):
    """The kinds of dialogue that some submission ran."""
    return [(tipo, titulo) for tipo, titulo in TIPOS
            if any(f.cuenta(tipo)[1] for f in filas) or (tipo == "ejercicio")]


def _tabla(p, pedido, filas):
    columnas = _columnas(pedido, filas)
    cabecera = ["Entrega", "Compila"] + [t for _, t in columnas] + ["Primer fallo"]
    cuerpo = []
    for f in filas:
        cuentas = []
        for tipo, _ in columnas:
            bien, total = f.cuenta(tipo)
            cuentas.append(f"{bien}/{total}" if total else NINGUNO)
        cuerpo.append([f.nombre, f.compila()] + cuentas + [f.primer_fallo()])
    anchos = [max(len(fila[i]) for fila in [cabecera] + cuerpo) for i in range(len(cabecera) - 1)]
    for fila in [cabecera] + cuerpo:
        print("  ".join(c.ljust(a) for c, a in zip(fila, anchos)) + "  " + fila[-1])
    print()
    print(_resumen(p, filas))
    print(LEYENDA)


def _resumen(p, filas):
    n = len(filas)
    partes = [f"pasan {sum(f.pasa for f in filas)}"]
    fallan = sum(f.comprobada and not f.pasa for f in filas)
    no_compilan = sum(f.preparada.compila is False for f in filas)
    errores = sum(f.preparada.error is not None for f in filas)
    if fallan:
        partes.append(f"{'falla' if fallan == 1 else 'fallan'} {fallan}")
    if no_compilan:
        partes.append(f"{'no compila' if no_compilan == 1 else 'no compilan'} {no_compilan}")
    if errores:
        partes.append(f"no se {'puede' if errores == 1 else 'pueden'} comprobar {errores}")
    lista = ", ".join(partes[:-1]) + " y " + partes[-1] if len(partes) > 1 else partes[0]
    return f"{p.nombre}: {n} entrega{'s' if n != 1 else ''}; {lista}."


def _hoja(pedido, filas):
    """The table as a grade sheet, every count a cell of its own, so that none is taken
    for a date."""
    columnas = _columnas(pedido, filas)
    cabecera = ["Entrega", "Compila"]
    for _, titulo in columnas:
        cabecera += [f"{titulo}: pasan", f"{titulo}: de"]
    cabecera.append("Primer fallo")
    celdas = []
    for fila in filas:
        suyas = [fila.nombre, fila.compila()]
        for tipo, _ in columnas:
            bien, total = fila.cuenta(tipo)
            suyas += [str(bien), str(total)] if total else ["", ""]
        celdas.append(suyas + [fila.primer_fallo()])
    hoja.escribir(pedido.csv, cabecera, celdas)


def _json(pedido, fila):
    p = pedido.programa
    pr = fila.preparada
    if pr.error:
        linea = {"program": p.nombre, "executable": fila.nombre, "passed": False, "error": pr.error}
    else:
        linea = informe_json.informe(p, fila.nombre, fila.veredictos, pedido.semilla if pedido.aleatorio else None)
    if pr.fuente and pr.compila is not None:
        # As for one source alone.
        linea["compiled"] = pr.compila
        if pr.compila is False:
            linea["passed"] = False
            linea["compiler_errors"] = list(pr.errores)
        elif pr.avisos:
            linea["compiler_warnings"] = list(pr.avisos)
    linea.setdefault("isolation", ejecucion.aislamiento().json())
    return linea
