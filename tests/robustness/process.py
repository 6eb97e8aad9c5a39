"""Running a program under the sanitizers: its input from a file, its output kept up to a
bound, its time limited; and the problems every run is checked for."""

from dataclasses import dataclass
import json
import os
import selectors
import subprocess
import time

TIME_LIMIT = 5.0
OUTPUT_CAP = 64 << 20
MEBIBYTE = 1 << 20
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def sanitizer_environment():
    """The environment of the sanitize test preset (CMakePresets.json): the same sanitizer
    options here as under ctest."""
    with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as f:
        presets = json.load(f)["testPresets"]
    (sanitize,) = [p for p in presets if p["name"] == "sanitize"]
    return dict(os.environ, **sanitize.get("environment", {}))


ENVIRONMENT = sanitizer_environment()


@dataclass
class Run:
    output: bytes = b""
    errors: bytes = b""
    status: int | None = None  # None: still running when its time ran out
    overflowed: bool = False   # its output went past the bound


def run(argv, input_path, limit=OUTPUT_CAP, seconds=TIME_LIMIT, **popen):
    """Runs argv with standard input from the file input_path (None: /dev/null), keeping
    at most `limit` bytes of its output; kills it when it outgrows that or its time."""
    result = Run()
    stdin = open(input_path, "rb") if input_path else subprocess.DEVNULL
    try:
        p = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=ENVIRONMENT, **popen)
    finally:
        if input_path:
            stdin.close()
    output, errors = bytearray(), bytearray()
    limits = {p.stdout.fileno(): limit, p.stderr.fileno(): MEBIBYTE}
    kept = {p.stdout.fileno(): output, p.stderr.fileno(): errors}
    deadline = time.monotonic() + seconds
    with selectors.DefaultSelector() as selector:
        selector.register(p.stdout, selectors.EVENT_READ)
        selector.register(p.stderr, selectors.EVENT_READ)
        while selector.get_map():
            left = deadline - time.monotonic()
            if left <= 0:
                break
            for key, _ in selector.select(left):
                chunk = os.read(key.fd, 1 << 16)
                if not chunk:
                    selector.unregister(key.fileobj)
                    continue
                kept[key.fd] += chunk
                if len(kept[key.fd]) > limits[key.fd]:
                    result.overflowed = key.fd == p.stdout.fileno()
                    selector.unregister(key.fileobj)
            if result.overflowed:
                break
    try:
        result.status = p.wait(max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        pass
    if result.status is None or result.overflowed:
        p.kill()
        p.wait()
        result.status = None if not result.overflowed else p.returncode
    p.stdout.close()
    p.stderr.close()
    result.output, result.errors = bytes(output), bytes(errors)
    return result


def common_problems(result, status, limit=OUTPUT_CAP):
    """What is wrong with any run: too much output, no end in time, another exit status,
    anything on standard error (a sanitizer report among them)."""
    problems = []
    if result.overflowed:
        problems.append(f"output past {limit} bytes")
    elif result.status is None:
        problems.append(f"still running after {TIME_LIMIT:g} s")
    elif result.status != status:
        problems.append(f"exit status {result.status}, expected {status}")
    if result.errors:
        problems.append("standard error: " + result.errors.decode("utf-8", "replace")[:3000])
    return problems


def is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False
