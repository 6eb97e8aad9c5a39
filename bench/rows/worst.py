"""worst-case: the divisor and prime loops at the largest integers, each run under 5 ms."""

import os

ORDER = 30
LARGE = (2147483647, 2147483646, 2095133040)  # a prime, 2 * a large odd, highly composite
LIMIT_MS = 5.0


def options(parser):
    parser.add_argument("--worst-runs", type=int, default=11,
                        help="runs of each program in the worst-case rows (11)")
    parser.add_argument("--peer-runs", type=int, default=1,
                        help="runs of each every-candidate loop, seconds each; 0 skips them (1)")


def sum_ok(n):
    return lambda output, peer: (
        f"La suma de los divisores de {n} es: {peer.split()[0]}\n".encode() in output)


def yes_no(output, yes, no, peer_says_yes):
    """The program said exactly one of yes and no, the one the peer found."""
    said = (yes.encode() in output, no.encode() in output)
    return said == ((True, False) if peer_says_yes else (False, True))


def prime_ok(output, peer):
    return yes_no(output, "El primer número es primo", "El primer número no es primo",
                  peer == "prime")


def perfect_ok(output, peer):
    # What option 5 prints is the program's own choice; when it answers, it must be right.
    said = ("El segundo número es perfecto".encode() in output
            or "El segundo número no es perfecto".encode() in output)
    return not said or yes_no(output, "El segundo número es perfecto",
                              "El segundo número no es perfecto", peer == "perfect")


def amicable_ok(output, peer):
    a, b = peer.split()[:2]
    return f"Sus divisores son {a} y {b}\n".encode() in output


def stopper_ok(n):
    return lambda output, peer: (f"El numero {n} no es primo".encode() in output) == (peer != "prime")


def worst_cases():
    """(program, what it runs, its input, the peer's arguments, the check of its answer)."""
    rows = []
    for n in LARGE:
        rows.append(("household", f"household option 4, {n}", f"4\n{n}\n5\n", ["sum", str(n)],
                     sum_ok(n)))
    for n in LARGE:
        rows.append(("trio", f"trio option 4, {n}", f"{n}\n1\n1\n4\n", ["count", str(n)], prime_ok))
    for n in LARGE:
        rows.append(("trio", f"trio option 5, {n}", f"1\n{n}\n1\n5\n", ["perfect", str(n)],
                     perfect_ok))
    for n in LARGE:
        rows.append(("friendly", f"friendly, {n} and {n}", f"{n} {n}\n",
                     ["amicable", str(n), str(n)], amicable_ok))
    for n in LARGE:
        rows.append(("stopper", f"stopper, {n}", f"{n}\n", ["prime", str(n)], stopper_ok(n)))
    return rows


def measure(bench):
    target = f"< {LIMIT_MS:.0f} ms"
    runs, peer_runs = bench.options.worst_runs, bench.options.peer_runs
    peer = bench.tool("baseline_candidates")
    for i, (name, run, text, peer_args, check) in enumerate(worst_cases()):
        reason = bench.missing(name)
        if reason:
            bench.skip("worst-case", run, target, reason)
            continue
        bench.say(f"worst-case: {run} ...")
        program_path = bench.programs[name]
        input_path = bench.input(f"worst-{i}.in", text.encode())
        (program,) = bench.time([(input_path, "/dev/null", [program_path])], runs, 1)
        peers = "not run"
        right = True
        if peer_runs > 0 and peer:
            answer_path = os.path.join(bench.work, f"worst-{i}.out")
            (c,) = bench.time([("/dev/null", answer_path, [peer, *peer_args])], peer_runs, 0)
            peers = (f"every-candidate loop {bench.seconds(c.seconds)} "
                     f"({bench.ratio(program.seconds, c.seconds)})")
            with open(answer_path) as f:
                answer = f.read().strip()
            right = check(bench.output_of([program_path], input_path), answer)
        if not right or program.failures:
            result = "FAIL (wrong answer)"
        else:
            result = "PASS" if program.seconds * 1e3 < LIMIT_MS else "FAIL"
        bench.row("worst-case", run, bench.seconds(program.seconds), peers, target, result)
    return f"worst-case: median of {runs} runs, each every-candidate loop {peer_runs}"
