"""`ejercicios comprobar`, one pipeline for one submission and for a class (`--varios`;
a check alone is a class of one): the submissions prepared, then every compile and
every dialogue of every submission run in one batch over the processors (a source's
dialogues joining it as soon as it has compiled, while the others still compile), each
run's verdict kept in its submission, and one report (`informe`) made of those
submissions, written on the stream given. The reference's runs that the report's
dialogues on the screen take join the batch too, so that the report is made of the
results alone. The runner is given (`corredor`); the installation the check depends on
is watched meanwhile (`huella`)."""

from collections.abc import Sequence
import sys
from typing import TextIO

from learners import errores
from learners.casos import dialogo
from learners.casos import dialogos
from learners.casos import ejercicio
from learners.casos import en_vpl
from learners.casos import huella
from learners.casos import raiz
from learners.casos import visibles
from learners.clase import avance
from learners.clase import clase
from learners.clase import informe
from learners.clase import moodle
from learners.comprobacion import diferencias
from learners.comprobacion import ejecutable
from learners.comprobacion import entregas
from learners.comprobacion import explicacion
from learners.comprobacion import fuentes
from learners.comprobacion import pedido
from learners.comprobacion import reduccion
from learners.comprobacion import veredictos
from learners.ejecucion import corredor

SIN_AISLAR = ("aviso: los programas se comprueban sin aislar, porque {motivo}. Pueden ver y cambiar "
              "tus ficheros y seguir en marcha después. Para aislarlos, instala bubblewrap "
              "(sudo apt install bubblewrap) o, si ya está, permite los espacios de nombres de usuario.")


def comprobar_todo(pedida: pedido.Pedido, quien: corredor.Corredor, flujo: TextIO | None = None) -> int:
    """Checks every submission of the request and writes its report on `flujo`
    (standard output unless told); the exit status: 0 all pass, 1 some dialogue fails
    (or a source does not compile), 2 some submission could not be checked."""
    flujo = sys.stdout if flujo is None else flujo
    if pedida.csv and not pedida.varios:
        raise errores.ErrorDeUso("--csv escribe la tabla de una clase: va con --varios")
    if pedida.moodle and not pedida.csv:
        raise errores.ErrorDeUso("--moodle es la hoja de calificaciones que --csv escribe calificada: "
                                 "va con --csv")
    if pedida.similitud and not pedida.varios:
        raise errores.ErrorDeUso("--similitud compara las entregas de una clase: va con --varios")
    if pedida.umbral is not None and not pedida.similitud:
        raise errores.ErrorDeUso("--umbral es el de --similitud: va con ella")
    if pedida.como_vpl and pedida.aleatorio:
        raise errores.ErrorDeUso("--como-vpl califica como la actividad VPL exportada, que no tiene "
                                 "diálogos al azar: va sin --aleatorio")
    if pedida.nota_con_azar and not pedida.aleatorio:
        raise errores.ErrorDeUso("--nota-con-azar cuenta en la nota los diálogos al azar: va con --aleatorio")
    if pedida.nota_con_extra and not pedida.todo:
        raise errores.ErrorDeUso("--nota-con-extra cuenta en la nota los casos extra: va con --todo")
    informe.comprobar_salidas(pedida)
    hoja = informe.hoja_de_moodle(pedida)
    if not pedida.varios:
        return _comprobar_todo(pedida, quien, hoja, flujo)
    # A zip of Moodle's submissions (or its folder) is a submission for each of its students.
    with moodle.desplegadas(pedida.entregas) as dadas:
        if hoja is not None and not any(e.participante for e in dadas):
            raise errores.ErrorDeUso("--moodle califica a los alumnos del zip de «Descargar todas las "
                                     "entregas» de Moodle (o de su carpeta), y no se dio ninguno")
        pedida.entregas = dadas
        return _comprobar_todo(pedida, quien, hoja, flujo)


