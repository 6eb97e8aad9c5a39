#!/usr/bin/env python3
"""Runs transcript cases: each case feeds a program its standard input and compares
its standard output and exit status byte for byte.

The cases format is described in learners/cases.py; here every case must give its
kind. The program is the cases file's name, started under that bare name (its argument
0) from the --bin folder.

On a failure the runner shows the difference, one output line per line. To take a
deliberate change:
  --accept       rewrites, in the cases files themselves, the out and status of the
                 failing cases only; comments, layout and the other cases stay as they
                 are, and the unchanged lines of a changed output too.
  --actual DIR   writes each file with failures into DIR, updated the same way (and
                 removes DIR's copy of a file that now passes): copying that one file
                 over the old one accepts it.
A case that timed out, outgrew the output cap, died of a signal or wrote to standard
error is never accepted.
"""

import argparse
import difflib
import os
import sys

from learners.casos import cases
from learners.ejecucion import ejecucion
from learners.ejecucion import limites


def run(program, case, timeout):
    """(stdout, exit status or the limit that ended it, stderr) of one case, run by the
    learners' runner: its time limit kills the whole process group, and a program that
    prints without end is stopped at the output cap instead of filling the memory."""
    argv = [os.path.basename(program)] + [a.decode("utf-8", "surrogateescape") for a in case.args]
    r = ejecucion.ejecutar_uno(ejecucion.Peticion(argv, program, case.input, timeout), None)
    if r.error:
        return b"", "not started", r.error.encode()
    if r.limite == limites.TIEMPO:
        return r.salida, "timeout", r.errores
    if r.limite == limites.SALIDA:
        return r.salida, "output cap", r.errores
    return r.salida, r.estado if r.senal is None else f"signal {r.senal}", r.errores


def check_file(path, folder, timeout):
    """Runs one file's cases, prints a line per case; returns (passed, failed, changes)
    where changes are the (case, output, status) that would make the failing ones pass."""
    name = os.path.splitext(os.path.basename(path))[0]
    program = os.path.abspath(os.path.join(folder, name))
    passed, failed, changes = 0, 0, []
    for case in cases.load(path):
        output, status, errors = run(program, case, timeout)
        problems = []
        if status != case.status:
            problems.append(f"exit status {status}, expected {case.status}")
        if output != case.output:
            problems.append("standard output differs")
        if errors:
            problems.append("standard error: " + errors.decode("utf-8", "replace")[:2000])
        if case.kind is None:
            problems.append(f"no kind: every case says what it tests ({' or '.join(cases.KINDS)})")
        if not problems:
            passed += 1
            print(f"ok   {name}: {case.name}")
            continue
        failed += 1
        print(f"FAIL {name}: {case.name} ({path}:{case.line})")
        for problem in problems:
            print("  " + problem)
        if output != case.output:
            diff = difflib.unified_diff(cases.quote(case.output), cases.quote(output),
                                        "expected", "actual", lineterm="", n=2)
            for line in diff:
                print("  " + line)
        if isinstance(status, int) and not errors:
            changes.append((case, output, status))
    return passed, failed, changes


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--bin", required=True, help="folder of the built programs")
    p.add_argument("--actual", metavar="DIR", help="folder for the updated copies of failing files")
    p.add_argument("--accept", action="store_true", help="update the failing cases in place")
    p.add_argument("--timeout", type=float, default=10.0, help="seconds per case (default 10)")
    p.add_argument("files", nargs="+", metavar="FILE.cases")
    options = p.parse_args()

    passed = failed = broken = 0
    for path in options.files:
        try:
            ok, bad, changes = check_file(path, options.bin, options.timeout)
            if not ok + bad:
                raise cases.FormatError(path, 0, "no cases")
            passed += ok
            failed += bad
            copy = os.path.join(options.actual, os.path.basename(path)) if options.actual else None
            if copy and bad:
                os.makedirs(options.actual, exist_ok=True)
                with open(path, encoding="utf-8", newline="") as f:
                    text = f.read()
                with open(copy, "w", encoding="utf-8", newline="") as f:
                    f.write(cases.update(text, changes, path))
                print(f"the file with the failing cases as they ran: {copy}")
            elif copy and os.path.exists(copy):
                os.remove(copy)
            if options.accept and changes:
                cases.update_file(path, changes)
                print(f"accepted {len(changes)} case(s) in {path}")
        except (OSError, cases.FormatError) as e:
            broken += 1
            print(f"error: {e}")
    print(f"{passed} passed, {failed} failed" + (f", {broken} file(s) unreadable" if broken else ""))
    return 2 if broken else 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
