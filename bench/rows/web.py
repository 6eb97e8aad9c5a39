"""web: the page in headless chromium: bytes received, compressed, for the page plus
noughts (target at most 120 KiB), the time to the first prompt of every program at this
machine and of noughts on a school connection with a slower processor (target under
1.5 s).

Measures the page the web preset built (cmake --workflow --preset web), or --web-page;
needs chromium and web/node_modules. tests/web/figures.js does the measuring, with the
page served by web/serve.py.
"""

import json
import os
import shutil

ORDER = 95
PROGRAM = "noughts"
MOST_BYTES = 120 * 1024
MOST_THROTTLED_MS = 1500


def options(parser):
    parser.add_argument("--web-page", help="the built page to measure "
                        "(build/web/share/ejercicios/web by default)")
    parser.add_argument("--web-runs", type=int, default=5,
                        help="page loads measured for noughts in the web rows (5)")


def page_or_skip(bench, rows):
    """The built page, or None once each of rows is skipped saying why."""
    page = bench.options.web_page or os.path.join(bench.root, "build", "web", "share",
                                                  "ejercicios", "web")
    puppeteer = os.path.join(bench.root, "web", "node_modules", "puppeteer-core")
    for needed, what in ((os.path.join(page, "index.html"), "the page is not built"),
                         (puppeteer, "web/node_modules is missing (npm ci in web/)"),
                         (shutil.which("chromium") or "/usr/bin/chromium", "no chromium")):
        if not os.path.exists(needed):
            bench.say(f"web: {what}; skipped")
            for row, run, target in rows:
                bench.skip(row, run, target, "missing")
            return None
    return page


def figures(bench, page, *args):
    script = os.path.join(bench.root, "tests", "web", "figures.js")
    r = bench.run(["node", script, "--page", page, "--program", PROGRAM, *args],
                  capture_output=True, text=True)
    return json.loads(r.stdout)


def measure(bench):
    weight = ("web", f"the page and {PROGRAM}, compressed, nothing cached", "≤ 120 KiB")
    start = ("web-start", f"{PROGRAM} on 1.5 Mbit/s, 150 ms, 4× slower processor",
             "< 1.5 s to the first prompt")
    page = page_or_skip(bench, [weight, start])
    if page is None:
        return None
    runs = bench.options.web_runs
    bench.say(f"web: {runs} loads of {PROGRAM}, every program once, {PROGRAM} throttled ...")
    f = figures(bench, page, "--figures", "load,programs,throttled", "--runs", str(runs))
    bench.row(*weight[:2], f"{f['bytes'] / 1024:.0f} KiB",
              f"{f['program_bytes'] / 1024:.0f} KiB of it {PROGRAM}'s .js and .wasm",
              weight[2], "PASS" if f["bytes"] <= MOST_BYTES else "FAIL")
    throttled = f["throttled"]["first_prompt_ms"]
    p = f["programs"]
    bench.row(*start[:2], f"{throttled:.0f} ms",
              f"at this machine: {PROGRAM} {f['first_prompt_ms']:.0f} ms; all {p['count']} "
              f"programs median {p['median_ms']:.0f} ms, slowest {p['max_ms']:.0f} ms "
              f"({p['slowest']})", start[2],
              "PASS" if throttled < MOST_THROTTLED_MS else "FAIL")
    return f"web: medians of {runs} page loads, each program and the throttled load once"
