"""A Moodle class graded by the page's engine under Node (web/check-node.js) and by the
native command: the same exit status, table and messages, the same graded worksheet
(byte for byte) and the same feedback files (each report but for its first line, the
isolation, which is each runner's own; the compiler's own words in its first error,
which are each compiler's, aside), from Moodle's zip and from the folder it
unpacks to, with and without the extra cases and random dialogues; and the same
class's sheet (--csv without --moodle).

    python3 tests/web/class_equal.py --page PAGE_DIR --native RELEASE_BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

import engine_equal
import moodle_class

# (name, comprobar's options, the class as its unpacked folder)
FILAS = [
    ("zip", [], False),
    ("zip --todo --aleatorio", ["--todo", "--aleatorio", "3"], False),
    ("folder", [], True),
]


def correr(mandato):
    r = subprocess.run(mandato, capture_output=True, env=moodle_class.entorno(), timeout=900)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def comparar(fila, page, native, carpeta):
    _, opciones, de_carpeta = fila
    entregas, hoja = moodle_class.escribir(carpeta)
    if de_carpeta:
        entregas = moodle_class.desempaquetar(entregas, os.path.join(carpeta, "entregas"))
    hechos = {}
    for quien, mandato in (("native", [f"{native}/bin/ejercicios", "comprobar"]),
                           ("page", ["node", f"{engine_equal.RAIZ}/web/check-node.js", "--page", page])):
        salida = os.path.join(carpeta, quien)
        os.mkdir(salida)
        estado, texto, errores = correr(mandato + moodle_class.argumentos(entregas, hoja, salida, opciones))
        sola = correr(mandato + [*opciones, "--varios", moodle_class.PROGRAMA, entregas,
                                 "--csv", os.path.join(salida, "hoja.csv")])
        try:
            ficheros = moodle_class.escritos(salida)
        except OSError as e:
            return [f"{quien} wrote no {e.filename} (status {estado}): {errores[:600]}"]
        hechos[quien] = tuple(moodle_class.comparable(x) for x in
                              (estado, texto.split("\n\n", 1)[-1], errores, sola[0])) + ficheros
    fallos = []
    partes = ["status", "table", "messages", "the sheet's status"] + moodle_class.ESCRITOS
    for parte, nativo, pagina in zip(partes, hechos["native"], hechos["page"]):
        if nativo != pagina:
            fallos.append(f"{parte} differs:\n--- page\n{pagina}\n--- native\n{nativo}")
    if "Traceback" in hechos["page"][2] or "error interno" in hechos["page"][2]:
        fallos.append(f"the page's check failed: {hechos['page'][2]}")
    return fallos


def main():
    page, native = engine_equal.carpetas()
    base = tempfile.mkdtemp(prefix="class-equal-")
    try:
        def una(k, fila):
            carpeta = os.path.join(base, str(k))
            return fila[0], comparar(fila, page, native, carpeta)
        return engine_equal.resumir(una(k, fila) for k, fila in enumerate(FILAS))
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
