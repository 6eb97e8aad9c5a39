#!/usr/bin/env python3
"""The cases format (parsing, its errors, writing a case, updating one case in place) and\naccepting changed transcripts with the runner."""

import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from learners.casos import cases

FILE = '''\
# Sums until a zero.
case first
in   "5\\n3\\n0\\n"
out  "Dame un número: "
     "Dame un número: "
     # the last prompt before the total
     "Dame un número: La suma es: 8"

case second
args "-v" "\\xff"
in   "x\\n"
out  "a\\n" "b\\n"
     "c\\n"
status 2
kind extra
'''


class Parse(unittest.TestCase):
    def test_fields(self):
        first, second = cases.parse(FILE)
        self.assertEqual((first.name, first.line, first.args, first.status, first.kind),
                         ("first", 2, [], 0, None))
        self.assertEqual(first.input, b"5\n3\n0\n")
        self.assertEqual(first.output, ("Dame un número: " * 3).encode() + b"La suma es: 8")
        self.assertEqual((second.args, second.output, second.status, second.kind),
                         ([b"-v", b"\xff"], b"a\nb\nc\n", 2, "extra"))

    def test_errors_name_the_line(self):
        table = [
            ('case a\nout "\\x4"\n', 2, "dos cifras hexadecimales"),
            ('case a\nout "\\xzz"\n', 2, "dos cifras hexadecimales"),
            ('case a\nout "\\q"\n', 2, "no es un carácter escapado"),
            ('case a\nout "abc\n', 2, "falta la comilla que cierra"),
            ('case a\nout abc\n', 2, "texto entre comillas"),
            ('case a\nout ""\nstatus one\n', 3, "status es un número"),
            ('case a\nout ""\nkind other\n', 3, "kind es ejercicio o extra"),
            ('case a\nout ""\nexit 1\n', 3, "campo desconocido"),
            ('case a\nout ""\nout ""\n', 3, "repetido en el caso a"),
            ('# x\n  "a"\n', 2, "fuera de un campo"),
            ('case a\nstatus 1\n  "a"\n', 3, "fuera de un campo"),
            ('out ""\n', 1, "antes del primer caso"),
            ('case a\nin "x"\n', 1, "no tiene out"),
            ('case\nout ""\n', 1, "una sola palabra"),
            # A name any keyboard types: no capitals, accents, ñ, underscores or loose hyphens.
            ('case Siete\nout ""\n', 1, "el nombre de caso 'Siete' no vale"),
            ('case a\nout ""\ncase año\nout ""\n', 3, "el nombre de caso 'año' no vale"),
            ('case dos_lineas\nout ""\n', 1, "el nombre de caso"),
            ('case -1\nout ""\n', 1, "el nombre de caso"),
            ('case fin-\nout ""\n', 1, "el nombre de caso"),
            ('case fin--de\nout ""\n', 1, "el nombre de caso"),
            ('case a\nout ""\n\ncase a\nout ""\n', 4, "ya está en la línea 1"),
            # A program's argument is a C string: a NUL would cut it.
            ('case a\nargs "a\\0b"\nout ""\n', 2, "un argumento no puede llevar el byte NUL"),
            ('case a\nargs "a"\n     "\\x00"\nout ""\n', 3, "un argumento no puede llevar el byte NUL"),
            # An or line stands right after a line of out.
            ('case a\nin "x"\n  or "y"\nout ""\n', 3, "una línea or va tras una línea de out"),
            ('case a\nout "x"\n  or y\n', 3, "texto entre comillas"),
        ]
        for text, line, message in table:
            with self.subTest(text=text):
                with self.assertRaises(cases.FormatError) as raised:
                    cases.parse(text, "f.cases")
                # The row's error is among the file's, at its line (a row's fixture may
                # have another: a case without out).
                found = [m for n, m in raised.exception.errors if n == line and message in m]
                self.assertEqual(len(found), 1, raised.exception.errors)
                self.assertIn(f"f.cases:{line}: {found[0]}", str(raised.exception).split("\n"))

    def test_every_error_of_a_file_at_once(self):
        # Each wrong line is reported with its number, and a wrong line does not make
        # the right ones after it wrong: the continuation of a field whose first string
        # is wrong, the fields of a misnamed case.
        text = ('case bien\n'
                'in "\\q"\n'            # 2: bad escape
                '   "1\\n"\n'            # still the in field: no error
                'out "ok\n'               # 4: unclosed quote
                'status x\n'              # 5
                'case Mal\n'              # 6: bad name, yet a case
                'out ""\n'
                'kind otro\n'             # 8
                'case bien\n'             # 9: duplicate
                'in "1\\n"\n')           # and no out: 9 again
        with self.assertRaises(cases.FormatError) as raised:
            cases.parse(text, "f.cases")
        e = raised.exception
        self.assertEqual([n for n, _ in e.errors], [2, 4, 5, 6, 8, 9, 9])
        self.assertEqual((e.line, e.message), e.errors[0])
        lines = str(e).split("\n")
        self.assertEqual(len(lines), len(e.errors))
        for (number, message), line in zip(e.errors, lines):
            self.assertEqual(line, f"f.cases:{number}: {message}")
        self.assertIn("ya está en la línea 1", e.errors[5][1])
        self.assertIn("no tiene out", e.errors[6][1])

    def test_the_manual_example_reads_as_it_says(self):
        # The manual page's worked example of the format is a valid file.
        page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "man", "ejercicios.1.in")
        with open(page, encoding="utf-8") as f:
            section = f.read().split('.SH "FORMATO DE LOS CASOS"', 1)[1]
        example = section.split(".EX\n", 1)[1].split(".EE\n", 1)[0].replace("\\e", "\\")
        first, second = cases.parse(example, "suma.cases")
        self.assertEqual((first.input, first.kind), (b"3\n4\n", "ejercicio"))
        self.assertEqual(first.output, "Primer número: Segundo número: La suma es 7\n".encode())
        self.assertEqual(second.kind, "extra")
        self.assertTrue(second.output.startswith("Primer número: \nNo es".encode()))

    def test_a_file_that_is_not_utf8(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "bad.cases")
            with open(path, "wb") as f:
                f.write(b'case a\nout "\xff"\n')
            with self.assertRaisesRegex(cases.FormatError, "bad.cases: no es texto UTF-8"):
                cases.load(path)


