"""A Moodle assignment's files, read and written as Moodle's own code reads and writes
them: the zip of «Descargar todas las entregas» (or the folder it unpacks to) in,
each student a submission named by its full name and known by its participant ID; the
offline grading worksheet («Descargar hoja de calificaciones») in and the same file out
with the grades and comments filled; and the zip of feedback files that «Subir varios
archivos de retroalimentación en un ZIP» takes. Bytes and streams in and out, and no
process started, so that the page can do the same under Pyodide."""

from collections.abc import Iterator
from typing import IO
from dataclasses import dataclass, field
import contextlib
import html
import io
import os
import re
import shutil
import stat
import tempfile
import zipfile

from learners import errores
from learners.casos import visibles
from learners.clase import clase
from learners.comprobacion import entregas
from learners.comprobacion import fuentes
from learners.comprobacion import pedido

# What a member of the submissions zip may unpack to: each member, and all of them. A
# class's sources are a few kilobytes each; a zip that inflates past these is refused.
POR_FICHERO = 16 * 1024 * 1024
EN_TOTAL = 256 * 1024 * 1024
MIEMBROS = 20000
TROZO = 64 * 1024

ENTREGA = "assignsubmission"      # the plugin type of a submission's files
FICHEROS = "file"                 # the plugin whose files are the program
RETROALIMENTACION = "assignfeedback_file"
INFORME = "informe.txt"           # each student's report in the feedback zip

# A name of Moodle's: «Nombre completo_ID_tipo_plugin» and what follows (the name holds
# no «_»: Moodle writes each as a blank).
NOMBRE = re.compile(r"([^_]*)_(\d+)_([^_]+)_([^_]+)(?:_(.*))?", re.S)


class NoEsDeMoodle(errores.ErrorDeUso):
    """A file given as Moodle's that cannot be read as Moodle writes it, or that is
    unsafe to unpack (status 2)."""


# ---------------------------------------------------------------------------
# The submissions


@dataclass
class Fichero:
    """One file of a student's submission: its name inside the submission (as the
    student uploaded it) and where it is here."""
    nombre: str
    ruta: str | None   # None: not unpacked (a link)
    enlace: bool = False


@dataclass
class Alumno:
    """A student of the submissions zip, with the files of its submission."""
    nombre: str         # full name, as Moodle wrote it
    id: str             # participant ID
    prefijo: str        # «Nombre completo_ID», as Moodle wrote it
    carpeta: str        # where its files are
    ficheros: list[Fichero] = field(default_factory=list)
    otros: list[str] = field(default_factory=list)  # other plugins' files (online text)


def es_de_moodle(nombre: str) -> bool:
    """The name is Moodle's submissions: a zip file, or a folder with an entry named as
    Moodle names a submission's files."""
    if os.path.isfile(nombre):
        # By its name alone: an executable may be a zip too (a zip application).
        return nombre.lower().endswith(".zip")
    if os.path.isdir(nombre) and not os.path.islink(nombre):
        try:
            return any(_partes(n) and _partes(n)[2] == ENTREGA for n in os.listdir(nombre))
        except OSError:
            return False
    return False


def _partes(nombre):
    """(full name, ID, plugin type, plugin, rest) of a name of Moodle's, or None."""
    m = NOMBRE.fullmatch(nombre)
    return m.groups() if m else None


@contextlib.contextmanager
def carpeta() -> Iterator[str]:
    """A private folder for the unpacked submissions, removed at the end."""
    c = tempfile.mkdtemp(prefix="ejercicios-moodle-")
    try:
        yield c
    finally:
        shutil.rmtree(c, ignore_errors=True)


def _alumno_de(por_prefijo, partes, destino):
    nombre, id_, _, _, _ = partes
    prefijo = f"{nombre}_{id_}"
    if prefijo not in por_prefijo:
        carpeta_suya = os.path.join(destino, str(len(por_prefijo) + 1))
        os.mkdir(carpeta_suya, 0o700)
        por_prefijo[prefijo] = Alumno(nombre, id_, prefijo, carpeta_suya)
    return por_prefijo[prefijo]


