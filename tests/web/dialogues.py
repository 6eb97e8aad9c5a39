"""Dialogues on the page's runner as on this machine's: where a guess from the runs on
every cut of the input goes wrong, the page's checker (node web/check-node.js) shows a
failure's dialogue as the native one does, each answer after the prompt it was read at,
since the page's reference runs get the variable that asks their console where each read
waited and give back the standard error it answers on; and where a program ends as a
system ends it but WebAssembly would not (a null or near-null pointer written through,
an integer division by zero or INT_MIN / -1), with what it wrote before as a system's C
library lets it out. Each row is a solution made faulty in one case (a copy of
tests/learners/c/PROGRAM.c with one text changed), checked by both
(`engine_equal.comparar`: the same JSON line and report, but for the isolation).

    python3 tests/web/dialogues.py --page PAGE_DIR --native RELEASE_BUILD_DIR
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engine_equal  # noqa: E402

FILAS = [
    # (program, text replaced in its solution, by what, a line the native report shows)
    # agecheck answers the end of its input as it answers 0: a guess puts the 0 after it.
    ("agecheck", "Has introducido un valor que no está dentro de los casos esperados", "Fuera de rango",
     "  │ Dime tu edad: 0"),
    # Right output, then a write through null: at address 0 WebAssembly has memory.
    ("greeter", "    return 0;", "    *(int *)0 = 1;\n    return 0;",
     "✗ tres (ejercicio): terminó por la señal SIGSEGV"),
    # Near null, which clang would drop as undefined: p[3] is 12 bytes from it.
    ("greeter", "    return 0;", "    int *p = NULL;\n    p[veces] = 1;\n    return 0;",
     "✗ tres (ejercicio): terminó por la señal SIGSEGV"),
    # scanf writes where an uninitialised int says; its first line is lost with the
    # rest of the buffered output, as a system's C library loses it.
    ("greeter", "&veces", "veces", "✗ tres (ejercicio): terminó por la señal SIGSEGV"),
    ("greeter", "contador <= veces;", "contador <= veces / (veces >> 31 | 1);",
     "✗ el-minimo (ejercicio): terminó por la señal SIGFPE"),
    ("greeter", "contador <= veces;", "contador <= 10 / veces;", "✗ cero (ejercicio): terminó por la señal SIGFPE"),
]


def comprobar(programa, antes, despues, linea, carpeta, page, native) -> list[str]:
    """What differs between the two checkers on a solution made faulty by one text."""
    with open(f"{engine_equal.RAIZ}/tests/learners/c/{programa}.c", encoding="utf-8") as f:
        fuente = f.read()
    if antes not in fuente:
        return [f"{programa}.c has no «{antes}»"]
    ruta = os.path.join(carpeta, f"{programa}.c")
    with open(ruta, "w", encoding="utf-8") as f:
        f.write(fuente.replace(antes, despues))
    fallos = engine_equal.comparar((programa, ruta, False), page, native)
    informe = engine_equal.correr([f"{native}/bin/ejercicios", "comprobar", programa, ruta])[1]
    if linea not in informe.splitlines():
        fallos.append(f"the native report shows no line {linea!r}:\n{informe}")
    return fallos


def main():
    page, native = engine_equal.carpetas()
    with tempfile.TemporaryDirectory(prefix="dialogues-") as carpeta:
        return engine_equal.resumir((f"{programa} «{despues.strip().splitlines()[0]}»",
                                     comprobar(programa, antes, despues, linea, carpeta, page, native))
                                    for programa, antes, despues, linea in FILAS)


if __name__ == "__main__":
    sys.exit(main())
