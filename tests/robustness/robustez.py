#!/usr/bin/env python3
"""Every program under hostile input, on the sanitizer build.

For each program found in the build's bin/ folder:
- random dialogues: seeded inputs made of the program's own options and values, and of
  extreme integers, awkward reals, long words, UTF-8 letters across its field sizes,
  empty lines, CR LF, tabs, NUL bytes, invalid UTF-8 and 1 MiB lines, often cut at a
  random byte. Each run must end within 5 s with the status its description gives,
  nothing on standard error (so no sanitizer report), output of bounded size, and UTF-8
  output whenever its input was UTF-8;
- end of input everywhere: its longest transcript case (of those whose every cut keeps its
  output small) cut after every line (status 0, output a prefix of the whole run's) and
  at every other byte (status 0, within 5 s, nothing on standard error);
- output faults: output on /dev/full, output closed, and output on a file that may not
  grow past half the run's output: status 1, "NAME: error de escritura" on standard
  error, and what was written is the start of the output; countup piped into
  `head -n 1` ends at once;
- closed standard input: the same as empty input.
Then the console's fuzz target, built with clang's libFuzzer, runs on its corpus.

A failure prints its seed (or cut) and keeps its input in BUILD/robustness/fallos/. The
figures and a closing "N passed, N failed" line come last; the status is 1 when anything
failed.
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import re
import resource
import selectors
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, field

AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.path.dirname(os.path.dirname(AQUI))
sys.path.insert(0, os.path.join(RAIZ, "learners"))
sys.path.insert(0, AQUI)

import cases  # noqa: E402  (the one parser of the cases format)
from programas import CARACTER, ENTERO, LINEA, PALABRA, PROGRAMAS, REAL  # noqa: E402

TIEMPO = 5.0
TOPE_SALIDA = 64 << 20
MEGA = 1 << 20
ENTORNO = dict(
    os.environ,
    ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:exitcode=99",
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=98",
)
ERROR_ESCRITURA = ": error de escritura\n"
INT_MIN, INT_MAX = -(2 ** 31), 2 ** 31 - 1


# ---- Running a program --------------------------------------------------------------

@dataclass
class Corrida:
    salida: bytes = b""
    errores: bytes = b""
    estado: int | None = None  # None: still running when its time ran out
    excedida: bool = False     # its output went past the bound


def correr(argv, entrada, limite=TOPE_SALIDA, tiempo=TIEMPO, **popen):
    """Runs argv with standard input from the file `entrada` (None: /dev/null), keeping
    at most `limite` bytes of its output; kills it when it outgrows that or its time."""
    corrida = Corrida()
    stdin = open(entrada, "rb") if entrada else subprocess.DEVNULL
    try:
        p = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=ENTORNO, **popen)
    finally:
        if entrada:
            stdin.close()
    salida, errores = bytearray(), bytearray()
    limite_de = {p.stdout.fileno(): limite, p.stderr.fileno(): MEGA}
    acumulado = {p.stdout.fileno(): salida, p.stderr.fileno(): errores}
    fin = time.monotonic() + tiempo
    with selectors.DefaultSelector() as selector:
        selector.register(p.stdout, selectors.EVENT_READ)
        selector.register(p.stderr, selectors.EVENT_READ)
        while selector.get_map():
            quedan = fin - time.monotonic()
            if quedan <= 0:
                break
            for clave, _ in selector.select(quedan):
                trozo = os.read(clave.fd, 1 << 16)
                if not trozo:
                    selector.unregister(clave.fileobj)
                    continue
                acumulado[clave.fd] += trozo
                if len(acumulado[clave.fd]) > limite_de[clave.fd]:
                    corrida.excedida = clave.fd == p.stdout.fileno()
                    selector.unregister(clave.fileobj)
            if corrida.excedida:
                break
    try:
        corrida.estado = p.wait(max(0.0, fin - time.monotonic()))
    except subprocess.TimeoutExpired:
        pass
    if corrida.estado is None or corrida.excedida:
        p.kill()
        p.wait()
        corrida.estado = None if not corrida.excedida else p.returncode
    p.stdout.close()
    p.stderr.close()
    corrida.salida, corrida.errores = bytes(salida), bytes(errores)
    return corrida


def problemas_comunes(corrida, estado, limite=TOPE_SALIDA):
    problemas = []
    if corrida.excedida:
        problemas.append(f"output past {limite} bytes")
    elif corrida.estado is None:
        problemas.append(f"still running after {TIEMPO:g} s")
    elif corrida.estado != estado:
        problemas.append(f"exit status {corrida.estado}, expected {estado}")
    if corrida.errores:
        problemas.append("standard error: " + corrida.errores.decode("utf-8", "replace")[:3000])
    return problemas


def es_utf8(datos):
    try:
        datos.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


# ---- Making hostile input --------------------------------------------------------------

EXTREMOS = [INT_MIN, INT_MAX, 0, -1, 1]
NO_ENTEROS = [b"2147483648", b"-2147483649", b"99999999999999999999999", b"+", b"-", b"--3",
              b"0x10", b"abc", b"\xd9\xa3", b"uno", b".5", b"+-1", b"1" * 40]
REALES = [b"1e38", b"1e39", b"-0", b"1e-50", b"2.5", b"3.4028235e38", b"3.4028236e38",
          b"-3.5e38", b"1e-46", b".5", b"5.", b"-.5e+2", b"1e", b"1e+", b"1E5", b"inf", b"nan",
          b"-inf", b"0x1p3", b"1,5", b"0", b"1000000.01", b"-20", b"1" * 60,
          b"0." + b"0" * 60 + b"1", b"12.5abc", b"1e-", b"9e999999999999"]
LETRAS = ["ñ", "é", "€", "𝄞", "ü"]
CAMPOS_COMUNES = ((10, 10), (16, 16), (52, 52), (60, 60), (104, 104))
SEPARADORES = [b"\n", b" ", b"\t", b"\r\n", b"\n\n", b" \t ", b"\v", b"\f"]
PESOS_SEPARADORES = [60, 12, 5, 8, 6, 3, 1, 1]
TEMAS = ["mutacion", "enteros", "extremos", "opciones", "reales", "palabras", "campos", "vacias",
         "crlf", "tabs", "nul", "invalido", "megalinea", "mutacion", "opciones", "mutacion"]


def palabra_ascii(rng, largo):
    return bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyzABCXYZ0123456789._-@") for _ in range(largo))


def alrededor_de_un_campo(rng, programa):
    """A word whose bytes reach around a field's capacity, with multi-byte letters at
    every offset of the cut."""
    menor, mayor = rng.choice(programa.campos or CAMPOS_COMUNES)
    objetivo = max(1, rng.randint(menor - 4, mayor + 4))
    letra = rng.choice(LETRAS).encode()
    palabra = palabra_ascii(rng, rng.randint(0, 3))
    while len(palabra) < objetivo:
        palabra += letra if rng.random() < 0.8 else palabra_ascii(rng, 1)
    return palabra


def entero(rng, programa, tema):
    if programa.valores and (tema == "opciones" or rng.random() < 0.5):
        v = rng.choice(programa.valores)
        if v in programa.salidas and rng.random() < 0.85:
            v = rng.choice([x for x in programa.valores if x not in programa.salidas] or [v])
        return b"%d" % v
    eleccion = rng.random()
    if tema == "extremos" or eleccion < 0.3:
        return b"%d" % rng.choice(EXTREMOS)
    if eleccion < 0.5:
        return rng.choice(NO_ENTEROS)
    if eleccion < 0.65:
        v = rng.choice(programa.valores or (7,))
        return rng.choice([b"+%d", b"%dabc", b"%d.5", b"00%d", b"%de3"]) % v
    if eleccion < 0.8:
        return b"%d" % rng.randint(-20, 120)
    return b"%d" % rng.randint(INT_MIN, INT_MAX)


def palabra(rng, programa, tema):
    eleccion = rng.random()
    if tema == "campos" or eleccion < 0.3:
        return alrededor_de_un_campo(rng, programa)
    if eleccion < 0.45:
        letras = [rng.choice(LETRAS).encode() if rng.random() < 0.2 else palabra_ascii(rng, 1)
                  for _ in range(300)]
        return b"".join(letras)[:300] if rng.random() < 0.5 else palabra_ascii(rng, 300)
    if eleccion < 0.55:
        return b"a\0b" + palabra_ascii(rng, rng.randint(0, 5))
    return palabra_ascii(rng, rng.randint(1, 8))


def linea(rng, programa, tema):
    partes = [palabra(rng, programa, tema) for _ in range(rng.randint(0, 4))]
    blancos = [b" ", b"  ", b"\t", b" \t"]
    return rng.choice([b"", b" ", b"\t"]) + b"".join(p + rng.choice(blancos) for p in partes)


def hostil(rng, tema):
    """Something no read expects."""
    eleccion = tema if tema in ("nul", "invalido", "vacias") else rng.choice(
        ["nul", "invalido", "vacias", "blancos", "cr"])
    if eleccion == "nul":
        return rng.choice([b"\0", b"\0\0\n", b"1\0", b"\0" + palabra_ascii(rng, 3)])
    if eleccion == "invalido":
        return rng.choice([b"\xff", b"\xc3", b"\xe2\x82", b"\xf0\x9d\x84", b"\x80\x80",
                           b"\xc0\xaf", b"\xed\xa0\x80", b"a\xfe b"])
    if eleccion == "vacias":
        return b"\n" * rng.randint(1, 4)
    if eleccion == "blancos":
        return rng.choice([b"   ", b"\t\t", b"\v\f", b" \r "])
    return b"\r"


def megalinea(rng):
    """One line of 1 MiB."""
    eleccion = rng.randrange(5)
    if eleccion == 0:
        return ("ñ" * (MEGA // 2)).encode()
    if eleccion == 1:
        return b"7" * MEGA
    if eleccion == 2:
        return b"ab " * (MEGA // 3)
    if eleccion == 3:
        return b" " * MEGA
    return rng.randbytes(MEGA).replace(b"\n", b"x")


def pieza(rng, programa, tema):
    tipos, pesos = [], []
    for tipo, peso in ((ENTERO, 6), (REAL, 6), (PALABRA, 5), (LINEA, 3), (CARACTER, 4)):
        if tipo in programa.lee:
            tipos.append(tipo)
            pesos.append(peso)
    tipos += ["otro", "hostil"]
    pesos += [1, 1]
    if tema in ("enteros", "extremos", "opciones") and ENTERO not in programa.lee:
        tipos.append(ENTERO)
        pesos.append(1)
    if tema == "reales":
        tipos.append(REAL)
        pesos.append(sum(pesos))
    if tema in ("palabras", "campos"):
        tipos.append(PALABRA)
        pesos.append(sum(pesos))
    if tema in ("nul", "invalido", "vacias"):
        tipos.append("hostil")
        pesos.append(sum(pesos) // 2)
    tipo = rng.choices(tipos, pesos)[0]
    if tipo == "otro":
        tipo = rng.choice([ENTERO, REAL, PALABRA, LINEA])
    if tipo == ENTERO:
        return entero(rng, programa, tema)
    if tipo == REAL:
        return rng.choice(REALES)
    if tipo == PALABRA:
        return palabra(rng, programa, tema)
    if tipo == LINEA:
        return linea(rng, programa, tema)
    if tipo == CARACTER:
        if programa.salidas_respuesta and rng.random() < 0.1:
            return rng.choice(programa.salidas_respuesta).encode()
        return rng.choice(list(programa.respuestas) + ["ñ", "?", "sí"]).encode()
    return hostil(rng, tema)


def separador(rng, tema):
    if tema == "tabs" and rng.random() < 0.6:
        return rng.choice([b"\t", b"\t\n", b" \t"])
    return rng.choices(SEPARADORES, PESOS_SEPARADORES)[0]


def mutar(rng, programa, base, tema):
    """A transcript case's input with some of its lines changed, repeated or dropped."""
    lineas = base.splitlines(keepends=True) or [b""]
    for _ in range(rng.randint(1, 4)):
        cambio = rng.randrange(6)
        i = rng.randrange(len(lineas))
        if cambio == 0:
            lineas[i] = pieza(rng, programa, tema) + b"\n"
        elif cambio == 1:
            lineas.insert(i, pieza(rng, programa, tema) + separador(rng, tema))
        elif cambio == 2:
            j = rng.randint(i, len(lineas))
            lineas[i:i] = lineas[i:j] * rng.randint(1, 3)
        elif cambio == 3 and len(lineas) > 1:
            del lineas[i]
        elif cambio == 4:
            j = rng.randrange(len(lineas))
            lineas[i], lineas[j] = lineas[j], lineas[i]
        else:
            lineas.append(b"".join(pieza(rng, programa, tema) + separador(rng, tema)
                                   for _ in range(rng.randint(1, 8))))
    return b"".join(lineas)


