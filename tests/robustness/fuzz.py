"""Runs the console's fuzz target (the console_fuzz target of a clang build) on its corpus."""

import os
import re
import subprocess

from process import ENVIRONMENT, ROOT

CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")


def target(build):
    return os.path.join(build, "tests", "fuzz", "console_fuzz")


def fuzz(binary, work, seconds):
    """Fuzzes for `seconds`; gives (problems, executions)."""
    if not os.access(binary, os.X_OK):
        return [f"no fuzz target at {binary}: it is built by a clang build "
                "(cmake --preset clang) and given with --fuzz-build"], 0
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
