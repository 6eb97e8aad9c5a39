"""`ejercicios comprobar`, one pipeline for one submission and for a class (`--varios`;
a check alone is a class of one): the submissions prepared (a source compiled in the
runner's sandbox, all at once), then every dialogue of every submission run in one batch
over the processors, each run's verdict kept in its submission, and one report
(`informe`) made of those submissions. The runner is given (`corredor`); the
installation the check depends on is watched meanwhile (`huella`)."""

import sys

from learners import errores
from learners.casos import dialogos
from learners.casos import ejercicio
from learners.casos import huella
from learners.casos import raiz
from learners.casos import visibles
from learners.clase import avance
from learners.clase import informe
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
    informe.comprobar_salidas(pedido)
    motivo = quien.aislamiento.motivo
    if motivo is not None:
        if pedido.aislado:
            raise errores.ErrorDeUso(f"no puedo aislar los programas ({motivo}) y se pidió --aislado")
        print("ejercicios comprobar: " + SIN_AISLAR.format(motivo=motivo), file=sys.stderr)
    inicio = huella.Huella(pedido.programa)
    dadas = pedido.entregas
    with fuentes.carpeta(any(fuentes.lenguaje(e.fichero or e.nombre) for e in dadas)) as carpeta:
        _preparar(pedido, carpeta, quien)
        if not pedido.varios and dadas[0].error:
            raise ejecutable.NoEsUnPrograma(dadas[0].error)
        if not pedido.json:
            print(informe.clase.resumen_del_aislamiento(pedido, quien.aislamiento))
            print()
        todas = dialogos.de_casos(ejercicio.casos(pedido.programa), pedido.todo)
        if pedido.aleatorio:
            todas += dialogos.aleatorias(pedido.programa, pedido.aleatorio, pedido.semilla, quien)
        comprobar(pedido.programa, dadas, todas, pedido.tiempo, quien, pedido.varios)
        inicio.comprobar()
        _alguna_empezo(dadas)
        reducidos = {}
        if not (pedido.varios or pedido.json) and dadas[0].comprobada:
            malos = [v for v in dadas[0].veredictos if not v.pasa]
            reducidos = reduccion.reducidos(pedido.programa, dadas[0], malos, pedido.tiempo, quien)
        informe.escribir(pedido, quien, reducidos)
    if any(e.error for e in dadas):
        return 2
    return 0 if all(e.pasa for e in dadas) else 1


def _preparar(pedido, carpeta, quien):
    """Every submission made ready, a progress line meanwhile when a class has sources."""
    progreso = avance.Avance([], 0, pedido.varios)
    if progreso.activo and carpeta:
        progreso.escribir(0, "Compilando los programas fuente…")
    try:
        fuentes.preparar(pedido.entregas, carpeta, quien)
    finally:
        progreso.cerrar()


def comprobar(p: raiz.Programa, dadas: list[entregas.Entrega], esperados: list[dialogos.DialogoEsperado],
              tiempo: float, quien: corredor.Corredor, progreso: bool = True) -> None:
    """Every dialogue of every submission made ready, in one batch through the runner,
    each submission's runs one group (its total time capped); each run's verdict goes
    into its submission. `progreso`: a progress line on a terminal."""
    listas = [e for e in dadas if e.comprobada]
    peticiones, grupos = [], []
    for e in listas:
        grupo = e.grupo_de(len(esperados), tiempo)
        for d in esperados:
            peticiones.append(veredictos.ejecutable_de(e.ruta, e.argumentos, p.nombre, d, tiempo))
            grupos.append(grupo)
    linea = avance.Avance([len(esperados)] * len(listas), len(listas), progreso)
    try:
        resultados = quien.ejecutar(peticiones, avance=linea.acabo, grupos=grupos)
    finally:
        linea.cerrar()
    n = len(esperados)
    for k, e in enumerate(listas):
        e.veredictos = [veredictos.Veredicto(d, r, veredictos.motivo(d, r, tiempo))
                        for d, r in zip(esperados, resultados[k * n:(k + 1) * n])]


def _alguna_empezo(dadas):
    """When not one run of a class's several programs could start, the sandbox is what
    fails, not each of them."""
    resultados = [v.resultado for e in dadas for v in e.veredictos]
    if sum(bool(e.veredictos) for e in dadas) > 1 and all(r.error for r in resultados):
        raise huella.NoEsDeLasEntregas(huella.NINGUNA.format(error=visibles.nombre(resultados[0].error)))
