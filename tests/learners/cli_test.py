#!/usr/bin/env python3
"""The learners' tools' command line, run through bin/ejercicios on the build tree: a
table of command lines with their status and what they must say (options wherever
they stand, `--`, checked numbers, every kind of name that is not a program), the one
grammar shown alike by each --help, `ejercicios --help`, the manual page, the README
and the completion, and the tools' own write errors and signals."""

import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import tools_test

def ejercicios(*args, cwd=None, stdout=subprocess.PIPE):
    r = subprocess.run([tools_test.OPCIONES.launcher, *args], stdout=stdout, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, cwd=cwd, timeout=120,
                       env=dict(os.environ, COLUMNS=tools_test.ANCHO))
    salida = r.stdout.decode("utf-8", "replace") if r.stdout is not None else ""
    return r.returncode, salida, r.stderr.decode("utf-8", "replace")


def gramatica():
    with open(os.path.join(tools_test.OPCIONES.source, "learners", "gramatica", "ordenes.json"), encoding="utf-8") as f:
        return json.load(f)


def usos():
    """Every usage line: the launcher's, then each tool's."""
    g = gramatica()
    return [f"ejercicios {g['lanzador']}"] + [f"ejercicios {o['nombre']} {u}"
                                              for o in g["ordenes"] for u in o["usos"]]


class Scratch(unittest.TestCase):
    """A folder of things that are not programs, beside one that is."""

    @classmethod
    def setUpClass(cls):
        cls.carpeta = tempfile.mkdtemp(prefix="cli_test.")
        d = cls.carpeta
        sorter = tools_test.solucion("c", "sorter")
        os.mkdir(os.path.join(d, "carpeta"))
        shutil.copy(sorter, os.path.join(d, "a.out"))
        shutil.copy(sorter, os.path.join(d, "sin_permiso"))
        os.chmod(os.path.join(d, "sin_permiso"), 0o644)
        shutil.copy(os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", "sorter.c"), d)
        shutil.copy(os.path.join(d, "sorter.c"), os.path.join(d, "ejecutable.c"))
        with open(sorter, "rb") as f:
            elf = bytearray(f.read())
        propia = struct.unpack("<H", elf[18:20])[0]
        elf[18:20] = struct.pack("<H", 183 if propia != 183 else 62)
        for nombre, datos in [("otro_procesador", bytes(elf)), ("sin_shebang", b"echo hola\n"),
                              ("crlf", b"#!/bin/sh\r\necho hola\n"), ("vacio", b""),
                              ("windows.exe", b"MZ\x90\0\3\0\0\0"),
                              ("interprete", b"#!/no/hay/python\nprint(1)\n"),
                              ("ejecutable.c", None),
                              # A teacher's case whose argument holds a NUL, which no argument can.
                              ("nul.cases", b'case a\nargs "a\\0b"\nout ""\nkind ejercicio\n')]:
            ruta = os.path.join(d, nombre)
            if datos is not None:
                with open(ruta, "wb") as f:
                    f.write(datos)
            os.chmod(ruta, 0o755)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.carpeta)


