"""The tree the tools belong to: ROOT, which holds bin/, libexec/ and share/ (the
installed one, or a build tree, which has the same layout). The launcher names it in
EJERCICIOS_RAIZ; otherwise this package's own place tells it
(ROOT/share/ejercicios/learners/)."""

import os


def propio() -> str:
    """The tree this package sits in."""
    return os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))


def raiz() -> str:
    """The tree the tools work on: the launcher's, or their own."""
    nombrada = os.environ.get("EJERCICIOS_RAIZ")
    return os.path.abspath(nombrada) if nombrada else propio()
