"""Runs the console's fuzz target (the console_fuzz target of a clang build) on its corpus."""

import json
import os
import re
import subprocess

from process import ENVIRONMENT, ROOT

CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")


def target(build):
    return os.path.join(build, "tests", "fuzz", "console_fuzz")


def find_target(build):
    """The build's own fuzz target, else the clang preset's (CMakePresets.json), which a
    gcc build such as the sanitize preset's lacks."""
    if os.access(target(build), os.X_OK):
        return target(build)
    with open(os.path.join(ROOT, "CMakePresets.json"), encoding="utf-8") as f:
        presets = json.load(f)["configurePresets"]
    clang = [p["binaryDir"] for p in presets if p["name"] == "clang" and "binaryDir" in p]
    return target(clang[0].replace("${sourceDir}", ROOT)) if clang else target(build)


def fuzz(binary, work, seconds):
    """Fuzzes for `seconds`; gives (problems, executions)."""
    if not os.access(binary, os.X_OK):
        return [f"no fuzz target at {binary}: a clang build has it (cmake --workflow "
                "--preset clang, or --fuzz-build DIR for another one)"], 0
    folder = os.path.join(work, "fuzz")
    corpus = os.path.join(folder, "corpus")
    os.makedirs(corpus, exist_ok=True)
    command = [binary, corpus, CORPUS, f"-max_total_time={seconds}", "-timeout=5",
               "-rss_limit_mb=2048", "-max_len=8192", "-print_final_stats=1",
               "-artifact_prefix=" + folder + "/"]
    r = subprocess.run(command, capture_output=True, env=ENVIRONMENT, timeout=seconds + 600)
    text = r.stderr.decode("utf-8", "replace")
    done = re.search(r"stat::number_of_executed_units:\s*(\d+)", text)
    executions = int(done.group(1)) if done else 0
    if r.returncode != 0:
        artifacts = [f for f in os.listdir(folder)
                     if f.split("-")[0] in ("crash", "timeout", "oom", "leak")]
        return [f"libFuzzer stopped with status {r.returncode}; input kept in "
                f"{', '.join(os.path.join(folder, a) for a in artifacts) or folder}; "
                f"rerun: {binary} FILE\n" + _trim(text)], executions
    return [], executions


def _trim(report):
    lines = [l for l in report.splitlines() if not l.startswith(("#", "INFO:", "\t", "  NEW_FUNC"))]
    return "\n".join(lines[-60:])
