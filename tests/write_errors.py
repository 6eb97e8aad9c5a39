#!/usr/bin/env python3
"""Every program must end with status 1 and "NAME: error de escritura" on standard error
when its output cannot be written:
- on a full disk (/dev/full) and with standard output closed, its input empty (so it
  writes its first prompt and reaches the end of input) or, for a program of arguments
  or one that writes nothing before its first read, with its first case that ends with
  status 0 and writes something;
- into a file that may not grow past half of its output, midway through the dialogue of
  its transcript case with the longest output: what was written is the start of that
  output, byte for byte;
- countup, counting from the smallest integer into `head -n 1`, stops at once: killed by
  SIGPIPE or, with SIGPIPE ignored, with its write error.
And every program that reads, given a directory as standard input, ends with status 1 and
"NAME: error de lectura" at its first read, having written what it writes before that read.
Whether a program takes arguments comes from the build's programs.json.
"""

import argparse
from functools import partial
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile

from learners.casos import cases

TIMEOUT = 10


def write_error(name, r, error="error de escritura"):
    expected = f"{name}: {error}\n".encode()
    if r.returncode != 1 or r.stderr != expected:
        return f"status {r.returncode}, standard error {r.stderr[:2000]!r}"
    return None


def writing_run(path, program, program_cases):
    """(arguments, input) of a run that writes: none and empty where the program writes
    before its first read, else those of its first case that ends with status 0 and
    writes something."""
    if not program["args"]:
        empty = subprocess.run([path], input=b"", stdout=subprocess.PIPE, timeout=TIMEOUT)
        if empty.stdout:
            return [], b""
    case = next((c for c in program_cases if c.status == 0 and c.output), None)
    if case is None:
        return None
    return [a.decode("utf-8", "surrogateescape") for a in case.args], case.input


def input_directory(path, name):
    """A directory as standard input, against the same run with an empty input."""
    args = [path]
    empty = subprocess.run(args, input=b"", stdout=subprocess.PIPE, timeout=TIMEOUT)
    directory = os.open(os.path.dirname(path) or ".", os.O_RDONLY | os.O_DIRECTORY)
    try:
        r = subprocess.run(args, stdin=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=TIMEOUT)
    finally:
        os.close(directory)
    problem = write_error(name, r, "error de lectura")
    # What it writes before its first read, which the empty input's run writes first too
    # (agecheck then goes on with its own answer to the end of input).
    before = empty.stdout.startswith(r.stdout) and bool(r.stdout) == bool(empty.stdout)
    if problem is None and not before:
        problem = f"it wrote {r.stdout[:2000]!r} where an empty input gets {empty.stdout[:2000]!r}"
    return problem


def output_refused(path, program, program_cases, closed):
    """The writing run onto a full disk, or with standard output closed."""
    run = writing_run(path, program, program_cases)
    if run is None:
        return "no case ends with status 0 and writes something"
    args, data = run
    with open("/dev/full", "wb") as full:
        r = subprocess.run([path] + args, input=data, stdout=subprocess.DEVNULL if closed else full,
                           stderr=subprocess.PIPE, timeout=TIMEOUT,
                           preexec_fn=(lambda: os.close(1)) if closed else None)
    return write_error(program["name"], r)


def file_limited(path, name, case):
    """The run of the case into a file limited to half of the case's output."""
    limit = len(case.output) // 2

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    args = [a.decode("utf-8", "surrogateescape") for a in case.args]
    with tempfile.TemporaryFile() as out:
        r = subprocess.run([path] + args, input=case.input, stdout=out, stderr=subprocess.PIPE,
                           timeout=TIMEOUT, preexec_fn=limited)
        out.seek(0)
        written = out.read()
    problem = write_error(name, r)
    if problem is None and written != case.output[:limit]:
        problem = f"the {len(written)} bytes written are not the first {limit} of case {case.name}"
    return problem


def into_head(path, ignored):
    """countup from the smallest integer into `head -n 1`."""
    count = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, restore_signals=not ignored)
    head = subprocess.Popen(["head", "-n", "1"], stdin=count.stdout, stdout=subprocess.DEVNULL)
    count.stdout.close()
    try:
        count.stdin.write(b"-2147483648\n")
        count.stdin.close()
        head.wait(TIMEOUT)
        errors = count.stderr.read()
        count.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        count.kill()
        head.kill()
        return f"still running after {TIMEOUT} s"
    finally:
        count.stderr.close()
    if not ignored and count.returncode == -signal.SIGPIPE and not errors:
        return None
    return write_error("countup", subprocess.CompletedProcess([], count.returncode, b"", errors))


def longest_output(program_cases):
    """The program's case with the most output among those that end with status 0."""
    ending = [c for c in program_cases if c.status == 0]
    return max(ending, key=lambda c: len(c.output), default=None)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--bin", required=True, help="folder of the built programs")
    p.add_argument("--cases", required=True, help="folder of the transcript cases")
    p.add_argument("--programs", required=True, metavar="PROGRAMS_JSON",
                   help="the build's programs.json")
    p.add_argument("names", nargs="+", metavar="program")
    options = p.parse_args()
    with open(options.programs, encoding="utf-8") as f:
        listed = {q["name"]: q for q in json.load(f)["programs"]}
    checks = []
    for name in options.names:
        path = os.path.join(options.bin, name)
        program = listed[name]
        if not program["args"]:  # a program of arguments reads nothing
            checks.append((name, "with a directory as input", partial(input_directory, path, name)))
        program_cases = cases.load(os.path.join(options.cases, name + ".cases"))
        refused = partial(output_refused, path, program, program_cases)
        checks.append((name, "with output on /dev/full", partial(refused, False)))
        checks.append((name, "with output closed", partial(refused, True)))
        case = longest_output(program_cases)
        if case is not None and len(case.output) >= 2:
            checks.append((name, f"into a file of {len(case.output) // 2} bytes ({case.name})",
                           partial(file_limited, path, name, case)))
        if name == "countup":
            checks.append((name, "into head -n 1", partial(into_head, path, False)))
            checks.append((name, "into head -n 1, SIGPIPE ignored", partial(into_head, path, True)))
    failed = 0
    for name, what, check in checks:
        try:
            problem = check()
        except subprocess.TimeoutExpired:
            problem = f"still running after {TIMEOUT} s"
        if problem:
            failed += 1
            print(f"FAIL {name} {what}: {problem}")
        else:
            print(f"ok   {name} {what}")
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