NUMERO = re.compile(rb"[+-]?[0-9]+")


def acotar(rng, programa, datos):
    """Keeps every integer the program could read within the bounds that keep its
    output small (greeter's count, countup's start, evenrange's range)."""
    if programa.minimo is None and programa.maximo is None and programa.ventana is None:
        return datos
    ancla = None

    def cambiar(m):
        nonlocal ancla
        texto = m.group()
        if len(texto.lstrip(b"+-").lstrip(b"0")) > 10:
            return texto  # far outside 32 bits: not a number to the program
        v = int(texto)
        if not INT_MIN <= v <= INT_MAX:
            return texto
        if programa.ventana is not None:
            if ancla is None:
                ancla = v
            if abs(v - ancla) <= programa.ventana:
                return texto
            v = min(INT_MAX, max(INT_MIN, ancla + rng.randint(-programa.ventana, programa.ventana)))
        elif programa.minimo is not None and v < programa.minimo:
            v = rng.randint(programa.minimo, 100)
        elif programa.maximo is not None and v > programa.maximo:
            v = rng.randint(-5, programa.maximo)
        else:
            return texto
        # A sign or digit just before ("--5", "5-7") would join the new digits: keep apart.
        aparte = m.start() > 0 and datos[m.start() - 1] in b"+-0123456789"
        return (b" %d" if aparte else b"%d") % v

    return NUMERO.sub(cambiar, datos)


