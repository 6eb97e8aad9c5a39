"""The learners' tools: `ejercicios ejemplo`, `comprobar`, `grabar` and `exportar`.

Each folder is a layer; a module imports only from its own layer and the ones before it
in this list, never from a later one:

    errores, ficheros, arbol  what every layer shares: the usage error, files written
                   whole, the tree the tools belong to
    ejecucion/     runs of programs that are not ours: the runner, its sandbox and limits
    casos/         the cases format (cases.py), names as shown, the tree and its program
                   list, an exercise, its dialogues (on the screen, at random, answered
                   by the reference program) and `ejemplo`
    comprobacion/  a submission checked: prepared (a source compiled), its dialogues'
                   verdicts, hints, explanations, its report in text and in JSON
    clase/         `comprobar` itself: submissions checked as a class (one alone is a
                   class of one) in one batch, its progress, and the one report builder
                   (JSON lines, one submission's text, a class's table, its grade sheet)
    exportar/      what a teacher takes away: exports to Moodle (VPL, CodeRunner) and
                   cases recorded (`grabar`)
    gramatica/     the command line's grammar and how a tool's run ends

`ejercicios.py` is the command line itself, the file the launcher starts; `pagina.py`
is what the web page asks of the tools (a check, a compile), run there by Pyodide.
"""
