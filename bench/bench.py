#!/usr/bin/env python3
"""Times the programs against what a user would run instead, side by side, and prints
the table: each row's program median, each peer's median, the ratio program / peer, and
PASS or FAIL against the row's target. bench/run is the way in; see bench/README.md.

Whole processes are timed from outside by bench/medir.c, which runs the commands of a row
in turns (so a slow spell of the machine hits them all alike) and reports their medians
and peak resident memory. The in-process part (integer writing and reading through the
console) is bench/micro/console_bench.cpp, with Google Benchmark.
"""

import argparse
import datetime
import json
import math
import os
import platform
import re
import shutil
import subprocess
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(RAIZ, "bench")
sys.path.insert(0, os.path.join(RAIZ, "learners"))
import cases  # noqa: E402  (the one parser of the cases format)

FALLIDO = "/build-failed/"  # a program path that cannot exist: its build failed
FILAS = ("output", "input", "worst", "startup", "memory", "micro")
SEMILLA = 20240601
CUANTOS = 10_000_000
DESDE = -100_000_000  # countup's start: 100,000,101 lines up to 100
GRANDES = (2147483647, 2147483646, 2095133040)  # a prime, 2 * a large odd, highly composite
LIMITE_PEOR_MS = 5.0

AWK = ["awk", "{s+=$1} END{print s}"]


def aviso(texto):
    print(texto, file=sys.stderr, flush=True)


def ejecutar(orden, **kw):
    return subprocess.run(orden, cwd=RAIZ, check=True, **kw)


# ---- Building ------------------------------------------------------------------------

def construir_programas(todos):
    """Builds the release preset; gives the programs whose build failed."""
    aviso("building the release preset ...")
    if not os.path.exists(os.path.join(RAIZ, "build", "release", "build.ninja")):
        ejecutar(["cmake", "--preset", "release"], stdout=subprocess.DEVNULL)
    r = subprocess.run(["cmake", "--build", "--preset", "release"], cwd=RAIZ,
                       capture_output=True, text=True)
    if r.returncode == 0:
        return set()
    # Build what can be built; the programs that fail are left out, not measured stale.
    r = subprocess.run(["cmake", "--build", "--preset", "release", "--", "-k", "0"], cwd=RAIZ,
                       capture_output=True, text=True)
    nombres = set(re.findall(r"^FAILED: .*?(?:CMakeFiles/(\w+)\.dir/|bin/(\w+)$)", r.stdout, re.M))
    nombres = {a or b for a, b in nombres}
    aviso("warning: the release build failed for: " + (", ".join(sorted(nombres)) or "?"))
    if any(n not in todos and not n.startswith("test_") for n in nombres) or not nombres:
        return set(todos)  # the console itself failed: no program is built afresh
    return nombres


def construir_herramientas(trabajo):
    """The driver, the input generator and the C baselines, in the work folder."""
    cc = os.environ.get("CC", "cc")
    herramientas = {
        # The driver is static so that it stays smaller than what it measures.
        "medir": (os.path.join(BENCH, "medir.c"), ["-static"]),
        "generar": (os.path.join(BENCH, "generar.c"), []),
    }
    for nombre in ("contar", "sumar", "intake", "candidatos"):
        # The baselines link stdio dynamically, as a C program is normally built.
        herramientas[nombre] = (os.path.join(BENCH, "baseline", nombre + ".c"), [])
    rutas = {}
    for nombre, (fuente, extra) in herramientas.items():
        binario = os.path.join(trabajo, nombre)
        if not os.path.exists(binario) or os.path.getmtime(binario) < os.path.getmtime(fuente):
            ejecutar([cc, "-O2", "-Wall", "-Wextra", "-Werror", *extra, "-o", binario, fuente])
        rutas[nombre] = binario
    return rutas


# ---- Measuring -----------------------------------------------------------------------

class Medida:
    def __init__(self, linea):
        mediana, minimo, maximo, kb, fallos = (int(x) for x in linea.split())
        self.segundos = mediana / 1e9
        self.minimo = minimo / 1e9
        self.maximo = maximo / 1e9
        self.kb = kb
        self.fallos = fallos


