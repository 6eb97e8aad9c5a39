"""Submissions given as sources: a C or C++ file is compiled, a Python file that is not
a program of its own is run with the system's python3. Each compiler runs as a checked
program runs, through the checker's runner (`corredor`: its sandbox, its limits, a time
limit), all of them at once, and writes into a folder that the caller owns. What the compiler (GCC or clang) says comes back as
lines ready to print: the first errors of a source that does not compile, and the
hints of the warnings that often explain a wrong dialogue (`pistas`). They are in
Spanish where GCC's translations and a Spanish locale are installed."""

from collections.abc import Iterator, Sequence
from dataclasses import dataclass
import contextlib
import dataclasses
import glob
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import zipfile

from learners.casos import cases
from learners.casos import visibles
from learners.comprobacion import diferencias
from learners.comprobacion import ejecutable
from learners.comprobacion import entregas
from learners.comprobacion import pistas
from learners.ejecucion import aislamiento
from learners.ejecucion import corredor
from learners.ejecucion import ejecucion
from learners.ejecucion import limites

TIEMPO = limites.TIEMPO_DE_COMPILACION  # seconds a compile may take
ERRORES = 3        # compile errors shown, each with its source line
LINEAS_DE_TEXTO = 6  # lines shown of a compiler's output that is not GCC's JSON
AVISOS = 4         # hints from the compiler's warnings shown beside a failing dialogue
DIAGNOSTICOS = 4 * 1024 * 1024  # bytes kept of what the compiler says: its JSON whole
PROGRAMA = "programa"  # the built program's name in its folder
MODULO = "__main__.py"  # a Python source's name in the zip application made of it
SALIDA = "salida"      # that folder as the compiler sees it, in its working folder
# Where the system's own interpreters are (what a sandboxed run sees).
SISTEMA = aislamiento.PATH.split(":", 1)[1]


@dataclass
class Lenguaje:
    compilador: str      # looked up on PATH
    opciones: list[str]
    bibliotecas: list[str]
    paquete: str         # Debian's package that brings it
    nombre: str          # as the messages name the language
    x: str               # as the compiler's -x names it: the source's name says nothing to it then


C = Lenguaje("cc", ["-std=c17", "-O1", "-Wall", "-Wextra"], ["-lm"], "gcc", "C", "c")
CPP = Lenguaje("c++", ["-std=c++17", "-O1", "-Wall", "-Wextra"], [], "g++", "C++", "c++")
PYTHON = "python"
# By extension, whatever its case (A.CC, X.CPP), but for GCC's own convention: .C is C++.
LENGUAJES: dict[str, Lenguaje | str] = {".c": C, ".cpp": CPP, ".cc": CPP, ".cxx": CPP, ".py": PYTHON}
MAYUSCULAS = {".C": CPP}
CABECERAS = (".h", ".hpp", ".hh", ".hxx")  # beside a program's sources, for the compiler to include
# As VPL's run scripts compile (`comprobar --como-vpl`): no standard or optimization
# asked, the math and util libraries; the same warnings here, for the hints.
COMO_VPL = {"opciones": ["-Wall", "-Wextra"], "bibliotecas": ["-lm", "-lutil"]}
# GCC: diagnostics as JSON (each with its kind and option), a bounded number of errors.
GCC = ["-fdiagnostics-format=json", "-fmax-errors=10"]
# Clang: diagnostics as text lines with their ranges (pistas.de_clang reads them), a
# bounded number of errors; the warning of a case that falls into the next, which GCC's
# -Wextra gives and clang's does not; a call to an undeclared function a warning, as GCC
# (before 14) has it, not the error of clang 16 on.
CLANG = ["-fno-color-diagnostics", "-fno-caret-diagnostics", "-fdiagnostics-print-source-range-info",
         "-ferror-limit=10", "-Wimplicit-fallthrough", "-Wno-error=implicit-function-declaration"]


class _Falta(Exception):
    """What a source needs is not there (its compiler, python3, read permission)."""


def de_extension(extension: str) -> Lenguaje | str | None:
    """The language an extension names, whatever its case (but .C, C++ as in GCC)."""
    return MAYUSCULAS.get(extension) or LENGUAJES.get(extension.lower())


