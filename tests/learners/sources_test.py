#!/usr/bin/env python3
"""comprobar given sources, run through bin/ejercicios on the build tree: every plain C
solution passes as its source; a source that does not compile gets its own verdict
with its first error; the warnings that explain a wrong dialogue stand beside each
failing one, and nowhere when all pass; C++ and Python sources; a missing compiler
named by its Debian package; the compiler in Spanish where it can be; and the builds'
folder gone at the end, even when the checker is ended by SIGTERM."""

import concurrent.futures
import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from unittest import mock

import tools_test


def ejercicios(*args, env=None, cwd=None):
    # A wide time limit: a machine busy with the other tests gives no false failure.
    args = [args[0], "--tiempo", "20", *args[1:]] if args[0] == "comprobar" else args
    r = subprocess.run([tools_test.OPCIONES.launcher, *args], capture_output=True, stdin=subprocess.DEVNULL,
                       env=env, cwd=cwd, timeout=300)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def solucion(programa):
    return os.path.join(tools_test.OPCIONES.source, "tests", "learners", "c", f"{programa}.c")


def variante(carpeta, programa, de, a):
    """A plain solution with the text `de` (there once) replaced by `a`, saved as
    PROGRAMA.c in a folder of its own under `carpeta`."""
    with open(solucion(programa), encoding="utf-8") as f:
        texto = f.read()
    assert texto.count(de) == 1, f"{programa}.c must hold {de!r} once"
    destino = tempfile.mkdtemp(dir=carpeta)
    ruta = os.path.join(destino, f"{programa}.c")
    with open(ruta, "w", encoding="utf-8") as f:
        f.write(texto.replace(de, a))
    return ruta


def bloques(salida):
    """The report of each failing dialogue: from its «✗» line to the blank line after it."""
    return [b for b in salida.split("\n\n") if b.startswith("✗ ")]


def espanol_instalado():
    """GCC's Spanish translations and a Spanish UTF-8 locale, as the checker looks for them."""
    if not glob.glob("/usr/share/locale/es/LC_MESSAGES/gcc*.mo"):
        return False
    nombres = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    return any(n.startswith("es_") and n.lower().endswith((".utf8", ".utf-8")) for n in nombres)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.carpeta = tempfile.mkdtemp(prefix="sources_test.")
        self.addCleanup(shutil.rmtree, self.carpeta)

    def escribir(self, nombre, texto, modo=0o644):
        ruta = os.path.join(self.carpeta, nombre)
        with open(ruta, "w", encoding="utf-8") as f:
            f.write(texto)
        os.chmod(ruta, modo)
        return ruta


class PlainSolutions(unittest.TestCase):
    def test_every_plain_solution_passes_as_its_source(self):
        with open(os.path.join(tools_test.OPCIONES.build, "share", "ejercicios", "programs.json"), encoding="utf-8") as f:
            nombres = [p["name"] for p in json.load(f)["programs"]]
        # Each check runs its own dialogues at once: a few checks at a time fill the machine.
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as hilos:
            hechos = dict(zip(nombres, hilos.map(lambda n: ejercicios("comprobar", n, solucion(n)), nombres)))
        for nombre, (estado, salida, errores) in hechos.items():
            with self.subTest(programa=nombre):
                self.assertEqual(estado, 0, salida + errores)
                self.assertIn("como se esperaba", salida)
                self.assertNotIn("Aviso del compilador", salida)


