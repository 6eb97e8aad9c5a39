"""The error a tool's request ends in when it cannot be served as asked."""


class ErrorDeUso(Exception):
    """A request the tools cannot serve as asked: status 2, and the message says why."""