def lenguaje(nombre: str) -> Lenguaje | str | None:
    """What the named file is as a source (a Lenguaje or PYTHON), or None when it is not
    one: then it is to be run as a program, or it is no file at all."""
    tipo = de_extension(os.path.splitext(nombre)[1])
    try:
        modo = os.lstat(nombre).st_mode
    except OSError:
        return None
    if tipo is None or stat.S_ISLNK(modo):
        return tipo  # a link is looked at as what its name says, and told so (ejecutable.enlace)
    if not stat.S_ISREG(modo):
        return None  # a FIFO or a device is looked at as a program, and told what it is
    cabecera = ejecutable.leido(nombre, 4) or b""  # unreadable: told when it is prepared
    if tipo is PYTHON:
        # A script with its #! line and the execute permission runs as the program it is.
        programa = cabecera.startswith(b"#!") and os.access(nombre, os.X_OK)
        return None if programa else PYTHON
    return None if cabecera.startswith((b"#!", b"\x7fELF")) else tipo


@contextlib.contextmanager
def carpeta(hace_falta: bool = True) -> Iterator[str | None]:
    """A folder for the builds, removed at the end however the end comes (SIGKILL aside:
    so none is made, and None given, when `hace_falta` is false)."""
    if not hace_falta:
        yield None
        return
    c = tempfile.mkdtemp(prefix="ejercicios-fuentes-")
    try:
        yield c
    finally:
        ejecucion.quitar_carpeta(c)


def preparar(dadas: Sequence[entregas.Entrega | str], carpeta: str | None,
             quien: corredor.Corredor) -> list[entregas.Entrega]:
    """Every submission (or name) made ready: a program looked at (ejecutable.comprobado),
    every source compiled, all compilers at once through the runner, each into a folder
    of its own in `carpeta`."""
    hechas, compilaciones = por_compilar(dadas, carpeta)
    resultados = quien.ejecutar([c.peticion for c in compilaciones])
    for c, r in zip(compilaciones, resultados):
        c.terminar(r)
    return hechas


def por_compilar(dadas: Sequence[entregas.Entrega | str], carpeta: str | None,
                 como_vpl: bool = False) -> tuple[list[entregas.Entrega], list["Compilacion"]]:
    """Every submission (or name) made ready but for its compile: a program looked at
    (ejecutable.comprobado), a Python source made a program; and the compiles still to
    run, each building into a folder of its own in `carpeta` (its `peticion` for the
    runner, its `terminar` with the run's result), compiled `como_vpl` compiles; `carpeta`
    None where no source is given."""
    hechas = [e if isinstance(e, entregas.Entrega) else entregas.Entrega(e) for e in dadas]
    compilaciones = []
    comun = ejecutable.carpeta_comun([e.fichero or e.nombre for e in hechas])
    for k, e in enumerate(hechas):
        if e.error:
            continue  # told already why it cannot be checked (a student's files with no program)
        nombre = e.fichero or e.nombre
        # Nothing is read through a link: neither a submission that is one, nor one in a
        # folder of a class's that is one.
        es_enlace = ejecutable.enlace(nombre, comun)
        if es_enlace:
            e.error = es_enlace
            continue
        tipo = lenguaje(nombre)
        if tipo is None:
            try:
                e.ruta = ejecutable.comprobado(nombre)
            except ejecutable.NoEsUnPrograma as error:
                e.error = str(error)
            continue
        e.fuente = True
        if carpeta is None:
            raise ValueError("a source is given and no folder to build it in")
        salida = os.path.join(carpeta, str(k + 1))
        os.mkdir(salida)
        try:
            if not os.access(nombre, os.R_OK):
                raise _Falta(f"no puedo leer «{visibles.nombre(nombre)}» (no tiene permiso de lectura)")
            for otro in e.juntos:
                if not os.access(otro, os.R_OK):
                    raise _Falta(f"no puedo leer «{visibles.nombre(otro)}» (no tiene permiso de lectura)")
            if tipo is PYTHON:
                e.ruta = _guion(nombre, salida, e.juntos)
            else:
                compilaciones.append(Compilacion(e, nombre, dataclasses.replace(tipo, **COMO_VPL) if como_vpl
                                                 else tipo, salida))
        except _Falta as error:
            e.error = str(error)
    return hechas, compilaciones