class Faults(Scratch):
    # (program, text replaced, by what, the hint each failing dialogue's report must hold
    # after its file's name)
    AVISOS = [
        # scanf given the variable's value: it writes wherever that value points.
        ("intake", "&numero3)", "numero3)",
         ":6: «%d» necesita la dirección de la variable y recibe su valor (int): ¿falta «&» en scanf?"),
        ("radius", "es %.3f", "es %.3d", ":8: «%.3d» es para int y su argumento es double: "
         "¿es ese el formato de su tipo?"),
        ("totalizer", "suma = 0;", "suma;", ":7: «suma» se usa antes de tener un valor"),
    ]

    def test_a_warning_that_explains_the_fault_stands_beside_each_failing_dialogue(self):
        for programa, de, a, aviso in self.AVISOS:
            with self.subTest(programa=programa):
                fuente = variante(self.carpeta, programa, de, a)
                estado, salida, errores = ejercicios("comprobar", programa, fuente)
                self.assertEqual(estado, 1, salida + errores)
                fallos = bloques(salida)
                self.assertTrue(fallos, salida)
                for bloque in fallos:
                    self.assertIn(f"  Aviso del compilador: {fuente}{aviso}", bloque.splitlines())
                self.assertRegex(salida.splitlines()[-1], rf"^{programa}: fallan? \d+ de \d+ diálogos?\.$")

    def test_the_json_report_carries_the_hints_of_a_failing_source(self):
        programa, de, a, aviso = self.AVISOS[0]
        fuente = variante(self.carpeta, programa, de, a)
        estado, salida, _ = ejercicios("comprobar", "--json", programa, fuente)
        self.assertEqual(estado, 1)
        informe = json.loads(salida)
        self.assertEqual((informe["passed"], informe["compiled"]), (False, True))
        self.assertIn(fuente + aviso, informe["compiler_warnings"])

    def test_no_warning_shows_when_every_dialogue_passes(self):
        fuente = variante(self.carpeta, "sorter", 'scanf("%d", &valores[i]);',
                          'scanf("%d", &valores[i]);\n        if (i == 9);')
        estado, salida, errores = ejercicios("comprobar", "sorter", fuente)
        self.assertEqual(estado, 0, salida + errores)
        self.assertNotIn("Aviso", salida)

    def test_a_source_that_does_not_compile_is_its_own_verdict(self):
        fuente = variante(self.carpeta, "sorter", 'scanf("%d", &valores[i]);', 'scanf("%d", &valores[i])')
        estado, salida, errores = ejercicios("comprobar", "sorter", fuente)
        self.assertEqual(estado, 1, salida + errores)
        lineas = salida.splitlines()
        k = lineas.index(f"✗ {fuente} no compila. Lo primero que dice el compilador:")
        # The error where it is, its source line and a caret under the place.
        self.assertRegex(lineas[k + 1], rf"^  │ {fuente}:[78]:\d+: error: ")
        self.assertRegex(lineas[k + 2], r"^  │  [78] \| .*scanf")
        self.assertRegex(lineas[k + 3], r"^  │    \| +\^$")
        self.assertEqual(lineas[-1], f"sorter: {fuente} no compila.")
        self.assertNotIn("diálogo", salida.split("\n", 2)[2])  # no dialogue was run
        estado, salida, _ = ejercicios("comprobar", "--json", "sorter", fuente)
        self.assertEqual(estado, 1)
        informe = json.loads(salida)
        self.assertEqual((informe["passed"], informe["compiled"]), (False, False))
        self.assertRegex(informe["compiler_errors"][0], rf"^{fuente}:[78]:\d+: error: ")

    def test_the_caret_stands_under_the_error_past_a_tab_and_escaped_characters(self):
        fuente = self.escribir("caret.c", 'int main(void) {\n\tchar *s = "\u00e9\u202e"; x = 1;\n}\n')
        _, salida, _ = ejercicios("comprobar", "sorter", fuente)
        lineas = salida.splitlines()
        k = next(k for k, l in enumerate(lineas) if "error:" in l)
        codigo, caret = lineas[k + 1], lineas[k + 2]
        self.assertIn("\\xe2\\x80\\xae", codigo)
        self.assertEqual(caret.index("^"), codigo.index("x = 1"), salida)

    def test_what_the_linker_says_is_shown_as_it_comes(self):
        fuente = variante(self.carpeta, "greeter", 'printf("\\nhola\\n")', "saludar()")
        estado, salida, _ = ejercicios("comprobar", "greeter", fuente)
        self.assertEqual(estado, 1)
        self.assertIn("no compila", salida)
        self.assertRegex(salida, r"  │ .*saludar")

    def test_a_name_that_could_forge_a_line_is_escaped(self):
        destino = os.path.join(self.carpeta, "a\nb.c")
        shutil.copy(variante(self.carpeta, "sorter", 'scanf("%d", &valores[i]);', "x"), destino)
        estado, salida, _ = ejercicios("comprobar", "sorter", destino)
        self.assertEqual(estado, 1)
        self.assertIn("a\\nb.c no compila.", salida)
        self.assertRegex(salida, r"  │ \S*a\\nb\.c:\d+:\d+: error: ")
        self.assertNotIn("a\nb.c", salida)


