#!/usr/bin/env python3
"""The learners' tools: `ejercicios ejemplo`, `ejercicios comprobar` and
`ejercicios grabar`. The launcher starts this file as
    python3 ROOT/share/ejercicios/learners/ejercicios.py SUBCOMMAND ARGS...
with EJERCICIOS_RAIZ=ROOT. Everything a user reads here is Spanish."""

import os
import shutil
import sys

sys.dont_write_bytecode = True  # an installed tree stays as the package left it

import cases  # noqa: E402
import informes  # noqa: E402
import dialogo  # noqa: E402
import grabar  # noqa: E402
import raiz  # noqa: E402

AYUDA = {
    "ejemplo": """\
uso: ejercicios ejemplo PROGRAMA [CASO...] [--todo]

Muestra un diálogo de ejemplo del programa tal como se ve en la pantalla: cada
pregunta, la respuesta que se escribe tras ella y lo que el programa escribe
después. Sin CASO, el primer ejemplo del ejercicio y la lista de los demás.

  CASO      el nombre de un caso del programa (se pueden dar varios)
  --todo    todos los casos, también los que prueban la entrada no válida
""",
    "comprobar": """\
uso: ejercicios comprobar [OPCIONES] PROGRAMA EJECUTABLE [ARGUMENTOS...]
     ejercicios comprobar [OPCIONES] --varios PROGRAMA EJECUTABLE...

Comprueba tu programa (EJECUTABLE, con sus ARGUMENTOS) con los casos del
ejercicio PROGRAMA y, si se pide, con diálogos al azar comparados con el programa
de referencia. Termina con 0 si todo está bien, 1 si algo falla y 2 si la orden
no es correcta.

  --todo            también los casos de entrada no válida, fin de la entrada,
                    textos demasiado largos y números de más de 32 bits
  --tiempo S        segundos que puede tardar cada diálogo (2 si no se dice)
  --aleatorio N     N diálogos al azar además de los casos
  --semilla S       la semilla de esos diálogos (para repetirlos)
  --json            los resultados en JSON, una línea por ejecutable
  --varios          cada EJECUTABLE es un programa distinto (las entregas de una
                    clase): una línea de resumen por cada uno
""",
    "grabar": """\
uso: ejercicios grabar [OPCIONES] PROGRAMA [FICHERO] [-- ARGUMENTOS...]

Juega con el programa como siempre mientras graba el diálogo; al final (cuando el
programa acaba, o con Ctrl-D) lo añade como un caso a FICHERO (PROGRAMA.cases si
no se dice).

  --nombre NOMBRE   el nombre del caso (si no se da, se pregunta)
  --tipo TIPO       ejercicio o extra (si no se da, se pregunta)
""",
}

GENERAL = """\
uso: ejercicios ejemplo PROGRAMA
     ejercicios comprobar PROGRAMA EJECUTABLE [ARGUMENTOS...]
     ejercicios grabar PROGRAMA [FICHERO]

Con --help tras la orden, lo que hace cada una.
"""


def _error(orden, mensaje):
    print(f"ejercicios {orden}: {mensaje}", file=sys.stderr)
    print(f"Para ver cómo se usa: ejercicios {orden} --help", file=sys.stderr)
    return 2


def _numero(texto, tipo, nombre, minimo):
    try:
        valor = tipo(texto)
    except (TypeError, ValueError):
        raise raiz.ErrorDeUso(f"{nombre} necesita un número, no «{texto}»") from None
    if valor < minimo:
        raise raiz.ErrorDeUso(f"{nombre} necesita un número mayor que {minimo}")
    return valor


def _opciones(args, conocidas, con_valor, parar):
    """Options before the operands; after `parar` operands, everything else is an
    operand as is (an executable's own arguments)."""
    opciones = {}
    operandos = []
    i = 0
    while i < len(args):
        a = args[i]
        if len(operandos) >= parar:
            operandos += args[i:]
            break
        if a.startswith("--") and "=" in a:
            a, valor = a.split("=", 1)
            args = args[: i + 1] + [valor] + args[i + 1 :]
        if a.startswith("-") and a != "-":
            if a not in conocidas and a not in ("-h", "--help"):
                raise raiz.ErrorDeUso(f"no conozco la opción «{a}»")
            if a in con_valor:
                if i + 1 >= len(args):
                    raise raiz.ErrorDeUso(f"{a} necesita un valor")
                opciones[a] = args[i + 1]
                i += 2
                continue
            opciones[a] = True
        else:
            operandos.append(a)
        i += 1
    return opciones, operandos


def _estilo():
    if os.environ.get("NO_COLOR") or not sys.stdout.isatty():
        return "texto"
    return "terminal"