def medir(herr, comandos, rondas, previas):
    """comandos: (stdin file, stdout file, argv) each; one Medida each."""
    orden = [herr["medir"], str(rondas), str(previas)]
    for entrada, salida, argv in comandos:
        orden += ["---", entrada, salida, *argv]
    r = subprocess.run(orden, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"medir failed: {r.stderr.strip()}")
    return [Medida(linea) for linea in r.stdout.splitlines()]


def escribir_entrada(trabajo, nombre, datos):
    ruta = os.path.join(trabajo, nombre)
    with open(ruta, "wb") as f:
        f.write(datos)
    return ruta


def salida_de(argv, entrada):
    with open(entrada, "rb") as f:
        return subprocess.run(argv, stdin=f, capture_output=True).stdout


# ---- Formatting ----------------------------------------------------------------------

def tiempo(s):
    if s >= 1:
        return f"{s:.2f} s"
    if s >= 0.01:
        return f"{s * 1e3:.0f} ms"
    return f"{s * 1e3:.2f} ms"


def razon(a, b):
    """a / b with two significant digits (at least two decimals), never in exponent form."""
    r = a / b
    decimales = max(2, 1 - math.floor(math.log10(r))) if r > 0 else 2
    return f"{r:.{decimales}f}×"


class Tabla:
    def __init__(self):
        self.filas = []
        self.fallos = 0
        self.notas = []

    def fila(self, fila, corrida, programa, pares, objetivo, resultado):
        if resultado.startswith("FAIL"):
            self.fallos += 1
        self.filas.append((fila, corrida, programa, pares, objetivo, resultado))

    def texto(self):
        cabecera = ("row", "program run", "program", "peers: median (program ÷ peer)",
                    "target", "result")
        lineas = ["| " + " | ".join(cabecera) + " |", "|" + "---|" * len(cabecera)]
        for f in self.filas:
            lineas.append("| " + " | ".join(f) + " |")
        return "\n".join(lineas)


def falta(programas, nombre):
    return not os.path.exists(programas[nombre])


def por_que_falta(programas, nombre):
    """Why a program is not measured: not in the tree yet, or its build failed."""
    return "build failed" if FALLIDO in programas[nombre] else "missing"


# ---- The rows ------------------------------------------------------------------------

def cuenta_completa(programa, entrada, lineas):
    """The count is whole: its heading, every number, and 100 last. Read as a stream, the
    output being a gigabyte."""
    with open(entrada, "rb") as f:
        proceso = subprocess.Popen([programa], stdin=f, stdout=subprocess.PIPE)
    cabeza = proceso.stdout.read(1 << 16)
    nuevas = cabeza.count(b"\n")
    cola = cabeza
    while trozo := proceso.stdout.read(1 << 20):
        nuevas += trozo.count(b"\n")
        cola = (cola + trozo)[-64:]
    estado = proceso.wait()
    # Prompt line (2 newlines), the empty line, the heading, then the count.
    esperado = f"\n\nCONTAMOS DESDE EL {DESDE} \n{DESDE}\n{DESDE + 1}\n".encode()
    return (estado == 0 and esperado in cabeza and cola.endswith(b"\n99\n100\n")
            and nuevas == lineas + 4)


def fila_salida(tabla, herr, programas, trabajo, rondas):
    corrida = f"countup from {DESDE} to /dev/null"
    objetivo = "≤ 1.0 × seq"
    if falta(programas, "countup"):
        motivo = por_que_falta(programas, "countup")
        tabla.fila("output", corrida, motivo, "", objetivo, motivo)
        return
    aviso("output: countup, seq and the printf loop ...")
    entrada = escribir_entrada(trabajo, "countup.in", f"{DESDE}\n".encode())
    lineas = 100 - DESDE + 1
    prog, seq, c = medir(herr, [(entrada, "/dev/null", [programas["countup"]]),
                                ("/dev/null", "/dev/null", ["seq", "1", str(lineas)]),
                                (entrada, "/dev/null", [herr["contar"]])], rondas, 1)
    completa = cuenta_completa(programas["countup"], entrada, lineas)
    pares = (f"`seq 1 {lineas}` {tiempo(seq.segundos)} ({razon(prog.segundos, seq.segundos)}); "
             f"C printf loop {tiempo(c.segundos)} ({razon(prog.segundos, c.segundos)})")
    if not completa or prog.fallos:
        resultado = "FAIL (wrong output)"
    else:
        resultado = "PASS" if prog.segundos <= seq.segundos else "FAIL"
    tabla.fila("output", corrida, tiempo(prog.segundos), pares, objetivo, resultado)