GREETER_PY = """print("\\nIntroduce un número entero: ")
veces = int(input())
for _ in range(veces):
    print("\\nhola")
"""
GREETER_CPP = """#include <iostream>

int main() {
    int veces = 0;
    std::cout << "\\nIntroduce un número entero: \\n";
    std::cin >> veces;
    for (int i = 0; i < veces; i++) std::cout << "\\nhola\\n";
}
"""


class OtherLanguages(Scratch):
    def test_table(self):
        # (file, its text, its mode, status, what the report says)
        for nombre, texto, modo, estado, dice in [
            ("greeter.py", GREETER_PY, 0o644, 0, "greeter: los 5 diálogos como se esperaba."),
            ("holla.py", GREETER_PY.replace("hola", "holla"), 0o644, 1, "greeter: fallan 2 de 5 diálogos."),
            # With its #! line and the execute permission it is the program it says.
            ("propio.py", "#!/usr/bin/env python3\n" + GREETER_PY, 0o755, 0, "como se esperaba"),
            # Executable but without its #! line: python3 runs it all the same.
            ("sin_linea.py", GREETER_PY, 0o755, 0, "como se esperaba"),
            ("greeter.cpp", GREETER_CPP, 0o644, 0, "greeter: los 5 diálogos como se esperaba."),
            ("greeter.cc", GREETER_CPP.replace("<< \"\\nhola", "<< \"hola"), 0o644, 1, "fallan 2 de 5"),
            # An extension's case says nothing to the checker, but for GCC's .C, which is C++.
            ("A.CC", GREETER_CPP, 0o644, 0, "greeter: los 5 diálogos como se esperaba."),
            ("X.C", GREETER_CPP, 0o644, 0, "greeter: los 5 diálogos como se esperaba."),
            ("Y.PY", GREETER_PY, 0o644, 0, "greeter: los 5 diálogos como se esperaba."),
        ]:
            with self.subTest(nombre):
                obtenido, salida, errores = ejercicios("comprobar", "greeter", self.escribir(nombre, texto, modo))
                self.assertEqual(obtenido, estado, salida + errores)
                self.assertIn(dice, salida)
                self.assertNotIn("Traceback", errores)

    def test_a_python_error_is_shown_beside_its_dialogue(self):
        estado, salida, _ = ejercicios("comprobar", "greeter",
                                       self.escribir("roto.py", GREETER_PY.replace("int(input", "intt(input")))
        self.assertEqual(estado, 1)
        for bloque in bloques(salida):
            # Its traceback, whose line numbers are the source's own.
            self.assertRegex(bloque, r'  │ ·*File·"[^"]*",·line·2,·in·<module>↵')
            self.assertIn("NameError", bloque)


