"""What `ejercicios ejemplo` shows once its command line is read: the cases asked for,
or every one, or the one that shows the exercise best, and then the others' names;
each case as on the screen (the same view the program pages show)."""

import html
from typing import TextIO

from learners import errores
from learners.casos import cases
from learners.casos import dialogo
from learners.casos import ejercicio
from learners.casos import raiz
from learners.casos import visibles
from learners.ejecucion import corredor


def primero(casos: list[cases.Case]) -> cases.Case:
    """The case to show first: an ejercicio one, and one that gets past the first answer
    or two (a menu's exit alone shows little; for a program of arguments, the first with
    two) when there is one."""
    del_enunciado = [c for c in casos if c.kind != "extra"] or casos
    return next((c for c in del_enunciado if c.input.count(b"\n") >= 3 or len(c.args) >= 2),
                del_enunciado[0])


def mostrar(p: raiz.Programa, pedidos: list[str], todo: bool, estilo: str, flujo: TextIO,
            quien: corredor.Corredor) -> None:
    """Writes on `flujo` the cases named in `pedidos` (all of them with `todo`; without
    either, the first one and how to see the others), each as on the screen in `estilo`."""
    casos = ejercicio.casos(p)
    existentes = {c.name for c in casos}
    for nombre in pedidos:
        if nombre not in existentes:
            raise errores.ErrorDeUso(f"{p.nombre} no tiene ningún caso llamado "
                                     f"«{visibles.nombre(nombre)}»; "
                                     f"los hay: {', '.join(c.name for c in casos)}")
    if pedidos:
        elegidos = [c for c in casos if c.name in pedidos]
    elif todo:
        elegidos = casos
    else:
        elegidos = [primero(casos)]
    for k, caso in enumerate(elegidos):
        if k:
            print(file=flujo)
        print(vista(p, caso, estilo, quien), end="", file=flujo)
    if not pedidos and not todo:
        otros = [c for c in casos if c not in elegidos]
        if otros:
            print(file=flujo)
            print("Hay más ejemplos: " + ", ".join(c.name for c in otros) + ".", file=flujo)
            cual = " ".join(([f"--casos {visibles.nombre(p.propios)}"] if p.propios else [])
                            + ([p.nombre] if p.referencia else []))
            print(f"Para ver uno: ejercicios ejemplo {cual} NOMBRE; todos: "
                  f"ejercicios ejemplo {cual} --todo", file=flujo)


def vista(p: raiz.Programa, caso: cases.Case, estilo: str, quien: corredor.Corredor) -> str:
    """One case as on the screen, headed by its name and kind and the command typed.
    Without a reference program to tell where each answer goes (or when the case is a
    teacher's that the reference answers otherwise), what is typed comes first, then
    what the program writes."""
    d = dialogo.entrelazar(p, caso.args, caso.input, quien) if p.referencia else None
    mandato = ["$ ejercicios", p.nombre] if p.referencia else [f"$ ./{p.nombre}"]
    linea = " ".join(mandato + [dialogo.texto(a) for a in caso.args])
    if not d or b"".join(datos for escrita, datos in d.piezas if not escrita) != caso.output:
        por_que = ("el programa de referencia responde otra cosa" if d else
                   "no hay un programa de referencia que diga dónde va cada respuesta")
        linea += f"\n(primero lo que se escribe y luego lo que escribe el programa: {por_que})"
        d = dialogo.Dialogo([(True, t) for t in cases.lines(caso.input)] + [(False, caso.output)],
                            estado=caso.status)
    pantalla = dialogo.pantalla(d.piezas, estilo, d.completo)
    pie = ""
    if not pantalla.endswith("\n"):
        # What follows starts on a line of its own, and the missing newline is told.
        pantalla += "\n"
        if d.completo:
            pie += "(sin salto de línea al final)\n"
    if d.estado:
        pie += f"(termina con el estado {d.estado})\n"
    if estilo == "html":
        linea = html.escape(linea, quote=False)
    return f"── {caso.name} ({caso.kind or 'ejercicio'}) ──\n{linea}\n{pantalla}{pie}"
