"""classroom: `ejercicios comprobar --varios` on a class of 30 copies of a plain C
totalizer, its ejercicio cases and 100 random dialogues each, every run in its sandbox,
against a shell loop that runs each input through the reference once and through every
submission."""

import os
import shutil

from rows import checker

ORDER = 51
SUBMISSIONS = 30
DIALOGUES = 100
AT_MOST = 3.0


def measure(bench):
    runs = max(1, bench.options.checker_runs // 2)
    run = (f"`ejercicios comprobar --varios --aleatorio {DIALOGUES}`, {SUBMISSIONS} C "
           f"{checker.PROGRAM} submissions, {runs} runs")
    target = f"≤ {AT_MOST:g} × the shell loop"
    launcher = os.path.join(bench.build, "bin", "ejercicios")
    solution = os.path.join(bench.build, "tests", "learners", "c", checker.PROGRAM)
    reason = checker.unavailable(bench, launcher, solution)
    if reason:
        bench.skip("classroom", run, target, reason)
        return None
    given = checker.inputs(bench, DIALOGUES)
    folder = os.path.join(bench.work, "classroom")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "entregas"))
    submissions = []
    for k in range(SUBMISSIONS):
        submissions.append(os.path.join(folder, "entregas", f"{k:02d}"))
        shutil.copy(solution, submissions[-1])
    loop = checker.shell_loop(bench, "classroom", given, [
        f'"{bench.programs[checker.PROGRAM]}" < "$f" > /dev/null',
        f'for s in "{folder}"/entregas/*; do "$s" < "$f" > /dev/null; done'])
    command = [launcher, "comprobar", "--varios", "--aleatorio", str(DIALOGUES), "--semilla",
               checker.SEED, checker.PROGRAM, *submissions]
    bench.say(f"classroom: comprobar and the shell loop over {SUBMISSIONS} × {len(given)} inputs, "
              f"{runs} runs each ...")
    mine, shell = bench.time([("/dev/null", "/dev/null", command),
                              ("/dev/null", "/dev/null", ["sh", loop])], runs, 0)
    peers = (f"shell loop, reference once and every submission {bench.seconds(shell.seconds)} "
             f"({bench.ratio(mine.seconds, shell.seconds)})")
    bench.row("classroom", run, bench.seconds(mine.seconds), peers, target,
              checker.verdict(mine, shell, AT_MOST))
    return f"classroom: median of {runs} runs over {SUBMISSIONS} × {len(given)} inputs"