def _comprobar_todo(pedida, quien, hoja, flujo):
    motivo = quien.aislamiento.motivo
    if motivo is not None:
        if pedida.aislado:
            raise errores.ErrorDeUso(f"no puedo aislar los programas ({motivo}) y se pidió --aislado")
        print("ejercicios comprobar: " + SIN_AISLAR.format(motivo=motivo), file=sys.stderr)
    inicio = huella.Huella(pedida.programa)
    dadas = pedida.entregas
    with fuentes.carpeta(any(fuentes.lenguaje(e.fichero or e.nombre) for e in dadas)) as carpeta:
        _, compilaciones = fuentes.por_compilar(dadas, carpeta, pedida.como_vpl)
        for e in dadas:
            if e.ruta and not e.fuente and not e.error:  # a copy of ours is no solution, and is not run
                e.error = ejecutable.copia_de_referencia(e.fichero or e.nombre, e.ruta)
        if not pedida.varios and dadas[0].error:
            raise ejecutable.NoEsUnPrograma(dadas[0].error)
        if pedida.como_vpl:  # the activity's own cases and expected outputs
            todas = en_vpl.dialogos_de(pedida.programa, ejercicio.casos(pedida.programa), pedida.todo)
        else:
            todas = dialogos.de_casos(ejercicio.casos(pedida.programa), pedida.todo)
        if pedida.aleatorio:
            todas += dialogos.aleatorias(pedida.programa, pedida.aleatorio, pedida.semilla, quien)
        # The dialogues on the screen of a submission's report in text, when one is made,
        # and a check alone's failing random dialogues made short.
        pantallas = not pedida.json and (not pedida.varios or bool(pedida.informes))
        reducidos = comprobar(pedida.programa, dadas, todas, pedida.tiempo, quien, pedida.varios, compilaciones,
                              pantallas, reducir=not (pedida.varios or pedida.json), comparacion=pedida.comparacion)
        if not pedida.varios and dadas[0].error:  # its compiler could not be run
            raise ejecutable.NoEsUnPrograma(dadas[0].error)
        inicio.comprobar()
        _alguna_empezo(dadas)
        if not pedida.json:
            print(clase.resumen_del_aislamiento(pedida, quien.aislamiento), file=flujo)
            print(file=flujo)
        informe.escribir(pedida, quien.aislamiento, reducidos, hoja, flujo)
    if any(e.error for e in dadas):
        return 2
    return 0 if all(e.pasa for e in dadas) else 1