class Choices(unittest.TestCase):
    # The reference's line b, which another text may take, then c, after which
    # anything may follow.
    TEXT = ('case a\nout  "a\\n"\n     "b\\n"\n  or "B\\n"\n  or ""\n'
            '     "c\\n"\n  # a comment\n     "d\\n"\n  or ...\nkind ejercicio\n')

    def test_parsed(self):
        (case,) = cases.parse(self.TEXT)
        self.assertEqual(case.output, b"a\nb\nc\nd\n")
        self.assertEqual(case.choices, [cases.Choice(2, 4, [b"B\n", b""]), cases.Choice(6, 8, [cases.ANY])])

    def test_closest(self):
        (case,) = cases.parse(self.TEXT)
        # (written, the output it is held to, whether that is another choice than the reference's)
        table = [
            (b"a\nb\nc\nd\n", b"a\nb\nc\nd\n", False),
            (b"a\nB\nc\nd\n", b"a\nB\nc\nd\n", True),
            (b"a\nc\nd\n", b"a\nc\nd\n", True),
            (b"a\nb\nc\nanything", b"a\nb\nc\nanything", True),
            (b"a\nb\nc\n", b"a\nb\nc\n", True),
            # Wrong before every choice, or in a line no choice reaches: held to the nearest.
            (b"x\nb\nc\nd\n", b"a\nb\nc\nd\n", False),
            (b"a\nB\nx\n", b"a\nB\nc\nd\n", True),
            (b"a\nb\n", b"a\nb\nc\nd\n", False),
        ]
        for written, expected, other in table:
            with self.subTest(written=written):
                self.assertEqual(cases.closest(case.output, case.choices, written), (expected, other))

    def test_patterns(self):
        # Any text without a newline where a model goes; any ending after "fin: ".
        text = ('case a\nout  "modelo: \\n"\n  or "modelo: " ... "\\n"\n     "fin: ok\\n"\n'
                '  or "fin: " ...\nkind ejercicio\n')
        (case,) = cases.parse(text)
        self.assertEqual(case.choices, [cases.Choice(0, 9, [(b"modelo: ", cases.ANY, b"\n")]),
                                        cases.Choice(9, 17, [(b"fin: ", cases.ANY)])])
        table = [
            (b"modelo: Seat 600\nfin: ok\n", True, True),
            (b"modelo: \nfin: no\nmas", True, True),
            # The model's text ends at the first newline: what follows must be the rest.
            (b"modelo: a\nb\nfin: ok\n", False, None),
            (b"modelo: a\nfan: ok\n", False, None),
        ]
        for written, allowed, other in table:
            with self.subTest(written=written):
                expected, otra = cases.closest(case.output, case.choices, written)
                self.assertEqual(expected == written, allowed)
                if allowed:
                    self.assertEqual(otra, other)
        (back,) = cases.parse(cases.render(case))
        self.assertEqual(back.choices, case.choices)
        self.assertEqual(cases.outputs(case.output, case.choices), ([case.output], True))

    def test_render_and_update_keep_them(self):
        (case,) = cases.parse(self.TEXT)
        (back,) = cases.parse(cases.render(case))
        self.assertEqual((back.output, back.choices), (case.output, case.choices))
        # An accepted change keeps each or line after its own line, and the status goes
        # after the last one.
        new = cases.update(self.TEXT, [(case, b"a\nb\nC\nd\n", 1)])
        self.assertIn('     "b\\n"\n  or "B\\n"\n  or ""\n     "C\\n"\n', new)
        self.assertIn('  or ...\nstatus 1\nkind ejercicio\n', new)
        (after,) = cases.parse(new)
        self.assertEqual(len(after.choices), 2)


