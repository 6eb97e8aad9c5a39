"""A submission checked: prepared (a source compiled, or made ready to run), its
dialogues' verdicts, the hints and explanations of a failure, its report in text
and in JSON."""
