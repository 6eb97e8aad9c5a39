#!/usr/bin/env python3
"""The learners' tools: `ejercicios ejemplo`, `ejercicios comprobar` and
`ejercicios grabar`. The launcher starts this file as
    python3 ROOT/share/ejercicios/learners/ejercicios.py SUBCOMMAND ARGS...
with EJERCICIOS_RAIZ=ROOT. Everything a user reads here is Spanish."""

import errno
import os
import signal
import sys

sys.dont_write_bytecode = True  # an installed tree stays as the package left it

import dialogo  # noqa: E402
import ejecutable  # noqa: E402
import fuentes  # noqa: E402
import grabar  # noqa: E402
import informes  # noqa: E402
import orden  # noqa: E402
import raiz  # noqa: E402



class ErrorDeEscritura(BaseException):
    """Standard output could not be written. Like KeyboardInterrupt it is no Exception,
    so that no handler on its way takes it for a failed run; the `finally` blocks on its
    way still clean up."""

    def __init__(self, error):
        super().__init__(error)
        self.error = error


class Senal(BaseException):
    """SIGHUP or SIGTERM arrived: the tool ends with 128 + its number, after the
    `finally` blocks on the way have ended and removed the runs."""

    def __init__(self, numero):
        super().__init__(numero)
        self.numero = numero


class _Salida:
    """Standard output, whose write errors become ErrorDeEscritura."""

    def __init__(self, flujo):
        self._flujo = flujo

    def write(self, texto):
        try:
            return self._flujo.write(texto)
        except OSError as e:
            raise ErrorDeEscritura(e) from None

    def flush(self):
        try:
            self._flujo.flush()
        except OSError as e:
            raise ErrorDeEscritura(e) from None

    def __getattr__(self, nombre):
        return getattr(self._flujo, nombre)


SIN_REFERENCIA = ("--aleatorio necesita el programa de referencia de un ejercicio de la colección, que "
                  "hace los diálogos al azar y los responde; {fichero} es un ejercicio propio: nombra "
                  "también el programa de la colección al que añade sus casos, o quita --aleatorio")


def _error(orden, mensaje, uso=True):
    print(f"ejercicios {orden}: {mensaje}", file=sys.stderr)
    if uso:
        print(f"Para ver cómo se usa: ejercicios {orden} --help", file=sys.stderr)
    return 2


def _estilo():
    if os.environ.get("NO_COLOR") or not sys.stdout.isatty():
        return "texto"
    return "terminal"


def _sin_argumentos(leida, por_que):
    if leida.argumentos is not None:
        raise raiz.ErrorDeUso(f"«--» va antes de los argumentos de un programa, y {por_que}")


def _sobra(operandos, desde):
    if len(operandos) > desde:
        raise raiz.ErrorDeUso(f"sobra «{ejecutable.visible(operandos[desde])}»: los argumentos "
                              "del programa van tras «--»")


def ejemplo(args):
    leida = orden.leer("ejemplo", args)
    if leida.ayuda:
        return _ayuda("ejemplo")
    _sin_argumentos(leida, "ejemplo no ejecuta ninguno")
    todo = leida.opciones.get("todo", False)
    p, pedidos = raiz.ejercicio(leida.operandos, leida.opciones.get("casos"))
    casos = raiz.casos(p)
    nombres = {c.name for c in casos}
    for nombre in pedidos:
        if nombre not in nombres:
            raise raiz.ErrorDeUso(f"{p.nombre} no tiene ningún caso llamado "
                                  f"«{ejecutable.visible(nombre)}»; "
                                  f"los hay: {', '.join(c.name for c in casos)}")
    if pedidos:
        elegidos = [c for c in casos if c.name in pedidos]
    elif todo:
        elegidos = casos
    else:
        elegidos = [raiz.caso_de_ejemplo(casos)]
    estilo = _estilo()
    for k, caso in enumerate(elegidos):
        if k:
            print()
        print(dialogo.ejemplo(p, caso, estilo), end="")
    if not pedidos and not todo:
        otros = [c for c in casos if c not in elegidos]
        if otros:
            print()
            print("Hay más ejemplos: " + ", ".join(c.name for c in otros) + ".")
            cual = " ".join(([f"--casos {ejecutable.visible(p.propios)}"] if p.propios else [])
                            + ([p.nombre] if p.referencia else []))
            print(f"Para ver uno: ejercicios ejemplo {cual} NOMBRE; todos: "
                  f"ejercicios ejemplo {cual} --todo")
    return 0


def comprobar_orden(args):
    leida = orden.leer("comprobar", args)
    if leida.ayuda:
        return _ayuda("comprobar")
    varios = leida.opciones.get("varios", False)
    if varios:
        _sin_argumentos(leida, "con --varios cada nombre tras el programa es un "
                              "ejecutable, sin argumentos")
    p, operandos = raiz.ejercicio(leida.operandos, leida.opciones.pop("casos", None))
    if not operandos:
        raise raiz.ErrorDeUso("falta el ejecutable que quieres comprobar")
    if leida.opciones.get("aleatorio") and not p.referencia:
        raise raiz.ErrorDeUso(SIN_REFERENCIA.format(fichero=ejecutable.visible(p.propios)))
    if varios:
        entregas = [_entrega(e, []) for e in operandos]
    else:
        _sobra(operandos, 1)
        entregas = [_entrega(operandos[0], leida.argumentos or [])]
        if entregas[0].error:
            raise ejecutable.NoEsUnPrograma(entregas[0].error)
    # Each option is the request's field of the same name.
    return informes.comprobar_todo(informes.Pedido(p, entregas, estilo=_estilo(), **leida.opciones))


