#!/usr/bin/env python3
"""Replays every transcript case on the WebAssembly build of the page.

Each case runs under Node through the page's own host (web/run-node.js loads host.js
from the built page), with the case's arguments and standard input; its standard
output and exit status must match the case byte for byte, as they do natively. Then
each program's first case that writes anything runs again onto a full disk: a refused
write ends it with status 1 and "NAME: error de escritura" on standard error. Last,
each program's COLUMNS in the program list (programs.json) must be the width of its
widest first screen (what it shows before its first read) among its ejercicio cases,
and each first screen must begin that case's expected output, as it does natively (the
browser test checks the page's screen against the same first screens).

    PYTHONPATH=. tests/web/replay.py --page build/web/share/ejercicios/web [CASES_FILE...]

With no cases files, every file of cases/ is replayed.
"""

import argparse
import concurrent.futures
import difflib
import json
import os
import subprocess
import sys
import unicodedata

from learners.casos import cases  # the one reader of the cases format

RAIZ = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

RUNNER = os.path.join(RAIZ, "web", "run-node.js")


def run_case(page, program, case, timeout, full_disk=False):
    """Standard output (empty onto a full disk), exit status and standard error."""
    args = [os.fsdecode(a) for a in case.args]
    command = ["node", RUNNER, page, program] + args
    stdout = open("/dev/full", "wb") if full_disk else subprocess.PIPE
    try:
        r = subprocess.run(command, input=case.input, stdout=stdout, stderr=subprocess.PIPE,
                           timeout=timeout)
        return r.stdout or b"", r.returncode, r.stderr
    except subprocess.TimeoutExpired as e:
        return e.stdout or b"", "timeout", e.stderr or b""
    finally:
        if full_disk:
            stdout.close()


def first_screen(page, program, case, timeout):
    """What the program shows on the page before its first read (run-node.js)."""
    args = [os.fsdecode(a) for a in case.args]
    r = subprocess.run(["node", RUNNER, "--first-screen", page, program] + args,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    return r.stdout


def columns(text):
    """The widest line of text as a terminal shows it: tabs to the next column of eight,
    wide characters in two columns, combining ones in none."""
    widest = 0
    for line in text.split("\n"):
        column = 0
        for c in line:
            if c == "\t":
                column += 8 - column % 8
            elif not unicodedata.combining(c):
                column += 2 if unicodedata.east_asian_width(c) in "WF" else 1
        widest = max(widest, column)
    return widest


def difference(expected, actual):
    lines = difflib.unified_diff(
        expected.decode("utf-8", "replace").splitlines(keepends=True),
        actual.decode("utf-8", "replace").splitlines(keepends=True),
        "expected", "webassembly", lineterm="")
    return "".join(f"    {line.rstrip(chr(10))!r}\n" for line in lines)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--page", required=True, help="folder of the built page")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    p.add_argument("--timeout", type=float, default=30.0)
    p.add_argument("cases", nargs="*")
    options = p.parse_args()

    paths = options.cases or sorted(
        os.path.join(RAIZ, "cases", f)
        for f in os.listdir(os.path.join(RAIZ, "cases"))
        if f.endswith(".cases"))
    work = []
    for path in paths:
        program = os.path.splitext(os.path.basename(path))[0]
        if not os.path.exists(os.path.join(options.page, f"{program}.wasm")):
            print(f"FAIL {program}: not in the page at {options.page}")
            return 1
        work += [(program, case) for case in cases.load(path)]

    passed = failed = 0
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        results = pool.map(lambda w: run_case(options.page, *w, options.timeout), work)
        for (program, case), (output, status, errors) in zip(work, results):
            if output == case.output and status == case.status:
                passed += 1
                continue
            failed += 1
            print(f"FAIL {program} {case.name}: status {status}, expected {case.status}")
            if output != case.output:
                print(difference(case.output, output), end="")
            if errors:
                print(f"    stderr: {errors.decode('utf-8', 'replace')!r}")
    writers = {}
    for program, case in work:
        if case.output and program not in writers:
            writers[program] = case
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        results = pool.map(lambda w: run_case(options.page, *w, options.timeout, True),
                           writers.items())
        for (program, case), (_, status, errors) in zip(writers.items(), results):
            if status == 1 and errors == f"{program}: error de escritura\n".encode():
                passed += 1
                continue
            failed += 1
            print(f"FAIL {program} {case.name} onto a full disk: status {status}, "
                  f"standard error {errors[:500]!r}")
    declared = {p["name"]: p["columns"] for p in
                json.load(open(os.path.join(options.page, "programs.json")))["programs"]}
    exercises = [(program, case) for program, case in work if case.kind == "ejercicio"]
    widest = {}
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        screens = pool.map(lambda w: first_screen(options.page, *w, options.timeout), exercises)
        for (program, case), screen in zip(exercises, screens):
            if not case.output.startswith(screen):
                failed += 1
                print(f"FAIL {program} {case.name}: the first screen does not begin the "
                      f"expected output")
                print(difference(case.output[:len(screen)], screen), end="")
            width = columns(screen.decode("utf-8", "replace"))
            if width >= widest.get(program, (-1, None))[0]:
                widest[program] = (width, case.name)
    for program, (width, name) in sorted(widest.items()):
        if declared.get(program) == width:
            passed += 1
            continue
        failed += 1
        print(f"FAIL {program}: COLUMNS {declared.get(program)} in src/CMakeLists.txt, but its "
              f"first screen is {width} columns wide (case {name})")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
