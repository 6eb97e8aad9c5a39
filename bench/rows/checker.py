"""checker: `ejercicios comprobar` on a plain C totalizer, its ejercicio cases and 200
random dialogues, against a shell loop that runs those inputs through both programs."""

import os
import random
import sys

ORDER = 50
PROGRAM = "totalizer"
DIALOGUES = 200
SEED = "1"
AT_MOST = 3.0


def options(parser):
    parser.add_argument("--checker-runs", type=int, default=5,
                        help="runs of the checker and of its shell loop (5)")


def inputs(bench, dialogues):
    """The inputs the checker runs: the ejercicio cases, then the random dialogues it
    makes from the same seed."""
    import aleatorio
    cases = [c.input for c in bench.cases(PROGRAM) if c.kind != "extra"]
    chance = random.Random(SEED)
    return cases + [aleatorio.generar(PROGRAM, chance).entrada() for _ in range(dialogues)]


def unavailable(bench, launcher, solution):
    """Why the checker cannot be measured in this build, or None."""
    reason = bench.missing(PROGRAM)
    if not reason and not os.access(launcher, os.X_OK):
        reason = "missing"
    if not reason and not os.access(solution, os.X_OK):
        reason = "no C solution (built with the tests)"
    return reason


def measure(bench):
    runs = bench.options.checker_runs
    run = f"`ejercicios comprobar --aleatorio {DIALOGUES}` on a C {PROGRAM}, {runs} runs"
    target = f"≤ {AT_MOST:g} × the shell loop"
    launcher = os.path.join(bench.build, "bin", "ejercicios")
    solution = os.path.join(bench.build, "tests", "learners", "c", PROGRAM)
    reason = unavailable(bench, launcher, solution)
    if reason:
        bench.skip("checker", run, target, reason)
        return None
    given = inputs(bench, DIALOGUES)
    folder = os.path.join(bench.work, "checker")
    os.makedirs(folder, exist_ok=True)
    for k, data in enumerate(given):
        bench.input(os.path.join("checker", f"{k:04d}.in"), data)
    loop = bench.input("checker.sh", (
        f'for f in "{folder}"/*.in; do\n'
        f'  "{bench.programs[PROGRAM]}" < "$f" > /dev/null\n'
        f'  "{solution}" < "$f" > /dev/null\n'
        "done\n").encode())
    checker = [launcher, "comprobar", "--aleatorio", str(DIALOGUES), "--semilla", SEED, PROGRAM, solution]
    bench.say(f"checker: comprobar and the shell loop over {len(given)} inputs, {runs} runs each ...")
    mine, shell = bench.time([("/dev/null", "/dev/null", checker),
                              ("/dev/null", "/dev/null", ["sh", loop])], runs, 1)
    ratio = mine.seconds / shell.seconds
    peers = f"shell loop, both programs {bench.seconds(shell.seconds)} ({bench.ratio(mine.seconds, shell.seconds)})"
    if mine.failures:
        result = "FAIL (the C solution did not pass)"
    else:
        result = "PASS" if ratio <= AT_MOST else "FAIL"
    bench.row("checker", run, bench.seconds(mine.seconds), peers, target, result)
    return f"checker: median of {runs} runs over {len(given)} inputs"