def cortes_acotados(programa, datos):
    """Whether every cut of this input keeps the program's output small."""
    rng = random.Random(0)
    return all(acotar(rng, programa, datos[:i]) == datos[:i] for i in range(len(datos) + 1))


def caso_para_cortes(programa, casos):
    """The arguments and input of the longest transcript case whose every cut keeps the
    output small; the program that reads no input gets two operands."""
    if programa.por_argumentos:
        return ["3", "4"], b""
    candidatos = [c.input for c in casos if not c.args]
    candidatos = [d for d in candidatos if cortes_acotados(programa, d)]
    return [], max(candidatos, key=len, default=b"")


def entradas_de_casos(nombre):
    ruta = os.path.join(RAIZ, "tests", "transcripts", nombre + ".cases")
    try:
        return cases.load(ruta)
    except (OSError, cases.FormatError):
        return []


def generar(programa, semilla, casos):
    """One input (arguments and standard input) for a program, from its seed alone."""
    rng = random.Random(semilla)
    tema = TEMAS[semilla % len(TEMAS)]
    if programa.por_argumentos:
        cuantos = rng.choices(range(6), [2, 2, 4, 3, 2, 1])[0]
        argumentos = []
        for _ in range(cuantos):
            a = pieza(rng, programa, tema) if rng.random() < 0.5 else entero(rng, programa, "extremos")
            if tema == "megalinea" and rng.random() < 0.3:
                a = palabra_ascii(rng, 100_000)
            argumentos.append(a.replace(b"\0", b"0"))
        return argumentos, b""
    bases = [c.input for c in casos if c.input]
    if tema == "mutacion" and bases:
        datos = mutar(rng, programa, rng.choice(bases), tema)
    else:
        partes = []
        for _ in range(rng.randint(1, 60)):
            partes.append(pieza(rng, programa, tema))
            partes.append(separador(rng, tema))
        if tema in ("nul", "invalido", "vacias"):
            for _ in range(rng.randint(1, 3)):
                i = rng.randrange(len(partes) + 1)
                partes.insert(i, hostil(rng, tema))
        datos = b"".join(partes)
    if tema == "megalinea":
        i = rng.randint(0, len(datos))
        datos = datos[:i] + megalinea(rng) + b"\n" + datos[i:]
    if tema == "crlf":
        datos = datos.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    if rng.random() < 0.5:
        datos = datos[: rng.randint(0, len(datos))]  # the end of input, anywhere
    return [], acotar(rng, programa, datos)


