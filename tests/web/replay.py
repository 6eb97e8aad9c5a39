#!/usr/bin/env python3
"""Replays every transcript case on the WebAssembly build of the page.

Each case runs under Node through the page's own host (web/run-node.js loads host.js
from the built page), with the case's arguments and standard input; its standard
output and exit status must match the case byte for byte, as they do natively. Then
each program's first case that writes anything runs again onto a full disk: a refused
write ends it with status 1 and "NAME: error de escritura" on standard error.

    tests/web/replay.py --page build/web/share/ejercicios/web [CASES_FILE...]

With no cases files, every file of tests/transcripts/ is replayed.
"""

import argparse
import concurrent.futures
import difflib
import os
import subprocess
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(RAIZ, "learners"))
import cases  # noqa: E402  (the one reader of the cases format)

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
        os.path.join(RAIZ, "tests", "transcripts", f)
        for f in os.listdir(os.path.join(RAIZ, "tests", "transcripts"))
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
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
