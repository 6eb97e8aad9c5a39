"""The page's runner: the checker's runs (`corredor.Corredor`) made by Web Workers, for
the learners' package run in the page by Pyodide. The requests go to the page's
JavaScript (web/engine/motor.js) as messages of a series (one `ejecutar`), and this
thread waits for each message's answer, the results of the series' runs that have
ended since the last one, one at least (the Pyodide worker blocks on Atomics.wait
while other workers run); the requests that follow from those (`despues`) go with the
next message, so that a source's dialogues start as soon as its compile has ended,
while other compiles go on:

    a compile (`cc ...`, its source and output folder bound by `enlaces`) is clang's, in
    the compiler's worker, and what it builds is written where the request says; it has
    a compile's limits: its time (the worker terminated at its end, and started again
    for the next compile), the memory of a run (`limites.MEMORIA`, the maximum written
    into the page's clang when the page is built: web/engine/limits.py) and its files'
    size (`limites.FICHERO`);
    a checked program (a WebAssembly module built here, sent once a series and compiled
    once there) runs under a WASI layer of its own in a worker that sees nothing but its
    standard streams, stopped at its time limit (the worker terminated) and its output
    cap;
    a Python program (a source made a zip application: fuentes) runs in a Pyodide of its
    own (web/engine/python.js), with the same limits;
    a reference program runs the page's own build of it (NAME.js and NAME.wasm), with
    the variables its request adds as its environment, and its standard error kept.

A message is a JSON header and the bytes it names (`_empaquetar`, and its twin in
motor.js)."""

from collections.abc import Callable
from dataclasses import dataclass, field
import itertools
import json
import os
import struct

from learners.ejecucion import corredor
from learners.ejecucion import ejecucion
from learners.ejecucion import limites

MEMORIA = 256 * 1024 * 1024   # bytes of linear memory a checked program may have
PILA = 8 * 1024 * 1024        # bytes of its stack, as a system gives a program
# Its first bytes, which nothing of it uses, as a system leaves the first 64 KiB of a
# process unmapped: a write there (through a null or near-null pointer) ends it as
# SIGSEGV at its next read, write or exit (motor's run.js looks).
GUARDA = 64 * 1024
# What the page's clang adds to a compile: the memory cap, declared in the module and
# checked when it is instantiated; the stack first, at the bottom of memory just above
# the guard's bytes (a stack that outgrows PILA reaches them, as one that overflows
# natively ends by SIGSEGV); a null pointer loaded or stored through, and an integer
# division by zero, caught where they happen (in WebAssembly address 0 is memory like
# any other), each ending the program as the signal a system sends; and null taken
# for an address like any other, so that clang keeps what it would otherwise drop as
# undefined (a store through `p[k]` with p null), and the guard sees it.
CODIGO = ["-fsanitize=null,integer-divide-by-zero", "-fno-sanitize-recover=all", "-fno-delete-null-pointer-checks"]
ENLAZAR = [f"-Wl,--max-memory={MEMORIA}", "-Wl,--stack-first", f"-Wl,-z,stack-size={PILA + GUARDA}", *CODIGO]
COMPILADORES = ("cc", "c++", "gcc", "g++", "clang", "clang++")
_SERIES = itertools.count(1)  # each `ejecutar`'s number, which its messages carry
# And a source of the page's own, linked with every program. Standard output as a
# system's C library has it: unbuffered on a terminal (the page's), so that a prompt
# shows before the program reads (the page's library does not flush it when a program
# reads); fully buffered otherwise, from the first byte (the page's library would let
# out the first line before it looks), a pipe's 4096 bytes. The sanitizers' ends, each
# raised as its signal. And the program's main: the library's start reaches it only
# through a weak reference, so that a source without one would link and abort; here it
# is a strong one, made only when the source defines no main of either form, so that
# the link fails («undefined symbol: main») as a system's does.
# It is compiled once, before the first compile that links it, and its object linked
# from then on (a compile of two sources costs half as much again as one of one); the
# source goes with each compile when it could not be.
APOYO = "__pagina.c"
APOYO_O = "__pagina.o"  # it compiled, once a session (`_apoyo`), and linked as such
APOYO_C = b"""#pragma clang diagnostic ignored "-Weverything" /* the learner's warnings only */
#include <stdio.h>
#include <unistd.h>

__attribute__((import_module("wasi_snapshot_preview1"), import_name("proc_raise")))
int __pagina_senal(int senal);

static char __pagina_salida[4096 + 8]; /* the library keeps 8 bytes for ungetc */

__attribute__((constructor)) static void __pagina_terminal(void) {
    if (isatty(1)) setvbuf(stdout, NULL, _IONBF, 0);
    else setvbuf(stdout, __pagina_salida, _IOFBF, sizeof __pagina_salida);
}

__attribute__((noreturn)) void __ubsan_handle_type_mismatch_v1_abort(void *datos, void *puntero) {
    __pagina_senal(11); /* SIGSEGV */
    __builtin_trap();
}

__attribute__((noreturn)) void __ubsan_handle_divrem_overflow_abort(void *datos, void *a, void *b) {
    __pagina_senal(8); /* SIGFPE */
    __builtin_trap();
}

extern int __pagina_main(int argc, char **argv) __asm__("main");

__attribute__((weak)) int __main_argc_argv(int argc, char **argv) {
    return __pagina_main(argc, argv);
}
"""