def limite_de_salida(programa, argumentos, datos):
    valores = len(datos.split()) + datos.count(b"\n") + 1
    valores += sum(len(a) for a in argumentos) + len(argumentos)
    return min(TOPE_SALIDA, 65536 + programa.coste * valores)


def semilla_de(semilla, nombre, i):
    resumen = hashlib.sha256(f"{semilla}:{nombre}:{i}".encode()).digest()
    return int.from_bytes(resumen[:6], "big")


# ---- The checks ----------------------------------------------------------------------

@dataclass
class Resultado:
    nombre: str
    prueba: str
    problemas: list
    alimentado: int = 0
    detalle: str = ""       # seed or cut
    guardado: str = ""      # where its input was kept


@dataclass
class Contexto:
    bin: str
    trabajo: str
    casos: dict = field(default_factory=dict)       # name: its transcript cases
    largo: dict = field(default_factory=dict)       # name: (arguments, input) of its longest case
    completa: dict = field(default_factory=dict)    # name: output of that whole case
    vacia: dict = field(default_factory=dict)       # name: output with empty input

    def ruta(self, nombre):
        return os.path.join(self.bin, nombre)

    def archivo(self, etiqueta, datos):
        ruta = os.path.join(self.trabajo, "entradas", etiqueta + ".in")
        with open(ruta, "wb") as f:
            f.write(datos)
        return ruta

    def conservar(self, ruta, etiqueta, argumentos=()):
        destino = os.path.join(self.trabajo, "fallos", etiqueta + ".in")
        shutil.copyfile(ruta, destino)
        if argumentos:
            with open(destino[:-3] + ".args", "w", encoding="utf-8") as f:
                f.write(repr([a for a in argumentos]) + "\n")
        return destino