class CommandLines(Scratch):
    def table(self):
        sorter, cmdline, multiples = (tools_test.solucion("c", n) for n in ("sorter", "cmdline", "multiples"))
        d = self.carpeta
        # (command line, status, a fragment of standard output or error)
        return [
            # Options after the executable are options: --todo adds the extra cases
            # (plain C fails three of them), --aleatorio its two dialogues.
            (["comprobar", "multiples", multiples, "--todo", "--aleatorio", "2"], 1,
             "multiples: fallan 3 de 8 diálogos."),
            (["comprobar", sorter, "--json", "sorter"], 2, "no hay ningún programa llamado"),
            (["comprobar", "sorter", sorter, "--json"], 0, '"passed": true'),
            # --varios is an option wherever it stands: every operand is an executable.
            (["comprobar", "cmdline", cmdline, "3", "--varios"], 2,
             "no se puede comprobar: no encuentro el ejecutable «3»"),
            (["comprobar", "cmdline", cmdline, "3", "--varios"], 2,
             "cmdline: 2 entregas; pasan 1 y no se puede comprobar 1."),
            # After --, every word is the learner's, --varios too.
            (["comprobar", "cmdline", cmdline, "--", "3", "--varios"], 1,
             "│ Argumento·2:·--varios↵"),
            (["comprobar", "sorter", sorter, "3"], 2, "sobra «3»: los argumentos del programa van tras «--»"),
            (["comprobar", "sorter", sorter, "-5"], 2, "sobra «-5»"),
            (["comprobar", "sorter", sorter, "--rapido"], 2,
             "no conozco la opción «--rapido»; si es un argumento de tu programa, ponlo tras «--»"),
            (["comprobar", "sorter", sorter, "--tod"], 2, "no conozco la opción «--tod»"),
            (["comprobar", "sorter", sorter, "--json=1"], 2, "--json no lleva valor"),
            (["comprobar", "sorter", sorter, "--semilla"], 2, "--semilla necesita un valor"),
            (["comprobar", "--varios", "sorter", sorter, "--", "x"], 2, "con --varios cada nombre"),
            (["ejemplo", "sorter", "--", "descendente"], 2, "ejemplo no ejecuta ninguno"),
            (["ejemplo", "sorter", "descendente", "--todo"], 0, "── descendente (ejercicio) ──"),
            (["ejemplo", "--help", "sorter", "nada"], 0, "uso: ejercicios ejemplo"),
            (["grabar", "--tipo", "otro", "sorter"], 2, "--tipo es ejercicio o extra, no «otro»"),
            (["grabar", "sorter", "a.cases", "--nombre"], 2, "--nombre necesita un valor"),
        ] + [
            (mandato, 2, "nul.cases:2: un argumento no puede llevar el byte NUL")
            for mandato in (["comprobar", "--casos", "nul.cases", "/bin/cat"], ["ejemplo", "--casos", "nul.cases"])
        ] + [
            (["comprobar", "--aleatorio", n, "sorter", sorter], 2,
             f"--aleatorio necesita un número entero de 1 a 100000, no «{n}»")
            for n in ["0", "-1", "1.5", "x", "", "100001", "1_0"]
        ] + [
            (["comprobar", "sorter", sorter, "--tiempo", t], 2,
             f"--tiempo necesita un número de segundos de 0.01 a 600, no «{t}»")
            for t in ["nan", "inf", "0", "-1", "x", "1e3", "601", "0.001"]
        ] + [
            (["comprobar", "--tiempo", "0,5", "sorter", sorter], 2, "los decimales se escriben con punto"),
            (["comprobar", "--tiempo", "0.5", "sorter", sorter], 0, "como se esperaba"),
        ] + [
            # What is not a program, each said as what it is.
            (["comprobar", "sorter", os.path.join(d, nombre)], 2, texto) for nombre, texto in [
                ("carpeta", "es una carpeta, no un programa"),
                ("sin_permiso", "no tiene permiso de ejecución (chmod +x"),
                ("sin_shebang", "es un texto sin la línea «#!» del principio"),
                ("crlf", "su primera línea termina con un retorno de carro"),
                ("interprete", "su línea «#!» pide /no/hay/python, que no está instalado"),
                ("otro_procesador", "es un programa para otro procesador"),
                ("windows.exe", "es un programa de Windows"),
                ("vacio", "está vacío"),
                ("no_existe", "no encuentro el ejecutable"),
            ]
        ]

    def test_table(self):
        for args, estado, texto in self.table():
            with self.subTest(args=args):
                obtenido, salida, errores = ejercicios(*args, cwd=self.carpeta)
                self.assertEqual(obtenido, estado, salida + errores)
                self.assertIn(texto, salida + errores)
                self.assertNotIn("Traceback", errores)
                self.assertNotRegex(errores, r"usage:|\bargument\b|expected|invalid|unrecognized")

    def test_a_bare_name_from_this_folder(self):
        estado, _, errores = ejercicios("comprobar", "sorter", "a.out", cwd=self.carpeta)
        self.assertEqual(estado, 2)
        self.assertIn("¿querías decir ./a.out?", errores)
        # What is not a program says what it is, even without its ./
        estado, _, errores = ejercicios("comprobar", "sorter", "carpeta", cwd=self.carpeta)
        self.assertIn("«carpeta» es una carpeta", errores)
        self.assertEqual(ejercicios("comprobar", "sorter", "./a.out", cwd=self.carpeta)[0], 0)

    def test_a_class_goes_on_past_what_is_not_a_program(self):
        malos = ["carpeta", "sin_permiso", "sin_shebang", "vacio"]
        estado, salida, _ = ejercicios("comprobar", "--varios", "sorter", "./a.out",
                                       *[f"./{m}" for m in malos], "./a.out", cwd=self.carpeta)
        self.assertEqual(estado, 2)
        filas = salida.splitlines()[3:9]  # the table's rows, after its titles
        self.assertEqual(filas[0], filas[-1])
        # Named without the folder they share.
        self.assertEqual(filas[0].split(), ["a.out", "—", "3/3"])
        for fila, malo in zip(filas[1:5], malos):
            self.assertTrue(fila.startswith(f"{malo} "), fila)
            self.assertIn(f"no se puede comprobar: «./{malo}» ", fila)


