"""The native checker gives the same hints when its cc is clang as when it is GCC: clang's
text diagnostics are read into GCC's form (pistas.de_clang), which is what the page's
clang relies on. A row per hint: a faulty line put into a small program, checked with
`ejercicios comprobar --json` under each compiler (a folder whose cc is clang first on
PATH), its compiler_warnings compared. And a column as GCC counts it (in characters, a
tab to the next multiple of 8, a wide character two): a row per line where an undeclared
name comes after what a byte count gets wrong, its compiler_errors' place and caret
compared.

    python3 tests/web/clang_hints.py --native RELEASE_BUILD_DIR
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

RAIZ = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

CUERPOS = {
    "scanf without &": 'int n; scanf("%d", n); printf("%d\\n", n);',
    "format of another type": 'double d = 2; printf("%d\\n", d);',
    "value never given": 'int n; printf("%d\\n", n);',
    "= in a condition": 'int n = 0; if (n = 1) printf("uno\\n");',
    "case falling through": 'int n = 1;\n  switch (n) {\n  case 1:\n    n++;\n  case 2:\n    n--;\n    break;\n  }',
    "empty if body": 'int n = 0; if (n == 1); printf("x\\n");',
    "extra printf argument": 'printf("hola\\n", 3);',
}

COLUMNAS = {
    "after accents": 'printf("¿Cuántos años tienes? %d\\n", edad);',
    "after tabs": "int n = 1;\tn = ñandú;",
    "after wide characters": 'printf("日本語 %d\\n", edad);',
}


def comprobado(native, fuente, path):
    r = subprocess.run([f"{native}/bin/ejercicios", "comprobar", "--json", "greeter", fuente],
                       capture_output=True, env={**os.environ, "PATH": path}, timeout=120)
    return json.loads(r.stdout.decode().splitlines()[0])


def avisos(native, fuente, path):
    return comprobado(native, fuente, path).get("compiler_warnings", [])


def lugar(native, fuente, path):
    """The first error's place (file:line:column) and its caret line."""
    errores = comprobado(native, fuente, path).get("compiler_errors", [])
    return (errores[0].split(": error")[0], errores[2]) if len(errores) >= 3 else errores


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--native", required=True)
    native = os.path.abspath(a.parse_args().native)
    clang = shutil.which("clang")
    if not clang:
        print("clang is not installed: nothing checked")
        return 1
    malas = 0
    with tempfile.TemporaryDirectory() as carpeta:
        os.symlink(clang, os.path.join(carpeta, "cc"))
        filas = [(nombre, cuerpo, avisos) for nombre, cuerpo in CUERPOS.items()]
        filas += [(f"a column {nombre}", f"\t{cuerpo}", lugar) for nombre, cuerpo in COLUMNAS.items()]
        for nombre, cuerpo, leido in filas:
            fuente = os.path.join(carpeta, "fuente.c")
            with open(fuente, "w", encoding="utf-8") as f:
                f.write(f"#include <stdio.h>\nint main(void) {{\n  {cuerpo}\n  return 0;\n}}\n")
            gcc = leido(native, fuente, os.environ["PATH"])
            con_clang = leido(native, fuente, carpeta + ":" + os.environ["PATH"])
            if not gcc or gcc != con_clang:
                malas += 1
                print(f"FAIL {nombre}:\n  gcc   {gcc}\n  clang {con_clang}")
    print(f"{len(filas) - malas} passed, {malas} failed")
    return 1 if malas else 0


if __name__ == "__main__":
    sys.exit(main())
