#!/usr/bin/env python3
"""The ejercicios launcher as a user meets it: from the build tree, from an installed
tree that was moved, and through ./run in a checkout with nothing built."""

import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

OPTIONS = None  # --build, --source, --cmake


def run(args, stdin=b"", env=None, stdout=subprocess.PIPE, argv0=None):
    return subprocess.run(args, input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          env=env, executable=argv0, timeout=60)


class Tree(unittest.TestCase):
    """The launcher of the build tree."""

    @classmethod
    def setUpClass(cls):
        cls.build = pathlib.Path(OPTIONS.build)
        cls.launcher = cls.build / "bin" / "ejercicios"
        cls.listing = json.loads((cls.build / "programs.json").read_text(encoding="utf-8"))
        cls.programs = cls.listing["programs"]

    def test_lists_every_program_under_its_group(self):
        r = run([self.launcher])
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.decode().splitlines()
        expected = []
        for p in self.programs:
            if not expected or p["group"] not in expected:
                expected.append(p["group"])
            expected.append(f"{p['name']} {p['description']}")
        shown = [" ".join(line.split()) for line in lines]
        self.assertEqual([s for s in shown if s in expected], expected)

    def test_starts_a_program_as_if_it_ran_alone(self):
        # (program, arguments, standard input); cmdline shows its argument 0 and ends
        # with status 1 when it has fewer than two operands.
        table = [
            ("cmdline", ["3", "4"], b""),
            ("cmdline", [], b""),
            ("totalizer", [], b"5\n7\n0\n"),
            ("noughts", [], b"0 0\n"),
        ]
        for name, args, stdin in table:
            with self.subTest(program=name, args=args):
                direct = run([name] + args, stdin, argv0=self.build / "libexec/ejercicios" / name)
                launched = run([self.launcher, name] + args, stdin)
                self.assertEqual((launched.returncode, launched.stdout, launched.stderr),
                                 (direct.returncode, direct.stdout, direct.stderr))
        self.assertIn(b"\nArgumento 0: cmdline\n", run([self.launcher, "cmdline"]).stdout)

    def test_the_program_takes_the_launchers_place(self):
        # exec, not a child: the process started as the launcher is the program.
        p = subprocess.Popen([self.launcher, "noughts"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE)
        p.stdout.read(1)  # its first prompt: the launcher is done by now
        exe = os.readlink(f"/proc/{p.pid}/exe")
        p.stdin.close()
        p.stdout.read()
        self.assertEqual(p.wait(timeout=60), 0)
        self.assertEqual(exe, str((self.build / "libexec/ejercicios/noughts").resolve()))

    def test_a_write_error_names_the_program(self):
        with open("/dev/full", "wb") as full:
            r = run([self.launcher, "totalizer"], b"0\n", stdout=full)
        self.assertEqual((r.returncode, r.stderr), (1, b"totalizer: error de escritura\n"))
        with open("/dev/full", "wb") as full:
            r = run([self.launcher], stdout=full)
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stderr.endswith(b": error de escritura\n"), r.stderr)

    def test_unknown_names_are_refused_with_the_closest_suggested(self):
        # The same names, one per line, for the learners' tools that ask (--parecidos).
        for typed, suggested in UNKNOWN:
            with self.subTest(typed=typed):
                r = run([self.launcher, typed], argv0=self.launcher)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stderr.decode(), refusal(str(self.launcher), typed, suggested))
                self.assertEqual(r.stdout, b"")
                asked = run([self.launcher, "--parecidos", typed])
                self.assertEqual((asked.returncode, asked.stdout.decode(), asked.stderr),
                                 (0, "".join(f"{name}\n" for name in suggested), b""))

    def test_options(self):
        version = run([self.launcher, "--version"])
        self.assertEqual(version.returncode, 0)
        self.assertEqual(version.stdout.decode().splitlines()[0],
                         f"ejercicios {self.listing['version']}")
        help_ = run([self.launcher, "--help"])
        self.assertEqual(help_.returncode, 0)
        self.assertEqual(run([self.launcher, "-h"]).stdout, help_.stdout)
        for subcommand in ("ejemplo", "comprobar", "grabar"):
            self.assertIn(f"ejercicios {subcommand} [OPCIONES] PROGRAMA", help_.stdout.decode())
        unknown = run([self.launcher, "--verbose"])
        self.assertEqual((unknown.returncode, unknown.stdout), (2, b""))
        self.assertIn("«--verbose»", unknown.stderr.decode())

    def test_manual_page_renders_without_warnings(self):
        if not shutil.which("groff"):
            if os.environ.get("CI"):
                self.fail("CI installs groff (.ci/run)")
            self.skipTest("groff is not installed")
        page = self.build / "share/man/man1/ejercicios.1"
        r = run(["groff", "-man", "-ww", "-Tutf8", page])
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        text = re.sub(r".\x08", "", r.stdout.decode())  # no overstruck bold
        for p in self.programs:
            self.assertIn(p["name"], text)


