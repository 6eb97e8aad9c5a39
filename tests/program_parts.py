#!/usr/bin/env python3
"""Every program of the build's programs.json has each of its parts, and no part is left
for a program that is not in the list:
- its transcript cases, with at least one ejercicio case (found where the build has
  them: share/ejercicios/cases/, whose links lead to the cases' folder);
- its random dialogue builder (learners/aleatorio.py, CONSTRUCTORES);
- its robustness entry (tests/robustness/programs.py, TABLE);
- its plain C solution (tests/learners/c/NAME.c);
- its page (docs/programas/NAME.md);
- its row in the README's table of programs.

    program_parts.py --build BUILD --source SOURCE
"""

import argparse
import glob
import json
import os
import sys


def cases_part(build):
    from learners.casos import cases
    folder = os.path.join(build, "share", "ejercicios", "cases")

    def problem(name):
        try:
            found = cases.load(os.path.join(folder, name + ".cases"))
        except (OSError, cases.FormatError) as e:
            return f"its cases ({e})"
        return None if any(c.kind == "ejercicio" for c in found) else "an ejercicio case"

    # The source folder the build's links lead to, where a stray cases file would be.
    links = glob.glob(os.path.join(folder, "*.cases"))
    source = {os.path.dirname(os.path.realpath(p)) for p in links if os.path.islink(p)}
    present = {os.path.basename(p)[:-len(".cases")]
               for d in source for p in glob.glob(os.path.join(d, "*.cases"))}
    return problem, present


def files_part(source, folder, suffix, besides=()):
    """A part that is one file per program, SOURCE/FOLDER/NAME + SUFFIX."""
    def problem(name):
        path = os.path.join(folder, name + suffix)
        return None if os.path.isfile(os.path.join(source, path)) else path
    found = glob.glob(os.path.join(source, folder, "*" + suffix))
    return problem, {os.path.basename(p)[:-len(suffix)] for p in found} - set(besides)


def keys_part(keys, where):
    """A part that is an entry of a table keyed by the program's name."""
    return (lambda name: None if name in keys else f"an entry in {where}"), set(keys)


def readme_part(source):
    sys.path.insert(0, os.path.join(source, "tools"))
    import readme_programs
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start, stop = text.find(readme_programs.BEGIN), text.find(readme_programs.END)
    rows = text[start:stop].splitlines() if 0 <= start < stop else []
    present = {cells[2].strip().strip("`") for cells in (r.split("|") for r in rows)
               if len(cells) > 3 and cells[2].strip().startswith("`")}
    return (lambda name: None if name in present else "its row in the README's table"), present


def parts(build, source):
    """(what the part is, problem(name) or None, the names that have one)."""
    sys.path.insert(0, os.path.join(source, "tests", "robustness"))
    from learners.casos import aleatorio
    import programs
    return [
        ("cases", *cases_part(build)),
        ("random dialogues", *keys_part(aleatorio.CONSTRUCTORES, "learners/aleatorio.py")),
        ("robustness entry", *keys_part(programs.TABLE, "tests/robustness/programs.py")),
        ("C solution", *files_part(source, os.path.join("tests", "learners", "c"), ".c")),
        ("page", *files_part(source, os.path.join("docs", "programas"), ".md", ["README"])),
        ("README row", *readme_part(source)),
    ]


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", required=True, help="the build folder (its programs.json and share/)")
    p.add_argument("--source", required=True, help="the source tree")
    options = p.parse_args()
    with open(os.path.join(options.build, "programs.json"), encoding="utf-8") as f:
        names = [q["name"] for q in json.load(f)["programs"]]
    problems = []
    for what, problem, present in parts(options.build, os.path.abspath(options.source)):
        problems += [f"{name} lacks {problem(name)}" for name in names if problem(name)]
        problems += [f"{name} is not in programs.json, yet has its {what}"
                     for name in sorted(present - set(names))]
    for line in problems:
        print("FAIL " + line)
    print(f"{len(names)} programs: " + (f"{len(problems)} problems" if problems else "every part there"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
