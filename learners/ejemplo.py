"""What `ejercicios ejemplo` shows once its command line is read: the cases asked for,
or every one, or the one that shows the exercise best, and then the others' names."""

import cases
import dialogo
import ejercicio
import errores
import raiz
import visibles


def primero(casos: list[cases.Case]) -> cases.Case:
    """The case to show first: an ejercicio one, and one that gets past the first answer
    or two (a menu's exit alone shows little; for a program of arguments, the first with
    two) when there is one."""
    del_enunciado = [c for c in casos if c.kind != "extra"] or casos
    return next((c for c in del_enunciado if c.input.count(b"\n") >= 3 or len(c.args) >= 2),
                del_enunciado[0])


def mostrar(p: raiz.Programa, pedidos: list[str], todo: bool, estilo: str) -> None:
    """Prints the cases named in `pedidos` (all of them with `todo`; without either, the
    first one and how to see the others), each as on the screen in `estilo`."""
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
            print()
        print(dialogo.ejemplo(p, caso, estilo), end="")
    if not pedidos and not todo:
        otros = [c for c in casos if c not in elegidos]
        if otros:
            print()
            print("Hay más ejemplos: " + ", ".join(c.name for c in otros) + ".")
            cual = " ".join(([f"--casos {visibles.nombre(p.propios)}"] if p.propios else [])
                            + ([p.nombre] if p.referencia else []))
            print(f"Para ver uno: ejercicios ejemplo {cual} NOMBRE; todos: "
                  f"ejercicios ejemplo {cual} --todo")
