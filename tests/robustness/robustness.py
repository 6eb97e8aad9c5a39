#!/usr/bin/env python3
"""Every program under hostile input, on the sanitizer build.

For each program of the build's programs.json:
- random dialogues: seeded inputs made of the program's own options and values, and of
  extreme integers, awkward reals, long words, UTF-8 letters across its field sizes,
  empty lines, CR LF, tabs, NUL bytes, invalid UTF-8 and 1 MiB lines, often cut at a
  random byte. Each run must end within 5 s with the status its description gives,
  nothing on standard error (so no sanitizer report), output of bounded size, and UTF-8
  output whenever its input was UTF-8;
- end of input everywhere: its longest transcript case (of those whose every cut keeps its
  output small) cut after every line (status 0, output a prefix of the whole run's) and
  at every other byte (status 0, within 5 s, nothing on standard error);
- closed standard input: the same as empty input.
Then the console's fuzz target (console_fuzz, which a clang build has: the build's own,
else the clang preset's, or --fuzz-build DIR) runs on its corpus. Write errors are tests/write_errors.py's, run by ctest.

The program table (programs.py) is checked against the build and the sources first. A
failure prints its seed (or cut) and keeps its input in BUILD/robustness/failures/. The
figures and a closing "N passed, N failed" line come last; the status is 1 when anything
failed, 2 when the suite could not start.
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import sys
import time

from learners.casos import cases
import checks
import fuzz
import inputs
import programs
from report import report

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def transcript_cases(name):
    try:
        return cases.load(os.path.join(ROOT, "cases", name + ".cases"))
    except (OSError, cases.FormatError):
        return []


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("build", help="the sanitizer build folder")
    p.add_argument("--long", action="store_true",
                   help="a long session: 3000 dialogues per program and 30 minutes of fuzzing, "
                        "with a fresh seed unless one is given")
    p.add_argument("--dialogues", type=int, help="random dialogues per program (300)")
    p.add_argument("--fuzz", type=int, metavar="SECONDS", help="seconds of fuzzing (60; 0 skips it)")
    p.add_argument("--fuzz-build", metavar="DIR",
                   help="the clang build whose tests/fuzz/console_fuzz fuzzes (the build "
                        "itself if it has one, else the clang preset's)")
    p.add_argument("--seed", type=int, help="the seed of the random dialogues (1)")
    p.add_argument("--programs", help="only these programs, separated by commas")
    p.add_argument("--replay", metavar="NAME:SEED",
                   help="writes the input of one random dialogue to standard output and ends "
                        "(the build's program list says what the program is)")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="runs at a time")
    o = p.parse_args()

    listing = os.path.join(o.build, "programs.json")
    if not os.path.exists(listing):
        print(f"error: {listing} does not exist; configure and build the sanitize preset first")
        return 2
    table, problems = programs.load(listing)
    if problems:
        for problem in problems:
            print("error: the robustness table: " + problem)
        return 2

    if o.replay:
        name, _, seed = o.replay.partition(":")
        if name not in table or not seed.isdigit():
            p.error(f"--replay takes NAME:SEED, NAME one of the programs, not {o.replay!r}")
        arguments, data = inputs.generate(table[name], int(seed), transcript_cases(name))
        if arguments:
            print("arguments:", [os.fsdecode(a) for a in arguments], file=sys.stderr)
        sys.stdout.buffer.write(data)
        return 0

    dialogues = o.dialogues if o.dialogues is not None else (3000 if o.long else 300)
    fuzz_seconds = o.fuzz if o.fuzz is not None else (1800 if o.long else 60)
    seed = o.seed if o.seed is not None else (random.randrange(10 ** 9) if o.long else 1)
    folder = os.path.join(o.build, "libexec", "ejercicios")
    ctx = checks.Context(bin=folder, work=os.path.join(o.build, "robustness"))
    failures_folder = os.path.join(ctx.work, "failures")
    for sub in ("failures", "inputs"):
        shutil.rmtree(os.path.join(ctx.work, sub), ignore_errors=True)
        os.makedirs(os.path.join(ctx.work, sub))

    chosen = o.programs.split(",") if o.programs else list(table)
    unknown = [n for n in chosen if n not in table]
    if unknown:
        print(f"error: unknown programs {unknown}")
        return 2
    chosen = [table[n] for n in chosen]
    missing = [pr.name for pr in chosen if not os.access(ctx.path(pr.name), os.X_OK)]
    if missing:
        print(f"error: not built in {folder}: {' '.join(missing)}")
        return 2
    print(f"programs: {len(chosen)} in {folder}")
    print(f"random dialogues: {dialogues} per program, seed {seed}")
    for program in chosen:
        ctx.cases[program.name] = transcript_cases(program.name)
        ctx.to_cut[program.name] = inputs.input_to_cut(program, ctx.cases[program.name])

    results = []
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(o.jobs) as pool:
        results += [r for rs in pool.map(lambda pr: checks.references(ctx, pr), chosen) for r in rs]
        tasks = []
        for program in chosen:
            for i in range(dialogues):
                tasks.append(pool.submit(checks.random_dialogue, ctx, program,
                                         checks.dialogue_seed(seed, program.name, i)))
            if program.by_arguments:
                continue
            _, data = ctx.to_cut[program.name]
            for position in range(len(data)):
                after_line = position == 0 or data[position - 1] == ord("\n")
                tasks.append(pool.submit(checks.cut_input, ctx, program, position, after_line))
        results += [t.result() for t in tasks]
    for program in chosen:  # one at a time: these children are set up by preexec_fn
        if not program.by_arguments:
            results.append(checks.closed_stdin(ctx, program))
    seconds = time.monotonic() - start

    executions = 0
    if fuzz_seconds > 0:
        target = fuzz.target(o.fuzz_build) if o.fuzz_build else fuzz.find_target(o.build)
        problems, executions = fuzz.fuzz(target, ctx.work, fuzz_seconds)
        results.append(checks.Result("console", "fuzz target", problems))

    failures = report(results, chosen, seconds, executions, fuzz_seconds, failures_folder)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