def _guion(nombre, salida, juntos=()):
    """A Python source as a program: the system's python3 runs it as a zip application,
    whose main module is the source unchanged (so its line numbers stay its own), the
    other sources of its program (`juntos`) beside it as the modules it imports."""
    python = shutil.which("python3", path=SISTEMA)
    if not python:
        raise _Falta(f"no encuentro python3 para ejecutar «{visibles.nombre(nombre)}»: "
                     "instálalo con sudo apt install python3")
    ruta = os.path.join(salida, PROGRAMA)
    with open(ruta, "wb") as f:
        f.write(f"#!{python}\n".encode())
        with zipfile.ZipFile(f, "w") as z:
            z.writestr(MODULO, _leido(nombre))
            for otro in juntos:
                z.writestr(os.path.basename(otro), _leido(otro))
    os.chmod(ruta, 0o755)
    return ruta


def _leido(nombre):
    """A source's bytes, never read through a link (one put in its place meanwhile)."""
    datos = ejecutable.leido(nombre)
    if datos is None:
        raise _Falta(f"no puedo leer «{visibles.nombre(nombre)}»")
    return datos


class Compilacion:
    """One program's compile (a source, with the other sources and headers of its
    submission, `juntos`, built with it): its request, then what its result makes of
    its submission."""

    def __init__(self, entrega, nombre, tipo, salida):
        compilador = shutil.which(tipo.compilador)
        if not compilador and sys.platform == "emscripten":  # the page, whose clang compiles C
            raise _Falta(f"la página no compila {tipo.nombre}: comprueba «{visibles.nombre(nombre)}» "
                         "con «ejercicios comprobar», en un sistema con la colección instalada")
        if not compilador:
            raise _Falta(f"no encuentro el compilador de {tipo.nombre} ({tipo.compilador}) para "
                         f"compilar «{visibles.nombre(nombre)}»: instálalo con "
                         f"sudo apt install {tipo.paquete}")
        self.entrega, self.nombre, self.tipo, self.salida = entrega, nombre, tipo, salida
        # Each file is seen under its own name, so that the compiler's messages name it.
        self.ficheros = {}  # its name in the compiler's folder: its path here
        for ruta in [nombre] + list(entrega.juntos):
            extension = os.path.splitext(ruta)[1]
            base = os.path.basename(ruta)
            if (base.startswith("-") or visibles.nombre(base) != base or base == SALIDA
                    or base in self.ficheros):
                base = f"fuente{len(self.ficheros) or ''}{extension}"
            self.ficheros[base] = ruta
        self.base = next(iter(self.ficheros))
        # The compiler reads our copies of the files (read as a submission is read, never
        # through a link), and so do the lines the report quotes.
        self.copias = {}  # its name in the compiler's folder: our copy
        for k, (base, ruta) in enumerate(self.ficheros.items()):
            self.copias[base] = f"{salida}.fuente{k}"
            with open(self.copias[base], "wb") as f:
                f.write(_leido(ruta))
        compilados = [b for b, r in self.ficheros.items() if r == nombre or de_extension(os.path.splitext(r)[1])]
        self.json = _es_gcc(compilador)
        self.clang = _es_clang(compilador)
        argv = ([tipo.compilador] + tipo.opciones + (GCC if self.json else CLANG if self.clang else [])
                + ["-x", tipo.x, *compilados, "-x", "none", "-o", f"{SALIDA}/{PROGRAMA}"] + tipo.bibliotecas)
        self.peticion = ejecucion.Peticion(
            argv, compilador, b"", TIEMPO, guardar_errores=DIAGNOSTICOS,
            enlaces=[aislamiento.Enlace(copia, b) for b, copia in self.copias.items()]
            + [aislamiento.Enlace(salida, SALIDA, escribible=True)],
            entorno=espanol())

    def terminar(self, r: ejecucion.Resultado) -> None:
        """The submission made what the compile's result `r` says: a program to run, or
        what the compiler said of it."""
        p = self.entrega
        ruta = os.path.join(self.salida, PROGRAMA)
        if self.json:
            diagnosticos, texto = _leer(r.errores)
        elif self.clang:
            diagnosticos, texto = pistas.de_clang(
                r.errores, lambda n, fichero: self.linea(n, fichero) if fichero in self.ficheros else None)
        else:
            diagnosticos, texto = None, r.errores
        diagnosticos = diagnosticos or []
        if r.maquina:
            p.de_la_maquina(f"no se pudo ejecutar el compilador: {r.error}")
            return
        if r.error:
            p.error = f"no se pudo ejecutar el compilador: {r.error}"
            return
        p.avisos = self._avisos(diagnosticos)
        if r.termino and r.estado == 0 and os.path.isfile(ruta):
            p.ruta, p.compila = ruta, True
            return
        p.compila = False
        if r.limite == limites.TIEMPO:
            p.errores = [f"el compilador no terminó en {TIEMPO:g} s"]
        elif r.limite == limites.SALIDA:
            p.errores = ["el compilador escribió demasiado"]
        elif r.memoria:
            p.errores = [f"el compilador {limites.MEMORIA_SUPERADA}"]
        elif r.senal is not None:
            p.errores = [f"el compilador terminó por la señal {limites.nombre_de_senal(r.senal)}"]
        errores = [d for d in diagnosticos if d.get("kind") in ("error", "fatal error")]
        p.errores += [l for d in errores[:ERRORES] for l in self._error(d)]
        if len(errores) > ERRORES:
            p.errores.append(f"(y {len(errores) - ERRORES} errores más)")
        if not errores:
            # What is not GCC's JSON (the linker's messages, another compiler's): as it came,
            # but for the one that names no cause a beginner knows, told by its hint alone
            # (each linker words it its own way, the page's too).
            sin_main = pistas.sin_main(texto, self.tipo.nombre)
            lineas = [diferencias.ventana(cases.escape(l.rstrip(b"\n"), names={}))
                      for l in cases.lines(texto) if l.strip()]
            p.errores += [sin_main] if sin_main else (
                lineas[:LINEAS_DE_TEXTO] + (["…"] if len(lineas) > LINEAS_DE_TEXTO else []))
        if not p.errores:
            p.errores = [f"el compilador terminó con el estado {r.estado} sin decir por qué"]

    def _mostrado(self, base):
        """How the messages name one of its files: as given, or for a submission of
        Moodle's as the student named it."""
        ruta = self.ficheros[base]
        suyo = self.entrega.participante
        return suyo.nombres.get(ruta, ruta) if suyo else ruta

    def _lugar(self, ubicacion, columna=True):
        fichero = ubicacion.get("file", "")
        nombre = visibles.escapado(self._mostrado(fichero) if fichero in self.ficheros else fichero)
        return f"{nombre}:{ubicacion.get('line')}" + (f":{ubicacion.get('column')}" if columna else "")

    def linea(self, numero, base=None):
        """Line `numero` of the source (of its file `base`, the first by default; bytes, no
        newline), or None."""
        try:
            with open(self.copias.get(base or self.base, self.copias[self.base]), "rb") as f:
                for k, linea in enumerate(f, 1):
                    if k == numero:
                        return linea.rstrip(b"\r\n")
        except OSError:
            pass
        return None

    def _error(self, d):
        """An error as GCC shows it: where, what, and its source line with a caret."""
        mensaje = cases.escape(d.get("message", "").encode(), names={})
        ubicaciones = d.get("locations") or []
        if not ubicaciones or "caret" not in ubicaciones[0]:
            return [f"error: {mensaje}"]
        caret = ubicaciones[0]["caret"]
        lineas = [f"{self._lugar(caret)}: error: {mensaje}"]
        fuente = self.linea(caret.get("line"), caret.get("file")) if caret.get("file") in self.ficheros else None
        if fuente is not None:
            texto = cases.escape(fuente.expandtabs(8), names={})
            # The caret goes under the character at the error's byte, as the line shows it
            # (tabs expanded, what does not show escaped).
            antes = fuente[:max(0, int(caret.get("byte-column", caret.get("column", 1))) - 1)]
            columna = len(cases.escape(antes.expandtabs(8), names={}))
            desde = diferencias.desde_donde(columna)
            margen = " " * len(str(caret["line"]))
            lineas.append(f" {caret['line']} | " + diferencias.ventana(texto, desde))
            lineas.append(f" {margen} | " + " " * (columna - desde + (len(diferencias.CORTE) if desde else 0))
                          + diferencias.PUNTERO)
        return lineas

    def _avisos(self, diagnosticos):
        """The hints of the warnings that often explain a wrong dialogue, in the source's
        order (GCC tells some only after optimising)."""
        vistos = []
        for d in sorted(diagnosticos, key=_linea_de):
            if d.get("kind") != "warning":
                continue
            ubicaciones = d.get("locations") or []
            if not ubicaciones or "caret" not in ubicaciones[0]:
                continue
            fichero = ubicaciones[0]["caret"].get("file")
            frase = pistas.frase(d, lambda n: self.linea(n, fichero) if fichero in self.ficheros else None)
            if frase:
                aviso = f"{self._lugar(ubicaciones[0]['caret'], columna=False)}: {frase}"
                if aviso not in vistos:
                    vistos.append(aviso)
        return vistos[:AVISOS]