class Aislamiento:
    """What isolates a run on the page: a worker of its own with no way out but its
    standard streams."""
    motivo: str | None = None

    def __init__(self, donde: str):
        self.donde = donde   # "navegador" or "node"

    def json(self) -> dict:
        return {"sandbox": "web-worker" if self.donde == "navegador" else "node-worker",
                "memory": MEMORIA, "output": limites.SALIDA_MAXIMA, "processes": 1,
                "file_size": None}

    def resumen(self) -> str:
        hilo = "un Web Worker del navegador" if self.donde == "navegador" else "un worker de Node"
        return (f"Cada diálogo se ejecuta aislado en {hilo}, que solo ve su entrada y su salida "
                f"(ni la página, ni la red, ni tus ficheros); hasta {MEMORIA // 2**20} MiB de memoria "
                "y un solo proceso.")


class Navegador:
    """The runs of a page (or of Node), handed as batches to `puente`, the JavaScript
    function that runs one: bytes in, bytes out. `donde` says which ("navegador" or
    "node"); `ajeno` False runs the reference programs."""

    # Not a terminal of this machine's; and a page's class has no total time for each
    # submission (each run has its own limit).
    terminal = False
    presupuestos = False

    _apoyo: bytes | None = None  # APOYO compiled, once it has been (for every runner of the session)

    def __init__(self, puente: Callable, donde: str = "navegador", ajeno: bool = True):
        self.puente, self.donde, self.ajeno = puente, donde, ajeno

    @property
    def referencia(self) -> corredor.Corredor:
        return Navegador(self.puente, self.donde, ajeno=False)

    @property
    def aislamiento(self) -> Aislamiento:
        return Aislamiento(self.donde)

    def ejecutar(self, peticiones: list[ejecucion.Peticion], avance: Callable[[int], None] | None = None,
                 grupos: list[corredor.Grupo | None] | None = None,
                 despues: corredor.Despues | None = None) -> list[ejecucion.Resultado]:
        """The requests handed to the page, and each that follows from a run that has
        ended (`despues`) with the next message, until every one has ended."""
        if any(grupos or []):
            raise ValueError("the page's runner has no groups' total times")
        compiles = [p for p in peticiones if _compila(p)]
        if compiles and Navegador._apoyo is None:
            Navegador._apoyo = self._compilar_apoyo(compiles[0].tiempo)
        serie = next(_SERIES)
        todas: list[ejecucion.Peticion] = []
        resultados: list[ejecucion.Resultado | None] = []
        # A program's file: its key in the series (or why it was not read), and whether it is Python's.
        enviados: dict[str, tuple[int | str, bool]] = {}
        nuevas = list(peticiones)
        pendientes = 0
        while nuevas or pendientes:
            desde = len(todas)
            todas += nuevas
            resultados += [None] * len(nuevas)
            pendientes += len(nuevas)
            hechas = self._mensaje(serie, desde, nuevas, enviados)
            nuevas = []
            pendientes -= len(hechas)
            for k, resultado in hechas:
                salida = next((e.fuera for e in todas[k].enlaces if e.escribible), None)
                for nombre, datos in resultado.ficheros.items():
                    if salida and "/" not in nombre and nombre not in ("", ".", ".."):
                        with open(os.path.join(salida, nombre), "wb") as f:
                            f.write(datos)
                resultados[k] = resultado.resultado
                if avance:
                    avance(k)
                if despues:
                    nuevas += [p for p, _ in despues(k, resultado.resultado)]
        return [r for r in resultados if r is not None]

    def _mensaje(self, serie: int, desde: int, peticiones: list[ejecucion.Peticion],
                 enviados: dict[str, tuple[int | str, bool]]) -> list[tuple[int, "Hecha"]]:
        """The requests given (numbered from `desde` in the series) handed to the page,
        and what has ended since the last message: (its number, its result)."""
        trozos = []

        def trozo(datos):
            trozos.append(bytes(datos))
            return len(trozos) - 1

        cabeceras = []
        for p in peticiones:
            c = {"argv": p.argv, "tiempo": p.tiempo, "guardar": p.guardar,
                 "guardar_errores": p.guardar_errores, "entrada": trozo(p.entrada),
                 "salida_maxima": limites.SALIDA_MAXIMA}
            if _compila(p):
                apoyo = (APOYO, APOYO_C) if Navegador._apoyo is None else (APOYO_O, Navegador._apoyo)
                c["tipo"] = "compilar"
                c["enlazar"] = ENLAZAR + [apoyo[0]]
                c["fichero"] = limites.FICHERO
                c["ficheros"] = {e.nombre: trozo(leer(e.fuera)) for e in p.enlaces if not e.escribible}
                c["ficheros"][apoyo[0]] = trozo(apoyo[1])
                c["salida"] = next(e.nombre for e in p.enlaces if e.escribible)
            elif not self.ajeno or p.referencia:
                c["tipo"] = "referencia"
                c["nombre"] = os.path.basename(p.ejecutable)
                c["entorno"] = p.entorno  # what its console is asked (EJERCICIOS_LECTURAS)
            else:
                c["tipo"] = "programa"
                c["memoria"] = MEMORIA
                c["guarda"] = GUARDA
                # Its bytes go once a series, with the first run of it: the page keeps
                # them (and their module) by their key until the series has ended.
                if p.ejecutable not in enviados:
                    try:
                        leido = leer(p.ejecutable)
                        c["bytes"] = trozo(leido)
                        enviados[p.ejecutable] = (len(enviados), es_python(leido))
                    except OSError as e:
                        enviados[p.ejecutable] = (e.strerror or str(e), False)
                c["programa"], python = enviados[p.ejecutable]
                if python:
                    c["tipo"] = "python"  # the page's own Python runs it (web/engine/python.js)
                    c["ruta"] = p.ejecutable  # where it is written there, as its traceback names it
            cabeceras.append(c)
        respuesta = self.puente(_empaquetar({"serie": serie, "desde": desde, "peticiones": cabeceras}, trozos))
        cabecera, datos = _desempaquetar(respuesta.to_bytes())  # a Uint8Array's proxy
        hechas = []
        for r in cabecera["resultados"]:
            resultado = ejecucion.Resultado(datos[r["salida"]], datos[r["errores"]], r.get("estado"),
                                            r.get("senal"), r.get("limite"), r.get("error"),
                                            memoria=bool(r.get("memoria")),
                                            errores_cortados=bool(r.get("errores_cortados")))
            ficheros = {nombre: datos[indice] for nombre, indice in (r.get("ficheros") or {}).items()}
            hechas.append((r["indice"], Hecha(resultado, ficheros)))
        return hechas


    def _compilar_apoyo(self, tiempo: float) -> bytes | None:
        """APOYO compiled by the page, with a compile's limits: its object, or None."""
        c = {"tipo": "compilar", "argv": ["clang", "-c", APOYO, *CODIGO, "-o", f"salida/{APOYO_O}"],
             "enlazar": [], "tiempo": tiempo, "guardar": 0, "guardar_errores": limites.ERRORES_GUARDADOS,
             "entrada": 0, "salida_maxima": limites.SALIDA_MAXIMA, "fichero": limites.FICHERO,
             "ficheros": {APOYO: 1}, "salida": "salida"}
        respuesta = self.puente(_empaquetar({"serie": next(_SERIES), "desde": 0, "peticiones": [c]}, [b"", APOYO_C]))
        cabecera, datos = _desempaquetar(respuesta.to_bytes())
        (r,) = cabecera["resultados"]
        objeto = (r.get("ficheros") or {}).get(APOYO_O)
        return datos[objeto] if r.get("estado") == 0 and objeto is not None else None


