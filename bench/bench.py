#!/usr/bin/env python3
"""Times the programs against what a user would run instead, side by side, and prints
the table: each row's program median, each peer's median, the ratio program / peer, and
PASS or FAIL against the row's target. bench/run is the way in; see bench/README.md.

The rows are the modules of bench/rows/, each with a measure(bench) function. Whole
processes are timed from outside by the bench_measure driver (bench/measure.c), which
runs the commands of a row in turns (so a slow spell of the machine hits them all alike)
and reports their medians and peak resident memory. Every binary comes from the build:
the programs, the launcher, the driver and the C baselines (bench/CMakeLists.txt).
"""

import argparse
import datetime
import importlib
import inspect
import json
import math
import os
import platform
import re
import subprocess
import sys

from learners.casos import cases

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS = os.path.join(ROOT, "bench", "rows")
RESULTS = os.path.join(ROOT, "bench", "RESULTS.md")

FAILED = "/build-failed/"  # a program path that cannot exist: its build failed


def say(text):
    print(text, file=sys.stderr, flush=True)


class Measure:
    """One command's figures from the driver."""

    def __init__(self, line):
        median, minimum, maximum, kb, failures = (int(x) for x in line.split())
        self.seconds = median / 1e9
        self.minimum = minimum / 1e9
        self.maximum = maximum / 1e9
        self.kb = kb
        self.failures = failures


