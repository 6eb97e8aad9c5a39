"""page-class: a class of 30 C sorter sources checked with `--varios --todo` by the page's
engine (web/check-node.js under Node: the page's clang, its run workers and the
learners' checker in Pyodide, as the teacher's page runs them), against the same class
checked natively by `ejercicios comprobar`, the two timed in turns in one run: what a
teacher waits for on the page, the engine's start included, against the command line.

Measures the page the web preset built, or --web-page; needs node.
"""

import os
import shutil

NAME = "page-class"
ORDER = 98
SUBMISSIONS = 30
PROGRAM = "sorter"
AT_MOST = 5.0


def measure(bench):
    runs = max(1, bench.options.checker_runs // 2)
    run = (f"`comprobar --varios --todo`, {SUBMISSIONS} C {PROGRAM} sources, on the page's engine "
           f"under Node, {runs} runs")
    target = f"≤ {AT_MOST:g} × the native class"
    page = bench.options.web_page or os.path.join(bench.root, "build", "web", "share", "ejercicios", "web")
    launcher = os.path.join(bench.build, "bin", "ejercicios")
    reason = (bench.missing(PROGRAM) or (None if os.access(launcher, os.X_OK) else "missing")
              or (None if os.path.exists(os.path.join(page, "engine", "motor.js")) else "missing")
              or (None if shutil.which("node") else "missing"))
    if reason:
        bench.skip(NAME, run, target, reason)
        return None
    folder = os.path.join(bench.work, "page-class")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.path.join(bench.root, "tests", "learners", "c", f"{PROGRAM}.c")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    sources = []
    for k in range(SUBMISSIONS):
        sources.append(os.path.join(folder, f"alumno{k:02d}.c"))
        with open(sources[-1], "w", encoding="utf-8") as f:
            f.write(f"/* alumno {k:02d} */\n" + text)  # each its own file, its own compile
    words = ["--varios", "--todo", PROGRAM, *sources]
    node = ["node", os.path.join(bench.root, "web", "check-node.js"), "--page", page]
    bench.say(f"page-class: {SUBMISSIONS} sources checked on the page's engine and natively, {runs} runs each ...")
    # The machine's load over the last minute, before and after: the engine's compiles
    # and runs spread over its processors, and a busy machine slows them more than the
    # native class.
    loads = [os.getloadavg()[0]]
    # The plain solution fails some extra cases: status 1 is its answer, on both.
    engine, native = bench.time([("/dev/null", "/dev/null", node + words),
                                 ("/dev/null", "/dev/null", [launcher, "comprobar", *words])], runs, 1)
    loads.append(os.getloadavg()[0])
    ratio = engine.seconds / native.seconds
    result = "PASS" if ratio <= AT_MOST else "FAIL"
    bench.row(NAME, run, bench.seconds(engine.seconds),
              f"the native class {bench.seconds(native.seconds)} ({bench.ratio(engine.seconds, native.seconds)})",
              target, result)
    return (f"page-class: median of {runs} runs over {SUBMISSIONS} sources, the two in turns, "
            f"load average {min(loads):.0f} to {max(loads):.0f} on its {os.cpu_count()} CPUs")