def comprobar(p: raiz.Programa, dadas: list[entregas.Entrega], esperados: list[dialogos.DialogoEsperado],
              tiempo: float, quien: corredor.Corredor, progreso: bool = True,
              compilaciones: Sequence[fuentes.Compilacion] = (), pantallas: bool = False,
              reducir: bool = False,
              comparacion: diferencias.Comparacion = diferencias.EXACTA) -> dict[int, veredictos.Veredicto]:
    """Every dialogue of every submission made ready, and the compiles still to run
    (fuentes.por_compilar's), in one batch through the runner: a source's dialogues join
    it as soon as its compile has ended well. Each submission's runs are one group (its
    total time capped, where the runner caps it: `presupuestos`); each run's verdict
    goes into its submission. `progreso`: a progress line on a terminal; `comparacion`,
    how each output is held against the expected one. With `pantallas`, each dialogue that a failing run has its report
    show on the screen gets that screen (DialogoEsperado.pantalla): the reference's run
    of it joins the batch once, whichever submissions fail it. With `reducir`, the first
    few failing random dialogues (reduccion.primeros) are made short in the batch too, a
    round of runs as the last one ends: the short ones' verdicts are given, by the id()
    of the long one's (the long one's own when none is shorter)."""
    n = len(esperados)
    # What each request of the batch is, by its index: a Compilacion, (submission, dialogue),
    # (Reduccion, its run in the round), or a dialogue alone: the reference's run of its screen.
    suyas = []
    resultados_de: dict[int, list] = {}  # id of a submission: the results of its dialogues
    # id of a submission: how many of its dialogues' results were looked at, and random failures
    vistos: dict[int, tuple[int, int]] = {}
    lecturas = {}  # id of a dialogue: it, and the result of the reference's run of its screen once in
    reducciones = {}  # (id of a submission, dialogue): its Reduccion
    hasta: list[float] = []  # when the reductions end, from the first one's start

    def pantalla(d, r):
        """The reference's run of the screen of dialogue d, which ran as r, when its report
        shows one and it is not asked for yet."""
        if id(d) in lecturas or not explicacion.con_pantalla(d, r):
            return []
        lecturas[id(d)] = (d, None)
        suyas.append(d)
        return [(dialogo.lecturas(p, d.args, d.entrada), None)]

    def ronda(cual, peticiones):
        """A round of runs of Reduccion `cual`, joining the batch."""
        suyas.extend((cual, j) for j in range(len(peticiones)))
        return [(q, None) for q in peticiones]

    def mostrados(e):
        """What follows from submission e's failing runs that its report shows, not asked
        for yet: its results looked at in the dialogues' order, as far as they have come,
        since only the first few failing random dialogues are shown."""
        resultados = resultados_de[id(e)]
        k, azar = vistos.get(id(e), (0, 0))
        nuevas = []
        while k < n and resultados[k] is not None:
            d, r = esperados[k], resultados[k]
            if veredictos.motivo(d, r, tiempo, comparacion) is not None and (not d.aleatoria
                                                                          or azar < reduccion.PRIMEROS):
                azar += d.aleatoria
                if d.aleatoria and reducir:
                    if not hasta:
                        hasta.append(reduccion.plazo(tiempo))
                    corta = reducciones[id(e), k] = reduccion.Reduccion(p, e, d, r, tiempo, hasta[0], comparacion)
                    nuevas += ronda(corta, corta.ronda()) or pantalla(d, r)
                else:
                    nuevas += pantalla(d, r)
            k += 1
        vistos[id(e)] = (k, azar)
        return nuevas

    def dialogos_de(e):
        # Its runs' total time, where the runner caps it (a page's does not).
        grupo = e.grupo_de(n, tiempo) if quien.presupuestos else None
        resultados_de[id(e)] = [None] * n
        suyas.extend((e, k) for k in range(n))
        return [(veredictos.ejecutable_de(e.ruta, e.argumentos, p.nombre, d, tiempo, comparacion), grupo)
                for d in esperados]

    def despues(indice, resultado):
        suya = suyas[indice]
        if isinstance(suya, fuentes.Compilacion):
            suya.terminar(resultado)
            linea.compilo(suya.entrega.comprobada)
            return dialogos_de(suya.entrega) if suya.entrega.comprobada else []
        if isinstance(suya, dialogos.DialogoEsperado):
            lecturas[id(suya)] = (suya, resultado)
            return []
        duena, k = suya
        if isinstance(duena, reduccion.Reduccion):
            siguientes = ronda(duena, duena.acabo(k, resultado))
            if not duena.acabada or duena.fallo:
                return siguientes
            corta = duena.corta
            return pantalla(corta.dialogo, corta.resultado) if corta else pantalla(duena.prueba, duena.resultado)
        resultados_de[id(duena)][k] = resultado
        linea.acabo(id(duena))
        return mostrados(duena) if (pantallas or reducir) and p.referencia else []

    pendientes = {id(c.entrega) for c in compilaciones}
    listas = [e for e in dadas if e.comprobada and id(e) not in pendientes]
    suyas.extend(compilaciones)
    pares = [par for e in listas for par in dialogos_de(e)]
    linea = avance.Avance(len(listas) + len(compilaciones), len(compilaciones), n, progreso)
    try:
        quien.ejecutar([c.peticion for c in compilaciones] + [q for q, _ in pares],
                       grupos=[None] * len(compilaciones) + [g for _, g in pares], despues=despues)
    finally:
        linea.cerrar()
    for e in dadas:
        if e.comprobada:
            e.veredictos = [veredictos.veredicto(d, r, tiempo, comparacion)
                            for d, r in zip(esperados, resultados_de[id(e)])]
            # A run that this machine could not start grades nothing of the submission.
            fallo = next((r for r in resultados_de[id(e)] if r.maquina), None)
            if fallo is not None:
                e.de_la_maquina(fallo.error)
    for corta in reducciones.values():
        if corta.fallo:
            dialogo.ejecutada(p, corta.fallo)
    for d, r in lecturas.values():
        d.pantalla = dialogo.de_lecturas(d.entrada, dialogo.ejecutada(p, r))
        if d.pantalla is None:
            # A program that says nothing of its reads (a teacher's own): seen on a
            # terminal, or guessed from more runs, which no batch of pipes can hold.
            d.pantalla = dialogo.sin_lecturas(p, d.args, d.entrada, r, quien)
    veredictos_de = {id(e): e.veredictos for e in dadas}
    return {id(veredictos_de[e][k]): corta.corta or veredictos_de[e][k]
            for (e, k), corta in reducciones.items() if veredictos_de[e]}


def _alguna_empezo(dadas):
    """When not one run of a class's several programs could start, the sandbox is what
    fails, not each of them."""
    resultados = [v.resultado for e in dadas for v in e.veredictos]
    if sum(bool(e.veredictos) for e in dadas) > 1 and all(r.error for r in resultados):
        raise huella.NoEsDeLasEntregas(huella.NINGUNA.format(error=visibles.nombre(resultados[0].error)))
