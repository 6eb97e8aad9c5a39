"""The command line: the tools' one grammar (`ordenes.json`) and how a tool's run ends."""
