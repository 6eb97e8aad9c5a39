"""`comprobar`'s report, made of the checked submissions whichever way they were
checked: a JSON line each (`informe_json`), or in text the report of one submission
(`informe_texto`) or a class's table (`clase`); with `--csv` the class's grade sheet,
and with `--informes` each submission's text report in a file of its own, as a check
of it alone prints it. Made of the submissions and the isolation their runs had alone
(it runs nothing), and written on the stream it is given."""

import dataclasses
import io
import os
import sys
from typing import TextIO

from learners import errores
from learners.casos import visibles
from learners.clase import anchura
from learners.clase import clase
from learners.clase import moodle
from learners.clase import salidas
from learners.clase import similitud
from learners.comprobacion import entregas
from learners.comprobacion import informe_json
from learners.comprobacion import informe_texto
from learners.comprobacion import pedido
from learners.comprobacion import reduccion
from learners.comprobacion import veredictos
from learners.ejecucion import corredor

EXTENSION = ".txt"  # of each submission's report


def comprobar_salidas(pedido: pedido.Pedido) -> None:
    """Every file the report will write can be written: told before anything runs."""
    if pedido.csv:
        salidas.comprobar_hoja(pedido.csv)
    if pedido.informes and salidas.es_zip(pedido.informes):
        salidas.comprobar_hoja(pedido.informes, "el zip de los informes")
    elif pedido.informes:
        salidas.comprobar_carpeta(pedido.informes)


def hoja_de_moodle(pedido: pedido.Pedido) -> moodle.Hoja | None:
    """The grading worksheet of `--moodle`, read before anything runs; None without it.
    ErrorDeUso when it cannot be read, or not as Moodle's."""
    if not pedido.moodle:
        return None
    try:
        with open(pedido.moodle, "rb") as f:
            datos = f.read()
    except OSError as e:
        raise errores.ErrorDeUso(f"no puedo leer la hoja {visibles.escapado(pedido.moodle)}: "
                                 f"{salidas.motivo(e)}") from None
    return moodle.leer_hoja(datos, f"la hoja {visibles.escapado(pedido.moodle)}")


def escribir(pedido: pedido.Pedido, aislamiento: corredor.Aislamiento,
             reducidos: dict[int, veredictos.Veredicto], hoja: moodle.Hoja | None, flujo: TextIO) -> None:
    """The report of the request's submissions, once checked, written on `flujo`;
    `aislamiento`, the isolation their runs had; `reducidos`, a single check's failing
    random dialogues made short (reduccion.Reduccion); `hoja`, the Moodle worksheet
    that `--csv` writes filled. With --similitud, a class's similar submissions: after
    its table, and in each one's JSON line and row."""
    parecidas = similitud.de_la_clase(pedido.entregas, pedido.umbral) if pedido.similitud else None
    if pedido.json:
        for entrega in pedido.entregas:
            informe_json.escribir(informe_json.linea(pedido, entrega, aislamiento), flujo)
    elif pedido.varios:
        clase.tabla(pedido, pedido.entregas, flujo)
        for nota in moodle.notas(pedido.entregas):
            print(nota, file=flujo)
        if parecidas:
            print(file=flujo)
            print("\n".join(parecidas.texto(anchura.columnas(flujo))), file=flujo)
    else:
        informe_texto.informar(pedido, pedido.entregas[0], reducidos, flujo)
    if pedido.csv and hoja is not None:
        datos, avisos = moodle.calificada(hoja, pedido.entregas, pedido)
        for aviso in avisos:
            print(f"ejercicios comprobar: {aviso}", file=sys.stderr)
        salidas.escribir(pedido.csv, datos, "la hoja")
    elif pedido.csv:
        clase.hoja(pedido, pedido.entregas)
    if pedido.informes:
        escritos = [(nombre, texto(pedido, entrega, reducidos, aislamiento).encode())
                    for nombre, entrega in zip(nombres_de_informes(pedido.entregas), pedido.entregas)]
        if salidas.es_zip(pedido.informes):
            salidas.escribir(pedido.informes, moodle.zip_de_informes(escritos), "el zip de los informes")
            return
        for nombre, datos in escritos:
            ruta = os.path.join(pedido.informes, nombre)
            os.makedirs(os.path.dirname(ruta), exist_ok=True)
            salidas.escribir(ruta, datos, "el informe")


def texto(pedido: pedido.Pedido, entrega: entregas.Entrega, reducidos: dict[int, veredictos.Veredicto],
          aislamiento: corredor.Aislamiento) -> str:
    """The text a check of this submission alone prints: what could not be checked, as
    the command says it, or its isolation and its report. Random dialogues that were not
    made short are shown as they ran (the first few of them), not left out. Plain text
    whatever the terminal, to be handed to a student: no escape of a terminal in it."""
    pedido = dataclasses.replace(pedido, estilo="texto")
    salida = io.StringIO()
    if entrega.error:
        print(f"ejercicios comprobar: {entrega.error}", file=salida)
    else:
        print(aislamiento.resumen(), file=salida)
        print(file=salida)
        azar = reduccion.primeros(entrega.veredictos)
        informe_texto.informar(pedido, entrega, {id(v): v for v in azar} | reducidos, salida)
    return salida.getvalue()


def nombres_de_informes(dadas: list[entregas.Entrega]) -> list[str]:
    """Each submission's report's file: its student's name (clase.alumnos, which keeps
    the extension where two would share one: hugo.c and hugo.cpp), and where one is
    named twice all the same, a number after it, so that none writes over another; a
    student of Moodle's, the feedback file Moodle takes back
    (moodle.nombre_de_retroalimentacion)."""
    nombres = []
    for alumno, e in zip(clase.alumnos(dadas), dadas):
        if e.participante:
            nombres.append(moodle.nombre_de_retroalimentacion(e.participante))
            continue
        nombre, k = alumno, 1
        while nombre + EXTENSION in nombres:
            k += 1
            nombre = f"{alumno} ({k})"
        nombres.append(nombre + EXTENSION)
    return nombres
