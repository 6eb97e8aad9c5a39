"""The page's checker (node web/check-node.js, the page's own engine) and the native one
(`ejercicios comprobar`) give the same verdicts on every C solution fixture: the plain
solutions (tests/learners/c/*.c) pass on both, and each faulty one (faulty(...) in
tests/learners/CMakeLists.txt, built into the release build's tests/learners/faulty/)
gets the same JSON line, its verdicts, reasons and the compiler's hints, and the same
report (one whose run is undefined behaviour, INDEFINIDOS: the same compiler's words),
all but the isolation (its JSON field, the report's first line), which is each
runner's own. And sources that do not compile on either for a reason the compiler's
own words cannot make equal (NO_COMPILAN: a compile's limits, a missing main): the same
status and «no compila», and what the compiler said matches on both from its first line.

    python3 tests/web/engine_equal.py --page PAGE_DIR --native RELEASE_BUILD_DIR
"""

import argparse
import concurrent.futures
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

# Faulty solutions whose runs are undefined behaviour in C, which the two compilers make
# into different programs: only what the compiler says of them is compared.
INDEFINIDOS = {
    "greeter_no_return",  # falls off the end of a function that returns its number
}
# (name, source, what the compiler's errors say on both, from their first line): beyond a
# compile's limits (its memory or its files' size, each said in its checker's words), and
# a program with no main, told by its hint alone (each linker words it its own way).
BOMBA = "".join(f"#define A{k} A{k - 1} A{k - 1}\n" for k in range(1, 28))
NO_COMPILAN = [
    ("big", "char big[1 << 30] = {1};\nint main(void) { return big[0]; }\n", r"límite de"),
    # Within the memory, over a file's size (16 MiB): GCC's words natively, the signal here.
    ("big_file", "char big[20 << 20] = {1};\nint main(void) { return big[0]; }\n",
     r"límite de tamaño de fichero|señal SIGXFSZ"),
    ("macro_bomb", f"#define A0 x\n{BOMBA}int main(void) {{ int x = 0; return A27; }}\n",
     r"^el compilador superó el límite de memoria "),
    ("mian", "int mian(void) { return 0; }\n", r"^no hay función main: [^\n]*\Z"),
    ("empty", "", r"^no hay función main: [^\n]*\Z"),
]
AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.path.dirname(os.path.dirname(AQUI))


def fixtures(native):
    """(program, source, must pass) for every C solution fixture."""
    filas = [(os.path.basename(f)[:-2], f, True) for f in sorted(glob.glob(f"{RAIZ}/tests/learners/c/*.c"))]
    with open(f"{RAIZ}/tests/learners/CMakeLists.txt", encoding="utf-8") as f:
        for nombre, programa in re.findall(r"^faulty\((\w+) (\w+) ", f.read(), re.M):
            filas.append((programa, f"{native}/tests/learners/faulty/{nombre}.c", False))
    return filas


def correr(mandato):
    r = subprocess.run(mandato, capture_output=True, timeout=600, cwd=RAIZ)
    return r.returncode, r.stdout.decode("utf-8", "replace")


def comparar(fila, page, native):
    programa, fuente, pasa = fila
    pagina = ["node", f"{RAIZ}/web/check-node.js", "--page", page, programa, fuente]
    nativo = [f"{native}/bin/ejercicios", "comprobar", programa, fuente]
    fallos = []
    lineas = {}
    for nombre, mandato in (("page", pagina), ("native", nativo)):
        estado, salida = correr(mandato + ["--json"])
        try:
            linea = json.loads(salida.splitlines()[0])
        except (ValueError, IndexError):
            return [f"{nombre}: no JSON line (status {estado}): {salida[:400]!r}"]
        linea.pop("isolation", None)
        lineas[nombre] = (estado, linea)
    if os.path.basename(fuente)[:-2] in INDEFINIDOS:
        dicho = [{k: l.get(k) for k in ("compiled", "compiler_warnings", "compiler_errors")}
                 for _, l in lineas.values()]
        return [] if dicho[0] == dicho[1] else [f"the compiler's words differ: {dicho}"]
    if lineas["page"] != lineas["native"]:
        fallos.append(f"JSON differs:\n  page   {lineas['page']}\n  native {lineas['native']}")
    if pasa and not lineas["native"][1].get("passed"):
        fallos.append("a plain solution does not pass")
    informes = {n: correr(o)[1].split("\n", 1)[-1] for n, o in (("page", pagina), ("native", nativo))}
    if informes["page"] != informes["native"]:
        fallos.append(f"report differs:\n--- page\n{informes['page']}\n--- native\n{informes['native']}")
    return fallos


