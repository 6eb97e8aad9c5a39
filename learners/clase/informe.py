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


def comprobar_salidas(pedida: pedido.Pedido) -> None:
    """Every file the report will write can be written: told before anything runs."""
    if pedida.csv:
        salidas.comprobar_hoja(pedida.csv)
    if pedida.informes and salidas.es_zip(pedida.informes):
        salidas.comprobar_hoja(pedida.informes, "el zip de los informes")
    elif pedida.informes:
        salidas.comprobar_carpeta(pedida.informes)


def hoja_de_moodle(pedida: pedido.Pedido) -> moodle.Hoja | None:
    """The grading worksheet of `--moodle`, read before anything runs; None without it.
    ErrorDeUso when it cannot be read, or not as Moodle's."""
    if not pedida.moodle:
        return None
    try:
        with open(pedida.moodle, "rb") as f:
            datos = f.read()
    except OSError as e:
        raise errores.ErrorDeUso(f"no puedo leer la hoja {visibles.escapado(pedida.moodle)}: "
                                 f"{salidas.motivo(e)}") from None
    return moodle.leer_hoja(datos, f"la hoja {visibles.escapado(pedida.moodle)}")


def escribir(pedida: pedido.Pedido, aislamiento: corredor.Aislamiento,
             reducidos: dict[int, veredictos.Veredicto], hoja: moodle.Hoja | None, flujo: TextIO) -> None:
    """The report of the request's submissions, once checked, written on `flujo`;
    `aislamiento`, the isolation their runs had; `reducidos`, a single check's failing
    random dialogues made short (reduccion.Reduccion); `hoja`, the Moodle worksheet
    that `--csv` writes filled. With --similitud, a class's similar submissions: after
    its table, and in each one's JSON line and row."""
    parecidas = similitud.de_la_clase(pedida.entregas, pedida.umbral) if pedida.similitud else None
    if pedida.json:
        for entrega in pedida.entregas:
            informe_json.escribir(informe_json.linea(pedida, entrega, aislamiento), flujo)
    elif pedida.varios:
        clase.tabla(pedida, pedida.entregas, flujo)
        for nota in moodle.notas(pedida.entregas):
            print(nota, file=flujo)
        if parecidas:
            print(file=flujo)
            print("\n".join(parecidas.texto(anchura.columnas(flujo))), file=flujo)
    else:
        informe_texto.informar(pedida, pedida.entregas[0], reducidos, flujo)
    if pedida.csv and hoja is not None:
        datos, avisos = moodle.calificada(hoja, pedida.entregas, pedida)
        for aviso in avisos:
            print(f"ejercicios comprobar: {aviso}", file=sys.stderr)
        salidas.escribir(pedida.csv, datos, "la hoja")
    elif pedida.csv:
        clase.hoja(pedida, pedida.entregas)
    if pedida.informes:
        escritos = [(nombre, texto(pedida, entrega, reducidos, aislamiento).encode())
                    for nombre, entrega in zip(nombres_de_informes(pedida.entregas), pedida.entregas)]
        if salidas.es_zip(pedida.informes):
            salidas.escribir(pedida.informes, moodle.zip_de_informes(escritos), "el zip de los informes")
            return
        for nombre, datos in escritos:
            ruta = os.path.join(pedida.informes, nombre)
            os.makedirs(os.path.dirname(ruta), exist_ok=True)
            salidas.escribir(ruta, datos, "el informe")


def texto(pedida: pedido.Pedido, entrega: entregas.Entrega, reducidos: dict[int, veredictos.Veredicto],
          aislamiento: corredor.Aislamiento) -> str:
    """The text a check of this submission alone prints: what could not be checked, as
    the command says it, or its isolation and its report. Random dialogues that were not
    made short are shown as they ran (the first few of them), not left out. Plain text
    whatever the terminal, to be handed to a student: no escape of a terminal in it."""
    pedida = dataclasses.replace(pedida, estilo="texto")
    salida = io.StringIO()
    if entrega.error:
        print(f"ejercicios comprobar: {entrega.error}", file=salida)
    else:
        print(aislamiento.resumen(), file=salida)
        print(file=salida)
        azar = reduccion.primeros(entrega.veredictos)
        informe_texto.informar(pedida, entrega, {id(v): v for v in azar} | reducidos, salida)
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