class OneGrammar(unittest.TestCase):
    def test_every_text_shows_the_same_usage(self):
        lineas = usos()
        g = gramatica()
        for o in g["ordenes"]:
            with self.subTest(ayuda=o["nombre"]):
                estado, salida, _ = ejercicios(o["nombre"], "--help")
                self.assertEqual(estado, 0)
                propias = [l for l in lineas if l.startswith(f"ejercicios {o['nombre']} ")]
                self.assertEqual([l[5:] for l in salida.splitlines()[:len(propias)]], propias)
                for opcion in o["opciones"] + g["comunes"]:
                    self.assertRegex(salida, rf"\n  (-h, )?{opcion['nombre']}\b")
        with self.subTest("ejercicios --help"):
            r = subprocess.run(["ejercicios", "--help"], executable=tools_test.OPCIONES.launcher,
                               capture_output=True, text=True)
            self.assertEqual([l[5:] for l in r.stdout.splitlines()[:len(lineas)]], lineas)
        with self.subTest("man"):
            if not shutil.which("groff"):
                if os.environ.get("CI"):
                    self.fail("CI installs groff (.ci/run)")
                self.skipTest("groff is not installed")
            pagina = os.path.join(tools_test.OPCIONES.build, "share", "man", "man1", "ejercicios.1")
            r = subprocess.run(["groff", "-man", "-Tutf8", "-rLL=200n", pagina],
                               capture_output=True, text=True)
            texto = re.sub(r".\x08", "", r.stdout)
            sinopsis = texto.split("SINOPSIS\n", 1)[1].split("\n\n", 1)[0]
            self.assertEqual([l.strip() for l in sinopsis.splitlines()][:len(lineas)], lineas)
            for o in g["ordenes"]:
                for opcion in o["opciones"]:
                    self.assertIn(opcion["nombre"], texto.split(f"ejercicios {o['nombre']}\n", 1)[1])
        with self.subTest("README"):
            with open(os.path.join(tools_test.OPCIONES.source, "README.md"), encoding="utf-8") as f:
                readme = f.read()
            # The usage lines are the README's plain code blocks (examples are sh).
            planos, dentro = [], None
            for linea in readme.splitlines():
                if linea.startswith("```"):
                    dentro = None if dentro is not None else linea[3:]
                elif dentro == "" and linea.startswith("ejercicios"):
                    planos.append(linea)
            self.assertEqual(planos, lineas)

    def test_completion(self):
        script = os.path.join(tools_test.OPCIONES.build, "share", "bash-completion", "completions", "ejercicios")
        for palabras, ofrecido in [
            (["comprobar", "--al"], {"--aleatorio"}),
            (["comprobar", "--ai"], {"--aislado"}),
            (["comprobar", "sorter", "./x", "--v"], {"--varios"}),
            (["grabar", "--t"], {"--tipo"}),
            (["grabar", "--tipo", "e"], {"ejercicio", "extra"}),
            (["comprobar", "--tiempo", "so"], set()),           # the value of --tiempo
            (["comprobar", "--tiempo", "3", "so"], {"sorter"}),
            (["ejemplo", "--todo", "sorter", "ne"], {"negativos"}),
            (["ejemplo", "sorter", "descendente", "re"], {"repetidos"}),
            (["comprobar", "sorter", "./x", "--", "--v"], set()),  # the learner's arguments
        ]:
            with self.subTest(palabras=palabras):
                linea = " ".join(["ejercicios"] + palabras)
                r = subprocess.run(["bash", "-c", f'source "{script}"; COMP_WORDS=({linea}); '
                                    f'COMP_CWORD={len(palabras)}; _ejercicios; '
                                    'printf "%s\\n" "${COMPREPLY[@]}"'], capture_output=True, text=True)
                self.assertEqual(set(r.stdout.split()), ofrecido, r.stderr)


