"""Python submissions checked by the page's engine under Node (web/check-node.js, each
run in a Pyodide of its own) and by the native command: the same JSON line (all but
the isolation) and the same report (all but its first line, the isolation), on a table
of greeter's sources, each showing a way a run ends; and a class with Python, C and a
Python source that does not run, checked with --varios: the same table, sheet and
reports. And a Python program in the page's terminal (python_terminal.js). A traceback is compared by its frames and its exception's type: the two
interpreters (the system's python3 and Pyodide's) differ in their versions, and so in
the words of some messages and in the marks under a line.

    python3 tests/web/python_equal.py --page PAGE_DIR --native RELEASE_BUILD_DIR
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

import engine_equal

GREETER = """print("\\nIntroduce un número entero: ")
veces = int(input())
for _ in range(veces):
    print("\\nhola")
"""
CADA_VEZ = "cada_vez_la_primera"
# (name, source): each a way a run of the checked program ends.
FUENTES = [
    ("correcto", GREETER),
    ("salida_distinta", GREETER.replace("hola", "holla")),
    ("excepcion", GREETER.replace("range(veces)", "range(10 // (veces - veces))")),
    ("sin_fin", GREETER.replace("for _ in range(veces):", "while veces >= 0:\n    veces += 1\nif False:")),
    ("lee_tras_el_final", GREETER.replace("veces = int(input())", "veces = int(input())\notra = input()")),
    # Long lines, so that the cap comes well within the time on both.
    ("salida_sin_fin", GREETER.replace("for _ in range(veces):", "while True:")
     .replace('"\\nhola"', '"\\nhola" * 4096')),
    ("sale_con_un_texto", GREETER.replace("veces = int(input())", "veces = int(input())\nif veces < 3:\n"
                                          "    exit(\"adiós\")")),
    # Every run as the first: what one run leaves (a module's, the builtins', sys's and
    # the environment's state, a file in its folder) is not there for the next, which
    # may run in the same worker (checked with more dialogues than the machine's
    # processors, as many workers as the page starts).
    (CADA_VEZ, """import builtins, os, string, sys
if (hasattr(builtins, "visto") or hasattr(string, "visto") or os.path.exists("visto")
        or "VISTO" in os.environ or len(sys.argv) > 1 or "huella" in sys.modules):
    print("otra vez")
builtins.visto = string.visto = True
open("visto", "w").close()
os.environ["VISTO"] = "1"
sys.argv.append("x")
sys.modules["huella"] = sys
""" + GREETER),
]
# A line of marks under a source line in a traceback.
_MARCAS = re.compile(r"  │ ·*[~^·]+↵")


def comparable(informe):
    """A report but for its first line, and with each traceback's lines but its frames
    and its exception's type left out."""
    lineas = []
    for linea in informe.split("\n")[1:]:
        if _MARCAS.fullmatch(linea):
            continue
        m = re.fullmatch(r"(  │ )(\w+(Error|Exception)):·.*", linea)
        lineas.append(m[1] + m[2] if m else linea)
    return "\n".join(lineas)


def correr(mandato, cwd=None):
    r = subprocess.run(mandato, capture_output=True, timeout=600, cwd=cwd or engine_equal.RAIZ)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def mandatos(page, native):
    return (("page", ["node", f"{engine_equal.RAIZ}/web/check-node.js", "--page", page]),
            ("native", [f"{native}/bin/ejercicios", "comprobar"]))


def una(nombre, texto, page, native, carpeta):
    fuente = os.path.join(carpeta, f"{nombre}.py")
    with open(fuente, "w", encoding="utf-8") as f:
        f.write(texto)
    hechos = {}
    for quien, mandato in mandatos(page, native):
        muchos = ["--aleatorio", str(4 * (os.cpu_count() or 1)), "--semilla", "1"] if nombre == CADA_VEZ else []
        estado, salida, _ = correr(mandato + ["greeter", fuente, "--json"] + muchos)
        linea = re.sub(r'"isolation": \{[^}]*\}, ', "", salida)
        _, informe, errores = correr(mandato + ["greeter", fuente] + muchos)
        hechos[quien] = (estado, linea, comparable(informe), errores)
    fallos = distintos(("status", "JSON", "report", "messages"), hechos)
    if nombre == "correcto" and hechos["native"][0] != 0:
        fallos.append("the correct source does not pass")
    return fallos


def clase(page, native, carpeta):
    entregas = os.path.join(carpeta, "entregas")
    os.mkdir(entregas)
    with open(f"{engine_equal.RAIZ}/tests/learners/c/greeter.c", encoding="utf-8") as f:
        en_c = f.read()
    for nombre, texto in [("ana.py", GREETER), ("bruno.py", GREETER.replace("hola", "holla")),
                          ("carla.py", FUENTES[2][1]), ("dani.c", en_c),
                          ("eva.py", GREETER.replace("int(input", "intt(input"))]:
        with open(os.path.join(entregas, nombre), "w", encoding="utf-8") as f:
            f.write(texto)
    hechos = {}
    for quien, mandato in mandatos(page, native):
        salida = os.path.join(carpeta, quien)
        os.mkdir(salida)
        hoja, informes = os.path.join(salida, "hoja.csv"), os.path.join(salida, "informes")
        estado, texto, errores = correr(mandato + ["--varios", "greeter", entregas, "--csv", hoja,
                                                 "--informes", informes], cwd=carpeta)
        try:
            with open(hoja, encoding="utf-8") as f:
                escrita = f.read()
            leidos = {n: comparable(open(os.path.join(informes, n), encoding="utf-8").read())
                      for n in sorted(os.listdir(informes))}
        except OSError as e:
            return [f"{quien} wrote no {e.filename} (status {estado}): {errores[:600]}"]
        hechos[quien] = (estado, texto.split("\n\n", 1)[-1], errores, escrita, leidos)
    return distintos(("status", "table", "messages", "sheet", "reports"), hechos)


def distintos(partes, hechos):
    """Each part that differs between the page's (hechos["page"]) and the native."""
    return [f"{parte} differs:\n--- page\n{pagina}\n--- native\n{nativo}"
            for parte, pagina, nativo in zip(partes, hechos["page"], hechos["native"]) if pagina != nativo]


def main():
    page, native = engine_equal.carpetas()
    base = tempfile.mkdtemp(prefix="python-equal-")
    try:
        def carpeta(k):
            c = os.path.join(base, str(k))
            os.mkdir(c)
            return c
        with concurrent.futures.ThreadPoolExecutor(max(1, (os.cpu_count() or 2) // 2)) as hilos:
            solas = hilos.map(lambda kf: una(*kf[1], page, native, carpeta(kf[0])), enumerate(FUENTES))
            de_clase = hilos.submit(clase, page, native, carpeta("clase"))
            terminal = hilos.submit(correr, ["node", os.path.join(engine_equal.AQUI, "python_terminal.js"),
                                             "--page", page])
            return engine_equal.resumir([(nombre, fallos) for (nombre, _), fallos in zip(FUENTES, solas)]
                                        + [("a class with Python", de_clase.result()),
                                           ("the page's terminal", [terminal.result()[1]] if terminal.result()[0]
                                            else [])])
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