def probar_dialogo(ctx, programa, semilla):
    argumentos, datos = generar(programa, semilla, ctx.casos.get(programa.nombre, []))
    etiqueta = f"{programa.nombre}-{semilla}"
    ruta = ctx.archivo(etiqueta, datos)
    limite = limite_de_salida(programa, argumentos, datos)
    argv = [ctx.ruta(programa.nombre)] + [os.fsdecode(a) for a in argumentos]
    corrida = correr(argv, ruta, limite)
    problemas = problemas_comunes(corrida, programa.estado(argumentos), limite)
    if (not problemas and es_utf8(datos) and all(es_utf8(a) for a in argumentos)
            and not es_utf8(corrida.salida)):
        problemas.append("its input is UTF-8 and its output is not: a character was cut")
    detalle = f"seed {semilla}"
    if argumentos:
        detalle += f", arguments {[os.fsdecode(a) for a in argumentos]!r}"[:300]
    r = Resultado(programa.nombre, "random dialogue", problemas,
                  len(datos) + sum(map(len, argumentos)), detalle)
    if problemas:
        r.guardado = ctx.conservar(ruta, etiqueta, argumentos)
    os.unlink(ruta)
    return r


def es_prefijo_o_respuesta(programa, salida, completa):
    if completa.startswith(salida):
        return True
    cola = programa.fin_de_entrada
    return bool(cola) and salida.endswith(cola) and completa.startswith(salida[: -len(cola)])


def probar_corte(ctx, programa, posicion, de_linea):
    _, datos = ctx.largo[programa.nombre]
    etiqueta = f"{programa.nombre}-corte-{posicion}"
    ruta = ctx.archivo(etiqueta, datos[:posicion])
    limite = limite_de_salida(programa, [], datos[:posicion])
    corrida = correr([ctx.ruta(programa.nombre)], ruta, limite)
    problemas = problemas_comunes(corrida, 0, limite)
    if de_linea and not problemas and not es_prefijo_o_respuesta(
            programa, corrida.salida, ctx.completa[programa.nombre]):
        problemas.append("its output is not a prefix of the whole run's output")
    prueba = "input cut after a line" if de_linea else "input cut inside a line"
    r = Resultado(programa.nombre, prueba, problemas, posicion, f"cut at byte {posicion}")
    if problemas:
        r.guardado = ctx.conservar(ruta, etiqueta)
    os.unlink(ruta)
    return r


def referencia(ctx, programa):
    """The whole longest case and the empty input, whose outputs the other checks use."""
    argumentos, datos = ctx.largo[programa.nombre]
    resultados = []
    for etiqueta, entrada in (("completa", datos), ("vacia", b"")):
        ruta = ctx.archivo(f"{programa.nombre}-{etiqueta}", entrada)
        corrida = correr([ctx.ruta(programa.nombre)] + argumentos, ruta)
        problemas = problemas_comunes(corrida, programa.estado(argumentos))
        prueba = "empty input" if etiqueta == "vacia" else "the input to cut, whole"
        r = Resultado(programa.nombre, prueba, problemas, len(entrada))
        if problemas:
            r.guardado = ctx.conservar(ruta, f"{programa.nombre}-{etiqueta}", argumentos)
        os.unlink(ruta)
        resultados.append(r)
        getattr(ctx, etiqueta)[programa.nombre] = corrida.salida
    return resultados


def esperar_error_de_escritura(nombre, r):
    esperado = (nombre + ERROR_ESCRITURA).encode()
    if r.returncode != 1 or r.stderr != esperado:
        return [f"exit status {r.returncode}, standard error {r.stderr[:3000]!r}; "
                f"expected status 1 and {esperado!r}"]
    return []


