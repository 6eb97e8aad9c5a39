"""What the page asks of the learners' tools, run in it by Pyodide through the page's
runner (`ejecucion.navegador`): a check, as `ejercicios comprobar` makes it (a class's
too, with the files it writes and, for the teacher's page, each submission's row and
report), or one source compiled, with what the checker would say of it and each of the
compiler's diagnostics with its hint, for the editor."""

from collections.abc import Callable
import contextlib
import dataclasses
import io
import os
import signal
import zipfile

from learners import ejercicios
from learners.casos import visibles
from learners.clase import clase
from learners.clase import informe
from learners.clase import moodle
from learners.clase import salidas as salidas_
from learners.comprobacion import entregas
from learners.comprobacion import fuentes
from learners.comprobacion import pistas
from learners.ejecucion import corredor
from learners.ejecucion import ejecucion
from learners.ejecucion import limites
from learners.ejecucion import navegador

# What a zip that is not Moodle's gives as a class: its sources and their headers.
_FUENTES = set(fuentes.LENGUAJES) | {".py"} | set(moodle.CABECERAS)


def atender(pedido, quien: navegador.Navegador, avisar=None) -> dict:
    """`comprobar` runs `ejercicios ARGV...` in the request's folder: its status, what it
    wrote, and the bytes of each file named in `salidas` that it made (a folder's files
    each by its path); `clase` the same, and the class's rows (`_filas`), with
    `avisar(texto)` told the progress line as a terminal shows it; each of `zips` among
    the words that is not Moodle's has its sources for a class (`_ajeno`). `compilar`
    compiles one source."""
    os.chdir(pedido["cwd"])
    if pedido["call"] == "compilar":
        return _compilar(pedido["argv"][0], quien)
    salida, errores = io.StringIO(), _Progreso(avisar if pedido["call"] == "clase" else None)
    argv = list(pedido["argv"])
    for zip_ in pedido.get("zips") or []:
        argv = _ajeno(zip_, argv, errores)
    leida = {}

    def comprobada(p, _):
        leida["filas"] = _filas(p, pedido.get("hoja"))
    with contextlib.redirect_stderr(errores):
        estado = ejercicios.main(argv, lambda: contextlib.nullcontext(quien), salida,
                                 comprobada if pedido["call"] == "clase" else None)
    respuesta = {"estado": estado, "salida": salida.getvalue(), "errores": errores.getvalue(),
                 "ficheros": _hechos(pedido.get("salidas") or [])}
    if "filas" in leida:
        respuesta.update(leida["filas"])
    return respuesta


def _ajeno(zip_, argv, errores):
    """A zip the teacher gave as a class that is not Moodle's submissions: its sources,
    unpacked beside it (no member outside its folder, each within moodle's bounds as it
    inflates), are the class instead, and `errores` says so. The words with the zip's
    replaced by theirs; as they were when it is Moodle's, holds no source or cannot be
    unpacked (the checker then says why)."""
    try:
        with zipfile.ZipFile(zip_) as z:
            miembros = [m for m in z.infolist() if not m.is_dir()]
            if len(miembros) > moodle.MIEMBROS or any(_de_moodle(m.filename) for m in miembros):
                return argv
            fuentes_ = _sacar_fuentes(z, miembros, zip_ + ".d")
    except (OSError, zipfile.BadZipFile, zipfile.LargeZipFile, NotImplementedError, EOFError, ValueError):
        return argv
    nombre = visibles.nombre(os.path.basename(zip_))
    if fuentes_ is None:
        errores.write(f"ejercicios comprobar: {nombre} se desempaqueta en más de {moodle.POR_FICHERO // 2**20} MiB "
                      f"un fichero o {moodle.EN_TOTAL // 2**20} MiB en total: no lo desempaqueto\n")
        return argv
    if not fuentes_:
        return argv
    errores.write(f"ejercicios comprobar: {nombre} no es la descarga de las entregas de Moodle: "
                  f"sus {len(fuentes_)} programas fuente son la clase\n")
    k = argv.index(zip_)
    return argv[:k] + sorted(fuentes_) + argv[k + 1:]


def _de_moodle(nombre):
    """A member's name is one of Moodle's submissions («Nombre completo_ID_assignsubmission_…»)."""
    m = moodle.NOMBRE.fullmatch(nombre.split("/")[0])
    return m is not None and m[3] == moodle.ENTREGA


def _sacar_fuentes(z, miembros, carpeta):
    """The zip's sources and headers written under `carpeta`, those whose names stay in
    it; the sources' paths, or None when they inflate past moodle's bounds."""
    fuentes_, total = [], 0
    for m in miembros:
        partes = m.filename.split("/")
        if (m.filename.startswith("/") or "\\" in m.filename or any(p in ("", ".", "..") for p in partes)
                or os.path.splitext(m.filename)[1].lower() not in _FUENTES or m.flag_bits & 0x1):
            continue
        ruta = os.path.join(carpeta, *partes)
        os.makedirs(os.path.dirname(ruta), exist_ok=True)
        with z.open(m) as entrada, open(ruta, "wb") as f:
            while trozo := entrada.read(moodle.TROZO):
                total += len(trozo)
                if total > moodle.EN_TOTAL or f.tell() + len(trozo) > moodle.POR_FICHERO:
                    return None
                f.write(trozo)
        if os.path.splitext(ruta)[1].lower() not in moodle.CABECERAS:
            fuentes_.append(ruta)
    return fuentes_


