"""The robustness suite's report: a line per program and check, the first failures in
full with where their input was kept, the figures, and "N passed, N failed"."""

SHOWN = 5  # failures shown in full per program and check


def report(results, programs, seconds, executions, fuzz_seconds, failures_folder):
    groups = {}
    for r in results:
        groups.setdefault((r.name, r.check), []).append(r)
    for (name, check), group in groups.items():
        failed = [r for r in group if r.problems]
        if not failed:
            print(f"ok   {name}: {check}" + (f" x{len(group)}" if len(group) > 1 else ""))
        for r in failed[:SHOWN]:
            print(f"FAIL {name}: {check}" + (f", {r.detail}" if r.detail else ""))
            for problem in r.problems:
                print("  " + problem.replace("\n", "\n  "))
            if r.kept:
                print(f"  input kept in {r.kept}")
        if len(failed) > SHOWN:
            print(f"FAIL {name}: {check}: {len(failed) - SHOWN} more failures, inputs in "
                  f"{failures_folder}")
    failures = sum(1 for r in results if r.problems)
    if any(r.problems and r.check == "random dialogue" for r in results):
        print("a dialogue's input again, from its seed: "
              "tests/robustness/run BUILD --replay NAME:SEED")
    runs = sum(1 for r in results if r.check != "fuzz target")
    fed = sum(r.fed for r in results)
    print(f"figures: {len(programs)} programs, {runs} inputs run, {fed} bytes fed, "
          f"{failures} failures ({seconds:.0f} s)" +
          (f"; fuzzing: {executions} executions in {fuzz_seconds} s" if fuzz_seconds > 0 else ""))
    print(f"{len(results) - failures} passed, {failures} failed")
    return failures
