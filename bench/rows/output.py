"""output: countup counting 100,000,101 lines to /dev/null, against seq and a C printf loop."""

import subprocess

ORDER = 10
START = -100_000_000  # countup's start: 100,000,101 lines up to 100


def options(parser):
    parser.add_argument("--runs", type=int, default=5,
                        help="runs of each command in the output and input rows (5)")


def complete_count(program, input_path, lines):
    """The count is whole: its heading, every number, and 100 last. Read as a stream, the
    output being a gigabyte."""
    with open(input_path, "rb") as f:
        process = subprocess.Popen([program], stdin=f, stdout=subprocess.PIPE)
    head = process.stdout.read(1 << 16)
    newlines = head.count(b"\n")
    tail = head
    while chunk := process.stdout.read(1 << 20):
        newlines += chunk.count(b"\n")
        tail = (tail + chunk)[-64:]
    status = process.wait()
    # Prompt line (2 newlines), the empty line, the heading, then the count.
    expected = f"\n\nCONTAMOS DESDE EL {START} \n{START}\n{START + 1}\n".encode()
    return status == 0 and expected in head and tail.endswith(b"\n99\n100\n") and newlines == lines + 4


def measure(bench):
    run = f"countup from {START} to /dev/null"
    target = "≤ 1.0 × seq"
    runs = bench.options.runs
    reason = bench.missing("countup") or (None if bench.tool("baseline_count") else "no C baseline")
    if reason:
        bench.skip("output", run, target, reason)
        return None
    bench.say("output: countup, seq and the printf loop ...")
    countup = bench.programs["countup"]
    input_path = bench.input("countup.in", f"{START}\n".encode())
    lines = 100 - START + 1
    program, seq, c = bench.time([(input_path, "/dev/null", [countup]),
                                  ("/dev/null", "/dev/null", ["seq", "1", str(lines)]),
                                  (input_path, "/dev/null", [bench.tool("baseline_count")])], runs, 1)
    peers = (f"`seq 1 {lines}` {bench.seconds(seq.seconds)} "
             f"({bench.ratio(program.seconds, seq.seconds)}); "
             f"C printf loop {bench.seconds(c.seconds)} ({bench.ratio(program.seconds, c.seconds)})")
    if not complete_count(countup, input_path, lines) or program.failures:
        result = "FAIL (wrong output)"
    else:
        result = "PASS" if program.seconds <= seq.seconds else "FAIL"
    bench.row("output", run, bench.seconds(program.seconds), peers, target, result)
    return f"output: median of {runs} runs"
