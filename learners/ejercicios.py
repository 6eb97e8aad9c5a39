#!/usr/bin/env python3
"""The learners' tools' command line: `ejercicios ejemplo`, `ejercicios comprobar`,
`ejercicios grabar` and `ejercicios exportar`, each read (`gramatica`) and handed to the
module that does it; how the run ends is `consola`'s. The launcher starts this file as
    python3 ROOT/share/ejercicios/learners/ejercicios.py SUBCOMMAND ARGS...
with EJERCICIOS_RAIZ=ROOT and PYTHONPATH=ROOT/share/ejercicios; the page calls `main`
with its own runner. Everything a user reads here is Spanish."""

import os
import sys

sys.dont_write_bytecode = True  # an installed tree stays as the package left it

from learners import errores  # noqa: E402
from learners.casos import ejemplo  # noqa: E402
from learners.casos import ejercicio  # noqa: E402
from learners.casos import huella  # noqa: E402
from learners.casos import raiz  # noqa: E402
from learners.casos import visibles  # noqa: E402
from learners.clase import comprobar  # noqa: E402
from learners.comprobacion import ejecutable  # noqa: E402
from learners.comprobacion import entregas  # noqa: E402
from learners.comprobacion import fuentes  # noqa: E402
from learners.comprobacion import pedido  # noqa: E402
from learners.ejecucion import aislamiento  # noqa: E402
from learners.ejecucion import corredor  # noqa: E402
from learners.exportar import grabar  # noqa: E402
from learners.gramatica import consola  # noqa: E402
from learners.gramatica import gramatica  # noqa: E402


SIN_REFERENCIA = ("--aleatorio necesita el programa de referencia de un ejercicio de la colección, que "
                  "hace los diálogos al azar y los responde; {fichero} es un ejercicio propio: nombra "
                  "también el programa de la colección al que añade sus casos, o quita --aleatorio")


def _error(orden, mensaje, uso=True):
    print(f"ejercicios {orden}: {mensaje}", file=sys.stderr)
    if uso:
        print(f"Para ver cómo se usa: ejercicios {orden} --help", file=sys.stderr)
    return 2


def _estilo(flujo):
    if os.environ.get("NO_COLOR") or not flujo.isatty():
        return "texto"
    return "terminal"


def _sin_argumentos(leida, por_que):
    if leida.argumentos is not None:
        raise errores.ErrorDeUso(f"«--» va antes de los argumentos de un programa, y {por_que}")


def _sobra(operandos, desde):
    if len(operandos) > desde:
        raise errores.ErrorDeUso(f"sobra «{visibles.nombre(operandos[desde])}»: los argumentos "
                                 "del programa van tras «--»")


def ejemplo_orden(args, maquina, flujo):
    leida = gramatica.leer("ejemplo", args)
    if leida.ayuda:
        return _ayuda("ejemplo", flujo)
    _sin_argumentos(leida, "ejemplo no ejecuta ninguno")
    p, pedidos = ejercicio.nombrado(leida.operandos, leida.opciones.get("casos"))
    # Only reference programs run here: bare, with no sandbox to choose.
    ejemplo.mostrar(p, pedidos, leida.opciones.get("todo", False), _estilo(flujo), flujo, corredor.REFERENCIA)
    return 0


def comprobar_orden(args, maquina, flujo, comprobada=None):
    leida = gramatica.leer("comprobar", args)
    if leida.ayuda:
        return _ayuda("comprobar", flujo)
    varios = leida.opciones.get("varios", False)
    if varios:
        _sin_argumentos(leida, "con --varios cada nombre tras el programa es un "
                              "ejecutable, sin argumentos")
    p, operandos = ejercicio.nombrado(leida.operandos, leida.opciones.pop("casos", None))
    if not operandos:
        raise errores.ErrorDeUso("falta el ejecutable que quieres comprobar")
    if leida.opciones.get("aleatorio") and not p.referencia:
        raise errores.ErrorDeUso(SIN_REFERENCIA.format(fichero=visibles.nombre(p.propios)))
    if varios:
        nombradas = [entregas.Entrega(e, fichero=_fichero(e), grupo=k) for k, e in enumerate(operandos)]
    else:
        _sobra(operandos, 1)
        nombradas = [entregas.Entrega(operandos[0], leida.argumentos or [])]
    # Each option is the request's field of the same name.
    with maquina() as quien:
        pedida = pedido.Pedido(p, nombradas, estilo=_estilo(flujo), **leida.opciones)
        estado = comprobar.comprobar_todo(pedida, quien, flujo)
        if comprobada:
            comprobada(pedida, quien)
        return estado


