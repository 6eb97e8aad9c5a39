"""What `ejercicios comprobar` does once its command line is read: checks each
executable (a source compiled first), makes a failing random dialogue short, and
reports in text or JSON."""

from dataclasses import dataclass, field
import json
import time

import os
import sys

import cases
import comprobar
import ejecucion
import ejecutable
import fuentes
import raiz

SIN_AISLAR = ("aviso: los programas se comprueban sin aislar, porque {motivo}. Pueden ver y cambiar "
              "tus ficheros y seguir en marcha después. Para aislarlos, instala bubblewrap "
              "(sudo apt install bubblewrap) o, si ya está, permite los espacios de nombres de usuario.")


LEYENDA_DE_TIPOS = ("Tras el nombre de cada diálogo va su tipo: «ejercicio», uno del enunciado; «extra», "
                    "uno de los que se añaden con --todo (entrada no válida, fin de la entrada, textos "
                    "largos, números de más de 32 bits); «al azar», uno hecho al azar y comparado con el "
                    "programa de referencia, que la misma semilla repite.")


@dataclass
class Entrega:
    """One executable to check, as the user named it; `error` when it cannot run at all
    (then it is reported on its own line and the others go on). A source (`fuente`) has
    its `ruta` once it is prepared, and what the compiler said, as fuentes.Preparada."""
    nombre: str
    ruta: str = None
    argumentos: list = field(default_factory=list)
    error: str = None
    fuente: bool = False
    compila: bool = None
    errores: list = field(default_factory=list)
    avisos: list = field(default_factory=list)


@dataclass
class Pedido:
    """What the command line asks of the checker."""
    programa: raiz.Programa
    entregas: list
    todo: bool = False
    tiempo: float = 2.0
    aleatorio: int = 0
    semilla: str = "1"
    json: bool = False
    csv: str = None         # where the class's grade sheet goes
    varios: bool = False
    estilo: str = "texto"
    aislado: bool = False   # refuse to run anything when runs cannot be isolated


def comprobar_todo(pedido):
    """Checks every executable of the request and prints its report; the exit status:
    0 all pass, 1 some dialogue fails, 2 some executable could not be checked."""
    p = pedido.programa
    if pedido.csv and not pedido.varios:
        raise raiz.ErrorDeUso("--csv escribe la tabla de una clase: va con --varios")
    aislamiento = ejecucion.aislamiento()
    if not aislamiento.bwrap:
        if pedido.aislado:
            raise raiz.ErrorDeUso(f"no puedo aislar los programas ({aislamiento.motivo}) y se pidió --aislado")
        print("ejercicios comprobar: " + SIN_AISLAR.format(motivo=aislamiento.motivo), file=sys.stderr)
    if pedido.varios:
        import clase  # the class's table and grade sheet; it prepares its own sources
        return clase.comprobar_clase(pedido, _pruebas(pedido))
    with fuentes.carpeta(any(e.fuente for e in pedido.entregas)) as carpeta:
        _preparar(pedido.entregas, carpeta)
        for entrega in pedido.entregas:
            if entrega.error:
                raise ejecutable.NoEsUnPrograma(entrega.error)
        pruebas = _pruebas(pedido)
        estado = 0
        for entrega in pedido.entregas:
            if entrega.compila is False:
                estado = max(estado, 1)
                _no_compila(pedido, entrega)
                continue
            veredictos = comprobar.comprobar(p, entrega.ruta, entrega.argumentos, pruebas, pedido.tiempo)
            if any(not v.pasa for v in veredictos):
                estado = max(estado, 1)
            _informar(pedido, entrega, veredictos)
        return estado


def _pruebas(pedido):
    """The dialogues to check, once the report's header is out."""
    p = pedido.programa
    if not pedido.json:
        print(ejecucion.aislamiento().resumen())
        print()
    pruebas = comprobar.de_casos(raiz.casos(p), pedido.todo)
    if pedido.aleatorio:
        pruebas += comprobar.aleatorias(p, pedido.aleatorio, pedido.semilla)
    return pruebas


def _preparar(entregas, carpeta):
    """The sources among the submissions compiled (or made ready to run), all at once."""
    dadas = [e for e in entregas if e.fuente]
    for e, preparada in zip(dadas, fuentes.preparar([e.nombre for e in dadas], carpeta)):
        e.ruta, e.error, e.compila = preparada.ruta, preparada.error, preparada.compila
        e.errores, e.avisos = preparada.errores, preparada.avisos


