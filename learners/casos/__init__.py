"""The cases format, names as the tools show them, the tree and its program list, the
exercise a command line names and its dialogues; the `ejemplo` tool."""
