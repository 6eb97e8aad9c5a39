#!/usr/bin/env python3
"""The web page's figures: bytes the browser receives for the page plus one program,
and the time from choosing a program to its first prompt on the screen, measured in
headless chromium by tests/web/figures.js on a built page.

    bench/rows/web.py [--page build/web/share/ejercicios/web] [--runs N]

Needs the page built (cmake --workflow --preset web), chromium and web/node_modules.
"""

import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIGURES = os.path.join(ROOT, "tests", "web", "figures.js")
# Each program with the text of its first prompt.
PROGRAMS = [("noughts", "Elige una fila:"), ("boxoffice", "Introduce una opción reseñada:")]


def measure(page, program, prompt, runs):
    r = subprocess.run(["node", FIGURES, "--page", page, "--program", program,
                        "--prompt", prompt, "--runs", str(runs)],
                       capture_output=True, text=True, check=True)
    return json.loads(r.stdout)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--page", default=os.path.join(ROOT, "build", "web", "share", "ejercicios", "web"))
    p.add_argument("--runs", type=int, default=5)
    options = p.parse_args()
    if not os.path.exists(os.path.join(options.page, "index.html")):
        print(f"web: no page at {options.page}; build it with cmake --workflow --preset web")
        return 1
    print(f"| program | page + program | the program's own | first prompt, code not loaded "
          f"| first prompt, code loaded |")
    print("|---|---|---|---|---|")
    for program, prompt in PROGRAMS:
        f = measure(options.page, program, prompt, options.runs)
        print(f"| {program} | {f['bytes'] / 1024:.0f} KiB | {f['program_bytes'] / 1024:.0f} KiB "
              f"| {f['cold_ms']:.0f} ms | {f['warm_ms']:.0f} ms |")
    print(f"(medians of {options.runs} runs, headless chromium, page served by http.server on localhost)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
