"""The verdicts' former module name, kept importable for code outside the learners'
tools (tests/learners/runner_test.py): the verdicts are `veredictos`."""

from learners.comprobacion.veredictos import *  # noqa: F401,F403
from learners.comprobacion.veredictos import motivo, sanitizer_sin_memoria  # noqa: F401