class Prepare(Scratch):
    """fuentes.preparar as the class mode calls it: a mixed list, all at once, the same
    with the sandbox and without (where the compiler's files are links in its folder)."""

    def test_the_same_with_and_without_the_sandbox(self):
        from learners.comprobacion import fuentes
        from learners.ejecucion import aislamiento
        from learners.ejecucion import corredor
        nombres = [solucion("sorter"), tools_test.solucion("c", "sorter"),
                   variante(self.carpeta, "sorter", 'scanf("%d", &valores[i]);', "x"),
                   variante(self.carpeta, "intake", "&numero3)", "numero3)"),
                   self.escribir("greeter.py", GREETER_PY), self.carpeta]
        vistos = []
        elegido = aislamiento.elegir()
        for aislado in (elegido, aislamiento.Aislamiento(None, "se desactivó en la prueba", None)):
            with fuentes.carpeta() as carpeta:
                preparadas = fuentes.preparar(nombres, carpeta, corredor.Nativo(aislado))
                for p in preparadas:
                    if p.ruta:
                        self.assertTrue(os.access(p.ruta, os.X_OK), p)
            self.assertFalse(os.path.exists(carpeta))
            vistos.append([(p.nombre, p.fuente, p.compila, bool(p.errores), p.avisos, p.error is None)
                           for p in preparadas])
        elegido.cerrar()
        self.assertEqual(vistos[0], vistos[1])
        self.assertEqual([v[1:4] for v in vistos[0]],
                         [(True, True, False), (False, None, False), (True, False, True), (True, True, False),
                          (True, None, False), (False, None, False)])
        self.assertIn("es una carpeta", preparadas[-1].error)
        self.assertEqual(len(preparadas[3].avisos), 2)


    # (a line in main, the hint it gets after «FILE:LINE: »; None: it gets none)
    PISTAS = [
        ('int n = 0; scanf("%d", n); printf("%d", n);', "«%d» necesita la dirección de la variable y recibe "
                                                     "su valor (int): ¿falta «&» en scanf?"),
        ('char t[9]; scanf("%8s", &t); puts(t);', "«%8s» recibe «&» ante un vector, cuyo nombre ya es su "
                                                  "dirección: ¿sobra «&»?"),
        ('int n = 1; printf("%d", &n);', "«%d» necesita un valor (int) y recibe una dirección: ¿sobra «&» en printf?"),
        ('float x = 1; printf("%d", x);', "«%d» es para int y su argumento es double: ¿es ese el formato de su tipo?"),
        ('int n; printf("%d", n);', "«n» se usa antes de tener un valor"),
        ('int n = getchar(); if (n = 3) puts("3");', "un «=» (asignar) en una condición: ¿querías «==» (comparar)?"),
        ('int n = getchar(); switch (n) { case 1: puts("1"); case 2: puts("2"); }',
         "un «case» sigue en el siguiente: ¿falta un «break»?"),
        # Warnings that explain nothing of a dialogue give no hint.
        ("int sin_usar;", None),
        ('int n = getchar(); if ((n = 3)) puts("3");', None),
        ('int a = getchar(), b = getchar(); if (a || b && a) puts("3");', None),
    ]

    def test_each_telling_warning_gets_its_hint(self):
        from learners.comprobacion import fuentes
        from learners.ejecucion import corredor
        nombres = [self.escribir(f"pista{k}.c", f"#include <stdio.h>\n\nint main(void) {{\n    {linea}\n}}\n")
                   for k, (linea, _) in enumerate(self.PISTAS)]
        with fuentes.carpeta() as carpeta, corredor.nativo() as quien:
            preparadas = fuentes.preparar(nombres, carpeta, quien)
        for (linea, pista), p in zip(self.PISTAS, preparadas):
            with self.subTest(linea):
                self.assertTrue(p.compila, p.errores)
                self.assertEqual(p.avisos, [f"{p.nombre}:4: {pista}"] if pista else [])

    def test_a_source_it_cannot_read_is_told_so(self):
        # Root reads every file, so the system's refusal is made here, for reads alone.
        from learners.comprobacion import fuentes
        from learners.ejecucion import corredor
        fuente = self.escribir("greeter.c", "int main(void) { return 0; }\n", modo=0)
        acceso = os.access
        with mock.patch.object(os, "access", lambda ruta, modo: modo != os.R_OK and acceso(ruta, modo)), \
                fuentes.carpeta() as carpeta, corredor.nativo() as quien:
            (preparada,) = fuentes.preparar([fuente], carpeta, quien)
        self.assertEqual((preparada.fuente, preparada.ruta), (True, None))
        self.assertEqual(preparada.error, f"no puedo leer «{fuente}» (no tiene permiso de lectura)")


