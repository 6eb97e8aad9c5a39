#!/usr/bin/env python3
"""The README's plain CMake route, configured as a user would type it: the build it
makes is optimised. Only the configure step runs (the build is the package's)."""

import re
import shutil
import subprocess
import sys
import tempfile


def main(readme, fuente):
    with open(readme, encoding="utf-8") as f:
        texto = f.read()
    bloque = texto.split("### Con CMake", 1)[1].split("```sh\n", 1)[1].split("```", 1)[0]
    mandato = bloque.splitlines()[0]
    if not mandato.startswith("cmake -S . -B build/usuario"):
        sys.exit(f"the route's first command is not the configure step: {mandato}")
    carpeta = tempfile.mkdtemp()
    try:
        mandato = mandato.replace("build/usuario", carpeta)
        r = subprocess.run(["sh", "-c", mandato], cwd=fuente, capture_output=True, text=True)
        if r.returncode:
            sys.exit(f"{mandato} failed:\n{r.stdout}{r.stderr}")
        with open(f"{carpeta}/CMakeCache.txt", encoding="utf-8") as f:
            cache = f.read()
    finally:
        shutil.rmtree(carpeta)
    tipo = re.search(r"^CMAKE_BUILD_TYPE:STRING=(.*)$", cache, re.M)
    if not tipo or tipo.group(1) != "Release":
        sys.exit(f"the README's route builds as {tipo.group(1) if tipo else 'nothing'!r}, not Release")
    print(f"{mandato}: Release")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