class Render(unittest.TestCase):
    def test_every_byte_comes_back(self):
        # Every byte, and characters that are not visible ones: C1 controls (U+009B
        # starts a terminal's command), bidirectional and other format characters, the
        # line and paragraph separators, blanks other than the plain one.
        every = bytes(range(256)) + "\x85\x9b\u202e\u2066\u200f\u061c\ufeff\u2028\u2029\xa0\u3000".encode()
        case = cases.Case(name="all", args=[b"a b", b'"', b""], input=every + b"\n\n",
                          output=b"x\n" + every, status=3, kind="ejercicio")
        text = cases.render(case)
        self.assertTrue(all(c == "\n" or c.isprintable() for c in text))
        (back,) = cases.parse(text)
        self.assertEqual((back.name, back.args, back.input, back.output, back.status, back.kind),
                         (case.name, case.args, case.input, case.output, case.status, case.kind))

    def test_layout(self):
        case = cases.Case(name="n", input=b"1\n", output=b"a\n\nb")
        self.assertEqual(cases.render(case),
                         'case n\nin   "1\\n"\nout  "a\\n"\n     "\\n"\n     "b"\n')
        self.assertEqual(cases.render(cases.Case(name="e")), 'case e\nout  ""\n')


class Update(unittest.TestCase):
    def changed(self, text, name, output=None, status=None):
        """The text after the update, checked to hold the new values and every other
        case as it was."""
        found = {c.name: c for c in cases.parse(text)}
        new = cases.update(text, [(found[name], output, status)])
        after = {c.name: c for c in cases.parse(new)}
        if output is not None:
            self.assertEqual(after[name].output, output)
        if status is not None:
            self.assertEqual(after[name].status, status)
        for other in found:
            if other != name:
                self.assertEqual(after[other].spans.keys(), found[other].spans.keys())
                self.assertEqual(cases.render(after[other]), cases.render(found[other]))
        return new

    def diff(self, old, new):
        return sorted(line for line in difflib.ndiff(old.split("\n"), new.split("\n"))
                      if line[:1] in "+-")

    def test_outputs(self):
        prompt = "Dame un número: ".encode()
        table = [
            # (case, new output, the lines removed and added)
            ("first", prompt * 3 + b"La suma es: 9",
             ['-      "Dame un número: La suma es: 8"', '+      "Dame un número: La suma es: 9"']),
            ("first", b"Dame: " + prompt * 3 + b"La suma es: 8",
             ['+ out  "Dame: "', '- out  "Dame un número: "', '+      "Dame un número: "']),
            ("first", prompt * 2 + b"La suma es: 8",
             ['-      "Dame un número: La suma es: 8"', '+      "La suma es: 8"']),
            # The comment among the lines that go stays, before the new ones.
            ("first", b"",
             ['- out  "Dame un número: "', '-      "Dame un número: "',
              '-      "Dame un número: La suma es: 8"', '+ out  ""']),
            ("second", b"a\nb\nc\nd\n", ['+      "d\\n"']),
            ("second", b"a\nb\nC\n", ['-      "c\\n"', '+      "C\\n"']),
            # The strings that share a line stay together.
            ("second", b"z\na\nb\nc\n",
             ['- out  "a\\n" "b\\n"', '+ out  "z\\n"', '+      "a\\n" "b\\n"']),
            # The kept last line takes the keyword.
            ("second", b"c\n", ['- out  "a\\n" "b\\n"', '-      "c\\n"', '+ out  "c\\n"']),
        ]
        for name, output, lines in table:
            with self.subTest(name=name, output=output):
                new = self.changed(FILE, name, output)
                self.assertEqual(self.diff(FILE, new), sorted(lines))

    def test_out_empty_becomes_text(self):
        text = 'case a\nout  ""\nkind extra\n'
        self.assertEqual(self.changed(text, "a", b"x\ny"),
                         'case a\nout  "x\\n"\n     "y"\nkind extra\n')

    def test_status(self):
        table = [
            # (case, new output or None, new status, the lines removed and added)
            ("first", None, 1, ["+ status 1"]),
            ("second", None, 0, ["- status 2"]),
            ("second", None, 5, ["- status 2", "+ status 5"]),
            ("second", b"a\nb\nc\nd\n", 0, ['+      "d\\n"', "- status 2"]),
        ]
        for name, output, status, lines in table:
            with self.subTest(name=name, status=status):
                new = self.changed(FILE, name, output, status)
                self.assertEqual(self.diff(FILE, new), sorted(lines))
        # A new status line follows the out field, even when that field changes too.
        new = self.changed(FILE, "first", "Dame un número: La suma es: 8".encode(), 1)
        self.assertIn('"La suma es: 8"\nstatus 1\n\ncase second', new)

    def test_several_cases_at_once_and_nothing_else(self):
        found = cases.parse(FILE)
        new = cases.update(FILE, [(found[0], None, None), (found[1], b"a\nb\nc\n", 2)])
        self.assertEqual(new, FILE)
        new = cases.update(FILE, [(found[0], b"1", 4), (found[1], b"2", 0)])
        self.assertEqual([(c.output, c.status) for c in cases.parse(new)], [(b"1", 4), (b"2", 0)])
        self.assertTrue(new.startswith("# Sums until a zero.\ncase first\n"))

    def test_update_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "x.cases")
            with open(path, "w", encoding="utf-8") as f:
                f.write(FILE)
            (first, _) = cases.load(path)
            cases.update_file(path, [(first, b"no", None)])
            self.assertEqual([c.output for c in cases.load(path)], [b"no", b"a\nb\nc\n"])
            self.assertEqual(os.listdir(folder), ["x.cases"])