# A mistyped name and what should be suggested: the names it begins, else the nearest.
# The same table is run against the web page (tests/web/browser.js), which asks this
# same rule built for it.
with open(pathlib.Path(__file__).with_name("typos.json"), encoding="utf-8") as f:
    UNKNOWN = [(row["typed"], row["suggested"]) for row in json.load(f)]


def refusal(command, typed, suggested):
    text = f"{command}: no hay ningún programa llamado «{typed}».\n"
    if suggested:
        names = suggested[0] if len(suggested) == 1 else (
            ", ".join(suggested[:-1]) + " o " + suggested[-1])
        text += f"¿Quisiste decir {names}?\n"
    return text + f"Escribe «{command}» sin argumentos para ver la lista.\n"


class Installed(unittest.TestCase):
    """An installed tree, moved after the install, and trees made up around a copy of
    the launcher."""

    @classmethod
    def setUpClass(cls):
        cls.build = pathlib.Path(OPTIONS.build)
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="launcher_test."))
        # An install writes the build's install_manifest.txt: keep the developer's own.
        cls.manifest = cls.build / "install_manifest.txt"
        if cls.manifest.exists():
            shutil.copy2(cls.manifest, cls.scratch / "manifest.kept")
        installed = cls.scratch / "installed"
        r = run([OPTIONS.cmake, "--install", cls.build, "--prefix", installed])
        if r.returncode != 0:
            raise RuntimeError(r.stdout.decode() + r.stderr.decode())
        cls.root = cls.scratch / "moved"
        installed.rename(cls.root)
        cls.programs = [p["name"] for p in json.loads(
            (cls.build / "programs.json").read_text(encoding="utf-8"))["programs"]]

    @classmethod
    def tearDownClass(cls):
        kept = cls.scratch / "manifest.kept"
        if kept.exists():
            shutil.copy2(kept, cls.manifest)
        else:
            cls.manifest.unlink(missing_ok=True)
        shutil.rmtree(cls.scratch)

    def test_layout(self):
        files = ["bin/ejercicios", "share/ejercicios/programs.json",
                 "share/man/man1/ejercicios.1", "share/bash-completion/completions/ejercicios",
                 "share/doc/ejercicios/README.md", "share/doc/ejercicios/LICENSE",
                 "share/doc/ejercicios/CHANGELOG.md"]
        files += [f"libexec/ejercicios/{name}" for name in self.programs]
        files += [f"share/ejercicios/cases/{name}.cases" for name in self.programs]
        missing = [f for f in files if not (self.root / f).is_file()]
        self.assertEqual(missing, [])
        self.assertFalse(any(p.is_symlink() for p in self.root.rglob("*")))

    def test_a_moved_tree_still_starts_its_programs(self):
        launcher = self.root / "bin/ejercicios"
        r = run([launcher, "cmdline", "3", "4"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.endswith(b"\nArgumento 0: cmdline\nArgumento 1: 3\n"
                                          b"Argumento 2: 4\nLa suma es 7\n"), r.stdout)
        self.assertEqual(run([launcher]).returncode, 0)

    def test_uninstall_leaves_no_file(self):
        prefix = self.scratch / "again"
        manifest = self.scratch / "manifest.txt"
        r = run([OPTIONS.cmake, "--install", self.build, "--prefix", prefix])
        self.assertEqual(r.returncode, 0, r.stderr)
        shutil.copy(self.manifest, manifest)
        r = run([OPTIONS.cmake, f"-DMANIFEST={manifest}", "-P",
                 pathlib.Path(OPTIONS.source) / "cmake/uninstall.cmake"])
        self.assertEqual(r.returncode, 0, r.stderr)
        left = [str(p.relative_to(prefix)) for p in prefix.rglob("*")
                if not p.is_dir() or p.name == "ejercicios"]
        self.assertEqual(left, [])

    def test_completion(self):
        # (words typed so far, the last one being completed) -> what bash offers
        table = [
            (["nou"], {"noughts"}),
            (["gr"], {"greeter", "gridfill", "grabar"}),
            (["--v"], {"--version"}),
            (["comprobar", "so"], {"sorter"}),
            (["cmdline", "x"], set()),
        ]
        script = self.root / "share/bash-completion/completions/ejercicios"
        for words, offered in table:
            with self.subTest(words=words):
                line = " ".join(["ejercicios"] + words)
                r = run(["bash", "-c", f'source "{script}"; COMP_WORDS=({line}); '
                         f'COMP_CWORD={len(words)}; _ejercicios; '
                         'printf "%s\\n" "${COMPREPLY[@]}"'])
                self.assertEqual(set(r.stdout.decode().split()), offered, r.stderr)

    def make_tree(self, name, with_tool):
        """bin/ejercicios alone, and a stand-in for the learners' tool that shows how it
        was started."""
        root = self.scratch / name
        (root / "bin").mkdir(parents=True)
        shutil.copy2(self.build / "bin/ejercicios", root / "bin")
        if with_tool:
            tool = root / "share/ejercicios/learners"
            tool.mkdir(parents=True)
            (tool / "ejercicios.py").write_text(
                "import json, os, sys\n"
                "print(json.dumps([sys.argv[1:], os.environ.get('EJERCICIOS_RAIZ'),\n"
                "                  os.environ.get('PYTHONPATH'), sys.executable]))\n")
        return root

    def test_subcommands_go_to_the_learners_tool(self):
        root = self.make_tree("with-tool", True)
        launcher = root / "bin/ejercicios"
        for args in (["ejemplo", "sorter"], ["comprobar", "sorter", "./mio", "--todo"],
                     ["grabar", "noughts", "partida.cases"]):
            with self.subTest(args=args):
                r = run([launcher] + args)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(json.loads(r.stdout)[:2], [args, str(root)])

    def test_the_systems_python_comes_before_paths(self):
        # A python3 first on PATH (a version manager's shim, say) is not the one started
        # while the system has its own; with neither, the launcher says what is missing.
        root = self.make_tree("python", True)
        launcher = root / "bin/ejercicios"
        shim = self.scratch / "shim"
        shim.mkdir(exist_ok=True)
        (shim / "python3").write_text("#!/bin/sh\necho shim\n")
        (shim / "python3").chmod(0o755)
        r = run([launcher, "ejemplo", "sorter"], env=dict(os.environ, PATH=f"{shim}:{os.environ['PATH']}"))
        if os.access("/usr/bin/python3", os.X_OK):
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(os.path.realpath(json.loads(r.stdout)[3]), os.path.realpath("/usr/bin/python3"))
        else:
            self.assertEqual(r.stdout, b"shim\n")
        if not shutil.which("bwrap"):
            self.skipTest("bubblewrap hides the system's python3 for the last check")
        # /usr/bin hidden, its libraries kept; PATH names an empty folder.
        hidden = [shutil.which("bwrap"), "--ro-bind", "/usr", "/usr", "--tmpfs", "/usr/bin", "--proc", "/proc",
                  "--dev", "/dev", "--ro-bind", str(root), str(root)]
        for link in ("bin", "lib", "lib64", "sbin"):
            if os.path.islink("/" + link):
                hidden += ["--symlink", os.readlink("/" + link), "/" + link]
        r = run(hidden + ["--", launcher, "ejemplo", "sorter"], env=dict(os.environ, PATH="/nada"))
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("necesita python3", r.stderr.decode())

    def test_the_tools_package_folder_leads_the_users_pythonpath(self):
        root = self.make_tree("pythonpath", True)
        tools = str(root / "share/ejercicios")
        # the user's PYTHONPATH (None: unset) -> what the tool's has after the package's folder
        table = [(None, ""), ("", ""), ("/mis/modulos", ":/mis/modulos"), ("/a:/b c", ":/a:/b c")]
        for previous, after in table:
            with self.subTest(previous=previous):
                env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
                if previous is not None:
                    env["PYTHONPATH"] = previous
                r = run([root / "bin/ejercicios", "ejemplo", "sorter"], env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(json.loads(r.stdout)[2], tools + after)

    def test_what_is_not_installed_is_said(self):
        launcher = self.make_tree("bare", False) / "bin/ejercicios"
        r = run([launcher, "noughts"])
        self.assertEqual(r.returncode, 127)
        self.assertIn("libexec/ejercicios/noughts", r.stderr.decode())
        r = run([launcher, "ejemplo", "noughts"])
        self.assertEqual(r.returncode, 2)
        self.assertIn("share/ejercicios/learners/ejercicios.py", r.stderr.decode())


class RunScript(unittest.TestCase):
    """./run in a checkout that holds just the script and the program list."""

    def checkout(self, launcher=None):
        top = pathlib.Path(tempfile.mkdtemp(prefix="run_test."))
        self.addCleanup(shutil.rmtree, top)
        source = pathlib.Path(OPTIONS.source)
        (top / "src").mkdir()
        shutil.copy2(source / "run", top)
        shutil.copy2(source / "src/CMakeLists.txt", top / "src")
        if launcher:
            (top / "build/release/bin").mkdir(parents=True)
            (top / "build/release/bin/ejercicios").symlink_to(launcher)
        return top

    def built_files(self, top):
        return sorted(str(p.relative_to(top)) for p in top.rglob("*")
                      if p.is_file() and not p.is_symlink()
                      and p.name not in ("run", "CMakeLists.txt"))

    def test_refuses_an_unknown_name_before_building_the_programs(self):
        # The launcher answers, by its own rule; nothing else gets built.
        top = self.checkout(pathlib.Path(OPTIONS.build) / "bin/ejercicios")
        for typed, suggested in UNKNOWN:
            with self.subTest(typed=typed):
                r = subprocess.run(["./run", typed], cwd=top, capture_output=True, timeout=60)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stderr.decode(), refusal("./run", typed, suggested))
        self.assertEqual(self.built_files(top), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--cmake", default="cmake")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