def _no_compila(pedido, entrega):
    """A source that does not compile: its verdict and the compiler's first errors."""
    nombre = visible(entrega.nombre)
    if pedido.json:
        print(json.dumps({"program": pedido.programa.nombre, "executable": nombre, "passed": False,
                          "compiled": False, "compiler_errors": entrega.errores,
                          "isolation": ejecucion.aislamiento().json()}, ensure_ascii=False))
        return
    print(f"✗ {nombre} no compila. Lo primero que dice el compilador:")
    print("\n".join(f"  │ {linea}" for linea in entrega.errores))
    print()
    print(f"{pedido.programa.nombre}: {nombre} no compila.")


def _reducidos(pedido, entrega, malos):
    """A failing random dialogue is shown made short; the first few are enough. Shrinking
    stops after a while: a program that hangs makes each try wait."""
    p, tiempo = pedido.programa, pedido.tiempo
    reducidos = {}
    hasta = time.monotonic() + max(10.0, 3 * tiempo)
    for v in [v for v in malos if v.prueba.aleatoria][:3]:
        corta = comprobar.reducir(p, entrega.ruta, entrega.argumentos, v.prueba, tiempo, hasta)
        r = comprobar.comprobar(p, entrega.ruta, entrega.argumentos, [corta], tiempo)[0]
        reducidos[id(v)] = r if not r.pasa else v
    return reducidos


def _informar(pedido, entrega, veredictos):
    p = pedido.programa
    malos = [v for v in veredictos if not v.pasa]
    if pedido.json:
        informe = _json(p, visible(entrega.nombre), veredictos, pedido.semilla if pedido.aleatorio else None)
        if entrega.fuente:
            informe["compiled"] = True
            if malos:
                informe["compiler_warnings"] = entrega.avisos
        print(json.dumps(informe, ensure_ascii=False))
        return
    resumen = _resumen(p, visible(entrega.nombre) if pedido.varios else None, veredictos)
    if pedido.varios:
        print(resumen)
        return
    extra = 0 if pedido.todo else sum(c.kind == "extra" for c in raiz.casos(p))
    if not malos and extra:
        cuales = (": entrada no válida, fin de la entrada, textos largos y resultados de más de 32 bits"
                  if p.referencia and not p.propios else " (los de tipo extra)")
        resumen += (f" Con --todo se {'comprueba' if extra == 1 else 'comprueban'} {extra} "
                    f"caso{'s' if extra != 1 else ''} más{cuales}.")
    reducidos = _reducidos(pedido, entrega, malos)
    mostrados = 0
    if malos:
        print(LEYENDA_DE_TIPOS)
        print("En lo que sigue, «·» es un blanco, «→» un tabulador, «↵» el final de una línea, "
              "«[fin]» el final de la salida y «^» el primer carácter distinto.\n")
    for v in malos:
        if v.prueba.aleatoria:
            if id(v) not in reducidos:
                continue
            v = reducidos[id(v)]
        print("\n".join(comprobar.informe(p, v, pedido.tiempo, pedido.estilo, entrega.avisos)))
        print()
        mostrados += 1
    ocultos = len(malos) - mostrados
    if ocultos:
        print(f"(y {ocultos} diálogos al azar más que fallan)")
    if pedido.aleatorio and malos:
        print(f"Para repetir los diálogos al azar: --aleatorio {pedido.aleatorio} --semilla {pedido.semilla}")
    print(resumen)


def visible(nombre):
    """A file name as it can be shown and put in JSON: blanks, control characters and
    bytes that are not UTF-8 escaped as in a case file, so that no name can forge a line."""
    return cases.escape(os.fsencode(nombre))


def _resumen(p, nombre, veredictos):
    bien = sum(v.pasa for v in veredictos)
    total = len(veredictos)
    quien = f"{nombre}: " if nombre else ""
    if bien == total:
        return f"{quien}{p.nombre}: {'los' if total != 1 else 'el'} {total} diálogo{'s' if total != 1 else ''} como se esperaba."
    malos = total - bien
    return (f"{quien}{p.nombre}: {'falla' if malos == 1 else 'fallan'} {malos} de {total} "
            f"diálogo{'s' if total != 1 else ''}.")


def _json(p, nombre, veredictos, semilla):
    return {
        "program": p.nombre,
        "executable": nombre,
        "passed": all(v.pasa for v in veredictos),
        "seed": semilla,
        "isolation": ejecucion.aislamiento().json(),
        "cases": [_caso_json(p, v) for v in veredictos],
    }


def _caso_json(p, v):
    caso = {"program": p.nombre, "case": v.prueba.nombre, "kind": v.prueba.tipo,
            "passed": v.pasa, "reason": v.motivo}
    if v.prueba.aleatoria:
        # A random dialogue has no case to look it up in: its input, escaped as in a case.
        caso["input"] = cases.escape(v.prueba.entrada)
        caso["args"] = [cases.escape(a) for a in v.prueba.args]
    return caso