BAD = '# kept\ncase a\nout "old\\n"\nkind extra\n\ncase b\nout "new\\n"\nkind extra\n'


class Accept(unittest.TestCase):
    """The transcript runner's --actual and --accept, on two files of which one fails."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        os.mkdir(os.path.join(self.folder, "bin"))
        for name, output in (("good", "same"), ("bad", "new")):
            program = os.path.join(self.folder, "bin", name)
            with open(program, "w") as f:
                f.write(f"#!/bin/sh\nprintf '{output}\\n'\n")
            os.chmod(program, 0o755)
        self.files = {}
        for name, text in (("good", 'case a\nout "same\\n"\nkind ejercicio\n'),
                           ("bad", BAD)):
            self.files[name] = os.path.join(self.folder, name + ".cases")
            with open(self.files[name], "w") as f:
                f.write(text)

    def run_cases(self, *options):
        runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "transcripts.py")
        return subprocess.run([sys.executable, runner, "--bin", os.path.join(self.folder, "bin"),
                               *options, self.files["good"], self.files["bad"]],
                              capture_output=True, text=True)

    def contents(self, path):
        with open(path) as f:
            return f.read()

    def test_actual_holds_only_the_failing_file_updated(self):
        actual = os.path.join(self.folder, "actual")
        os.mkdir(actual)
        with open(os.path.join(actual, "good.cases"), "w") as f:
            f.write("stale")
        r = self.run_cases("--actual", actual)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertEqual(os.listdir(actual), ["bad.cases"])
        self.assertEqual(self.contents(os.path.join(actual, "bad.cases")),
                         BAD.replace("old", "new"))
        self.assertEqual(self.contents(self.files["bad"]), BAD)

    def test_accept_rewrites_only_the_failing_case(self):
        good = self.contents(self.files["good"])
        stamp = os.stat(self.files["good"]).st_mtime_ns
        self.assertEqual(self.run_cases("--accept").returncode, 1)
        self.assertEqual(self.contents(self.files["bad"]), BAD.replace("old", "new"))
        self.assertEqual(self.contents(self.files["good"]), good)
        self.assertEqual(os.stat(self.files["good"]).st_mtime_ns, stamp)
        self.assertEqual(self.run_cases().returncode, 0)

    def test_a_malformed_file_is_named_and_the_next_still_runs(self):
        with open(self.files["good"], "w") as f:
            f.write('case a\nout "\\x1"\n')
        r = self.run_cases("--accept")
        self.assertEqual(r.returncode, 2)
        self.assertIn(f"error: {self.files['good']}:2: \\x va seguido de dos cifras hexadecimales", r.stdout)
        self.assertNotIn("Traceback", r.stdout + r.stderr)
        self.assertEqual(self.contents(self.files["bad"]), BAD.replace("old", "new"))

    def test_a_case_without_kind_fails(self):
        with open(self.files["good"], "w") as f:
            f.write('case a\nout "same\\n"\n')
        r = self.run_cases()
        self.assertIn("FAIL good: a", r.stdout)
        self.assertIn("no kind", r.stdout)


if __name__ == "__main__":
    unittest.main()