def _linea_de(d):
    ubicaciones = d.get("locations") or [{}]
    linea = ubicaciones[0].get("caret", {}).get("line")
    return linea if isinstance(linea, int) else 0


def _leer(errores):
    """GCC's diagnostics (a JSON array per compiler run) and the rest of what it wrote
    (the linker's messages); None for the diagnostics when they cannot be read (cut
    short, or not JSON)."""
    diagnosticos, resto = [], b""
    decodificador = json.JSONDecoder()
    for linea in cases.lines(errores):
        texto = linea.decode("utf-8", "replace")
        if texto.startswith("["):
            try:
                leidos, fin = decodificador.raw_decode(texto)
            except ValueError:
                return None, errores
            if not isinstance(leidos, list):
                return None, errores
            diagnosticos += _con_hijos(d for d in leidos if isinstance(d, dict))
            resto += texto[fin:].lstrip().encode()
        else:
            resto += linea
    return diagnosticos, resto


def _con_hijos(diagnosticos):
    """Each diagnostic followed by those GCC nests in it (`children`): its notes, and an
    error reported within a warning's group (an undeclared name after a bidirectional
    character, say), which must not be lost."""
    for d in diagnosticos:
        yield d
        yield from _con_hijos(h for h in d.get("children") or () if isinstance(h, dict))