def probar_salidas_rotas(ctx, programa):
    """Run one at a time: the children are prepared with preexec_fn."""
    nombre = programa.nombre
    argumentos, datos = ctx.largo[nombre]
    argv = [ctx.ruta(nombre)] + argumentos
    ruta = ctx.archivo(f"{nombre}-salida", datos)
    resultados = []

    def correr_con(stdout, **extra):
        with open(ruta, "rb") as entrada:
            return subprocess.run(argv, stdin=entrada, stdout=stdout, stderr=subprocess.PIPE,
                                  env=ENTORNO, timeout=TIEMPO, **extra)

    def anotar(prueba, problemas):
        r = Resultado(nombre, prueba, problemas, len(datos))
        if problemas:
            r.guardado = ctx.conservar(ruta, nombre + "-" + re.sub(r"[^a-z0-9]+", "-", prueba),
                                      argumentos)
        resultados.append(r)

    def probar(prueba, hacer):
        try:
            anotar(prueba, hacer())
        except subprocess.TimeoutExpired:
            anotar(prueba, [f"still running after {TIEMPO:g} s"])

    if programa.escribe:
        def lleno():
            with open("/dev/full", "wb") as f:
                return esperar_error_de_escritura(nombre, correr_con(f))

        def cerrada():
            return esperar_error_de_escritura(
                nombre, correr_con(subprocess.DEVNULL, preexec_fn=lambda: os.close(1)))

        probar("output on /dev/full", lleno)
        probar("output closed", cerrada)
        completa = ctx.completa[nombre]
        if len(completa) >= 2:
            tope = len(completa) // 2

            def limitada():
                destino = os.path.join(ctx.trabajo, "entradas", f"{nombre}-limitada.out")

                def limitar():
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                    resource.setrlimit(resource.RLIMIT_FSIZE, (tope, tope))

                with open(destino, "wb") as f:
                    r = correr_con(f, preexec_fn=limitar)
                with open(destino, "rb") as f:
                    escrito = f.read()
                os.unlink(destino)
                problemas = esperar_error_de_escritura(nombre, r)
                if escrito != completa[:tope]:
                    problemas.append(f"the {len(escrito)} bytes written are not the first "
                                     f"{tope} bytes of its output")
                return problemas

            probar(f"output file limited to {tope} bytes", limitada)
    if not programa.por_argumentos:
        def sin_entrada():
            r = correr([ctx.ruta(nombre)], None, preexec_fn=lambda: os.close(0))
            problemas = problemas_comunes(r, 0)
            if not problemas and r.salida != ctx.vacia[nombre]:
                problemas.append("output differs from the one with empty input")
            return problemas

        probar("standard input closed", sin_entrada)
    os.unlink(ruta)
    return resultados


def probar_tuberia_cerrada(ctx):
    """countup counting from the smallest integer into `head -n 1`: it must stop at once,
    killed by SIGPIPE or, with SIGPIPE ignored, with its write error."""
    resultados = []
    ruta = ctx.archivo("countup-tuberia", b"%d\n" % INT_MIN)
    for ignorada in (False, True):
        with open(ruta, "rb") as entrada:
            cuenta = subprocess.Popen([ctx.ruta("countup")], stdin=entrada, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, env=ENTORNO,
                                      restore_signals=not ignorada)
        cabeza = subprocess.Popen(["head", "-n", "1"], stdin=cuenta.stdout,
                                  stdout=subprocess.DEVNULL)
        cuenta.stdout.close()
        problemas = []
        try:
            cabeza.wait(TIEMPO)
            _, errores = cuenta.communicate(timeout=TIEMPO)
            con_mensaje = cuenta.returncode == 1 and errores == ("countup" + ERROR_ESCRITURA).encode()
            por_senal = not ignorada and cuenta.returncode == -signal.SIGPIPE and not errores
            if not (con_mensaje or por_senal):
                problemas.append(f"exit status {cuenta.returncode}, standard error {errores[:3000]!r}")
        except subprocess.TimeoutExpired:
            cuenta.kill()
            cabeza.kill()
            cuenta.communicate()
            cabeza.wait()
            problemas.append(f"still running after {TIEMPO:g} s")
        prueba = "into head -n 1" + (", SIGPIPE ignored" if ignorada else "")
        r = Resultado("countup", prueba, problemas, 12)
        if problemas:
            r.guardado = ctx.conservar(ruta, "countup-tuberia")
        resultados.append(r)
    os.unlink(ruta)
    return resultados


