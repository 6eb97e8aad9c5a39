"""launcher: `ejercicios intake` against starting intake directly, at most 5 ms more."""

import os

ORDER = 45
MORE_MS = 5.0


def measure(bench):
    runs = bench.options.startup_runs
    run = f"`ejercicios intake` on one line, {runs:,} runs"
    target = f"≤ intake + {MORE_MS:.0f} ms"
    launcher = os.path.join(bench.build, "bin", "ejercicios")
    if not os.access(launcher, os.X_OK):
        bench.say(f"launcher: {launcher} is not built; skipped")
        bench.skip("launcher", run, target, "missing")
        return None
    reason = bench.missing("intake")
    if reason:
        bench.skip("launcher", run, target, reason)
        return None
    bench.say(f"launcher: ejercicios intake and intake, {runs} runs each ...")
    intake = bench.programs["intake"]
    input_path = bench.input("intake.in", b"7\n")
    through, direct = bench.time([(input_path, "/dev/null", [launcher, "intake"]),
                                  (input_path, "/dev/null", [intake])], runs, 20)
    # The launcher must hand the dialogue over untouched for the comparison to hold.
    same = bench.output_of([launcher, "intake"], input_path) == bench.output_of([intake], input_path)
    more = through.seconds - direct.seconds
    peers = (f"intake started directly {bench.seconds(direct.seconds)} "
             f"({bench.ratio(through.seconds, direct.seconds)}, {more * 1e3:+.2f} ms)")
    if not same or through.failures:
        result = "FAIL (wrong output)"
    else:
        result = "PASS" if more * 1e3 <= MORE_MS else "FAIL"
    bench.row("launcher", run, bench.seconds(through.seconds), peers, target, result)
    return f"launcher: median of {runs:,} runs"
