"""Runs of programs that nobody here wrote: the runner, its sandbox and its limits."""