def fila_entrada(tabla, herr, programas, trabajo, rondas):
    corrida = f"totalizer over {CUANTOS:,} seeded integers, then 0"
    objetivo = "≤ 0.25 × scanf loop"
    if falta(programas, "totalizer"):
        motivo = por_que_falta(programas, "totalizer")
        tabla.fila("input", corrida, motivo, "", objetivo, motivo)
        return
    entrada = os.path.join(trabajo, f"enteros-{SEMILLA}-{CUANTOS}.txt")
    if not os.path.exists(entrada):
        aviso("input: generating the numbers ...")
        with open(entrada + ".tmp", "wb") as f:
            ejecutar([herr["generar"], str(SEMILLA), str(CUANTOS)], stdout=f)
        os.replace(entrada + ".tmp", entrada)
    aviso("input: totalizer, awk and the scanf loop ...")
    prog, awk, c = medir(herr, [(entrada, "/dev/null", [programas["totalizer"]]),
                                (entrada, "/dev/null", AWK),
                                (entrada, "/dev/null", [herr["sumar"]])], rondas, 1)
    # The same sum as the scanf loop, or the time means nothing.
    igual = salida_de([programas["totalizer"]], entrada) == salida_de([herr["sumar"]], entrada)
    pares = (f"`awk '{{s+=$1}} END{{print s}}'` {tiempo(awk.segundos)} "
             f"({razon(prog.segundos, awk.segundos)}); "
             f"C scanf loop {tiempo(c.segundos)} ({razon(prog.segundos, c.segundos)})")
    if not igual or prog.fallos:
        resultado = "FAIL (wrong sum)"
    else:
        resultado = "PASS" if prog.segundos <= 0.25 * c.segundos else "FAIL"
    tabla.fila("input", corrida, tiempo(prog.segundos), pares, objetivo, resultado)


def casos_peores():
    """(program, what it runs, its input, the peer's argv tail, the check of its answer)."""
    def suma_ok(n):
        return lambda salida, par: (
            f"La suma de los divisores de {n} es: {par.split()[0]}\n".encode() in salida)

    def primo_ok(salida, par):
        primo = "El primer número es primo".encode() in salida
        no_primo = "El primer número no es primo".encode() in salida
        return (primo, no_primo) == ((True, False) if par == "primo" else (False, True))

    def perfecto_ok(salida, par):
        # What option 5 prints is the program's own choice; when it answers, it must be right.
        si = "El segundo número es perfecto".encode() in salida
        no = "El segundo número no es perfecto".encode() in salida
        return not (si or no) or (si, no) == ((True, False) if par == "perfecto" else (False, True))

    def amigos_ok(salida, par):
        a, b = par.split()[:2]
        return f"Sus divisores son {a} y {b}\n".encode() in salida

    def parada_ok(n):
        return lambda salida, par: (
            (f"El numero {n} no es primo".encode() in salida) == (par != "primo"))

    casos = []
    for n in GRANDES:
        casos.append(("household", f"household option 4, {n}", f"4\n{n}\n5\n", ["suma", str(n)],
                      suma_ok(n)))
    for n in GRANDES:
        casos.append(("trio", f"trio option 4, {n}", f"{n}\n1\n1\n4\n", ["cuenta", str(n)],
                      primo_ok))
    for n in GRANDES:
        casos.append(("trio", f"trio option 5, {n}", f"1\n{n}\n1\n5\n", ["perfecto", str(n)],
                      perfecto_ok))
    for n in GRANDES:
        casos.append(("friendly", f"friendly, {n} and {n}", f"{n} {n}\n",
                      ["amigos", str(n), str(n)], amigos_ok))
    for n in GRANDES:
        casos.append(("stopper", f"stopper, {n}", f"{n}\n", ["primo", str(n)], parada_ok(n)))
    return casos


