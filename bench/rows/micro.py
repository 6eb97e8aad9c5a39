"""micro: in-process time per integer written and read through the console (console_bench)."""

import json
import os
import subprocess

ORDER = 90
REPETITIONS = 3


def measure(bench):
    binary = bench.tool("console_bench")
    if binary is None:
        bench.say("micro: the build has no console_bench (Google Benchmark, libbenchmark-dev, "
                  "was not found when it was configured); skipped")
        return None
    report = os.path.join(bench.work, "micro.json")
    bench.say("micro: running ...")
    # The console report is not shown: the JSON's medians make the compact table below.
    bench.run([binary, f"--benchmark_repetitions={REPETITIONS}", "--benchmark_min_time=0.2",
               f"--benchmark_out={report}", "--benchmark_out_format=json"],
              stdout=subprocess.DEVNULL)
    with open(report) as f:
        medians = {b["run_name"]: b["real_time"] for b in json.load(f)["benchmarks"]
                   if b.get("aggregate_name") == "median" and b["time_unit"] == "ns"}

    def ns(name):
        return f"{medians[name]:.1f} ns"

    lines = [f"In-process, Google Benchmark: time per number, median of {REPETITIONS}.", "",
             "| part | console | C stdio (console ÷ C) | floor |", "|---|---|---|---|"]
    for part, console, c, floor in (
            ("write an integer", ("escribirEnteros", 'escribir("%d\\n")'),
             ("printfEnteros", 'fprintf("%d\\n")'), ("toCharsEnteros", "std::to_chars")),
            ("read an integer", ("leerEnteros", "leerEntero()"),
             ("scanfEnteros", 'fscanf("%d")'), ("fromCharsEnteros", "std::from_chars"))):
        lines.append(f"| {part} | `{console[1]}` {ns(console[0])} | `{c[1]}` {ns(c[0])} "
                     f"({bench.ratio(medians[console[0]], medians[c[0]])}) | "
                     f"`{floor[1]}` {ns(floor[0])} |")
    bench.section(lines)
    return f"in-process: median of {REPETITIONS} repetitions"