class InternalErrors(unittest.TestCase):
    def test_a_fault_of_the_tools_is_one_line_unless_asked(self):
        # An installation whose program list lacks a field: the tools fail, not the request.
        with tempfile.TemporaryDirectory() as raiz:
            os.makedirs(os.path.join(raiz, "share", "ejercicios"))
            with open(os.path.join(raiz, "share", "ejercicios", "programs.json"), "w") as f:
                json.dump({"programs": [{"name": "sorter"}]}, f)
            # The tools' own entry, which takes the root from the environment as the launcher gives it.
            entrada = os.path.join(tools_test.OPCIONES.build, "share", "ejercicios", "learners", "ejercicios.py")
            for depurar, traza in (({}, False), ({"EJERCICIOS_DEPURAR": "1"}, True)):
                with self.subTest(depurar=depurar):
                    r = subprocess.run([sys.executable, entrada, "ejemplo", "sorter"], capture_output=True,
                                       text=True, stdin=subprocess.DEVNULL, timeout=120,
                                       env={**os.environ, "EJERCICIOS_RAIZ": raiz, **depurar})
                    self.assertEqual((r.returncode, r.stdout), (2, ""), r.stderr)
                    primera, *resto = r.stderr.splitlines()
                    self.assertRegex(primera, r"^ejercicios ejemplo: error interno \(KeyError en raiz\.py:\d+\); "
                                     r"avisa a quien mantiene .*, con la orden que lo produjo "
                                     r"\(con EJERCICIOS_DEPURAR=1 delante se ven los detalles\)$")
                    self.assertEqual(bool(resto), traza)
                    self.assertEqual("Traceback" in r.stderr, traza)


def descendientes(pid):
    """Every process below pid, from /proc."""
    hijos = {}
    for entrada in os.listdir("/proc"):
        if entrada.isdigit():
            try:
                with open(f"/proc/{entrada}/stat") as f:
                    padre = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            hijos.setdefault(padre, []).append(int(entrada))
    todos, pendientes = set(), [pid]
    while pendientes:
        for h in hijos.get(pendientes.pop(), []):
            todos.add(h)
            pendientes.append(h)
    return todos


def vivo(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class OwnOutputAndSignals(unittest.TestCase):
    def test_write_errors(self):
        json_sorter = ["comprobar", "--json", "sorter", tools_test.solucion("c", "sorter")]
        for args in (["ejemplo", "--todo", "greeter"], json_sorter, ["comprobar", "--help"]):
            orden = args[0]
            with self.subTest(args=args, salida="/dev/full"):
                with open("/dev/full", "wb") as lleno:
                    estado, _, errores = ejercicios(*args, stdout=lleno)
                self.assertEqual((estado, errores), (1, f"ejercicios {orden}: error de escritura\n"))
            with self.subTest(args=args, salida="closed"):
                r = subprocess.run([tools_test.OPCIONES.launcher, *args], stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, preexec_fn=lambda: os.close(1), timeout=120)
                self.assertEqual((r.returncode, r.stderr.decode()), (1, f"ejercicios {orden}: error de escritura\n"))
        # A closed pipe ends it as it ends the programs: by SIGPIPE, with nothing said.
        leer, escribir = os.pipe()
        os.close(leer)
        r = subprocess.run([tools_test.OPCIONES.launcher, "ejemplo", "--todo", "sorter"], stdout=escribir,
                           stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=120)
        os.close(escribir)
        self.assertEqual((r.returncode, r.stderr), (-signal.SIGPIPE, b""))

    def test_sighup_and_sigterm_end_the_runs(self):
        for senal in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(senal=senal.name):
                proceso = subprocess.Popen(
                    [tools_test.OPCIONES.launcher, "comprobar", "--tiempo", "60", "totalizer",
                     tools_test.solucion("faulty", "totalizer_endless")],
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                # Wait until its runs have started, then signal it.
                vistos = set()
                for _ in range(200):
                    vistos |= descendientes(proceso.pid)
                    if len(vistos) >= 3:
                        break
                    time.sleep(0.05)
                vistos |= descendientes(proceso.pid)
                self.assertTrue(vistos)
                proceso.send_signal(senal)
                salida, errores = proceso.communicate(timeout=30)
                self.assertEqual(proceso.returncode, 128 + senal, errores)
                self.assertNotIn(b"Traceback", errores)
                for _ in range(100):  # the runs are killed; reaping them may take a moment
                    if not any(vivo(p) for p in vistos):
                        break
                    time.sleep(0.05)
                self.assertEqual([p for p in vistos if vivo(p)], [])


if __name__ == "__main__":
    tools_test.main()  # its options (--launcher, --build, ...) are this test's too
