"""What the page asks of the learners' tools, run in it by Pyodide through the page's
runner (`ejecucion.navegador`): a check, as `ejercicios comprobar` makes it (a class's
too, with the files it writes and, for the teacher's page, each submission's row and
report), or one source compiled, with what the checker would say of it and each of the
compiler's diagnostics with its hint, for the editor. A check of one submission in text
gives as well each failing dialogue its report explains, as data the page draws
(`dialogos`)."""

from collections.abc import Callable
import contextlib
import dataclasses
import io
import os
import signal
import zipfile

from learners import ejercicios
from learners.casos import dialogo
from learners.casos import visibles
from learners.clase import clase
from learners.clase import informe
from learners.clase import moodle
from learners.clase import salidas as salidas_
from learners.comprobacion import diferencias
from learners.comprobacion import entregas
from learners.comprobacion import explicacion
from learners.comprobacion import fuentes
from learners.comprobacion import informe_texto
from learners.comprobacion import pistas
from learners.ejecucion import corredor
from learners.ejecucion import ejecucion
from learners.ejecucion import limites
from learners.ejecucion import navegador

# What a zip that is not Moodle's gives as a class: its sources and their headers.
_FUENTES = set(fuentes.LENGUAJES) | set(fuentes.CABECERAS)


def atender(pedido, quien: navegador.Navegador, avisar=None) -> dict:
    """`comprobar` runs `ejercicios ARGV...` in the request's folder: its status, what it
    wrote, the bytes of each file named in `salidas` that it made (a folder's files
    each by its path) and, for one submission, the failing dialogues its report in text
    explains (`dialogos`); `clase` the same, and the class's rows (`_filas`), with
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
    with contextlib.redirect_stderr(errores), _informados() as informados:
        estado = ejercicios.main(argv, lambda: contextlib.nullcontext(quien), salida,
                                 comprobada if pedido["call"] == "clase" else None)
    respuesta = {"estado": estado, "salida": salida.getvalue(), "errores": errores.getvalue(),
                 "ficheros": _hechos(pedido.get("salidas") or []),
                 "dialogos": [d for p, e, reducidos in informados[:1] for d in dialogos(p, e, reducidos)]}
    if "filas" in leida:
        respuesta.update(leida["filas"])
    return respuesta


@contextlib.contextmanager
def _informados():
    """The submissions whose report in text a check of one submission writes meanwhile
    (the one it prints, then the one --informes writes), each as (pedida, entrega,
    reducidos), the report's own arguments; a class's reports are none of them."""
    informar, informados = informe_texto.informar, []

    def anotar(pedida, entrega, reducidos, flujo):
        if not pedida.varios:
            informados.append((pedida, entrega, reducidos))
        informar(pedida, entrega, reducidos, flujo)

    informe_texto.informar = anotar
    try:
        yield informados
    finally:
        informe_texto.informar = informar


def dialogos(pedida, entrega, reducidos) -> list[dict]:
    """Each failure the report in text explains, in its order, as the page draws it beside
    that text: its verdict's line (`titulo`), the dialogues that fail the same (`iguales`),
    the lines that tell what stopped the run (`parada`), its hint and the compiler's
    warnings; and, where the report shows the dialogue, the expected output (`esperada`)
    and the program's (`escrita`) from a few lines before the first difference to a few
    after it (`columnas`), and the last lines of standard error it shows (`errores`,
    with `errores_cortados` where lines before them were left out)."""
    if entrega.compila is False:
        return []
    vistos = []
    for lineas, (v, *iguales) in informe_texto.explicadas(pedida, entrega, reducidos):
        r = v.resultado
        visto: dict = {"titulo": lineas[0].removeprefix("✗ "), "nombre": v.dialogo.nombre,
                       "iguales": [f"{o.dialogo.nombre} ({o.dialogo.etiqueta})" for o in iguales],
                       "args": [dialogo.texto(a) for a in v.dialogo.args],
                       "parada": [t.strip() for t in limites.explicacion(r, pedida.tiempo)],
                       "pista": explicacion.pista(v), "avisos": list(entrega.avisos),
                       "otra": v.esperada != v.dialogo.salida, "esperada": None, "escrita": None}
        if not r.error and r.limite != limites.PRESUPUESTO:
            visto["esperada"], visto["escrita"] = columnas(v)
            mostrados = explicacion.errores_mostrados(v, entrega)
            if mostrados:
                visto["errores"] = [dialogo.texto(t) for t in mostrados[0]]
                visto["errores_cortados"] = mostrados[1]
        vistos.append(visto)
    return vistos


def columnas(v) -> tuple[dict, dict]:
    """The expected output and the program's, as the page shows them side by side: each
    from the start of the line explicacion.LINEAS_DE_CONTEXTO lines before the first
    difference to explicacion.LINEAS_DESPUES lines after it (the whole output when none
    differs), a list of `piezas` [typed, text] (the typed lines where the reference's
    dialogue on the screen has them, in the program's as far as it wrote the same), the
    difference's offset in the text of what was written (`diferencia`, None when none),
    its length and how it shows (`marca`: a blank, the end of a line or of the output
    made visible, as the report shows them), the number of the first line shown and
    whether lines were left out before or after."""
    esperada, salida = v.esperada, v.salida
    i = diferencias.primera(esperada, salida)
    linea = esperada.count(b"\n", 0, i) if i is not None else max(0, esperada.count(b"\n") - explicacion.LINEAS_DESPUES)
    desde = 0
    for _ in range(max(0, linea - explicacion.LINEAS_DE_CONTEXTO)):
        desde = esperada.find(b"\n", desde) + 1
    tecleadas = _tecleadas(v.dialogo, esperada)
    comun = len(esperada) if i is None else i
    return (_columna(esperada, desde, i, tecleadas),
            _columna(salida, desde, i, [(p, t) for p, t in tecleadas if p <= comun]))


def _tecleadas(prueba, esperada):
    """The typed lines of the reference's dialogue on the screen, each as (offset in its
    output, bytes), as far as `esperada` (another text the exercise allows) is the same."""
    hecho, tecleadas = 0, []
    for escrita, datos in (prueba.pantalla or dialogo.Dialogo()).piezas:
        if escrita:
            tecleadas.append((hecho, datos))
        else:
            hecho += len(datos)
    comun = diferencias.primera(prueba.salida, esperada)
    return [(p, t) for p, t in tecleadas if comun is None or p <= comun]


def _columna(datos, desde, i, tecleadas):
    """One output from offset `desde` with its typed lines, as `columnas` tells: to
    explicacion.LINEAS_DESPUES lines after the one that holds the difference at `i`, or
    to its end (but a few lines' width past the difference in a line without end)."""
    if i is None:
        hasta = len(datos)
    else:
        inicio = diferencias.inicio_de_linea(datos, i)
        hasta = inicio + sum(map(len, diferencias.lineas_desde(datos, inicio, explicacion.LINEAS_DESPUES + 1)))
        hasta = min(hasta, i + 8 * diferencias.ANCHO)
        while hasta < len(datos) and datos[hasta] & 0xC0 == 0x80:
            hasta += 1  # a character whole
    piezas, hecho = [], desde
    for p, t in tecleadas:
        if desde <= p <= hasta:
            if p > hecho:
                piezas.append([False, dialogo.texto(datos[hecho:p])])
            piezas.append([True, dialogo.pantalla([(True, t)])])
            hecho = p
    if hasta > hecho:
        piezas.append([False, dialogo.texto(datos[hecho:hasta])])
    columna = {"piezas": piezas, "linea": datos.count(b"\n", 0, desde) + 1,
               "antes": desde > 0, "despues": hasta < len(datos), "diferencia": None}
    if i is not None:
        fin = min(i + 1, len(datos))
        while fin < len(datos) and datos[fin] & 0xC0 == 0x80:
            fin += 1
        caracter = datos[i:fin]
        marca = diferencias.visible(caracter)
        columna |= {"diferencia": len(dialogo.texto(datos[desde:i])), "largo": len(dialogo.texto(caracter)),
                    "marca": marca if caracter in (b"", b"\n") else marca[:-len(diferencias.FIN)]}
    return columna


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
        if os.path.splitext(ruta)[1].lower() not in fuentes.CABECERAS:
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
