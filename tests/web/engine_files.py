"""The page's engine ships what it reads, and Node reads each of its files as what it is:
a solution that includes every header of the C standard (and the library's unistd.h)
compiles and passes on the page's clang, cut to the files a C compile and link read;
the checker imports no module of Python's library that web/engine/python-files.txt
leaves out (web/engine/python_reads.js, run again on the page); and the page's Node
entry (web/check-node.js) checks a solution from a copy of the page in a folder whose
package.json says CommonJS, and in one that says ES modules.

    python3 tests/web/engine_files.py --page PAGE_DIR
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RAIZ = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = None
# The C standard's headers that the page's C library has (it has no threads.h).
HEADERS = ["assert.h", "complex.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h",
           "iso646.h", "limits.h", "locale.h", "math.h", "signal.h", "stdalign.h", "stdarg.h",
           "stdatomic.h", "stdbool.h", "stddef.h", "stdint.h", "stdio.h", "stdlib.h",
           "stdnoreturn.h", "string.h", "tgmath.h", "time.h", "uchar.h", "wchar.h", "wctype.h",
           "unistd.h"]
# What the page's signal.h wants before it is included.
EMULATED = "#define _WASI_EMULATED_SIGNAL\n"


def check_node(page, *words, cwd=RAIZ):
    return subprocess.run(["node", os.path.join(RAIZ, "web", "check-node.js"), "--page", page, *words],
                          capture_output=True, text=True, timeout=600, cwd=cwd)


def solution(folder, before=""):
    with open(os.path.join(RAIZ, "tests", "learners", "c", "sorter.c"), encoding="utf-8") as f:
        text = before + f.read()
    path = os.path.join(folder, "sorter.c")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


class EngineFiles(unittest.TestCase):
    def test_every_standard_header_compiles_and_links(self):
        with tempfile.TemporaryDirectory(prefix="engine_files.") as folder:
            headers = EMULATED + "".join(f"#include <{h}>\n" for h in HEADERS)
            r = check_node(PAGE, "sorter", solution(folder, headers))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_the_checker_imports_only_listed_modules(self):
        r = subprocess.run(["node", os.path.join(RAIZ, "web", "engine", "python_reads.js"), "--page", PAGE,
                            "--stdlib", os.path.join(RAIZ, "web", "node_modules", "pyodide", "python_stdlib.zip"),
                            "--check", os.path.join(RAIZ, "web", "engine", "python-files.txt")],
                           capture_output=True, text=True, timeout=600)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_node_reads_the_page_under_any_package_json(self):
        for kind in ("commonjs", "module"):
            with self.subTest(type=kind), tempfile.TemporaryDirectory(prefix="engine_files.") as folder:
                with open(os.path.join(folder, "package.json"), "w", encoding="utf-8") as f:
                    json.dump({"name": "aprendiz", "version": "1.0.0", "type": kind}, f)
                page = os.path.join(folder, "web")
                # Linked, not copied: the same files, each at a path of its own (Node
                # follows a symbolic link to where the file really is, and its folder).
                shutil.copytree(PAGE, page, copy_function=os.link,
                                ignore=shutil.ignore_patterns("*.gz", "*.br", "statements"))
                r = check_node(page, "sorter", solution(folder), cwd=folder)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)


def main():
    global PAGE
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    options, rest = parser.parse_known_args()
    PAGE = os.path.abspath(options.page)
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
