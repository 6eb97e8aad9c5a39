"""`ejercicios comprobar`, one pipeline for one submission and for a class (`--varios`;
a check alone is a class of one): the submissions prepared, then every compile and
every dialogue of every submission run in one batch over the processors (a source's
dialogues joining it as soon as it has compiled, while the others still compile), each
run's verdict kept in its submission, and one report (`informe`) made of those
submissions. The runner is given (`corredor`); the installation the check depends on
is watched meanwhile (`huella`)."""

import sys

from learners import errores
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
from learners.comprobacion import fuentes
from learners.comprobacion import pedido
from learners.comprobacion import reduccion
from learners.comprobacion import veredictos
from learners.ejecucion import corredor

SIN_AISLAR = ("aviso: los programas se comprueban sin aislar, porque {motivo}. Pueden ver y cambiar "
              "tus ficheros y seguir en marcha después. Para aislarlos, instala bubblewrap "
              "(sudo apt install bubblewrap) o, si ya está, permite los espacios de nombres de usuario.")


def comprobar_todo(pedido: pedido.Pedido, quien: corredor.Corredor) -> int:
    """Checks every submission of the request and prints its report; the exit status:
    0 all pass, 1 some dialogue fails (or a source does not compile), 2 some submission
    could not be checked."""
    if pedido.csv and not pedido.varios:
        raise errores.ErrorDeUso("--csv escribe la tabla de una clase: va con --varios")
    if pedido.moodle and not pedido.csv:
        raise errores.ErrorDeUso("--moodle es la hoja de calificaciones que --csv escribe calificada: "
                                 "va con --csv")
    if pedido.similitud and not pedido.varios:
        raise errores.ErrorDeUso("--similitud compara las entregas de una clase: va con --varios")
    if pedido.umbral is not None and not pedido.similitud:
        raise errores.ErrorDeUso("--umbral es el de --similitud: va con ella")
    if pedido.como_vpl and pedido.aleatorio:
        raise errores.ErrorDeUso("--como-vpl califica como la actividad VPL exportada, que no tiene "
                                 "diálogos al azar: va sin --aleatorio")
    if pedido.nota_con_azar and not pedido.aleatorio:
        raise errores.ErrorDeUso("--nota-con-azar cuenta en la nota los diálogos al azar: va con --aleatorio")
    if pedido.nota_con_extra and not pedido.todo:
        raise errores.ErrorDeUso("--nota-con-extra cuenta en la nota los casos extra: va con --todo")
    informe.comprobar_salidas(pedido)
    hoja = informe.hoja_de_moodle(pedido)
    if not pedido.varios:
        return _comprobar_todo(pedido, quien, hoja)
    # A zip of Moodle's submissions (or its folder) is a submission for each of its students.
    with moodle.desplegadas(pedido.entregas) as dadas:
        if hoja is not None and not any(e.participante for e in dadas):
            raise errores.ErrorDeUso("--moodle califica a los alumnos del zip de «Descargar todas las "
                                     "entregas» de Moodle (o de su carpeta), y no se dio ninguno")
        pedido.entregas = dadas
        return _comprobar_todo(pedido, quien, hoja)


def _comprobar_todo(pedido, quien, hoja):
    motivo = quien.aislamiento.motivo
    if motivo is not None:
        if pedido.aislado:
            raise errores.ErrorDeUso(f"no puedo aislar los programas ({motivo}) y se pidió --aislado")
        print("ejercicios comprobar: " + SIN_AISLAR.format(motivo=motivo), file=sys.stderr)
    inicio = huella.Huella(pedido.programa)
    dadas = pedido.entregas
    with fuentes.carpeta(any(fuentes.lenguaje(e.fichero or e.nombre) for e in dadas)) as carpeta:
        _, compilaciones = fuentes.por_compilar(dadas, carpeta, pedido.como_vpl)
        for e in dadas:
            if e.ruta and not e.fuente and not e.error:  # a copy of ours is no solution, and is not run
                e.error = ejecutable.copia_de_referencia(e.fichero or e.nombre, e.ruta)
        if not pedido.varios and dadas[0].error:
            raise ejecutable.NoEsUnPrograma(dadas[0].error)
        if pedido.como_vpl:  # the activity's own cases and expected outputs
            todas = en_vpl.dialogos_de(pedido.programa, ejercicio.casos(pedido.programa), pedido.todo)
        else:
            todas = dialogos.de_casos(ejercicio.casos(pedido.programa), pedido.todo)
        if pedido.aleatorio:
            todas += dialogos.aleatorias(pedido.programa, pedido.aleatorio, pedido.semilla, quien)
        comprobar(pedido.programa, dadas, todas, pedido.tiempo, quien, pedido.varios, compilaciones,
                  pedido.comparacion)
        if not pedido.varios and dadas[0].error:  # its compiler could not be run
            raise ejecutable.NoEsUnPrograma(dadas[0].error)
        inicio.comprobar()
        _alguna_empezo(dadas)
        reducidos = {}
        if not (pedido.varios or pedido.json) and dadas[0].comprobada:
            malos = [v for v in dadas[0].veredictos if not v.pasa]
            reducidos = reduccion.reducidos(pedido.programa, dadas[0], malos, pedido.tiempo, quien)
        if not pedido.json:
            print(clase.resumen_del_aislamiento(pedido, quien.aislamiento))
            print()
        informe.escribir(pedido, quien, reducidos, hoja)
    if any(e.error for e in dadas):
        return 2
    return 0 if all(e.pasa for e in dadas) else 1


def comprobar(p: raiz.Programa, dadas: list[entregas.Entrega], esperados: list[dialogos.DialogoEsperado],
              tiempo: float, quien: corredor.Corredor, progreso: bool = True,
              compilaciones: list[fuentes.Compilacion] = (),
              comparacion: diferencias.Comparacion = diferencias.EXACTA) -> None:
    """Every dialogue of every submission made ready, and the compiles still to run
    (fuentes.por_compilar's), in one batch through the runner: a source's dialogues join
    it as soon as its compile has ended well. Each submission's runs are one group (its
    total time capped); each run's verdict goes into its submission. `progreso`: a
    progress line on a terminal; `comparacion`, how each output is held against the
    expected one."""
    n = len(esperados)
    suyas = []  # what each request of the batch is, by its index: a Compilacion, or (submission, dialogue)
    resultados_de = {}  # id of a submission: the results of its dialogues

    def dialogos_de(e):
        grupo = e.grupo_de(n, tiempo)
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
        e, k = suya
        resultados_de[id(e)][k] = resultado
        linea.acabo(id(e))
        return []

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


def _alguna_empezo(dadas):
    """When not one run of a class's several programs could start, the sandbox is what
    fails, not each of them."""
    resultados = [v.resultado for e in dadas for v in e.veredictos]
    if sum(bool(e.veredictos) for e in dadas) > 1 and all(r.error for r in resultados):
        raise huella.NoEsDeLasEntregas(huella.NINGUNA.format(error=visibles.nombre(resultados[0].error)))