def fila_peores(tabla, herr, programas, trabajo, rondas, rondas_pares):
    objetivo = f"< {LIMITE_PEOR_MS:.0f} ms"
    for i, (nombre, corrida, texto, par, comprobar) in enumerate(casos_peores()):
        if falta(programas, nombre):
            motivo = por_que_falta(programas, nombre)
            tabla.fila("worst-case", corrida, motivo, "", objetivo, motivo)
            continue
        aviso(f"worst-case: {corrida} ...")
        entrada = escribir_entrada(trabajo, f"peor-{i}.in", texto.encode())
        (prog,) = medir(herr, [(entrada, "/dev/null", [programas[nombre]])], rondas, 1)
        pares = "not run"
        correcto = True
        if rondas_pares > 0:
            salida_par = os.path.join(trabajo, f"peor-{i}.out")
            (c,) = medir(herr, [("/dev/null", salida_par, [herr["candidatos"], *par])],
                         rondas_pares, 0)
            pares = f"every-candidate loop {tiempo(c.segundos)} ({razon(prog.segundos, c.segundos)})"
            if comprobar is not None:
                with open(salida_par) as f:
                    respuesta = f.read().strip()
                correcto = comprobar(salida_de([programas[nombre]], entrada), respuesta)
        if not correcto or prog.fallos:
            resultado = "FAIL (wrong answer)"
        else:
            resultado = "PASS" if prog.segundos * 1e3 < LIMITE_PEOR_MS else "FAIL"
        tabla.fila("worst-case", corrida, tiempo(prog.segundos), pares, objetivo, resultado)


def fila_arranque(tabla, herr, programas, trabajo, veces):
    corrida = f"intake on one line, {veces:,} runs"
    objetivo = "≤ 1.0 × C"
    if falta(programas, "intake"):
        motivo = por_que_falta(programas, "intake")
        tabla.fila("start-up", corrida, motivo, "", objetivo, motivo)
        return
    aviso(f"start-up: intake and the C intake, {veces} runs each ...")
    entrada = escribir_entrada(trabajo, "intake.in", b"7\n")
    prog, c = medir(herr, [(entrada, "/dev/null", [programas["intake"]]),
                           (entrada, "/dev/null", [herr["intake"]])], veces, 20)
    # The two dialogues must be the same bytes for the comparison to hold.
    igual = salida_de([programas["intake"]], entrada) == salida_de([herr["intake"]], entrada)
    pares = f"C intake, stdio, dynamic {tiempo(c.segundos)} ({razon(prog.segundos, c.segundos)})"
    if not igual or prog.fallos:
        resultado = "FAIL (wrong output)"
    else:
        resultado = "PASS" if prog.segundos <= c.segundos else "FAIL"
    tabla.fila("start-up", corrida, tiempo(prog.segundos), pares, objetivo, resultado)


def dialogo_corto(nombre):
    """The first transcript case that ends with status 0: its arguments and input."""
    ruta = os.path.join(RAIZ, "tests", "transcripts", nombre + ".cases")
    if not os.path.exists(ruta):
        return None
    casos = cases.load(ruta)
    for caso in casos:
        if caso.status == 0:
            return caso
    return casos[0] if casos else None


