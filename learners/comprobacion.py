"""What `ejercicios comprobar` does once its command line is read: says how the runs
are isolated, prepares the submissions (a source compiled first), checks each one on
the exercise's dialogues and reports in text or JSON; a class goes to `clase`."""

import sys

import comprobar
import ejecucion
import ejecutable
import ejercicio
import entregas
import errores
import fuentes
import informe_json
import informe_texto
import pedido
import pruebas
import reduccion

SIN_AISLAR = ("aviso: los programas se comprueban sin aislar, porque {motivo}. Pueden ver y cambiar "
              "tus ficheros y seguir en marcha después. Para aislarlos, instala bubblewrap "
              "(sudo apt install bubblewrap) o, si ya está, permite los espacios de nombres de usuario.")


def comprobar_todo(pedido: pedido.Pedido) -> int:
    """Checks every executable of the request and prints its report; the exit status:
    0 all pass, 1 some dialogue fails, 2 some executable could not be checked."""
    p = pedido.programa
    if pedido.csv and not pedido.varios:
        raise errores.ErrorDeUso("--csv escribe la tabla de una clase: va con --varios")
    aislamiento = ejecucion.aislamiento()
    if not aislamiento.bwrap:
        if pedido.aislado:
            raise errores.ErrorDeUso(f"no puedo aislar los programas ({aislamiento.motivo}) y se pidió --aislado")
        print("ejercicios comprobar: " + SIN_AISLAR.format(motivo=aislamiento.motivo), file=sys.stderr)
    if pedido.varios:
        import clase  # the class's table and grade sheet; it prepares its own sources
        return clase.comprobar_clase(pedido, _dialogos(pedido))
    with fuentes.carpeta(any(e.fuente for e in pedido.entregas)) as carpeta:
        entregas.preparar(pedido.entregas, carpeta)
        for entrega in pedido.entregas:
            if entrega.error:
                raise ejecutable.NoEsUnPrograma(entrega.error)
        todas = _dialogos(pedido)
        estado = 0
        for entrega in pedido.entregas:
            if entrega.compila is False:
                estado = max(estado, 1)
                if pedido.json:
                    informe_json.escribir(informe_json.no_compila(pedido, entrega))
                else:
                    informe_texto.no_compila(pedido, entrega)
                continue
            veredictos = comprobar.comprobar(p, entrega.ruta, entrega.argumentos, todas, pedido.tiempo)
            malos = [v for v in veredictos if not v.pasa]
            if malos:
                estado = max(estado, 1)
            if pedido.json:
                informe_json.escribir(informe_json.de_entrega(pedido, entrega, veredictos))
            else:
                reducidos = reduccion.reducidos(p, entrega.ruta, entrega.argumentos, malos, pedido.tiempo)
                informe_texto.informar(pedido, entrega, veredictos, reducidos)
        return estado


def _dialogos(pedido: pedido.Pedido) -> list[pruebas.Prueba]:
    """The dialogues to check, once the report's header is out."""
    p = pedido.programa
    if not pedido.json:
        print(ejecucion.aislamiento().resumen())
        print()
    todas = pruebas.de_casos(ejercicio.casos(p), pedido.todo)
    if pedido.aleatorio:
        todas += pruebas.aleatorias(p, pedido.aleatorio, pedido.semilla)
    return todas
