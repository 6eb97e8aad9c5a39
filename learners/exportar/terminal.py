"""The start of a program on a pseudo-terminal of its own, for the exports: it lives in
`learners.ejecucion.terminal`, where the dialogues of a teacher's own program use it too."""

from learners.ejecucion.terminal import empezar  # noqa: F401