def fila_memoria(tabla, herr, programas, trabajo):
    objetivo = "≤ 1.0 × C"
    presentes, ausentes = [], []
    comandos = []
    for nombre in programas:
        caso = dialogo_corto(nombre)
        if falta(programas, nombre) or caso is None:
            ausentes.append(nombre)
            continue
        entrada = escribir_entrada(trabajo, f"memoria-{nombre}.in", caso.input)
        args = [a.decode("utf-8", errors="surrogateescape") for a in caso.args]
        comandos.append((entrada, "/dev/null", [programas[nombre], *args]))
        presentes.append(nombre)
    corrida = f"every program on its first transcript case ({len(presentes)} of {len(programas)})"
    if not presentes:
        tabla.fila("memory", corrida, "missing", "", objetivo, "missing")
        return
    aviso(f"memory: {len(presentes)} programs ...")
    entrada_c = escribir_entrada(trabajo, "intake.in", b"7\n")
    medidas = medir(herr, comandos + [(entrada_c, "/dev/null", [herr["intake"]])], 3, 0)
    c = medidas[-1]
    por_programa = sorted(zip(presentes, medidas), key=lambda x: -x[1].kb)
    mayor_nombre, mayor = por_programa[0]
    pares = f"C intake, stdio, dynamic {c.kb:,} KB ({mayor.kb / c.kb:.2f}×)"
    resultado = "PASS" if mayor.kb <= c.kb else "FAIL"
    tabla.fila("memory", corrida, f"largest {mayor.kb:,} KB ({mayor_nombre})", pares, objetivo,
               resultado)
    tabla.notas.append("memory, peak resident KB of each program: " +
                       ", ".join(f"{n} {m.kb:,}" for n, m in por_programa))
    if ausentes:
        tabla.notas.append("memory, not measured: " + ", ".join(ausentes))


def micro(trabajo, repeticiones):
    """Builds and runs the in-process benchmark of the console's integer writes and reads."""
    if not os.path.exists("/usr/include/benchmark/benchmark.h"):
        aviso("micro: Google Benchmark is not installed (libbenchmark-dev); skipped")
        return
    binario = os.path.join(trabajo, "micro")
    fuentes = [os.path.join(BENCH, "micro", "console_bench.cpp"),
               os.path.join(RAIZ, "src", "console", "input.cpp"),
               os.path.join(RAIZ, "src", "console", "output.cpp")]
    cxx = os.environ.get("CXX", "c++")
    aviso("micro: building ...")
    ejecutar([cxx, "-std=c++20", "-O2", "-DNDEBUG", "-Wall", "-Wextra", "-Werror",
              "-I", os.path.join(RAIZ, "src"), "-o", binario, *fuentes,
              "-lbenchmark", "-lpthread"])
    informe = os.path.join(trabajo, "micro.json")
    aviso("micro: running ...")
    # The console report is not shown: the JSON's medians make the compact table below.
    ejecutar([binario, f"--benchmark_repetitions={repeticiones}", "--benchmark_min_time=0.2",
              f"--benchmark_out={informe}", "--benchmark_out_format=json"],
             stdout=subprocess.DEVNULL)
    with open(informe) as f:
        medianas = {b["run_name"]: b["real_time"] for b in json.load(f)["benchmarks"]
                    if b.get("aggregate_name") == "median" and b["time_unit"] == "ns"}

    def ns(nombre):
        return f"{medianas[nombre]:.1f} ns"

    lineas = ["", f"In-process, Google Benchmark: time per number, median of {repeticiones}.", "",
              "| part | console | C stdio (console ÷ C) | floor |", "|---|---|---|---|"]
    for parte, consola, c, suelo in (
            ("write an integer", ("escribirEnteros", 'escribir("%d\\n")'),
             ("printfEnteros", 'fprintf("%d\\n")'), ("toCharsEnteros", "std::to_chars")),
            ("read an integer", ("leerEnteros", "leerEntero()"),
             ("scanfEnteros", 'fscanf("%d")'), ("fromCharsEnteros", "std::from_chars"))):
        lineas.append(f"| {parte} | `{consola[1]}` {ns(consola[0])} | `{c[1]}` {ns(c[0])} "
                      f"({razon(medianas[consola[0]], medianas[c[0]])}) | "
                      f"`{suelo[1]}` {ns(suelo[0])} |")
    return lineas


# ---- Main ----------------------------------------------------------------------------

