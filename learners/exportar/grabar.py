"""Plays a program at the terminal as usual (on a terminal of its own) while recording the dialogue, and writes it
as a case: what was typed is its input, and what the program prints given that input
is its output, taken from a replay so that the case passes when it is run again."""

import os
import selectors
import sys

from learners import errores
from learners.casos import cases
from learners.casos import dialogo
from learners.casos import ejercicio
from learners.casos import raiz
from learners.casos import visibles
from learners.comprobacion import ejecutable
from learners.comprobacion import fuentes
from learners.ejecucion import corredor
from learners.ejecucion import terminal

REINTENTO = "No es un número válido".encode()
REGLA = "letras minúsculas sin tildes ni ñ, cifras y guiones (como «fin-de-la-entrada»)"


def _libre(existentes: list[str]) -> str:
    n = 1
    while f"grabado-{n}" in existentes:
        n += 1
    return f"grabado-{n}"


def _preguntar(texto: str, defecto: str) -> str:
    try:
        respuesta = input(f"{texto} [{defecto}]: ").strip()
    except EOFError:
        print()
        return defecto
    return respuesta or defecto


def jugar(p: raiz.Programa, args: list[bytes]) -> tuple[bytes, bool]:
    """Runs p on a terminal of its own, relaying this terminal's input and output, so
    that it sees a terminal (a C program's prompts show before it reads, as they would);
    what was typed, and whether the input ended (Ctrl-D) before the program did."""
    salida = sys.stdout.fileno()
    maestro, esclavo = terminal.abrir(salida if os.isatty(salida) else None)
    proceso = terminal.empezar([p.nombre] + [a.decode("utf-8", "surrogateescape") for a in args],
                               p.ruta_del_programa(), maestro, esclavo, con_errores=False)
    os.set_blocking(maestro, False)
    tecleado = bytearray()
    pendiente = bytearray()  # typed, not yet taken by the program's terminal
    ultimo = b"\n"
    cortada = False
    # poll, not epoll: a file or /dev/null as standard input is always ready to read,
    # where epoll refuses to watch it.
    with selectors.PollSelector() as selector:
        selector.register(sys.stdin.fileno(), selectors.EVENT_READ, "in")
        selector.register(maestro, selectors.EVENT_READ, "out")
        fin = False
        while not fin:
            for clave, eventos in selector.select():
                if clave.data == "out":
                    if eventos & selectors.EVENT_WRITE and pendiente:
                        try:
                            del pendiente[: os.write(maestro, pendiente)]
                        except BlockingIOError:
                            pass
                        if not pendiente:
                            selector.modify(maestro, selectors.EVENT_READ, "out")
                    if not eventos & selectors.EVENT_READ:
                        continue
                    try:
                        datos = os.read(maestro, 65536)
                    except BlockingIOError:
                        continue
                    except OSError:
                        datos = b""  # EIO: the program and all it started have closed it
                    if not datos:
                        fin = True
                        break
                    os.write(sys.stdout.fileno(), datos)
                    ultimo = datos[-1:]
                    continue
                datos = os.read(sys.stdin.fileno(), 65536)
                if datos:
                    tecleado += datos
                    pendiente += datos
                else:
                    selector.unregister(sys.stdin.fileno())
                    cortada = True
                    # Ctrl-D: a line not ended by a newline is given as it is, and then
                    # the next one tells the end of the input.
                    pendiente += terminal.FIN_DE_ENTRADA * (1 if tecleado.endswith(b"\n") or not tecleado else 2)
                if pendiente:
                    selector.modify(maestro, selectors.EVENT_READ | selectors.EVENT_WRITE, "out")
    os.close(maestro)
    proceso.wait()
    if ultimo != b"\n" or cortada:
        print(flush=True)  # what comes next starts on a line of its own
    return bytes(tecleado), cortada


def grabar(p: raiz.Programa, fichero: str, args: list[bytes], nombre: str | None, tipo: str | None,
           quien: corredor.Corredor) -> int:
    """Records one dialogue of p and adds it to `fichero` as a case named `nombre` of kind
    `tipo` (asked for at a terminal when not given), its output p's rerun through `quien`'s
    reference runner; the exit status."""
    existentes = []
    if os.path.exists(fichero):
        try:
            existentes = [c.name for c in cases.load(fichero)]
        except (OSError, cases.FormatError) as e:
            raise errores.ErrorDeUso(f"no puedo leer {fichero}: {e}") from None
    if nombre is not None and not cases.valid_name(nombre):
        raise errores.ErrorDeUso(f"«{nombre}» no vale como nombre de caso: {REGLA}")
    if nombre in existentes:
        raise errores.ErrorDeUso(f"{fichero} ya tiene un caso llamado «{nombre}»")
    interactivo = sys.stdin.isatty()
    if interactivo:
        print(f"Grabando {p.nombre}; termina cuando el programa acabe, o con Ctrl-D.", file=sys.stderr)
    tecleado, cortada = jugar(p, args)
    (repeticion,) = dialogo.de_referencia(p, [dialogo.peticion(p, args, tecleado)], quien)
    supuesto = "extra" if cortada and not dialogo.termina_solo(p, args, tecleado, repeticion.salida, quien) \
        or REINTENTO in repeticion.salida else "ejercicio"
    if nombre is None:
        nombre = _preguntar("Nombre del caso", _libre(existentes)) if interactivo else _libre(existentes)
        while nombre in existentes or not cases.valid_name(nombre):
            print(f"Ese nombre ya está o no vale: {REGLA}.", file=sys.stderr)
            nombre = _preguntar("Nombre del caso", _libre(existentes))
    if tipo is None:
        tipo = _preguntar("Tipo (ejercicio o extra)", supuesto) if interactivo else supuesto
        while tipo not in ("ejercicio", "extra"):
            tipo = _preguntar("Tipo (ejercicio o extra)", supuesto)
    caso = cases.Case(name=nombre, args=list(args), input=tecleado, output=repeticion.salida,
                      status=repeticion.estado or 0, kind=tipo)
    separador = ""
    if existentes:
        with open(fichero, "rb") as f:
            final = f.read()[-2:]
        separador = "" if final == b"\n\n" else ("\n" if final.endswith(b"\n") else "\n\n")
    with open(fichero, "a", encoding="utf-8", newline="") as f:
        f.write(separador + cases.render(caso))
    print(f"Caso «{nombre}» ({tipo}) añadido a {fichero}.", file=sys.stderr)
    return 0


def grabar_con(programa: str, fichero: str, args: list[bytes], nombre: str | None, tipo: str | None,
               quien: corredor.Corredor) -> int:
    """Records with a teacher's own program (an executable, or a source built or made
    ready first through `quien`, the runner of programs that are not ours), seen under the
    name of the exercise the cases file makes."""
    with fuentes.carpeta(fuentes.lenguaje(programa) is not None) as carpeta:
        p = raiz.Programa(ejercicio.nombre_de_casos(fichero), "", "", _preparado(programa, carpeta, quien), None)
        return grabar(p, fichero, args, nombre, tipo, quien)


def _preparado(nombre, carpeta, quien):
    """The program to record with: an executable, or a source built or made ready."""
    (preparada,) = fuentes.preparar([nombre], carpeta, quien)
    if preparada.error:
        raise ejecutable.NoEsUnPrograma(preparada.error)
    if preparada.compila is False:
        raise ejecutable.NoEsUnPrograma(f"«{visibles.nombre(nombre)}» no compila:\n"
                                        + "\n".join(preparada.errores))
    return preparada.ruta