def _entrega(nombre, argumentos):
    """A submission as named: a program checked now; a source is compiled later, once
    the runs' isolation is known (the compiler runs inside it)."""
    if fuentes.lenguaje(nombre):
        return informes.Entrega(nombre, argumentos=argumentos, fuente=True)
    try:
        return informes.Entrega(nombre, ejecutable.comprobado(nombre), argumentos)
    except raiz.ErrorDeUso as e:
        return informes.Entrega(nombre, error=str(e))


def grabar_orden(args):
    leida = orden.leer("grabar", args)
    if leida.ayuda:
        return _ayuda("grabar")
    operandos = leida.operandos
    con = leida.opciones.get("con")
    if con is not None:
        # A teacher's own program, seen under the name of the exercise the file makes.
        if not operandos:
            raise raiz.ErrorDeUso("falta el fichero de casos en el que se graba")
        _sobra(operandos, 1)
        fichero = operandos[0]
    else:
        if not operandos:
            raise raiz.ErrorDeUso("falta el nombre del programa")
        _sobra(operandos, 2)
        p = raiz.programa(operandos[0])
        fichero = operandos[1] if len(operandos) > 1 else f"{p.nombre}.cases"
    argumentos = [os.fsencode(a) for a in leida.argumentos or []]
    fuente = con is not None and fuentes.lenguaje(con) is not None
    with fuentes.carpeta(fuente) as carpeta:
        if con is not None:
            p = raiz.Programa(raiz.nombre_de_casos(fichero), "", "", _preparado(con, carpeta), None)
        return grabar.grabar(p, fichero, argumentos, leida.opciones.get("nombre"),
                             leida.opciones.get("tipo"))


def _preparado(nombre, carpeta):
    """The program to record with: an executable, or a source built or made ready."""
    (preparada,) = fuentes.preparar([nombre], carpeta)
    if preparada.error:
        raise ejecutable.NoEsUnPrograma(preparada.error)
    if preparada.compila is False:
        raise ejecutable.NoEsUnPrograma(f"«{ejecutable.visible(nombre)}» no compila:\n"
                                        + "\n".join(preparada.errores))
    return preparada.ruta


def exportar_orden(args):
    leida = orden.leer("exportar", args)
    if leida.ayuda:
        return _ayuda("exportar")
    _sin_argumentos(leida, "exportar no ejecuta ninguno")
    import exportar  # only this tool needs it
    # Each option is the function's argument of the same name.
    return exportar.exportar(leida.operandos, **leida.opciones)


def _ayuda(nombre):
    print(orden.ayuda(nombre), end="")
    return 0


ORDENES = {"ejemplo": ejemplo, "comprobar": comprobar_orden, "grabar": grabar_orden,
           "exportar": exportar_orden}
SENALES = (signal.SIGHUP, signal.SIGTERM)


def _senal(numero, marco):
    for s in SENALES:  # the first one ends the tool; a second must not cut its cleanup
        signal.signal(s, signal.SIG_IGN)
    raise Senal(numero)


def _ordenar(argv):
    if not argv or argv[0] in ("-h", "--help", "--ayuda"):
        print(orden.general(), end="")
        return 0 if argv else 2
    nombre, args = argv[0], argv[1:]
    if nombre not in ORDENES:
        print(f"ejercicios: no conozco la orden «{ejecutable.visible(nombre)}»", file=sys.stderr)
        print(orden.general(), end="", file=sys.stderr)
        return 2
    try:
        return ORDENES[nombre](args)
    except ejecutable.NoEsUnPrograma as e:
        return _error(nombre, str(e), uso=False)
    except raiz.ErrorDeUso as e:
        return _error(nombre, str(e))


def main(argv):
    for s in SENALES:
        signal.signal(s, _senal)
    if sys.stdout is None:
        # Standard output is closed. Descriptor 1 gets a file that cannot be written, so
        # that no file the tool opens takes its place and output fails as a write error.
        nulo = os.open(os.devnull, os.O_RDONLY)
        if nulo != 1:
            os.dup2(nulo, 1)
            os.close(nulo)
        sys.stdout = open(1, "w", encoding="utf-8", closefd=False)
    sys.stdout = _Salida(sys.stdout)
    nombre = f"ejercicios {argv[0]}" if argv and argv[0] in ORDENES else "ejercicios"
    try:
        estado = _ordenar(argv)
        sys.stdout.flush()
        return estado
    except ErrorDeEscritura as e:
        # What is still buffered has nowhere to go: the interpreter's last flush goes
        # to /dev/null instead of failing again.
        os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
        if e.error.errno == errno.EPIPE:
            # A closed pipe ends the tool as it ends the programs: by SIGPIPE, silently.
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)
            os.kill(os.getpid(), signal.SIGPIPE)
        try:
            print(f"{nombre}: error de escritura", file=sys.stderr, flush=True)
        except OSError:
            pass  # standard error is gone too: no one is left to tell
        return 1
    except Senal as s:
        return 128 + s.numero
    except KeyboardInterrupt:
        return 130


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