def _dentro(partes, resto):
    """The path of a member inside its student's submission, from the name's parts as
    Moodle's feedback importer splits them: what follows the plugin in the first part
    (nothing in 4.1's folders, «» in earlier folders, the file's name without them),
    then the rest of the path."""
    return "/".join(p for p in [partes[4] or ""] + resto if p)


def desempaquetar(zip_: str | bytes | IO[bytes], destino: str, como: str = "el zip") -> list[Alumno]:
    """The students of a submissions zip (a path, its bytes or a stream), each file of
    theirs unpacked in a folder of its own inside `destino` (a private folder), no
    member outside it; links not followed, each member and the whole bounded as they
    inflate. NoEsDeMoodle when it is not such a zip or unpacking it is not safe."""
    if isinstance(zip_, bytes):
        zip_ = io.BytesIO(zip_)
    try:
        z = zipfile.ZipFile(zip_)
    except (zipfile.BadZipFile, OSError) as e:
        raise NoEsDeMoodle(f"{como} no es un zip que se pueda leer ({e})") from None
    with z:
        miembros = z.infolist()
        if len(miembros) > MIEMBROS:
            raise NoEsDeMoodle(f"{como} tiene {len(miembros)} ficheros: demasiados para unas entregas")
        for m in miembros:  # all looked at before anything is written
            trozos = m.filename.split("/")
            if m.filename.startswith("/") or "\\" in m.filename or any(t in (".", "..") for t in trozos):
                raise NoEsDeMoodle(f"{como} tiene un fichero, «{visibles.nombre(m.filename)}», que se "
                                   "escribiría fuera de su carpeta: no lo desempaqueto")
            if m.flag_bits & 0x1:
                raise NoEsDeMoodle(f"{como} tiene ficheros cifrados: Moodle no los escribe así")
        por_prefijo: dict[str, Alumno] = {}
        total, escritas = 0, set()
        for m in miembros:
            trozos = m.filename.split("/")
            if m.is_dir():
                continue
            partes = _partes(trozos[0])
            if not partes:
                continue
            alumno = _alumno_de(por_prefijo, partes, destino)
            dentro = _dentro(partes, trozos[1:])
            if partes[2] != ENTREGA or partes[3] != FICHEROS:
                alumno.otros.append(dentro or f"{partes[2]}_{partes[3]}")  # an online text's page, say
                continue
            if not dentro:
                continue
            if stat.S_ISLNK(m.external_attr >> 16):
                alumno.ficheros.append(Fichero(dentro, None, enlace=True))
                continue
            ruta = os.path.join(alumno.carpeta, *dentro.split("/"))
            if ruta in escritas:
                continue  # the same name twice: the first one is the file
            escritas.add(ruta)
            total += _sacar(z, m, ruta, alumno.carpeta, EN_TOTAL - total, como)
            alumno.ficheros.append(Fichero(dentro, ruta))
    if not por_prefijo:
        raise NoEsDeMoodle(f"{como} no es la descarga de las entregas de una tarea de Moodle: ninguno "
                           "de sus ficheros se llama «Nombre completo_ID_assignsubmission_…»")
    return list(por_prefijo.values())


