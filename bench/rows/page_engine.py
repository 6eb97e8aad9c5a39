"""page-engine: the page's C engine in headless chromium on a learner's typical solution
(tests/learners/c/sorter.c): a warm compile plus a full check of its cases (target within
1 s), and its first use, the bytes it fetches (clang, Pyodide, the engine's files,
compressed as web/serve.py sends them) at 20 Mbit/s plus the first compile (target under
20 s).

Measures the page the web preset built, or --web-page; needs chromium and
web/node_modules. tests/web/figures.js (--figures engine) does the measuring, through
window.Solution on the page as the page itself calls it.
"""

import os
import re

from rows import web

NAME = "page-engine"
ORDER = 97
SOLUTION = os.path.join("tests", "learners", "c", "sorter.c")
PROGRAM = "sorter"
MOST_WARM_MS = 1000
MOST_FIRST_S = 20
LINK_BITS = 20e6  # a 20 Mbit/s link


def options(parser):
    parser.add_argument("--engine-runs", type=int, default=5,
                        help="warm compiles and full checks measured in the page-engine "
                        "row (5)")


def measure(bench):
    warm = ("page-engine", f"`{PROGRAM}.c` on the page: a warm compile, then a full check "
            "(every case, as --todo)", "≤ 1 s")
    first = ("page-engine-first", "the engine's first use: what it fetches, compressed, at "
             "20 Mbit/s, plus the first compile", "< 20 s")
    page = web.page_or_skip(bench, [warm, first])
    if page is None:
        return None
    runs = bench.options.engine_runs
    bench.say(f"page-engine: {PROGRAM}.c compiled and checked on the page, {runs} warm runs ...")
    f = web.figures(bench, page, "--figures", "engine", "--runs", str(runs),
                    "--solution", os.path.join(bench.root, SOLUTION))["engine"]
    # The check's answer: every case of the exercise checked (the fixture fails some
    # extra ones), not a report that stopped short.
    total = re.search(r"(\d+) diálogos?", f["verdict"])
    cases = len(bench.cases(PROGRAM))
    answered = f["status"] in (0, 1) and total is not None and int(total.group(1)) == cases
    both = f["compile_ms"] + f["check_ms"]
    if not answered:
        result = f"FAIL: the check said «{f['verdict']}», not {cases} dialogues"
    else:
        result = "PASS" if both <= MOST_WARM_MS else "FAIL"
    bench.row(*warm[:2], f"{both:.0f} ms",
              f"compile {f['compile_ms']:.0f} ms + check {f['check_ms']:.0f} ms; the first of "
              f"a session: compile {f['first_compile_ms']:.0f} ms (clang and Pyodide loaded), "
              f"check {f['first_check_ms']:.0f} ms; «{f['verdict']}»", warm[2], result)
    fetched = f["bytes_first_use"]
    seconds = fetched * 8 / LINK_BITS + f["first_compile_ms"] / 1000
    bench.row(*first[:2], f"{seconds:.1f} s",
              f"{fetched / 1e6:.1f} MB fetched ({f['bytes_first_compile'] / 1e6:.1f} MB of it "
              f"by the first compile), {fetched * 8 / LINK_BITS:.1f} s at 20 Mbit/s, + "
              f"{f['first_compile_ms'] / 1000:.1f} s of first compile here", first[2],
              "PASS" if seconds < MOST_FIRST_S else "FAIL")
    return (f"page-engine: medians of {runs} warm compiles and checks, after the first of "
            "a fresh profile")