# ---- The fuzz target -------------------------------------------------------------------

def fuzzing(ctx, segundos):
    """Builds the console's fuzz target with clang and runs it on its corpus; gives
    (problems, executions)."""
    carpeta = os.path.join(ctx.trabajo, "fuzz")
    corpus = os.path.join(carpeta, "corpus")
    os.makedirs(corpus, exist_ok=True)
    binario = os.path.join(carpeta, "console_fuzz")
    fuentes = sorted(os.path.join(RAIZ, "src", "console", f)
                     for f in os.listdir(os.path.join(RAIZ, "src", "console")) if f.endswith(".cpp"))
    compilador = os.environ.get("CXX_FUZZ", "clang++")
    compilar = [compilador, "-std=c++20", "-g", "-O1", "-fsanitize=fuzzer,address,undefined",
                "-fno-sanitize-recover=all", "-I" + os.path.join(RAIZ, "src")] + fuentes + [
                os.path.join(RAIZ, "tests", "fuzz", "console_fuzz.cpp"), "-o", binario]
    try:
        r = subprocess.run(compilar, capture_output=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as e:
        return [f"could not build the fuzz target with {compilador}: {e}"], 0
    if r.returncode != 0:
        return ["the fuzz target did not build:\n" + r.stderr.decode("utf-8", "replace")[-3000:]], 0
    orden = [binario, corpus, os.path.join(RAIZ, "tests", "fuzz", "corpus"),
             f"-max_total_time={segundos}", "-timeout=5", "-rss_limit_mb=2048",
             "-max_len=8192", "-print_final_stats=1", "-artifact_prefix=" + carpeta + "/"]
    r = subprocess.run(orden, capture_output=True, env=ENTORNO, timeout=segundos + 600)
    texto = r.stderr.decode("utf-8", "replace")
    hechas = re.search(r"stat::number_of_executed_units:\s*(\d+)", texto)
    ejecuciones = int(hechas.group(1)) if hechas else 0
    if r.returncode != 0:
        artefactos = [f for f in os.listdir(carpeta) if f.split("-")[0] in ("crash", "timeout", "oom", "leak")]
        return [f"libFuzzer stopped with status {r.returncode}; input kept in "
                f"{', '.join(os.path.join(carpeta, a) for a in artefactos) or carpeta}; "
                f"rerun: {binario} FILE\n" + recortar_informe(texto)], ejecuciones
    return [], ejecuciones


def recortar_informe(texto):
    lineas = [l for l in texto.splitlines() if not l.startswith(("#", "INFO:", "\t", "  NEW_FUNC"))]
    return "\n".join(lineas[-60:])


# ---- Putting it together ------------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("build", help="the sanitizer build folder (its bin/ holds the programs)")
    p.add_argument("--largo", action="store_true",
                   help="a long session: 3000 dialogues per program and 30 minutes of fuzzing, "
                        "with a fresh seed unless one is given")
    p.add_argument("--dialogos", type=int, help="random dialogues per program (300)")
    p.add_argument("--fuzz", type=int, help="seconds of fuzzing (60; 0 skips it)")
    p.add_argument("--semilla", type=int, help="the seed of the random dialogues (1)")
    p.add_argument("--programas", help="only these programs, separated by commas")
    p.add_argument("--repetir", metavar="PROGRAMA:SEMILLA",
                   help="writes the input of one random dialogue to standard output and ends")
    p.add_argument("--trabajos", type=int, default=os.cpu_count() or 2, help="runs at a time")
    o = p.parse_args()

    if o.repetir:
        nombre, _, semilla = o.repetir.partition(":")
        argumentos, datos = generar(PROGRAMAS[nombre], int(semilla), entradas_de_casos(nombre))
        if argumentos:
            print("arguments:", [os.fsdecode(a) for a in argumentos], file=sys.stderr)
        sys.stdout.buffer.write(datos)
        return 0

    dialogos = o.dialogos if o.dialogos is not None else (3000 if o.largo else 300)
    segundos = o.fuzz if o.fuzz is not None else (1800 if o.largo else 60)
    semilla = o.semilla if o.semilla is not None else (random.randrange(10 ** 9) if o.largo else 1)
    carpeta_bin = os.path.join(o.build, "libexec", "ejercicios")
    if not os.path.isdir(carpeta_bin):
        print(f"error: {carpeta_bin} does not exist; build the sanitizer preset first")
        return 2
    ctx = Contexto(bin=carpeta_bin, trabajo=os.path.join(o.build, "robustness"))
    shutil.rmtree(os.path.join(ctx.trabajo, "fallos"), ignore_errors=True)
    shutil.rmtree(os.path.join(ctx.trabajo, "entradas"), ignore_errors=True)
    os.makedirs(os.path.join(ctx.trabajo, "fallos"))
    os.makedirs(os.path.join(ctx.trabajo, "entradas"))

    elegidos = o.programas.split(",") if o.programas else list(PROGRAMAS)
    desconocidos = [n for n in elegidos if n not in PROGRAMAS]
    if desconocidos:
        print(f"error: unknown programs {desconocidos}")
        return 2
    programas = [PROGRAMAS[n] for n in elegidos if os.access(ctx.ruta(n), os.X_OK)]
    ausentes = [n for n in elegidos if PROGRAMAS[n] not in programas]
    print(f"programs: {len(programas)} in {carpeta_bin}" +
          (f"; not built: {' '.join(ausentes)}" if ausentes else ""))
    print(f"random dialogues: {dialogos} per program, seed {semilla}")
    for programa in programas:
        ctx.casos[programa.nombre] = entradas_de_casos(programa.nombre)
        ctx.largo[programa.nombre] = caso_para_cortes(programa, ctx.casos[programa.nombre])

    resultados = []
    inicio = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(o.trabajos) as grupo:
        resultados += [r for rs in grupo.map(lambda pr: referencia(ctx, pr), programas) for r in rs]
        tareas = []
        for programa in programas:
            for i in range(dialogos):
                tareas.append(grupo.submit(probar_dialogo, ctx, programa,
                                           semilla_de(semilla, programa.nombre, i)))
            if programa.por_argumentos:
                continue
            _, datos = ctx.largo[programa.nombre]
            for posicion in range(len(datos)):
                de_linea = posicion == 0 or datos[posicion - 1] == ord("\n")
                tareas.append(grupo.submit(probar_corte, ctx, programa, posicion, de_linea))
        resultados += [t.result() for t in tareas]
    for programa in programas:  # one at a time: these children are set up by preexec_fn
        resultados += probar_salidas_rotas(ctx, programa)
    if any(pr.nombre == "countup" for pr in programas):
        resultados += probar_tuberia_cerrada(ctx)
    duracion = time.monotonic() - inicio

    ejecuciones = 0
    if segundos > 0:
        problemas, ejecuciones = fuzzing(ctx, segundos)
        resultados.append(Resultado("console", "fuzz target", problemas))

    informar(resultados, programas, duracion, ejecuciones, segundos, ctx)
    return 1 if any(r.problemas for r in resultados) else 0


def informar(resultados, programas, duracion, ejecuciones, segundos, ctx):
    por_prueba = {}
    for r in resultados:
        por_prueba.setdefault((r.nombre, r.prueba), []).append(r)
    for (nombre, prueba), grupo in por_prueba.items():
        fallidos = [r for r in grupo if r.problemas]
        if not fallidos:
            print(f"ok   {nombre}: {prueba}" + (f" x{len(grupo)}" if len(grupo) > 1 else ""))
        for r in fallidos[:5]:
            print(f"FAIL {nombre}: {prueba}" + (f", {r.detalle}" if r.detalle else ""))
            for problema in r.problemas:
                print("  " + problema.replace("\n", "\n  "))
            if r.guardado:
                print(f"  input kept in {r.guardado}")
        if len(fallidos) > 5:
            print(f"FAIL {nombre}: {prueba}: {len(fallidos) - 5} more failures, inputs in "
                  f"{os.path.join(ctx.trabajo, 'fallos')}")
    fallos = sum(1 for r in resultados if r.problemas)
    if any(r.problemas and r.prueba == "random dialogue" for r in resultados):
        print("a dialogue's input again, from its seed: tests/robustness/run BUILD --repetir NAME:SEED")
    corridas = sum(1 for r in resultados if r.prueba != "fuzz target")
    alimentado = sum(r.alimentado for r in resultados)
    print(f"figures: {len(programas)} programs, {corridas} inputs run, {alimentado} bytes fed, "
          f"{fallos} failures ({duracion:.0f} s)" +
          (f"; fuzzing: {ejecuciones} executions in {segundos} s" if segundos > 0 else ""))
    print(f"{len(resultados) - fallos} passed, {fallos} failed")


if __name__ == "__main__":
    sys.exit(main())