def _sacar(z, m, ruta, base, queda, como):
    """One member written at `ruta` (its folders made under `base`), counting the bytes
    as they inflate; what it took."""
    carpeta_suya = os.path.dirname(ruta)
    relativa = os.path.relpath(carpeta_suya, base)
    hecha = base
    for parte in ([] if relativa == "." else relativa.split(os.sep)):
        hecha = os.path.join(hecha, parte)
        if not os.path.isdir(hecha):
            os.mkdir(hecha, 0o700)
    limite, cual = (POR_FICHERO, "un fichero") if POR_FICHERO <= queda else (queda, "en total")
    escritos = 0
    descriptor = os.open(ruta, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
    try:
        with os.fdopen(descriptor, "wb") as salida, z.open(m) as entrada:
            while True:
                trozo = entrada.read(TROZO)
                if not trozo:
                    break
                escritos += len(trozo)
                if escritos > limite:
                    raise NoEsDeMoodle(
                        f"{como} se desempaqueta en más de "
                        f"{(POR_FICHERO if cual == 'un fichero' else EN_TOTAL) // (1024 * 1024)} MiB "
                        f"({cual}): no es una entrega, no lo desempaqueto")
                salida.write(trozo)
    except (zipfile.BadZipFile, zipfile.LargeZipFile, NotImplementedError, EOFError, ValueError) as e:
        raise NoEsDeMoodle(f"{como} está dañado: {visibles.nombre(m.filename)} ({e})") from None
    return escritos


def de_carpeta(ruta: str) -> list[Alumno]:
    """The students of a folder the submissions zip unpacked to, their files where they
    are (links noted, not followed)."""
    por_prefijo: dict[str, Alumno] = {}
    for nombre in sorted(os.listdir(ruta)):
        partes = _partes(nombre)
        if not partes:
            continue
        prefijo = f"{partes[0]}_{partes[1]}"
        alumno = por_prefijo.setdefault(prefijo, Alumno(partes[0], partes[1], prefijo, ruta))
        camino = os.path.join(ruta, nombre)
        if partes[2] != ENTREGA or partes[3] != FICHEROS:
            alumno.otros.append(nombre)
            continue
        if os.path.islink(camino) or not os.path.isdir(camino):
            _uno(alumno, _dentro(partes, []), camino)
            continue
        for raiz, carpetas, ficheros in os.walk(camino):
            carpetas.sort()
            for n in sorted(ficheros) + [c for c in carpetas if os.path.islink(os.path.join(raiz, c))]:
                dentro = _dentro(partes, os.path.relpath(os.path.join(raiz, n), camino).split(os.sep))
                _uno(alumno, dentro, os.path.join(raiz, n))
    return list(por_prefijo.values())


def _uno(alumno, dentro, camino):
    if os.path.islink(camino):
        alumno.ficheros.append(Fichero(dentro, None, enlace=True))
    elif dentro:
        alumno.ficheros.append(Fichero(dentro, camino))


def entrega(alumno: Alumno, grupo: int) -> entregas.Entrega:
    """A student's submission as the checker takes it: the sources of one language (the
    one most of them are in) are its program, compiled together; anything else is
    ignored, and its notes say so."""
    participante = entregas.Participante(alumno.nombre, alumno.id, alumno.prefijo,
                                         {f.ruta: f.nombre for f in alumno.ficheros if f.ruta})
    e = entregas.Entrega(alumno.nombre, grupo=grupo, participante=participante)
    notas = participante.notas
    fuentes_de: dict[str, list[Fichero]] = {}
    for f in alumno.ficheros:
        if f.enlace:
            notas.append(f"«{visibles.nombre(f.nombre)}» es un enlace, y no se sigue")
            continue
        extension = os.path.splitext(f.nombre)[1].lower()
        lengua = "Python" if extension == ".py" else getattr(fuentes.LENGUAJES.get(extension), "nombre", None)
        if lengua:
            fuentes_de.setdefault(lengua, []).append(f)
    # The language most of them are in (the first of those in the zip on a tie).
    elegida = max(fuentes_de, key=lambda l: len(fuentes_de[l]), default=None)
    programa = fuentes_de[elegida] if elegida else []
    if elegida == "Python" and len(programa) > 1:
        principal = [f for f in programa if os.path.basename(f.nombre) in ("main.py", "__main__.py")]
        if principal:
            programa = principal[:1] + [f for f in programa if f is not principal[0]]
    cabeceras = [f for f in alumno.ficheros if not f.enlace and elegida in (fuentes.C.nombre, fuentes.CPP.nombre)
                 and os.path.splitext(f.nombre)[1].lower() in fuentes.CABECERAS]
    usados = {id(f) for f in programa + cabeceras}
    ignorados = [f.nombre for f in alumno.ficheros if not f.enlace and id(f) not in usados]
    ignorados += alumno.otros
    if ignorados:
        notas.append("no se mira" + ("n" if len(ignorados) > 1 else "") + " "
                     + ", ".join(f"«{visibles.nombre(n)}»" for n in ignorados)
                     + (f" (su programa está en {'sus fuentes' if len(programa) > 1 else 'su fuente'} "
                        f"de {elegida})" if programa else ""))
    if not programa:
        e.error = "no hay ningún programa fuente (.c, .cpp o .py) en su entrega"
        return e
    e.fichero = programa[0].ruta
    e.juntos = [f.ruta for f in programa[1:] + cabeceras if f.ruta]
    return e


@contextlib.contextmanager
def desplegadas(dadas: list[entregas.Entrega]) -> Iterator[list[entregas.Entrega]]:
    """The submissions given, those of Moodle's unpacked (`desplegar`) into a private
    folder that lasts as long as the context."""
    if not any(es_de_moodle(e.fichero or e.nombre) for e in dadas):
        yield dadas
        return
    with carpeta() as c:
        yield desplegar(dadas, c)


def desplegar(dadas: list[entregas.Entrega], destino: str) -> list[entregas.Entrega]:
    """The submissions given, with each that is Moodle's (a zip or its folder) replaced
    by a submission for each of its students, unpacked into `destino`; each numbered
    again as its class's."""
    todas = []
    for e in dadas:
        nombre = e.fichero or e.nombre
        if not es_de_moodle(nombre):
            todas.append(e)
            continue
        if os.path.isdir(nombre):
            alumnos = de_carpeta(nombre)
        else:
            suya = os.path.join(destino, str(len(todas) + 1))
            os.mkdir(suya, 0o700)
            alumnos = desempaquetar(nombre, suya, visibles.nombre(nombre))
        todas += [entrega(a, 0) for a in sorted(alumnos, key=lambda a: (a.nombre.casefold(), int(a.id)))]
    for k, e in enumerate(todas):
        e.grupo = k
    return todas


def notas(dadas: list[entregas.Entrega]) -> list[str]:
    """What each student's row leaves out (files ignored, links not followed), a line
    each, to print under the class's table."""
    return [f"{e.visible}: {nota}." for e in dadas if e.participante for nota in e.participante.notas]


# ---------------------------------------------------------------------------
# The grading worksheet


@dataclass(frozen=True)
class Idioma:
    """The worksheet's headers and the participant's word in a site's language, as
    Moodle's language packs have them (assign's recordid, core's grade, assign's
    maxgrade and lastmodifiedgrade, the comments plugin's name, assign's hiddenuser)."""
    codigo: str
    id: str
    nota: str
    maxima: str
    modificada: str
    comentarios: str
    participante: str


IDIOMAS = (
    Idioma("es", "Identificador", "Calificación", "Calificación máxima", "Última modificación (calificación)",
           "Comentarios de retroalimentación", "Participante"),
    Idioma("en", "Identifier", "Grade", "Maximum grade", "Last modified (grade)", "Feedback comments",
           "Participant"),
)

BOM = b"\xef\xbb\xbf"


@dataclass
class Celda:
    crudo: bytes  # as it is in the file
    valor: str    # as a CSV reader reads it


@dataclass
class Fila:
    crudo: bytes   # the record as it is in the file, its line's end included
    fin: bytes     # that end
    celdas: list[Celda]


@dataclass
class Hoja:
    """A worksheet as Moodle wrote it: its bytes kept, row by row and cell by cell, and
    where its columns are."""
    bom: bytes
    cabecera: Fila
    filas: list[Fila]
    idioma: Idioma
    columna_id: int
    columna_nota: int
    columna_maxima: int
    columna_comentarios: int | None   # None: the assignment has no feedback comments

    def id_de(self, fila: Fila) -> str:
        """A row's participant ID (the number of «Participante N»)."""
        return fila.celdas[self.columna_id].valor[len(self.idioma.participante):].strip()


def _registros(datos, como):
    """Each record of a CSV file as PHP's fgetcsv reads it (comma, double quotes, a
    backslash keeping the next byte as it is), with its bytes."""
    filas, i, n = [], 0, len(datos)
    while i < n:
        inicio, celdas = i, []
        while True:
            desde = i
            if i < n and datos[i] == 0x22:
                i += 1
                valor = bytearray()
                while True:
                    if i >= n:
                        raise NoEsDeMoodle(f"{como}: una celda abre comillas y no las cierra")
                    b = datos[i]
                    if b == 0x5C and i + 1 < n:
                        valor += datos[i:i + 2]
                        i += 2
                    elif b == 0x22 and datos[i + 1:i + 2] == b'"':
                        valor.append(b)
                        i += 2
                    elif b == 0x22:
                        i += 1
                        break
                    else:
                        valor.append(b)
                        i += 1
                while i < n and datos[i] not in b",\r\n":
                    valor.append(datos[i])
                    i += 1
                valor = bytes(valor)
            else:
                while i < n and datos[i] not in b",\r\n":
                    i += 1
                valor = datos[desde:i]
            try:
                texto = valor.decode("utf-8")
            except UnicodeDecodeError:
                raise NoEsDeMoodle(f"{como} no está en UTF-8, como la escribe Moodle") from None
            celdas.append(Celda(datos[desde:i], texto))
            if i < n and datos[i] == 0x2C:
                i += 1
                continue
            break
        final = i
        if datos[i:i + 2] == b"\r\n":
            i += 2
        elif i < n:
            i += 1
        filas.append(Fila(datos[inicio:i], datos[final:i], celdas))
    return filas


def _vacia(fila):
    return len(fila.celdas) == 1 and not fila.celdas[0].crudo


def leer_hoja(datos: bytes, como: str = "la hoja") -> Hoja:
    """A grading worksheet from its bytes, checked as Moodle's importer checks it: its
    columns found by their exact headers (in Spanish or English), every row with as many
    cells as the header, every ID «Participante N». NoEsDeMoodle saying what is wrong."""
    bom = BOM if datos.startswith(BOM) else b""
    registros = _registros(datos[len(bom):], como)
    if not registros:
        raise NoEsDeMoodle(f"{como} está vacía")
    cabecera, filas = registros[0], registros[1:]
    titulos = [c.valor for c in cabecera.celdas]
    idioma = next((i for i in IDIOMAS if i.id in titulos), None)
    if idioma is None:
        raise NoEsDeMoodle(f"{como} no es una hoja de calificaciones de Moodle: no tiene la columna "
                           + " ni ".join(f"«{i.id}»" for i in IDIOMAS))
    for titulo in (idioma.nota, idioma.maxima, idioma.modificada):
        if titulo not in titulos:
            raise NoEsDeMoodle(f"{como} no tiene la columna «{titulo}», que Moodle necesita para importarla")
    for k, fila in enumerate(filas, 2):
        if _vacia(fila):
            continue
        if len(fila.celdas) != len(titulos):
            raise NoEsDeMoodle(f"{como}: la fila {k} tiene {len(fila.celdas)} columnas y la cabecera "
                               f"{len(titulos)}; Moodle rechazaría el fichero entero")
        celda = fila.celdas[titulos.index(idioma.id)].valor
        # Moodle writes its language's word and the number; the English word ends in a blank.
        if not re.fullmatch(re.escape(idioma.participante) + r" ?\d+", celda):
            raise NoEsDeMoodle(f"{como}: la fila {k} no es de un participante («{visibles.nombre(celda)}» "
                               f"no es «{idioma.participante} N»); Moodle rechazaría el fichero entero")
    comentarios = titulos.index(idioma.comentarios) if idioma.comentarios in titulos else None
    return Hoja(bom, cabecera, filas, idioma, titulos.index(idioma.id), titulos.index(idioma.nota),
                titulos.index(idioma.maxima), comentarios)


def maxima(hoja: Hoja, fila: Fila) -> float | None:
    """A row's maximum grade (Moodle writes it with the site's decimal mark), or None when
    it is no number (a scale)."""
    texto = fila.celdas[hoja.columna_maxima].valor.strip().replace(",", ".")
    try:
        valor = float(texto)
    except ValueError:
        return None
    return valor if valor > 0 else None


def nota_escrita(sobre_10: float, maximo: float) -> str:
    """A grade on the worksheet's own maximum, two decimals after a point: the form every
    site's language reads (Moodle swaps its own decimal mark for a point, then casts)."""
    return f"{min(maximo, max(0.0, round(sobre_10 * maximo / 10, 2))):.2f}"


def fputcsv(valor: str) -> bytes:
    """A cell as PHP's fputcsv writes it: quoted when it holds a comma, a quote, a
    backslash, a blank or a line's end; a quote doubled unless a backslash precedes it."""
    if not re.search(r'[,"\\ \t\r\n]', valor):
        return valor.encode("utf-8")
    salida, escapado = ['"'], False
    for c in valor:
        if escapado:
            escapado = False
        elif c == "\\":
            escapado = True
        elif c == '"':
            salida.append('"')
        salida.append(c)
    salida.append('"')
    return "".join(salida).encode("utf-8")


def comentario(e: entregas.Entrega, pedida: pedido.Pedido | None = None) -> str:
    """A short plain summary for the student: how many cases pass, the first failure and
    its hint. As the comment's cell holds it: Moodle keeps a comment as HTML, so «&»,
    «<» and «>» are written as HTML writes them."""
    if e.compila is False:
        texto = clase.primer_fallo(e)
    else:
        casos = clase.contados(e, pedida)
        bien, total = sum(v.pasa for v in casos), len(casos)
        texto = f"Pasa {bien} de {total} casos ({clase.nota_escrita(clase.nota(e, pedida))} sobre 10)."
        if not e.pasa:
            texto += f" Primer fallo: {clase.primer_fallo(e)}"
    return html.escape(texto, quote=False)


def calificada(hoja: Hoja, dadas: list[entregas.Entrega],
               pedida: pedido.Pedido | None = None) -> tuple[bytes, list[str]]:
    """The worksheet with the grade and comment of each student checked, every other row,
    cell and byte as it came; and the lines to tell (students left ungraded, and why)."""
    por_id = {int(e.participante.id): e for e in dadas if e.participante}
    vistos, avisos, salida = set(), [], [hoja.bom, hoja.cabecera.crudo]
    for fila in hoja.filas:
        id_ = None if _vacia(fila) else int(hoja.id_de(fila))
        e = por_id.get(id_) if id_ is not None else None
        if e is None:
            salida.append(fila.crudo)
            continue
        vistos.add(id_)
        maximo = maxima(hoja, fila)
        if e.error or maximo is None:
            por_que = e.error or "su calificación máxima no es un número"
            avisos.append(f"{e.visible} queda sin calificar en la hoja: {por_que}")
            salida.append(fila.crudo)
            continue
        nuevas = {hoja.columna_nota: fputcsv(nota_escrita(clase.nota(e, pedida), maximo))}
        if hoja.columna_comentarios is not None:
            nuevas[hoja.columna_comentarios] = fputcsv(comentario(e, pedida))
        salida.append(b",".join(nuevas.get(k, c.crudo) for k, c in enumerate(fila.celdas)) + fila.fin)
    for e in dadas:
        if e.participante and int(e.participante.id) not in vistos:
            avisos.append(f"{e.visible} no está en la hoja (participante {e.participante.id})")
    return b"".join(salida), avisos


# ---------------------------------------------------------------------------
# The feedback files


def nombre_de_retroalimentacion(participante: entregas.Participante) -> str:
    """The path of a student's report in the feedback zip, as Moodle's importer matches
    it (its participant ID after the first «_», then the plugin)."""
    return f"{participante.prefijo}_{RETROALIMENTACION}/{INFORME}"


def zip_de_informes(informes: list[tuple[str, bytes]]) -> bytes:
    """The zip of the feedback files: (path, bytes) each."""
    datos = io.BytesIO()
    with zipfile.ZipFile(datos, "w", zipfile.ZIP_DEFLATED) as z:
        for ruta, contenido in informes:
            info = zipfile.ZipInfo(ruta, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (stat.S_IFREG | 0o644) << 16
            z.writestr(info, contenido)
    return datos.getvalue()

