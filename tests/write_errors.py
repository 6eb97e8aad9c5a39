#!/usr/bin/env python3
"""Every program that writes must end with status 1 and "NAME: error de escritura" on
standard error when its output cannot be written: on a full disk (/dev/full) and
with standard output closed. Standard input is empty, so each program writes its
first prompt and reaches the end of input (cmdline gets two operands instead,
totalizer the 0 that ends its sum)."""

import argparse
import os
import subprocess
import sys

NO_ESCRIBEN = {"zerostop"}  # reads until a 0 and prints nothing at all
ARGUMENTOS = {"cmdline": ["3", "4"]}
ENTRADAS = {"totalizer": b"0\n"}  # prints only its sum, after the 0


def probar(ruta, nombre, como):
    args = [ruta] + ARGUMENTOS.get(nombre, [])
    entrada = ENTRADAS.get(nombre, b"")
    if como == "full":
        with open("/dev/full", "wb") as lleno:
            r = subprocess.run(args, input=entrada, stdout=lleno,
                               stderr=subprocess.PIPE, timeout=10)
    else:
        r = subprocess.run(args, input=entrada, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=10,
                           preexec_fn=lambda: os.close(1))
    esperado = f"{nombre}: error de escritura\n".encode()
    if r.returncode != 1 or r.stderr != esperado:
        return f"status {r.returncode}, standard error {r.stderr!r}"
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--bin", required=True)
    p.add_argument("programs", nargs="*")
    opciones = p.parse_args()
    fallos = 0
    total = 0
    for nombre in opciones.programs:
        if nombre in NO_ESCRIBEN:
            continue
        for como in ("full", "closed"):
            total += 1
            problema = probar(os.path.join(opciones.bin, nombre), nombre, como)
            if problema:
                fallos += 1
                print(f"FAIL {nombre} with output {como}: {problema}")
            else:
                print(f"ok   {nombre} with output {como}")
    print(f"{total - fallos} passed, {fallos} failed")
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