def _es_gcc(compilador):
    """GCC's driver (whose JSON diagnostics are read), not another compiler of that name."""
    real = os.path.basename(os.path.realpath(compilador))
    return re.search(r"(^|-)(gcc|g\+\+|cc|c\+\+)(-\d+)?$", real) is not None and "clang" not in real


def _es_clang(compilador):
    """Clang's driver, under its own name or as cc or gcc."""
    return "clang" in os.path.basename(os.path.realpath(compilador))


_espanol: list[dict[str, str]] = []


def espanol() -> dict[str, str]:
    """The environment that makes GCC speak Spanish, or {} when its translations or a
    Spanish locale are not installed (then it speaks as it does)."""
    if not _espanol:
        entorno = {}
        if glob.glob("/usr/share/locale/es/LC_MESSAGES/gcc*.mo"):
            try:
                nombres = subprocess.run(["locale", "-a"], capture_output=True, timeout=10,
                                         stdin=subprocess.DEVNULL).stdout.decode("utf-8", "replace").split()
            except (OSError, subprocess.TimeoutExpired):
                nombres = []
            utf8 = [n for n in nombres if re.fullmatch(r"es_[A-Z]{2}\.(utf8|UTF-8)", n)]
            utf8.sort(key=lambda n: not n.startswith("es_ES"))
            if utf8:
                entorno = {"LC_ALL": utf8[0], "LANGUAGE": "es"}
        _espanol.append(entorno)
    return _espanol[0]