def sin_compilar(nombre, texto, primera, page, native):
    """What differs between the two checkers on a source that compiles on neither."""
    with tempfile.TemporaryDirectory(prefix="engine-equal-") as carpeta:
        fuente = os.path.join(carpeta, f"{nombre}.c")
        with open(fuente, "w", encoding="utf-8") as f:
            f.write(texto)
        fallos = []
        for donde, mandato in (("page", ["node", f"{RAIZ}/web/check-node.js", "--page", page]),
                               ("native", [f"{native}/bin/ejercicios", "comprobar"])):
            estado, salida = correr(mandato + ["greeter", fuente, "--json"])
            try:
                linea = json.loads(salida.splitlines()[0])
            except (ValueError, IndexError):
                fallos.append(f"{donde}: no JSON line (status {estado}): {salida[:400]!r}")
                continue
            errores = linea.get("compiler_errors") or [""]
            if estado != 1 or linea.get("compiled") is not False or not re.search(primera, "\n".join(errores)):
                fallos.append(f"{donde}: status {estado}, compiled {linea.get('compiled')}, "
                              f"the compiler's errors {errores}")
    return fallos


def cpp_en_la_pagina(page):
    """What is wrong with the page's answer to a C++ source, which its clang does not
    compile: it must say so and where to check it, not how to install a compiler."""
    with tempfile.TemporaryDirectory(prefix="engine-equal-") as carpeta:
        fuente = os.path.join(carpeta, "greeter.cpp")
        with open(fuente, "w", encoding="utf-8") as f:
            f.write("#include <iostream>\nint main() { std::cout << \"Hola\"; }\n")
        r = subprocess.run(["node", f"{RAIZ}/web/check-node.js", "--page", page, "greeter", fuente],
                           capture_output=True, timeout=600, cwd=RAIZ)
    dice = r.stderr.decode("utf-8", "replace")
    bien = re.search(r"la página no compila C\+\+: comprueba «[^»]*greeter\.cpp» con «ejercicios comprobar»", dice)
    return [] if r.returncode == 2 and bien and "apt" not in dice else [
        f"status {r.returncode}, not told to check it with the command line: {dice[:400]!r}"]


def carpetas() -> tuple[str, str]:
    """The command line's --page and --native folders, absolute."""
    a = argparse.ArgumentParser()
    a.add_argument("--page", required=True)
    a.add_argument("--native", required=True)
    opciones = a.parse_args()
    return os.path.abspath(opciones.page), os.path.abspath(opciones.native)


def main():
    page, native = carpetas()
    filas = fixtures(native)
    with concurrent.futures.ThreadPoolExecutor(max(1, (os.cpu_count() or 2) // 2)) as hilos:
        iguales = zip(filas, hilos.map(lambda f: comparar(f, page, native), filas))
        sin = zip(NO_COMPILAN, hilos.map(lambda f: sin_compilar(*f, page, native), NO_COMPILAN))
        return resumir([(f"{fila[0]} {os.path.basename(fila[1])}", fallos) for fila, fallos in iguales]
                       + [(f"does not compile: {fila[0]}", fallos) for fila, fallos in sin]
                       + [("a C++ source on the page", cpp_en_la_pagina(page))])


def resumir(filas) -> int:
    """Each (name, failures) printed as it comes, a failing one with its failures, and a
    summary; the exit status."""
    buenas = malas = 0
    for nombre, fallos in filas:
        if not fallos:
            buenas += 1
            continue
        malas += 1
        print(f"FAIL {nombre}")
        for f in fallos:
            print("  " + f.replace("\n", "\n  "))
    print(f"{buenas} passed, {malas} failed")
    return 1 if malas else 0


if __name__ == "__main__":
    sys.exit(main())