class SameLine(Scratch):
    """A submission's JSON line is the same checked alone and in a class."""

    def test_alone_and_in_a_class(self):
        fuente = lambda programa, de, a: variante(self.carpeta, programa, de, a)
        # (program, submission, what its line must hold besides being the same both ways)
        filas = [
            # A warning with a hint, and every dialogue passes: the hint is nowhere.
            ("sorter", fuente("sorter", 'scanf("%d", &valores[i]);',
                              'scanf("%d", &valores[i]);\n        { int cero = 0; if (cero = 1) cero = 2; }'),
             {"passed": True, "compiled": True}),
            ("sorter", fuente("sorter", 'scanf("%d", &valores[i]);', 'scanf("%d", &valores[i])'),
             {"passed": False, "compiled": False}),
            ("sorter", tools_test.solucion("c", "sorter"), {"passed": True}),
            ("sorter", tools_test.solucion("faulty", "sorter_order"), {"passed": False}),
            # Failing with a hint: the hints go with it.
            ("intake", fuente("intake", "&numero3)", "numero3)"), {"passed": False, "compiled": True}),
            # Python is not compiled.
            ("greeter", self.escribir("greeter.py", GREETER_PY), {"passed": True, "compiled": None}),
        ]
        clases = {}
        for programa in {p for p, _, _ in filas}:
            dadas = [e for p, e, _ in filas if p == programa]
            _, salida, errores = ejercicios("comprobar", "--varios", "--json", programa, *dadas)
            clases.update((l["executable"], l) for l in map(json.loads, salida.splitlines()))
        for programa, entrega, tiene in filas:
            with self.subTest(entrega):
                _, salida, errores = ejercicios("comprobar", "--json", programa, entrega)
                sola = json.loads(salida)
                self.assertEqual(sola, clases[entrega])
                self.assertEqual({k: sola.get(k) for k in tiene}, tiene)
                self.assertEqual("compiled" in sola, entrega.endswith((".c", ".py")))
                self.assertEqual("compiler_errors" in sola, sola.get("compiled") is False)
                self.assertEqual(bool(sola.get("compiler_warnings")), sola.get("compiled") is True
                                 and not sola["passed"])


class Budget(Scratch):
    """Each submission's runs are one group with its total time; a runner that stops a
    group when it is spent has the submission's report say so."""

    class Corredor:
        """The native runner, standing for one whose group `agotado` has spent its time
        after its first run."""
        terminal, presupuestos = False, True

        def __init__(self, nativo, agotado):
            self.nativo, self.grupos, self.agotado = nativo, [], agotado
            self.aislamiento, self.referencia = self.nativo.aislamiento, self.nativo.referencia

        def ejecutar(self, peticiones, avance=None, grupos=None, despues=None):
            from learners.ejecucion import corredor
            grupos = list(grupos or [None] * len(peticiones))

            def siguientes(indice, resultado):
                pares = despues(indice, resultado)
                grupos.extend(g for _, g in pares)
                return pares
            resultados = self.nativo.ejecutar(peticiones, avance, despues=siguientes if despues else None)
            self.grupos += grupos
            for k, g in enumerate(grupos):
                if g is not None and g.nombre == self.agotado and grupos.index(g) != k:
                    resultados[k].limite, resultados[k].presupuesto = corredor.PRESUPUESTO, g.presupuesto
            return resultados

    def comprobar(self, json, varios):
        import io
        from learners.casos import raiz
        from learners.clase import comprobar
        from learners.comprobacion import entregas, pedido
        from learners.ejecucion import corredor
        dadas = [entregas.Entrega(tools_test.solucion("c", "sorter"), grupo=k) for k in range(2 if varios else 1)]
        salida = io.StringIO()
        with corredor.nativo() as nativo, mock.patch.dict(os.environ, COLUMNS=tools_test.ANCHO):
            quien = self.Corredor(nativo, 1 if varios else 0)
            estado = comprobar.comprobar_todo(
                pedido.Pedido(raiz.programa("sorter", tools_test.OPCIONES.build), dadas, tiempo=3.0,
                              json=json, varios=varios), quien, salida)
        return estado, salida.getvalue(), quien.grupos

    def test_the_report_says_the_budget_was_spent(self):
        estado, salida, grupos = self.comprobar(json=True, varios=True)
        self.assertEqual(estado, 1)
        # One group per submission, its dialogues times the limit.
        self.assertEqual([g.nombre for g in grupos], [0] * 3 + [1] * 3)
        self.assertEqual({g.presupuesto for g in grupos}, {9.0})
        lineas = [json.loads(l) for l in salida.splitlines()]
        self.assertEqual([l.get("budget_reached") for l in lineas], [None, True])
        self.assertIn("gastado su tiempo total", lineas[1]["cases"][1]["reason"])
        _, salida, _ = self.comprobar(json=False, varios=True)
        self.assertIn("Gastaron el tiempo total de su entrega (3 s por diálogo) antes de acabar sus diálogos: ",
                      salida)

    def test_alone_too(self):
        estado, salida, grupos = self.comprobar(json=False, varios=False)
        self.assertEqual(estado, 1, salida)
        self.assertEqual({(g.nombre, g.presupuesto) for g in grupos}, {(0, 9.0)})
        self.assertIn("Tu programa gastó el tiempo total de la entrega (9 s: 3 s por cada uno de sus 3 "
                      "diálogos)", salida)
        self.assertIn("(ejercicio): no se ejecutó entero: la entrega ya había gastado su tiempo total", salida)


