"""checker: `ejercicios comprobar` on a plain C totalizer, its ejercicio cases and 200
random dialogues, against a shell loop that runs those inputs through both programs."""

import os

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
    from learners.casos import aleatorio
    cases = [c.input for c in bench.cases(PROGRAM) if c.kind != "extra"]
    return cases + [d.entrada() for d in aleatorio.serie(PROGRAM, dialogues, SEED)]


def shell_loop(bench, name, given, steps):
    """The inputs written to NAME/*.in in the work folder, and a shell loop, NAME.sh, that
    runs each of `steps` (shell lines, "$f" the input) on every one of them: its path."""
    folder = os.path.join(bench.work, name)
    os.makedirs(folder, exist_ok=True)
    for k, data in enumerate(given):
        bench.input(os.path.join(name, f"{k:04d}.in"), data)
    body = "".join(f"  {step}\n" for step in steps)
    return bench.input(f"{name}.sh", f'for f in "{folder}"/*.in; do\n{body}done\n'.encode())


def verdict(mine, shell, at_most=AT_MOST):
    """PASS when the checker's median is within `at_most` times the shell loop's."""
    if mine.failures:
        return "FAIL (the C solution did not pass)"
    return "PASS" if mine.seconds / shell.seconds <= at_most else "FAIL"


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
    loop = shell_loop(bench, "checker", given, [f'"{bench.programs[PROGRAM]}" < "$f" > /dev/null',
                                                f'"{solution}" < "$f" > /dev/null'])
    checker = [launcher, "comprobar", "--aleatorio", str(DIALOGUES), "--semilla", SEED, PROGRAM, solution]
    bench.say(f"checker: comprobar and the shell loop over {len(given)} inputs, {runs} runs each ...")
    mine, shell = bench.time([("/dev/null", "/dev/null", checker),
                              ("/dev/null", "/dev/null", ["sh", loop])], runs, 1)
    peers = f"shell loop, both programs {bench.seconds(shell.seconds)} ({bench.ratio(mine.seconds, shell.seconds)})"
    bench.row("checker", run, bench.seconds(mine.seconds), peers, target, verdict(mine, shell))
    return f"checker: median of {runs} runs over {len(given)} inputs"
