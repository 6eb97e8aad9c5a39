"""The checks, one input each: a random dialogue, the longest case cut at one byte, the
whole case and the empty input (whose outputs the others compare with), and standard
input closed. Each gives a Result; a failing one keeps its input."""

from dataclasses import dataclass, field
import hashlib
import os
import shutil

import inputs
from process import OUTPUT_CAP, common_problems, is_utf8, run


@dataclass
class Result:
    name: str
    check: str
    problems: list
    fed: int = 0            # bytes of input
    detail: str = ""        # seed or cut
    kept: str = ""          # where its input was kept


@dataclass
class Context:
    bin: str
    work: str
    cases: dict = field(default_factory=dict)       # name: its transcript cases
    to_cut: dict = field(default_factory=dict)      # name: (arguments, input) of its longest case
    whole: dict = field(default_factory=dict)       # name: output of that whole case
    empty: dict = field(default_factory=dict)       # name: output with empty input

    def path(self, name):
        return os.path.join(self.bin, name)

    def input_file(self, label, data):
        path = os.path.join(self.work, "inputs", label + ".in")
        with open(path, "wb") as f:
            f.write(data)
        return path

    def keep(self, path, label, arguments=()):
        target = os.path.join(self.work, "failures", label + ".in")
        shutil.copyfile(path, target)
        if arguments:
            with open(target[:-3] + ".args", "w", encoding="utf-8") as f:
                f.write(repr(list(arguments)) + "\n")
        return target


def dialogue_seed(seed, name, i):
    digest = hashlib.sha256(f"{seed}:{name}:{i}".encode()).digest()
    return int.from_bytes(digest[:6], "big")


def random_dialogue(ctx, program, seed):
    """Ends in time with its status, nothing on standard error, bounded output, and UTF-8
    output whenever its input is UTF-8."""
    arguments, data = inputs.generate(program, seed, ctx.cases.get(program.name, []))
    label = f"{program.name}-{seed}"
    path = ctx.input_file(label, data)
    limit = inputs.output_limit(program, arguments, data, OUTPUT_CAP)
    argv = [ctx.path(program.name)] + [os.fsdecode(a) for a in arguments]
    result = run(argv, path, limit)
    problems = common_problems(result, program.status(arguments), limit)
    if (not problems and is_utf8(data) and all(is_utf8(a) for a in arguments)
            and not is_utf8(result.output)):
        problems.append("its input is UTF-8 and its output is not: a character was cut")
    detail = f"seed {seed}"
    if arguments:
        detail += f", arguments {[os.fsdecode(a) for a in arguments]!r}"[:300]
    r = Result(program.name, "random dialogue", problems,
               len(data) + sum(map(len, arguments)), detail)
    if problems:
        r.kept = ctx.keep(path, label, arguments)
    os.unlink(path)
    return r


def prefix_or_answer(program, output, whole):
    """Whether a cut run's output is the start of the whole run's, or that start and what
    the program prints when its input ends."""
    if whole.startswith(output):
        return True
    tail = program.end_of_input
    return bool(tail) and output.endswith(tail) and whole.startswith(output[: -len(tail)])


def cut_input(ctx, program, position, after_line):
    """Status 0 in time with nothing on standard error; cut after a line, its output is
    the start of the whole run's."""
    _, data = ctx.to_cut[program.name]
    label = f"{program.name}-cut-{position}"
    path = ctx.input_file(label, data[:position])
    limit = inputs.output_limit(program, [], data[:position], OUTPUT_CAP)
    result = run([ctx.path(program.name)], path, limit)
    problems = common_problems(result, 0, limit)
    if after_line and not problems and not prefix_or_answer(
            program, result.output, ctx.whole[program.name]):
        problems.append("its output is not a prefix of the whole run's output")
    check = "input cut after a line" if after_line else "input cut inside a line"
    r = Result(program.name, check, problems, position, f"cut at byte {position}")
    if problems:
        r.kept = ctx.keep(path, label)
    os.unlink(path)
    return r


def references(ctx, program):
    """The whole input to cut and the empty input, whose outputs the other checks use."""
    arguments, data = ctx.to_cut[program.name]
    results = []
    for label, content, outputs in (("whole", data, ctx.whole), ("empty", b"", ctx.empty)):
        path = ctx.input_file(f"{program.name}-{label}", content)
        result = run([ctx.path(program.name)] + arguments, path)
        problems = common_problems(result, program.status(arguments))
        check = "empty input" if label == "empty" else "the input to cut, whole"
        r = Result(program.name, check, problems, len(content))
        if problems:
            r.kept = ctx.keep(path, f"{program.name}-{label}", arguments)
        os.unlink(path)
        results.append(r)
        outputs[program.name] = result.output
    return results


def closed_stdin(ctx, program):
    """Standard input closed behaves as empty input. Run one at a time: the child is set
    up with preexec_fn."""
    result = run([ctx.path(program.name)], None, preexec_fn=lambda: os.close(0))
    problems = common_problems(result, 0)
    if not problems and result.output != ctx.empty[program.name]:
        problems.append("output differs from the one with empty input")
    return Result(program.name, "standard input closed", problems)
