"""start-up: intake on one line, against the same dialogue in C with stdio."""

ORDER = 40


def options(parser):
    parser.add_argument("--startup-runs", type=int, default=1000,
                        help="runs of intake and of its C peer in the start-up rows (1000)")


def measure(bench):
    runs = bench.options.startup_runs
    run = f"intake on one line, {runs:,} runs"
    target = "≤ 1.0 × C"
    peer = bench.tool("baseline_intake")
    reason = bench.missing("intake") or (None if peer else "no C baseline")
    if reason:
        bench.skip("start-up", run, target, reason)
        return None
    bench.say(f"start-up: intake and the C intake, {runs} runs each ...")
    intake = bench.programs["intake"]
    input_path = bench.input("intake.in", b"7\n")
    program, c = bench.time([(input_path, "/dev/null", [intake]),
                             (input_path, "/dev/null", [peer])], runs, 20)
    # The two dialogues must be the same bytes for the comparison to hold.
    same = bench.output_of([intake], input_path) == bench.output_of([peer], input_path)
    peers = (f"C intake, stdio, dynamic {bench.seconds(c.seconds)} "
             f"({bench.ratio(program.seconds, c.seconds)})")
    if not same or program.failures:
        result = "FAIL (wrong output)"
    else:
        result = "PASS" if program.seconds <= c.seconds else "FAIL"
    bench.row("start-up", run, bench.seconds(program.seconds), peers, target, result)
    return f"start-up: median of {runs:,} runs"