class Bench:
    """What a row gets: the build's binaries, a work folder, the timing driver, and the
    table it adds its rows to. See bench/README.md."""

    def __init__(self, build, options, failed=()):
        self.root = ROOT
        self.build = build
        self.options = options
        self.work = os.path.join(build, "bench", "work")
        os.makedirs(self.work, exist_ok=True)
        with open(os.path.join(build, "programs.json"), encoding="utf-8") as f:
            listing = json.load(f)
        folder = os.path.join(build, listing["programs_dir"])
        self.programs = {p["name"]: os.path.join(folder, p["name"]) for p in listing["programs"]}
        for name in failed:
            if name in self.programs:
                self.programs[name] = folder + FAILED + name
        self.rows = []
        self.notes = []
        self.sections = []
        self.failures = 0

    say = staticmethod(say)  # progress, on standard error

    # ---- binaries and files

    def tool(self, name):
        """BUILD/bench/NAME (the driver, a C baseline, console_bench), or None when the
        build has none."""
        path = os.path.join(self.build, "bench", name)
        return path if os.access(path, os.X_OK) else None

    def missing(self, name):
        """Why a program cannot be measured ("missing", "build failed"), or None."""
        path = self.programs.get(name)
        if path is None or not os.path.exists(path):
            return "build failed" if path and FAILED in path else "missing"
        return None

    def input(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def cases(self, name):
        path = os.path.join(ROOT, "cases", name + ".cases")
        return cases.load(path) if os.path.exists(path) else []

    # ---- running and timing

    def run(self, argv, **kw):
        return subprocess.run(argv, cwd=ROOT, check=True, **kw)

    def output_of(self, argv, input_path):
        with open(input_path, "rb") as f:
            return subprocess.run(argv, stdin=f, capture_output=True).stdout

    def time(self, commands, runs, warmup):
        """commands: (stdin file, stdout file, argv) each; one Measure each, taken in turns."""
        driver = self.tool("bench_measure")
        if driver is None:
            raise RuntimeError("no bench_measure in the build (it needs a C compiler)")
        command = [driver, str(runs), str(warmup)]
        for stdin, stdout, argv in commands:
            command += ["---", stdin, stdout, *argv]
        r = subprocess.run(command, capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError(f"bench_measure failed: {r.stderr.strip()}")
        return [Measure(line) for line in r.stdout.splitlines()]

    # ---- the table

    def row(self, row, run, program, peers, target, result):
        if result.startswith("FAIL"):
            self.failures += 1
        self.rows.append((row, run, program, peers, target, result))

    def skip(self, row, run, target, reason):
        """A row that cannot be measured says why, and does not fail."""
        self.rows.append((row, run, reason, "", target, reason))

    def note(self, text):
        self.notes.append(text)

    def section(self, lines):
        self.sections.append(lines)

    @staticmethod
    def seconds(s):
        if s >= 1:
            return f"{s:.2f} s"
        if s >= 0.01:
            return f"{s * 1e3:.0f} ms"
        return f"{s * 1e3:.2f} ms"

    @staticmethod
    def ratio(a, b):
        """a / b with two significant digits (at least two decimals), never in exponent form."""
        r = a / b
        decimals = max(2, 1 - math.floor(math.log10(r))) if r > 0 else 2
        return f"{r:.{decimals}f}×"

    def table(self):
        heading = ("row", "program run", "program", "peers: median (program ÷ peer)",
                   "target", "result")
        lines = ["| " + " | ".join(heading) + " |", "|" + "---|" * len(heading)]
        lines += ["| " + " | ".join(r) + " |" for r in self.rows]
        return "\n".join(lines)


def load_rows():
    """The row modules of bench/rows/, in their ORDER."""
    modules = []
    for file in sorted(os.listdir(ROWS)):
        if not file.endswith(".py") or file.startswith("_"):
            continue
        module = importlib.import_module("rows." + file[:-3])
        measure = getattr(module, "measure", None)
        if not callable(measure) or len(inspect.signature(measure).parameters) != 1:
            say(f"bench: rows/{file} has no measure(bench) (bench/README.md); left out")
            continue
        module.NAME = getattr(module, "NAME", file[:-3])
        modules.append(module)
    return sorted(modules, key=lambda m: (getattr(m, "ORDER", 100), m.NAME))


def build_release():
    """Configures and builds the release preset; gives its folder and the programs whose
    build failed."""
    build = os.path.join(ROOT, "build", "release")
    say("building the release preset ...")
    if not os.path.exists(os.path.join(build, "build.ninja")):
        subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
    r = subprocess.run(["cmake", "--build", "--preset", "release"], cwd=ROOT,
                       capture_output=True, text=True)
    if r.returncode == 0:
        return build, set()
    with open(os.path.join(build, "programs.json"), encoding="utf-8") as f:
        names = {q["name"] for q in json.load(f)["programs"]}
    # Build what can be built; the programs that fail are left out, not measured stale.
    r = subprocess.run(["cmake", "--build", "--preset", "release", "--", "-k", "0"], cwd=ROOT,
                       capture_output=True, text=True)
    found = re.findall(r"^FAILED: .*?(?:CMakeFiles/(\w+)\.dir/|libexec/ejercicios/(\w+)$)",
                       r.stdout, re.M)
    found = {a or b for a, b in found}
    say("warning: the release build failed for: " + (", ".join(sorted(found)) or "?"))
    if not found or any(n not in names and not n.startswith(("test_", "baseline_", "bench_"))
                        for n in found):
        return build, names  # the console itself failed: no program is built afresh
    return build, found


def machine():
    model = platform.processor() or "?"
    try:
        with open("/proc/cpuinfo") as f:
            model = re.search(r"^model name\s*:\s*(.*)$", f.read(), re.M).group(1)
    except (OSError, AttributeError):
        pass
    return f"{model}, {os.cpu_count()} CPUs, Linux {platform.release()}"


def main():
    rows = load_rows()
    names = [m.NAME for m in rows]
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--rows", default=",".join(names),
                   help=f"rows to measure, comma-separated, from {','.join(names)} (all)")
    p.add_argument("--build", metavar="DIR",
                   help="measure this build folder as it is, instead of building the release preset")
    p.add_argument("--results", action="store_true",
                   help=f"also write the table to {os.path.relpath(RESULTS, ROOT)}")
    for module in rows:
        if hasattr(module, "options"):
            module.options(p)
    options = p.parse_args()
    chosen = options.rows.split(",")
    for name in chosen:
        if name not in names:
            p.error(f"unknown row {name!r}")

    if options.build:
        build, failed = os.path.abspath(options.build), set()
    else:
        build, failed = build_release()
    if not os.path.exists(os.path.join(build, "programs.json")):
        sys.exit(f"bench: {build} has no programs.json; configure it first")
    bench = Bench(build, options, failed)

    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    how = []
    for module in rows:
        if module.NAME in chosen:
            said = module.measure(bench)
            if said:
                how.append(said)
    if not (bench.rows or bench.sections):
        return 0
    text = [f"Measured {when} on {machine()}, the build in {os.path.relpath(build, ROOT)}. "
            + "; ".join(how) + "."]
    if bench.rows:
        text += ["", bench.table()]
    if bench.notes:
        text += [""] + bench.notes
    if failed:
        text += ["", "build failed for: " + ", ".join(sorted(failed))]
    for lines in bench.sections:
        text += [""] + lines
    print("\n".join(text))
    with open(os.path.join(bench.work, "table.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(text) + "\n")
    if options.results:
        with open(RESULTS, "w", encoding="utf-8") as f:
            f.write("# Benchmark results\n\nThe last run of `bench/run --results` "
                    "(how to read it: bench/README.md).\n\n" + "\n".join(text) + "\n")
    return 1 if bench.failures else 0


if __name__ == "__main__":
    sys.exit(main())