def _compila(p: ejecucion.Peticion) -> bool:
    """A compile, which the page's clang makes."""
    return os.path.basename(p.ejecutable) in COMPILADORES and bool(p.enlaces)


@dataclass
class Hecha:
    """A run's result as the page gives it, and the files a compile wrote (by name)."""
    resultado: ejecucion.Resultado
    ficheros: dict[str, bytes] = field(default_factory=dict)


def es_python(datos: bytes) -> bool:
    """A zip application that a python3 runs (a Python source as the checker makes it a
    program: fuentes._guion)."""
    linea, _, resto = datos.partition(b"\n")
    return linea.startswith(b"#!") and linea.rstrip().endswith(b"python3") and resto.startswith(b"PK")


def leer(ruta: str) -> bytes:
    with open(ruta, "rb") as f:
        return f.read()


def _empaquetar(cabecera: dict, trozos: list[bytes]) -> bytes:
    """A header (the lengths of the pieces added) and its pieces, one after another."""
    texto = json.dumps({**cabecera, "trozos": [len(t) for t in trozos]}).encode()
    return struct.pack("<I", len(texto)) + texto + b"".join(trozos)


def _desempaquetar(datos: bytes) -> tuple[dict, list[bytes]]:
    (n,) = struct.unpack_from("<I", datos)
    cabecera = json.loads(datos[4:4 + n])
    trozos, k = [], 4 + n
    for largo in cabecera["trozos"]:
        trozos.append(datos[k:k + largo])
        k += largo
    return cabecera, trozos