class Streaming(Scratch):
    """A class's dialogues start as each submission is ready: a ready program's at once,
    a source's as soon as it has compiled, while a slow compile still runs."""

    # A C++ greeter whose compile takes a few seconds: each constant expression is
    # evaluated apart, within the compiler's limits, its memory small.
    LENTO = GREETER_CPP + "".join(
        ["template <int K> constexpr int lento() {\n    int s = K;\n"
         "    for (int i = 0; i < 100000; i++) s ^= i * K;\n    return s;\n}\n"]
        + [f"static_assert(lento<{k}>() != -1, \"\");\n" for k in range(16)])

    def test_a_slow_compile_holds_up_no_other_submission(self):
        import io
        from learners.casos import raiz
        from learners.clase import comprobar
        from learners.comprobacion import entregas, pedido
        from learners.ejecucion import corredor
        lento = self.escribir("lento.cpp", self.LENTO)
        nombres = [lento, solucion("greeter"), tools_test.solucion("c", "greeter")]
        dadas = [entregas.Entrega(n, grupo=k) for k, n in enumerate(nombres)]
        salida = io.StringIO()
        with corredor.nativo() as nativo:
            quien = tools_test.Anotado(nativo)
            estado = comprobar.comprobar_todo(
                pedido.Pedido(raiz.programa("greeter", tools_test.OPCIONES.build), dadas, tiempo=20.0,
                              json=True, varios=True), quien, salida)
        lineas = [json.loads(l) for l in salida.getvalue().splitlines()]
        self.assertEqual(estado, 0, lineas)
        self.assertEqual([(l["executable"], l["passed"]) for l in lineas], [(n, True) for n in nombres])
        # The order in which the runs ended: the slow compile's after every dialogue of
        # the other two, the fast one's compile before its dialogues.
        secuencia = [next((k for k, n in enumerate(nombres) if os.path.basename(n) in [e.nombre for e in p.enlaces]),
                          None) if p.enlaces else [e.ruta for e in dadas].index(p.ejecutable)
                     for p in quien.acabadas]
        compilaciones = [k for k, p in enumerate(quien.acabadas) if p.enlaces]
        self.assertEqual([secuencia[k] for k in compilaciones], [1, 0])
        ultimo = compilaciones[-1]
        self.assertEqual(sorted(secuencia[:ultimo]), [1] * 6 + [2] * 5, secuencia)
        self.assertEqual(secuencia[ultimo + 1:], [0] * 5)


