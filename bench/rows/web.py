"""web: the page in headless chromium: bytes received for the page plus one program, and
the time from choosing the program to its first prompt on the screen (figures, no target).

Measures the page the web preset built (cmake --workflow --preset web), or --web-page;
needs chromium and web/node_modules. tests/web/figures.js does the measuring.
"""

import json
import os
import shutil
import subprocess

ORDER = 95
# Each program with the text of its first prompt.
PROGRAMS = [("noughts", "Elige una fila:"), ("boxoffice", "Introduce una opción reseñada:")]


def options(parser):
    parser.add_argument("--web-page", help="the built page to measure "
                        "(build/web/share/ejercicios/web by default)")
    parser.add_argument("--web-runs", type=int, default=5,
                        help="page loads measured for each program in the web row (5)")


def figures(bench, page, program, prompt):
    script = os.path.join(bench.root, "tests", "web", "figures.js")
    r = bench.run(["node", script, "--page", page, "--program", program, "--prompt", prompt,
                   "--runs", str(bench.options.web_runs)], capture_output=True, text=True)
    return json.loads(r.stdout)


def measure(bench):
    page = bench.options.web_page or os.path.join(bench.root, "build", "web", "share",
                                                  "ejercicios", "web")
    run = f"{PROGRAMS[0][0]} chosen on the page, headless chromium"
    target = "none (figures)"
    puppeteer = os.path.join(bench.root, "web", "node_modules", "puppeteer-core")
    for needed, what in ((os.path.join(page, "index.html"), "the page is not built"),
                         (puppeteer, "web/node_modules is missing (npm ci in web/)"),
                         (shutil.which("chromium") or "/usr/bin/chromium", "no chromium")):
        if not os.path.exists(needed):
            bench.say(f"web: {what}; skipped")
            bench.skip("web", run, target, "missing")
            return None
    bench.say(f"web: {bench.options.web_runs} page loads for each of "
              f"{', '.join(p for p, _ in PROGRAMS)} ...")
    measured = [figures(bench, page, program, prompt) for program, prompt in PROGRAMS]
    first = measured[0]
    bench.row("web", run, f"{first['cold_ms']:.0f} ms to the first prompt",
              f"{first['bytes'] / 1024:.0f} KiB received for the page and the program",
              target, "figures")
    lines = ["The web page, headless chromium, served by http.server on this machine: "
             f"medians of {bench.options.web_runs} loads, nothing cached.", "",
             "| program | page + program | the program's own .js and .wasm "
             "| to the first prompt | again, its code loaded |", "|---|---|---|---|---|"]
    for f in measured:
        lines.append(f"| {f['program']} | {f['bytes'] / 1024:.0f} KiB "
                     f"| {f['program_bytes'] / 1024:.0f} KiB | {f['cold_ms']:.0f} ms "
                     f"| {f['warm_ms']:.0f} ms |")
    bench.section(lines)
    return f"web: medians of {bench.options.web_runs} page loads"
