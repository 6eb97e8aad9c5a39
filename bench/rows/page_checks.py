"""page-checks: what the page's own checks cost a learner's program (a null pointer
caught where it is used, an integer division by zero, the guard's first bytes looked at
on each read, write and exit: learners/ejecucion/navegador.py): bench/page/pointers.c,
compiled by the page's clang with the page's options and again without those checks, each
run by the page's runner under Node (bench/page/checks.js); target at most 1.2 × without.

Measures the page the web preset built, or --web-page; needs node.
"""

import json
import os
import shutil
import subprocess
import tempfile

from learners.comprobacion import fuentes
from learners.ejecucion import limites
from learners.ejecucion import navegador

NAME = "page-checks"
ORDER = 98
MOST = 1.2
CHECKS = ("-fsanitize=", "-fno-sanitize-recover=", "-fno-delete-null-pointer-checks")


def options(parser):
    parser.add_argument("--checks-runs", type=int, default=11,
                        help="runs of each build in the page-checks row (11)")


def measure(bench):
    row = ("page-checks", "a pointer-heavy C program on the page's runner, with the page's checks "
           "and without them", f"≤ {MOST:g} × without")
    page = bench.options.web_page or os.path.join(bench.root, "build", "web", "share", "ejercicios", "web")
    if not os.path.exists(os.path.join(page, "clang", "bundle.js")) or not shutil.which("node"):
        bench.say("page-checks: the page is not built, or no node; skipped")
        bench.skip(*row, "missing")
        return None
    base = fuentes.C.opciones + fuentes.CLANG + fuentes.C.bibliotecas
    sin = [o for o in navegador.ENLAZAR if not o.startswith(CHECKS)]
    with tempfile.TemporaryDirectory(prefix="page-checks-") as carpeta:
        apoyo = os.path.join(carpeta, navegador.APOYO)
        with open(apoyo, "wb") as f:
            f.write(navegador.APOYO_C)
        plan = {"source": os.path.join(bench.root, "bench", "page", "pointers.c"),
                "support": [navegador.APOYO, apoyo], "runs": bench.options.checks_runs,
                "cap": limites.SALIDA_MAXIMA,
                "sets": {"with": {"options": base + navegador.ENLAZAR, "guard": navegador.GUARDA},
                         "without": {"options": base + sin, "guard": 0}}}
        with open(os.path.join(carpeta, "plan.json"), "w", encoding="utf-8") as f:
            json.dump(plan, f)
        bench.say(f"page-checks: {plan['runs']} runs with the page's checks and without ...")
        r = bench.run(["node", os.path.join(bench.root, "bench", "page", "checks.js"), page,
                       os.path.join(carpeta, "plan.json")], stdout=subprocess.PIPE, text=True)
    f = json.loads(r.stdout.strip().splitlines()[-1])  # after what clang says as it loads
    ratio = f["with"] / f["without"]
    bench.row(*row[:2], f"{f['with']:.0f} ms", f"without the checks {f['without']:.0f} ms ({ratio:.2f}×)",
              row[2], "PASS" if ratio <= MOST else "FAIL")
    return None
