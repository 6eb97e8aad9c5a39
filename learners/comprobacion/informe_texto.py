"""`comprobar`'s report in text of one submission: for each failing dialogue the lines
that explain it, with a legend of the marks they use, then a summary line; a source
that does not compile, the compiler's first errors instead. Made of the checked
submission alone (its verdicts, their dialogues' screens) and written on the stream
given: it runs nothing."""

from typing import TextIO

from learners.casos import ejercicio
from learners.comprobacion import entregas
from learners.comprobacion import explicacion
from learners.comprobacion import pedido
from learners.comprobacion import veredictos

LEYENDA_DE_TIPOS = ("Tras el nombre de cada diálogo va su tipo: «ejercicio», uno del enunciado; «extra», "
                    "uno de los que se añaden con --todo (entrada no válida, fin de la entrada, textos "
                    "largos, números de más de 32 bits), donde el enunciado deja elegir qué hacer y se "
                    "compara con la elección del programa de referencia; «al azar», uno hecho al azar y "
                    "comparado con el programa de referencia, que la misma semilla repite.")
OTRA_ELECCION = "el programa de referencia hizo otra elección, igual de válida"
NOMBRADOS = 5   # dialogues named in the line of those passed with another choice
SIN_PRESUPUESTO = ("Tu programa gastó el tiempo total de la entrega ({segundos:g} s: {tiempo:g} s por cada "
                   "uno de sus {dialogos} diálogos) y sus últimos diálogos no se ejecutaron enteros.")


def _no_compila(pedida, entrega, flujo):
    """A source that does not compile: its verdict and the compiler's first errors."""
    nombre = entrega.visible
    print(f"✗ {nombre} no compila. Lo primero que dice el compilador:", file=flujo)
    print("\n".join(f"  │ {linea}" for linea in entrega.errores), file=flujo)
    print(file=flujo)
    print(f"{pedida.programa.nombre}: {nombre} no compila.", file=flujo)


def informar(pedida: pedido.Pedido, entrega: entregas.Entrega,
             reducidos: dict[int, veredictos.Veredicto], flujo: TextIO) -> None:
    """The report of one submission, once checked, written on `flujo`; `reducidos`, the
    failing random dialogues made short (reduccion.Reduccion), stand for their long
    ones, and the others are only counted."""
    if entrega.compila is False:
        _no_compila(pedida, entrega, flujo)
        return
    p = pedida.programa
    malos = [v for v in entrega.veredictos if not v.pasa]
    linea = _resumen(p, entrega.veredictos)
    extra = 0 if pedida.todo else sum(c.kind == "extra" for c in ejercicio.casos(p))
    if not malos and extra:
        cuales = (": entrada no válida, fin de la entrada, textos largos, resultados de más de 32 bits "
                  "y lo que el enunciado deja abierto, con la elección del programa de referencia"
                  if p.referencia and not p.propios
                  else " (los de tipo extra)")
        linea += (f" Con --todo se {'comprueba' if extra == 1 else 'comprueban'} {extra} "
                  f"caso{'s' if extra != 1 else ''} más{cuales}.")
    if malos:
        print(LEYENDA_DE_TIPOS, file=flujo)
        print("En lo que sigue, «·» es un blanco, «→» un tabulador, «↵» el final de una línea, "
              "«[fin]» el final de la salida y «^» el primer carácter distinto.\n", file=flujo)
    explicados = explicadas(pedida, entrega, reducidos)
    mostrados = sum(len(suyos) for _, suyos in explicados)
    for lineas, suyos in explicados:
        print("\n".join(lineas), file=flujo)
        if len(suyos) > 1:
            otros = ", ".join(f"{o.dialogo.nombre} ({o.dialogo.etiqueta})" for o in suyos[1:])
            print(f"  Igual {'falla' if len(suyos) == 2 else 'fallan'} {otros}.", file=flujo)
        print(file=flujo)
    ocultos = len(malos) - mostrados
    if ocultos:
        print(f"(y {ocultos} diálogos al azar más que fallan)", file=flujo)
    if entrega.sin_presupuesto:
        n = len(entrega.veredictos)
        print(SIN_PRESUPUESTO.format(segundos=entrega.grupo_de(n, pedida.tiempo).presupuesto,
                                     tiempo=pedida.tiempo, dialogos=n), file=flujo)
    _otras_elecciones(entrega.veredictos, flujo)
    if pedida.aleatorio and malos:
        print(f"Para repetir los diálogos al azar: --aleatorio {pedida.aleatorio} --semilla {pedida.semilla}",
              file=flujo)
    print(linea, file=flujo)


def explicadas(pedida: pedido.Pedido, entrega: entregas.Entrega,
               reducidos: dict[int, veredictos.Veredicto]) -> list[tuple[list[str], list[veredictos.Veredicto]]]:
    """The failures the report explains, in its order: the lines that explain each and
    the dialogues that fail so, the first the one explained. Identical failures are told
    once, naming every dialogue that fails so (one whose cause is known is not explained
    again); a random dialogue is told only made short (`reducidos`)."""
    iguales: dict[tuple, tuple[list[str], list]] = {}  # a cause: its lines, the verdicts it explains
    for v in entrega.veredictos:
        if v.pasa:
            continue
        if v.dialogo.aleatoria:
            if id(v) not in reducidos:
                continue
            v = reducidos[id(v)]
        igual = explicacion.causa(v, pedida.tiempo, entrega)
        if igual not in iguales:
            lineas = explicacion.lineas(v, pedida.tiempo, pedida.estilo, entrega.avisos, entrega)
            igual = igual or (v.motivo, tuple(lineas[1:]))
            iguales.setdefault(igual, (lineas, []))
        iguales[igual][1].append(v)
    return list(iguales.values())


def _otras_elecciones(veredictos, flujo):
    """The dialogues passed with another answer than the reference's, which the exercise
    allows as well: one line naming the first few."""
    otras = [v.dialogo for v in veredictos if v.otra_eleccion]
    if not otras:
        return
    nombres = ", ".join(f"{d.nombre} ({d.etiqueta})" for d in otras[:NOMBRADOS])
    if len(otras) > NOMBRADOS:
        nombres += f" y {len(otras) - NOMBRADOS} más"
    print(f"✓ {nombres}: {'pasa' if len(otras) == 1 else 'pasan'} con una respuesta que el enunciado deja "
          f"elegir; {OTRA_ELECCION}.", file=flujo)


def _resumen(p, veredictos):
    bien = sum(v.pasa for v in veredictos)
    total = len(veredictos)
    if bien == total:
        return f"{p.nombre}: {'los' if total != 1 else 'el'} {total} diálogo{'s' if total != 1 else ''} como se esperaba."
    malos = total - bien
    return (f"{p.nombre}: {'falla' if malos == 1 else 'fallan'} {malos} de {total} "
            f"diálogo{'s' if total != 1 else ''}.")