class _Progreso(io.StringIO):
    """A class's standard error as a terminal's: the progress line (`avance`, each
    redraw a write that starts by going back to the line's start) told to `avisar`,
    the rest kept."""

    def __init__(self, avisar):
        super().__init__()
        self.avisar = avisar

    def isatty(self):
        return self.avisar is not None

    def write(self, texto):
        if self.avisar is not None and texto.startswith("\r\x1b[K"):
            self.avisar(texto[4:])
            return len(texto)
        return super().write(texto)


def _hechos(rutas):
    """{path: bytes} of each file named, and of each file under each folder named, that
    is there."""
    hechos = {}
    for ruta in rutas:
        if os.path.isfile(ruta):
            hechos[ruta] = navegador.leer(ruta)
        for carpeta, _, nombres in os.walk(ruta):
            for nombre in nombres:
                hechos[os.path.join(carpeta, nombre)] = navegador.leer(os.path.join(carpeta, nombre))
    return hechos


def _filas(p, hoja):
    """A checked class as the teacher's page shows it: the table's columns (the kinds of
    dialogue some submission ran) and a row per submission with the table's cells, its
    grade and its report (`--informes`' text, read back from what was written); with
    `hoja`, the class's grade sheet (`--csv` without `--moodle`) written there too."""
    dadas = p.entregas
    tipos = [(t, titulo) for t, titulo in clase.TIPOS
             if t == clase.TIPOS[0][0] or any(e.cuenta(t)[1] for e in dadas)]
    textos = _informes(p, dadas)
    filas = []
    for alumno, e, texto in zip(clase.alumnos(dadas), dadas, textos):
        filas.append({"alumno": alumno, "entrega": e.visible, "compila": clase.compila(e),
                      "cuentas": [list(e.cuenta(t)) for t, _ in tipos],
                      "nota": clase.nota_escrita(clase.nota(e, p)), "primer_fallo": clase.primer_fallo(e),
                      "pasa": e.pasa, "error": e.error, "informe": texto})
    if hoja:
        clase.hoja(dataclasses.replace(p, csv=hoja), dadas)
    return {"columnas": [titulo for _, titulo in tipos], "filas": filas,
            "moodle": any(e.participante for e in dadas)}


def _informes(p, dadas):
    """Each submission's report as `--informes` wrote it (None without it)."""
    if not p.informes:
        return [None] * len(dadas)
    nombres = informe.nombres_de_informes(dadas)
    if salidas_.es_zip(p.informes):
        with zipfile.ZipFile(p.informes) as z:
            return [z.read(n).decode("utf-8") for n in nombres]
    return [navegador.leer(os.path.join(p.informes, n)).decode("utf-8") for n in nombres]


class _Anotado:
    """A runner that keeps the results of the runs it made through `quien`."""

    def __init__(self, quien: corredor.Corredor):
        self.quien = quien
        self.resultados: list[ejecucion.Resultado] = []
        self.aislamiento, self.referencia = quien.aislamiento, quien.referencia
        self.terminal, self.presupuestos = quien.terminal, quien.presupuestos

    def ejecutar(self, peticiones: list[ejecucion.Peticion], avance: Callable[[int], None] | None = None,
                 grupos: list[corredor.Grupo | None] | None = None,
                 despues: corredor.Despues | None = None) -> list[ejecucion.Resultado]:
        resultados = self.quien.ejecutar(peticiones, avance, grupos, despues)
        self.resultados += resultados
        return resultados


def _compilar(nombre: str, quien: corredor.Corredor) -> dict:
    def linea(numero, fichero=None):  # the one source, whatever clang names it
        with open(nombre, "rb") as f:
            lineas = f.read().split(b"\n")
        return lineas[numero - 1].rstrip(b"\r") if 0 < numero <= len(lineas) else None

    anotado = _Anotado(quien)
    with fuentes.carpeta() as carpeta:
        (e,) = fuentes.preparar([entregas.Entrega(nombre)], carpeta, anotado)
        programa = navegador.leer(e.ruta) if e.compila and e.ruta else b""
    diagnosticos = []
    if anotado.resultados:
        leidos, _ = pistas.de_clang(anotado.resultados[0].errores, linea)
        for d in leidos:
            caret = d["de_clang"]  # beside clang's message, where clang put it
            diagnosticos.append({"kind": d["kind"], "line": caret["line"], "column": caret["column"],
                                 "byte": caret["byte-column"], "message": d["message"],
                                 "hint": pistas.frase(d, linea)})
    return {"compila": bool(e.compila), "errores": e.errores or ([e.error] if e.error else []),
            "avisos": e.avisos, "diagnosticos": diagnosticos, "programa": programa,
            **_ejecucion()}


def _ejecucion() -> dict:
    """What the page's terminal needs to run a compiled program and tell how it ended, as
    the checker has it: its memory and guard's bytes, the signals a run may end by (each
    with its name and hint) and the time without reading or writing after which it is
    stopped (a dialogue's time)."""
    senales = {}
    for numero in (signal.SIGABRT, signal.SIGFPE, signal.SIGSEGV):
        nombre = limites.nombre_de_senal(numero)
        senales[int(numero)] = [nombre, limites.SENALES.get(nombre)]
    return {"memoria": navegador.MEMORIA, "guarda": navegador.GUARDA, "senales": senales,
            "inactivo": limites.TIEMPO_POR_DEFECTO}