class NoMain(Scratch):
    """A source without a function main is told so, wherever its compiler errors show."""

    # (file, its text, the hint)
    TABLA = [
        ("vacio.c", "", "no hay función main: un programa en C empieza en int main(void) { … }"),
        ("otra.c", "int otra(void) { return 1; }\n",
         "no hay función main: un programa en C empieza en int main(void) { … }"),
        ("vacio.cpp", "", "no hay función main: un programa en C++ empieza en int main() { … }"),
    ]

    def test_the_hint_alone(self):
        nombres = [self.escribir(n, t) for n, t, _ in self.TABLA]
        _, salida, _ = ejercicios("comprobar", "--varios", "--json", "greeter", *nombres)
        lineas = {l["executable"]: l for l in map(json.loads, salida.splitlines())}
        for (_, _, pista), nombre in zip(self.TABLA, nombres):
            with self.subTest(nombre):
                self.assertEqual(lineas[nombre]["compiled"], False)
                # Alone: the linker's own words are each linker's (the page's too).
                self.assertEqual(lineas[nombre]["compiler_errors"], [pista])
                estado, salida, _ = ejercicios("comprobar", "greeter", nombre)
                self.assertEqual(estado, 1)
                self.assertIn(f"no compila. Lo primero que dice el compilador:\n  │ {pista}\n", salida)


class NoCompiler(Scratch):
    def test_the_package_to_install_is_named(self):
        # A PATH with what the tool needs and no compiler.
        camino = os.path.join(self.carpeta, "bin")
        os.mkdir(camino)
        for programa in ("python3", "bwrap", "prlimit", "locale"):
            encontrada = shutil.which(programa)
            if encontrada:
                os.symlink(os.path.realpath(encontrada), os.path.join(camino, programa))
        entorno = {**os.environ, "PATH": camino}
        for nombre, texto, paquete in [("greeter.c", "int main(void) { return 0; }\n", "gcc"),
                                       ("greeter.cpp", GREETER_CPP, "g++")]:
            with self.subTest(nombre):
                estado, salida, errores = ejercicios("comprobar", "greeter", self.escribir(nombre, texto),
                                                     env=entorno)
                self.assertEqual(estado, 2, salida + errores)
                self.assertIn("no encuentro el compilador de C", errores)
                self.assertIn(f"instálalo con sudo apt install {paquete}\n", errores)
                self.assertEqual(salida, "")


class Spanish(Scratch):
    def test_the_compiler_speaks_spanish(self):
        if not espanol_instalado():
            if os.environ.get("CI"):
                self.fail("CI installs gcc-12-locales and a Spanish locale (.ci/run)")
            self.skipTest("gcc-12-locales or a Spanish locale is not installed")
        fuente = variante(self.carpeta, "greeter", "veces);", "vez);")
        estado, salida, _ = ejercicios("comprobar", "greeter", fuente, env={**os.environ, "LC_ALL": "C"})
        self.assertEqual(estado, 1)
        self.assertRegex(salida, rf"  │ {fuente}:6:\d+: error: ‘vez’ no se declaró aquí")


class Cleanup(Scratch):
    def test_the_builds_go_at_the_end_even_on_sigterm(self):
        temporal = os.path.join(self.carpeta, "tmp")
        os.mkdir(temporal)
        entorno = {**os.environ, "TMPDIR": temporal}
        estado, salida, _ = ejercicios("comprobar", "sorter", solucion("sorter"), env=entorno)
        self.assertEqual(estado, 0, salida)
        self.assertEqual(os.listdir(temporal), [])
        # A dialogue that never ends keeps the build in use until the signal comes.
        fuente = variante(self.carpeta, "totalizer", "    do {\n        scanf(\"%d\", &numero);",
                          "    scanf(\"%d\", &numero);\n    do {")
        proceso = subprocess.Popen([tools_test.OPCIONES.launcher, "comprobar", "--tiempo", "300", "totalizer", fuente],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=entorno)
        try:
            while not glob.glob(os.path.join(temporal, "ejercicios-fuentes-*", "*", "programa")):
                self.assertIsNone(proceso.poll(), "the check ended before its dialogues")
                time.sleep(0.05)
            proceso.send_signal(signal.SIGTERM)
            self.assertEqual(proceso.wait(timeout=120), 128 + signal.SIGTERM)
        finally:
            proceso.kill()
            proceso.wait()
        self.assertEqual(os.listdir(temporal), [])


if __name__ == "__main__":
    tools_test.main()  # its options (--launcher, --build, ...) are this test's too