def ejemplo(args):
    opciones, operandos = _opciones(args, {"--todo"}, set(), 10**9)
    if _ayuda(opciones, "ejemplo"):
        return 0
    if not operandos:
        raise raiz.ErrorDeUso("falta el nombre del programa")
    p = raiz.programa(operandos[0])
    casos = raiz.casos(p)
    pedidos = operandos[1:]
    nombres = {c.name for c in casos}
    for nombre in pedidos:
        if nombre not in nombres:
            raise raiz.ErrorDeUso(f"{p.nombre} no tiene ningún caso llamado «{nombre}»; "
                                  f"los hay: {', '.join(c.name for c in casos)}")
    if pedidos:
        elegidos = [c for c in casos if c.name in pedidos]
    elif "--todo" in opciones:
        elegidos = casos
    else:
        elegidos = [raiz.caso_de_ejemplo(casos)]
    estilo = _estilo()
    for k, caso in enumerate(elegidos):
        if k:
            print()
        print(dialogo.ejemplo(p, caso, estilo), end="")
    if not pedidos and "--todo" not in opciones:
        otros = [c for c in casos if c not in elegidos]
        if otros:
            print()
            print("Hay más ejemplos: " + ", ".join(c.name for c in otros) + ".")
            print(f"Para ver uno: ejercicios ejemplo {p.nombre} NOMBRE; todos: "
                  f"ejercicios ejemplo {p.nombre} --todo")
    return 0


def _ejecutable(nombre):
    ruta = nombre if "/" in nombre else shutil.which(nombre)
    if not ruta or not os.path.exists(ruta):
        raise raiz.ErrorDeUso(f"no encuentro el ejecutable «{nombre}»")
    base, extension = os.path.splitext(os.path.basename(ruta))
    if extension in (".c", ".cpp", ".cc") and not os.access(ruta, os.X_OK):
        raise raiz.ErrorDeUso(f"«{nombre}» es el programa fuente: compílalo antes (por ejemplo, "
                              f"gcc {nombre} -o {base} -lm) y da el ejecutable (./{base})")
    if os.path.isdir(ruta) or not os.access(ruta, os.X_OK):
        raise raiz.ErrorDeUso(f"«{nombre}» no es un ejecutable (¿le falta el permiso de ejecución?)")
    return os.path.abspath(ruta)


def comprobar_orden(args):
    conocidas = {"--todo", "--tiempo", "--aleatorio", "--semilla", "--json", "--varios"}
    opciones, operandos = _opciones(args, conocidas, {"--tiempo", "--aleatorio", "--semilla"},
                                    10**9 if "--varios" in args else 2)
    if _ayuda(opciones, "comprobar"):
        return 0
    varios = "--varios" in opciones
    if not operandos:
        raise raiz.ErrorDeUso("falta el nombre del programa")
    p = raiz.programa(operandos[0])
    if len(operandos) < 2:
        raise raiz.ErrorDeUso("falta el ejecutable que quieres comprobar")
    tiempo = _numero(opciones.get("--tiempo", "2"), float, "--tiempo", 0.001)
    cuantas = _numero(opciones.get("--aleatorio", "0"), int, "--aleatorio", 0)
    semilla = opciones.get("--semilla", "1")
    if varios:
        entregas = [_entrega(e, []) for e in operandos[1:]]
    else:
        entregas = [_entrega(operandos[1], operandos[2:])]
        if entregas[0].error:
            raise raiz.ErrorDeUso(entregas[0].error)
    return informes.comprobar_todo(informes.Pedido(
        p, entregas, todo="--todo" in opciones, tiempo=tiempo, aleatorio=cuantas, semilla=semilla,
        json="--json" in opciones, varios=varios, estilo=_estilo()))


def _entrega(nombre, argumentos):
    try:
        return informes.Entrega(nombre, _ejecutable(nombre), argumentos)
    except raiz.ErrorDeUso as e:
        return informes.Entrega(nombre, error=str(e))


def grabar_orden(args):
    corte = args.index("--") if "--" in args else len(args)
    opciones, operandos = _opciones(args[:corte], {"--nombre", "--tipo"}, {"--nombre", "--tipo"}, 10**9)
    if _ayuda(opciones, "grabar"):
        return 0
    if not operandos:
        raise raiz.ErrorDeUso("falta el nombre del programa")
    if len(operandos) > 2:
        raise raiz.ErrorDeUso(f"sobra «{operandos[2]}»: los argumentos del programa van tras «--»")
    p = raiz.programa(operandos[0])
    tipo = opciones.get("--tipo")
    if tipo is not None and tipo not in ("ejercicio", "extra"):
        raise raiz.ErrorDeUso(f"--tipo es ejercicio o extra, no «{tipo}»")
    fichero = operandos[1] if len(operandos) > 1 else f"{p.nombre}.cases"
    argumentos = [a.encode("utf-8", "surrogateescape") for a in args[corte + 1 :]]
    return grabar.grabar(p, fichero, argumentos, opciones.get("--nombre"), tipo)


def _ayuda(opciones, orden):
    if "--help" in opciones or "-h" in opciones:
        print(AYUDA[orden], end="")
        return True
    return False


ORDENES = {"ejemplo": ejemplo, "comprobar": comprobar_orden, "grabar": grabar_orden}


def main(argv):
    if not argv or argv[0] in ("-h", "--help", "--ayuda"):
        print(GENERAL, end="")
        return 0 if argv else 2
    orden, args = argv[0], argv[1:]
    if orden not in ORDENES:
        print(f"ejercicios: no conozco la orden «{orden}»", file=sys.stderr)
        print(GENERAL, end="", file=sys.stderr)
        return 2
    try:
        return ORDENES[orden](args)
    except raiz.ErrorDeUso as e:
        return _error(orden, str(e))
    except KeyboardInterrupt:
        return 130
    except BrokenPipeError:
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