def lista_programas(carpeta):
    with open(os.path.join(RAIZ, "CMakeLists.txt")) as f:
        nombres = re.findall(r"^programa\((\w+) \w+\)", f.read(), re.M)
    return {n: os.path.join(carpeta, n) for n in nombres}


def maquina():
    modelo = platform.processor() or "?"
    try:
        with open("/proc/cpuinfo") as f:
            modelo = re.search(r"^model name\s*:\s*(.*)$", f.read(), re.M).group(1)
    except (OSError, AttributeError):
        pass
    return f"{modelo}, {os.cpu_count()} CPUs, Linux {platform.release()}"


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--rows", default=",".join(FILAS),
                   help=f"rows to measure, comma-separated, from {','.join(FILAS)} (all)")
    p.add_argument("--runs", type=int, default=5,
                   help="runs of each command in the output and input rows (5)")
    p.add_argument("--worst-runs", type=int, default=11,
                   help="runs of each program in the worst-case rows (11)")
    p.add_argument("--peer-runs", type=int, default=1,
                   help="runs of each every-candidate loop, seconds each; 0 skips them (1)")
    p.add_argument("--startup-runs", type=int, default=1000,
                   help="runs of intake and of its C peer in the start-up row (1000)")
    p.add_argument("--bin", help="use the programs in this folder instead of building "
                                 "the release preset")
    opciones = p.parse_args()
    filas = opciones.rows.split(",")
    for f in filas:
        if f not in FILAS:
            p.error(f"unknown row {f!r}")

    trabajo = os.path.join(RAIZ, "build", "bench")
    os.makedirs(trabajo, exist_ok=True)
    fallidos = set()
    if opciones.bin:
        carpeta = os.path.abspath(opciones.bin)
    else:
        carpeta = os.path.join(RAIZ, "build", "release", "libexec", "ejercicios")
        fallidos = construir_programas(lista_programas(carpeta))
    programas = lista_programas(carpeta)
    for n in fallidos:
        if n in programas:
            programas[n] = carpeta + FALLIDO + n
    herr = construir_herramientas(trabajo)
    for orden in ("seq", "awk"):
        if shutil.which(orden) is None:
            sys.exit(f"bench: '{orden}' is needed as a peer and was not found")

    fecha = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    tabla = Tabla()
    if "output" in filas:
        fila_salida(tabla, herr, programas, trabajo, opciones.runs)
    if "input" in filas:
        fila_entrada(tabla, herr, programas, trabajo, opciones.runs)
    if "worst" in filas:
        fila_peores(tabla, herr, programas, trabajo, opciones.worst_runs, opciones.peer_runs)
    if "startup" in filas:
        fila_arranque(tabla, herr, programas, trabajo, opciones.startup_runs)
    if "memory" in filas:
        fila_memoria(tabla, herr, programas, trabajo)

    micro_lineas = micro(trabajo, 3) if "micro" in filas else None
    if tabla.filas or micro_lineas:
        veces = {"output": f"output: median of {opciones.runs} runs",
                 "input": f"input: median of {opciones.runs} runs",
                 "worst": f"worst-case: median of {opciones.worst_runs} runs, each "
                          f"every-candidate loop {opciones.peer_runs}",
                 "startup": f"start-up: median of {opciones.startup_runs:,} runs",
                 "memory": "memory: peak of 3 runs",
                 "micro": "in-process: median of 3 repetitions"}
        texto = [f"Measured {fecha} on {maquina()}. "
                 + "; ".join(veces[f] for f in FILAS if f in filas) + "."]
        if tabla.filas:
            texto += ["", tabla.texto()]
        if tabla.notas:
            texto += [""] + tabla.notas
        if fallidos:
            texto += ["", "build failed for: " + ", ".join(sorted(fallidos))]
        if micro_lineas:
            texto += micro_lineas
        print("\n".join(texto))
        with open(os.path.join(trabajo, "table.md"), "w") as f:
            f.write("\n".join(texto) + "\n")
    return 1 if tabla.fallos else 0


if __name__ == "__main__":
    sys.exit(main())