def _fichero(nombre):
    """A class's submissions are files (`entregas/*`, or `*` in their folder), not
    commands to look up in the PATH. A source is one already, and keeps its name as
    given, which its compiler's messages show."""
    if "/" in nombre or not os.path.lexists(nombre) or fuentes.lenguaje(nombre) is not None:
        return nombre
    return os.path.join(".", nombre)


def grabar_orden(args, maquina, flujo):
    leida = gramatica.leer("grabar", args)
    if leida.ayuda:
        return _ayuda("grabar", flujo)
    operandos = leida.operandos
    con = leida.opciones.get("con")
    if con is not None:
        # A teacher's own program, seen under the name of the exercise the file makes.
        if not operandos:
            raise errores.ErrorDeUso("falta el fichero de casos en el que se graba")
        _sobra(operandos, 1)
        fichero = operandos[0]
    else:
        if not operandos:
            raise errores.ErrorDeUso("falta el nombre del programa")
        _sobra(operandos, 2)
        p = raiz.programa(operandos[0])
        fichero = operandos[1] if len(operandos) > 1 else f"{p.nombre}.cases"
    argumentos = [os.fsencode(a) for a in leida.argumentos or []]
    nombre, tipo = leida.opciones.get("nombre"), leida.opciones.get("tipo")
    if con is not None:
        with maquina() as quien:
            return grabar.grabar_con(con, fichero, argumentos, nombre, tipo, quien)
    return grabar.grabar(p, fichero, argumentos, nombre, tipo, corredor.REFERENCIA)


def exportar_orden(args, maquina, flujo):
    leida = gramatica.leer("exportar", args)
    if leida.ayuda:
        return _ayuda("exportar", flujo)
    _sin_argumentos(leida, "exportar no ejecuta ninguno")
    from learners.exportar import exportar  # only this tool needs it
    # Each option is the function's argument of the same name; a model answer is
    # checked through the runner given.
    return exportar.exportar(leida.operandos, maquina=maquina, flujo=flujo, **leida.opciones)


def _ayuda(nombre, flujo):
    print(gramatica.ayuda(nombre), end="", file=flujo)
    return 0


ORDENES = {"ejemplo": ejemplo_orden, "comprobar": comprobar_orden, "grabar": grabar_orden,
           "exportar": exportar_orden}


def _ordenar(argv, maquina, flujo, comprobada=None):
    if not argv or argv[0] in ("-h", "--help", "--ayuda"):
        print(gramatica.general(), end="", file=flujo)
        return 0 if argv else 2
    nombre, args = argv[0], argv[1:]
    if nombre not in ORDENES:
        print(f"ejercicios: no conozco la orden «{visibles.nombre(nombre)}»", file=sys.stderr)
        print(gramatica.general(), end="", file=sys.stderr)
        return 2
    try:
        if comprobada and nombre == "comprobar":
            return comprobar_orden(args, maquina, flujo, comprobada)
        return ORDENES[nombre](args, maquina, flujo)
    except (ejecutable.NoEsUnPrograma, huella.NoEsDeLasEntregas, aislamiento.SinAyudante) as e:
        return _error(nombre, str(e), uso=False)
    except errores.ErrorDeUso as e:
        return _error(nombre, str(e))


def main(argv, maquina=corredor.nativo, salida=None, comprobada=None):
    """Runs a tool; `maquina` gives, for a command that runs programs that are not ours,
    the runner to run them with (this machine's, or the page's); `salida`, the stream
    it writes on (standard output unless told). `comprobada`, when given, is called with
    a check's request and its runner once it has run: the page reads a class's checked
    submissions there."""
    nombre = f"ejercicios {argv[0]}" if argv and argv[0] in ORDENES else "ejercicios"
    return consola.correr(nombre, lambda flujo: _ordenar(argv, maquina, flujo, comprobada), salida)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
