"""memory: the peak resident memory of every program on a short dialogue, against the C intake."""

ORDER = 50


def short_dialogue(bench, name):
    """The first transcript case that ends with status 0, else the first."""
    found = bench.cases(name)
    return next((c for c in found if c.status == 0), found[0] if found else None)


def measure(bench):
    target = "≤ 1.0 × C"
    peer = bench.tool("baseline_intake")
    present, absent, commands = [], [], []
    for name in bench.programs:
        case = short_dialogue(bench, name)
        if bench.missing(name) or case is None:
            absent.append(name)
            continue
        input_path = bench.input(f"memory-{name}.in", case.input)
        args = [a.decode("utf-8", errors="surrogateescape") for a in case.args]
        commands.append((input_path, "/dev/null", [bench.programs[name], *args]))
        present.append(name)
    run = f"every program on its first transcript case ({len(present)} of {len(bench.programs)})"
    if not present or not peer:
        bench.skip("memory", run, target, "missing" if peer else "no C baseline")
        return None
    bench.say(f"memory: {len(present)} programs ...")
    peer_input = bench.input("intake.in", b"7\n")
    measures = bench.time(commands + [(peer_input, "/dev/null", [peer])], 3, 0)
    c = measures[-1]
    by_program = sorted(zip(present, measures), key=lambda x: -x[1].kb)
    largest_name, largest = by_program[0]
    peers = f"C intake, stdio, dynamic {c.kb:,} KB ({largest.kb / c.kb:.2f}×)"
    result = "PASS" if largest.kb <= c.kb else "FAIL"
    bench.row("memory", run, f"largest {largest.kb:,} KB ({largest_name})", peers, target, result)
    bench.note("memory, peak resident KB of each program: " +
               ", ".join(f"{n} {m.kb:,}" for n, m in by_program))
    if absent:
        bench.note("memory, not measured: " + ", ".join(absent))
    return "memory: peak of 3 runs"
