"""The native checker gives the same hints when its cc is clang as when it is GCC: clang's
text diagnostics are read into GCC's form (pistas.de_clang), which is what the page's
clang relies on. A row per hint: a faulty line put into a small program, checked with
`ejercicios comprobar --json` under each compiler (a folder whose cc is clang first on
PATH), its compiler_warnings compared.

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


def avisos(native, fuente, path):
    r = subprocess.run([f"{native}/bin/ejercicios", "comprobar", "--json", "greeter", fuente],
                       capture_output=True, env={**os.environ, "PATH": path}, timeout=120)
    return json.loads(r.stdout.decode().splitlines()[0]).get("compiler_warnings", [])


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
        for nombre, cuerpo in CUERPOS.items():
            fuente = os.path.join(carpeta, "fuente.c")
            with open(fuente, "w") as f:
                f.write(f"#include <stdio.h>\nint main(void) {{\n  {cuerpo}\n  return 0;\n}}\n")
            gcc = avisos(native, fuente, os.environ["PATH"])
            con_clang = avisos(native, fuente, carpeta + ":" + os.environ["PATH"])
            if not gcc or gcc != con_clang:
                malas += 1
                print(f"FAIL {nombre}:\n  gcc   {gcc}\n  clang {con_clang}")
    print(f"{len(CUERPOS) - malas} passed, {malas} failed")
    return 1 if malas else 0


if __name__ == "__main__":
    sys.exit(main())
