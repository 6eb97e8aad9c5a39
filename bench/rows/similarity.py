"""similarity: a class's 200 C sources compared as `comprobar --varios --similitud` compares
them (learners/clase/similitud.py), in a process of its own, against the same process
reading and lexing them alone. The sources are generated: the statement's skeleton that
every one keeps, and code of its own; ten of them copy another with its names changed and
its layout redone, which the comparison must find, and nothing else."""

import json
import os
import random
import re
import shutil
import sys

ORDER = 56
SOURCES = 200
COPIES = 10
SEED = 20270103
AT_MOST = 2.0  # seconds
RUNS = 5

SKELETON = """/* Practica 4: lee los datos y escribe su resumen.
   Escribe tu codigo donde se indica. */
#include <stdio.h>

#define MAXIMO 50

int main(void) {
    int datos[MAXIMO];
    int n = 0;
    printf("Cuantos datos vas a dar? ");
    scanf("%d", &n);
    for (int i = 0; i < n && i < MAXIMO; i++) {
        printf("Dato %d: ", i + 1);
        scanf("%d", &datos[i]);
    }
    /* TU CODIGO AQUI */
@@
    printf("Fin del resumen.\\n");
    return 0;
}
"""

NAMES = ["suma", "total", "cuenta", "mayor", "menor", "media", "paso", "resto", "veces", "tope",
         "acum", "prod", "par", "impar", "marca", "dif", "valor", "pos", "busca", "limite"]
OPERATORS = ["+", "-", "*", "%"]
COMPARISONS = ["<", ">", "<=", ">=", "==", "!="]

# What the process measured runs: the sources named on its command line compared, the
# pairs found printed as JSON; with --lex, only read and lexed.
DRIVER = """import json, sys
from learners.clase import similitud
fuentes = []
for ruta in sys.argv[2:]:
    with open(ruta, "rb") as f:
        fuentes.append((ruta, f.read()))
if sys.argv[1] == "--lex":
    print(sum(len(similitud.simbolos(n, d)) for n, d in fuentes))
else:
    print(json.dumps([[p.a, p.b, p.similitud] for p in similitud.comparar(fuentes)]))
"""


def _statement(rng, names, depth=0):
    a, b, c = (rng.choice(names) for _ in range(3))
    kind = rng.randrange(7 if depth < 2 else 4)
    if kind == 0:
        return [f"{a} = {b} {rng.choice(OPERATORS)} {rng.randrange(1, 20)};"]
    if kind == 1:
        return [f"{a} = datos[{rng.randrange(0, 5)}] {rng.choice(OPERATORS)} {b};"]
    if kind == 2:
        return [f'printf("{a} vale %d\\n", {a});']
    if kind == 3:
        return [f"{a} += {b} {rng.choice(OPERATORS)} {c};"]
    body = [line for _ in range(rng.randrange(1, 4)) for line in _statement(rng, names, depth + 1)]
    body = ["    " + line for line in body]
    if kind == 4:
        return [f"if ({a} {rng.choice(COMPARISONS)} {b}) {{", *body, "}"]
    if kind == 5:
        return ["for (int k = 0; k < n; k++) {", f"    {a} = {a} {rng.choice(OPERATORS)} datos[k];", *body, "}"]
    return [f"while ({a} {rng.choice(COMPARISONS)} {rng.randrange(0, 100)} && {b} > 0) {{", *body,
            f"    {b}--;", "}"]


def _own(rng):
    names = rng.sample(NAMES, 6)
    lines = [f"int {name} = {rng.randrange(0, 10)};" for name in names]
    while len(lines) < 45:
        lines += _statement(rng, names)
    return ["    " + line for line in lines]


def _copied(rng, lines):
    """A copy with other names and another layout: what a student who copies does."""
    renamed = {name: f"{name[::-1]}{rng.randrange(10)}" for name in NAMES}
    word = re.compile(r"\b(" + "|".join(NAMES) + r")\b")
    return [word.sub(lambda m: renamed[m.group()], line).replace("    ", "  ").replace(" = ", "=")
            for line in lines]


def generate(folder):
    """The class, written into `folder`; its file names and the planted pairs (by place)."""
    rng = random.Random(SEED)
    owns = [_own(rng) for _ in range(SOURCES)]
    planted = set()
    for k in range(COPIES):
        copier, copied = SOURCES - 1 - k, k
        owns[copier] = _copied(rng, owns[copied])
        planted.add((copied, copier))
    names = []
    for k, own in enumerate(owns):
        names.append(os.path.join(folder, f"{k:03d}.c"))
        with open(names[-1], "w", encoding="utf-8") as f:
            f.write(SKELETON.replace("@@\n", "".join(line + "\n" for line in own)))
    return names, planted


def measure(bench):
    run = f"{SOURCES} generated C sources of one exercise compared, {COPIES} copies among them"
    target = f"< {AT_MOST:g} s"
    folder = os.path.join(bench.work, "similarity")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    names, planted = generate(folder)
    driver = bench.input("similarity.py", DRIVER.encode())
    out = os.path.join(bench.work, "similarity.out")
    compare = [sys.executable, driver, "--compare", *names]
    lex = [sys.executable, driver, "--lex", *names]
    bench.say(f"similarity: {SOURCES} sources compared, {RUNS} runs ...")
    mine, lexing = bench.time([("/dev/null", out, compare), ("/dev/null", "/dev/null", lex)], RUNS, 1)
    with open(out, encoding="utf-8") as f:
        found = {(a, b) for a, b, _ in json.load(f)}
    peers = (f"reading and lexing them alone {bench.seconds(lexing.seconds)} "
             f"({bench.ratio(mine.seconds, lexing.seconds)})")
    if mine.failures or lexing.failures:
        result = "FAIL (a run did not end well)"
    elif found != planted:
        result = (f"FAIL ({len(planted - found)} copies not found, "
                  f"{len(found - planted)} pairs found that are none)")
    else:
        result = "PASS" if mine.seconds < AT_MOST else "FAIL"
    bench.row("similarity", run, bench.seconds(mine.seconds), peers, target, result)
    return f"similarity: median of {RUNS} runs"
