"""web-line: the page on slow lines shaped at the socket (a local proxy that paces every
connection's bytes, the workers' and the service worker's too): noughts's first prompt
on a slow phone (1.5 Mbit/s, 75 ms each way, a 4× slower processor; target under 1.0 s,
with nothing fetched before it but the page and the program), the engine's weight as
it is fetched (target at most 20 MB), and the first «Compilar» of a learner who has
written tests/learners/c/sorter.c for 60 s on a 10 Mbit/s line (20 ms each way; target
at most 3 s from the press to the answer).

Measures the page the web preset built, or --web-page; with --web-page-before, an
earlier build too, each figure beside the other. tests/web/figures.js (--figures
phone,writing,engine) does the measuring.
"""

import os

from rows import web

NAME = "web-line"
ORDER = 98
SOLUTION = os.path.join("tests", "learners", "c", "sorter.c")
MOST_PHONE_MS = 1000
MOST_ENGINE_BYTES = 20e6
MOST_COMPILE_MS = 3000
# What the page is: the document, its scripts (the terminal's, its own) and style, the
# program list, its icon and manifest; what the program is: NAME.js and NAME.wasm.
PAGE = {"/", "/xterm.js", "/ejercicios.js", "/ejercicios.css", "/programs.json", "/icon.svg",
        "/manifest.webmanifest"}


def options(parser):
    parser.add_argument("--web-page-before", help="an earlier build of the page, measured "
                        "beside it in the web-line rows")
    parser.add_argument("--writing-seconds", type=int, default=60,
                        help="how long the learner of the page-first-compile row writes (60)")


def measure(bench):
    phone = ("web-phone", f"{web.PROGRAM} on a phone's line at the socket: 1.5 Mbit/s, 75 ms "
             "each way, 4× slower processor", "< 1.0 s to the first prompt, only the page "
             "and the program before it")
    weight = ("page-engine-weight", "the engine's files as its first compile and check fetch "
              "them, compressed", "≤ 20 MB")
    first = ("page-first-compile", f"the first «Compilar» after {bench.options.writing_seconds} s "
             "of writing `sorter.c` on a 10 Mbit/s line at the socket", "≤ 3 s from the press")
    page = web.page_or_skip(bench, [phone, weight, first])
    if page is None:
        return None
    pages = [page] + ([bench.options.web_page_before] if bench.options.web_page_before else [])
    found = []
    for p in pages:
        bench.say(f"web-line: {p}: a phone's first load, the engine, {bench.options.writing_seconds} s "
                  "of writing then «Compilar» ...")
        found.append(web.figures(bench, p, "--figures", "phone,writing,engine", "--runs", "1",
                                 "--writing-seconds", str(bench.options.writing_seconds),
                                 "--solution", os.path.join(bench.root, SOLUTION)))
    now = found[0]
    before = found[1] if len(found) > 1 else None
    was = (lambda text: f"; before: {text}") if before else (lambda text: "")

    def extra(f):
        program = {f"/{web.PROGRAM}.js", f"/{web.PROGRAM}.wasm"}
        return sorted(set(f["phone"]["before"]) - PAGE - program)

    more = extra(now)
    bench.row(*phone[:2], f"{now['phone']['ms']:.0f} ms",
              ("nothing else fetched before it" if not more else "also fetched before it: " +
               ", ".join(more)) +
              was(f"{before['phone']['ms']:.0f} ms, with " + (", ".join(extra(before)) or "nothing else")
                  if before else ""),
              phone[2], "PASS" if now["phone"]["ms"] < MOST_PHONE_MS and not more else "FAIL")
    fetched = now["engine"]["bytes_first_use"]
    bench.row(*weight[:2], f"{fetched / 1e6:.1f} MB",
              f"{now['engine']['bytes_first_compile'] / 1e6:.1f} MB of it by the first compile" +
              was(f"{before['engine']['bytes_first_use'] / 1e6:.1f} MB" if before else ""),
              weight[2], "PASS" if fetched <= MOST_ENGINE_BYTES else "FAIL")
    w = now["writing"]
    bench.row(*first[:2], bench.seconds(w["ms"] / 1000),
              f"«{w['status']}»" + was(bench.seconds(before["writing"]["ms"] / 1000) if before else ""),
              first[2], "PASS" if w["ms"] <= MOST_COMPILE_MS else "FAIL")
    return "web-line: one load, one engine's first use and one learner's first compile each" + (
        ", beside the earlier build's" if before else "")
