"""`ejercicios comprobar`: submissions checked as a class (one alone is a class of
one) in one batch, the progress of their runs, and the one report builder: JSON
lines, the text of one submission, a class's table, its grade sheet and its similar
submissions."""
