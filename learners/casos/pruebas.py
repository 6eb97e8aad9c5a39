"""The dialogues' former module name, kept importable for code outside the learners'
tools (tests/learners/runner_test.py): the dialogues to check are `dialogos`."""

from learners.casos.dialogos import *  # noqa: F401,F403
from learners.casos.dialogos import DialogoEsperado as Prueba  # noqa: F401
