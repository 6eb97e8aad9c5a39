"""moodle: `ejercicios comprobar --varios` on a class of 30 C totalizer sources given as
Moodle's submissions zip, against the same class given as a folder of sources: what
unpacking the zip, reading the students and naming their rows cost."""

import os
import shutil
import zipfile

from rows import checker

ORDER = 52
SUBMISSIONS = 30
DIALOGUES = 20
AT_MOST = 1.1


def measure(bench):
    runs = max(1, bench.options.checker_runs // 2)
    run = (f"`ejercicios comprobar --varios --aleatorio {DIALOGUES}`, {SUBMISSIONS} C {checker.PROGRAM} "
           f"sources in Moodle's submissions zip, {runs} runs")
    target = f"≤ {AT_MOST:g} × the folder"
    launcher = os.path.join(bench.build, "bin", "ejercicios")
    source = os.path.join(bench.root, "tests", "learners", "c", f"{checker.PROGRAM}.c")
    reason = bench.missing(checker.PROGRAM) or (None if os.access(launcher, os.X_OK) else "missing")
    if reason:
        bench.skip("moodle", run, target, reason)
        return None
    folder = os.path.join(bench.work, "moodle")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "entregas"))
    sources = []
    archive = os.path.join(folder, "entregas.zip")
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for k in range(SUBMISSIONS):
            sources.append(os.path.join(folder, "entregas", f"{k:02d}.c"))
            shutil.copy(source, sources[-1])
            z.write(source, f"Alumno {k:02d}_{1000 + k}_assignsubmission_file/{checker.PROGRAM}.c")
    common = [launcher, "comprobar", "--varios", "--aleatorio", str(DIALOGUES), "--semilla", checker.SEED,
              checker.PROGRAM]
    bench.say(f"moodle: comprobar on {SUBMISSIONS} sources from Moodle's zip and from a folder, "
              f"{runs} runs each ...")
    mine, plain = bench.time([("/dev/null", "/dev/null", common + [archive]),
                              ("/dev/null", "/dev/null", common + sources)], runs, 1)
    peers = f"the same sources in a folder {bench.seconds(plain.seconds)} ({bench.ratio(mine.seconds, plain.seconds)})"
    if mine.failures or plain.failures:
        result = "FAIL (the C solution did not pass)"
    else:
        result = "PASS" if mine.seconds / plain.seconds <= AT_MOST else "FAIL"
    bench.row("moodle", run, bench.seconds(mine.seconds), peers, target, result)
    return f"moodle: median of {runs} runs over {SUBMISSIONS} sources"
