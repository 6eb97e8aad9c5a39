"""input: totalizer adding 10,000,000 seeded integers, against awk and a C scanf loop."""

import os

ORDER = 20
SEED = 20240601
COUNT = 10_000_000
AWK = ["awk", "{s+=$1} END{print s}"]


def measure(bench):
    run = f"totalizer over {COUNT:,} seeded integers, then 0"
    target = "≤ 0.25 × scanf loop"
    runs = bench.options.runs
    peer = bench.tool("baseline_sum")
    reason = bench.missing("totalizer") or (None if peer else "no C baseline")
    if reason:
        bench.skip("input", run, target, reason)
        return None
    totalizer = bench.programs["totalizer"]
    input_path = os.path.join(bench.work, f"integers-{SEED}-{COUNT}.txt")
    if not os.path.exists(input_path):
        bench.say("input: generating the numbers ...")
        with open(input_path + ".tmp", "wb") as f:
            bench.run([bench.tool("bench_generate"), str(SEED), str(COUNT)], stdout=f)
        os.replace(input_path + ".tmp", input_path)
    bench.say("input: totalizer, awk and the scanf loop ...")
    program, awk, c = bench.time([(input_path, "/dev/null", [totalizer]),
                                  (input_path, "/dev/null", AWK),
                                  (input_path, "/dev/null", [peer])], runs, 1)
    # The same sum as the scanf loop, or the time means nothing.
    same = bench.output_of([totalizer], input_path) == bench.output_of([peer], input_path)
    peers = (f"`awk '{{s+=$1}} END{{print s}}'` {bench.seconds(awk.seconds)} "
             f"({bench.ratio(program.seconds, awk.seconds)}); "
             f"C scanf loop {bench.seconds(c.seconds)} ({bench.ratio(program.seconds, c.seconds)})")
    if not same or program.failures:
        result = "FAIL (wrong sum)"
    else:
        result = "PASS" if program.seconds <= 0.25 * c.seconds else "FAIL"
    bench.row("input", run, bench.seconds(program.seconds), peers, target, result)
    return f"input: median of {runs} runs"
