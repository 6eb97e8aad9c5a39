"""What a user names as their program, found and looked at before anything runs: a
folder, a file without the execute permission, a script without its `#!` line, a
program for another system or processor, a FIFO or a device are each told as what they
are, in Spanish, rather than as the system's English error after a run (or a read that
never ends: nothing here opens what is not a plain file). A symbolic link is told as
one and never followed, and a copy of a reference program of this collection is told
as what it is. (A source is not asked here: `fuentes.lenguaje` tells one, and
`fuentes.preparar` builds it.)"""

import hashlib
import os
import shutil
import stat
import struct

from learners import errores
from learners.casos import visibles
from learners.ejecucion import aislamiento

# ELF machine numbers, and what this processor runs besides its own.
MAQUINAS = {3: "x86 de 32 bits", 62: "x86-64", 40: "ARM de 32 bits", 183: "ARM de 64 bits",
            243: "RISC-V", 8: "MIPS", 20: "PowerPC", 21: "PowerPC de 64 bits", 22: "s390"}
TAMBIEN = {62: {3}, 183: {40}}
# What is neither a file nor a folder, by the kind stat gives.
ESPECIALES = ((stat.S_ISFIFO, "una tubería con nombre (FIFO)"), (stat.S_ISSOCK, "un socket"),
              (stat.S_ISCHR, "un dispositivo"), (stat.S_ISBLK, "un dispositivo"))


class NoEsUnPrograma(errores.ErrorDeUso):
    """A name that is not a program this system can run."""


def comprobado(nombre: str) -> str:
    """The absolute path of the program the user named; NoEsUnPrograma saying why
    there is none."""
    v = visibles.nombre(nombre)
    ruta = nombre if "/" in nombre else shutil.which(nombre)
    # A bare name that the PATH does not have but this folder does: what it is, and if
    # it runs, that it needs its ./ (as a shell would need it).
    aqui = not ruta and os.path.lexists(nombre)
    ruta = ruta or nombre
    es_enlace = enlace(ruta)
    if es_enlace:
        raise NoEsUnPrograma(es_enlace)
    if not os.path.exists(ruta):
        raise NoEsUnPrograma(f"no encuentro el ejecutable «{v}»")
    if os.path.isdir(ruta):
        raise NoEsUnPrograma(f"«{v}» es una carpeta, no un programa")
    try:
        modo = os.stat(ruta).st_mode
    except OSError:
        modo = stat.S_IFREG  # the system tells, when it runs
    for es, que in ESPECIALES:
        if es(modo):
            raise NoEsUnPrograma(f"«{v}» no es un programa: es {que}")
    inicio = leido(ruta, 4096)  # None: a program may be executable and not readable
    if not os.access(ruta, os.X_OK):
        if inicio is None or inicio.startswith((b"#!", b"\x7fELF")):
            raise NoEsUnPrograma(f"«{v}» no tiene permiso de ejecución (chmod +x {v})")
        # Not a program at all: no use asking for the permission.
        que = "es un texto" if inicio and _es_texto(inicio) else _no_se_ejecuta(inicio)
        raise NoEsUnPrograma(f"«{v}» no es un programa: {que} y no tiene permiso de ejecución")
    if inicio is not None:
        motivo = _no_se_ejecuta(inicio)
        if motivo and not _otro_formato(ruta, inicio):
            raise NoEsUnPrograma(f"«{v}» no es un programa que se pueda ejecutar aquí: {motivo}")
    if aqui:
        raise NoEsUnPrograma(f"no encuentro «{v}» en el PATH; ¿querías decir ./{v}?")
    return os.path.abspath(ruta)


def carpeta_comun(nombres: list[str]) -> str:
    """The folder that holds all these files (entregas/ana.c and entregas/bruno/main.c:
    entregas), as an absolute path; "" for none."""
    rutas = [os.path.dirname(os.path.abspath(n)) for n in nombres]
    return os.path.commonpath(rutas) if rutas else ""


def enlace(nombre: str, desde: str = "") -> str | None:
    """Why `nombre` is not looked at, when it is a symbolic link or, below the folder
    `desde` that a class's files share (not the root), a folder on its way is one; else
    None. Nothing is read through it: a submission may point at another's, at the
    teacher's files or at ours."""
    ruta = os.path.abspath(nombre)
    debajo = (desde if desde != os.sep else os.path.dirname(ruta)) or os.path.dirname(ruta)
    camino = ruta
    while True:
        if os.path.islink(camino):
            try:
                destino = visibles.nombre(os.readlink(camino))
            except OSError as e:
                destino = e.strerror
            if camino == ruta:
                return f"«{visibles.nombre(nombre)}» es un enlace a «{destino}» y no se sigue"
            dentro = visibles.nombre(os.path.relpath(camino, debajo))
            return (f"«{visibles.nombre(nombre)}» está en «{dentro}», que es un enlace a «{destino}» "
                    "y no se sigue")
        camino = os.path.dirname(camino)
        if not camino.startswith(debajo.rstrip(os.sep) + os.sep):
            return None


def leido(ruta: str, hasta: int | None = None) -> bytes | None:
    """The bytes of a plain file (its first `hasta`), or None when it cannot be read or is
    no plain file: never read through a link, and opened without waiting, so that a FIFO
    put in its place cannot block."""
    try:
        fd = os.open(ruta, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError:
        return None
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return None
        with open(fd, "rb", closefd=False) as f:
            return f.read(hasta)
    except OSError:
        return None
    finally:
        os.close(fd)


def copia_de_referencia(nombre: str, ruta: str) -> str | None:
    """What to say of the executable at `ruta` (named `nombre`) when its bytes are one of
    the installed reference programs' (this tree's, or another install the sandbox hides):
    a copy is no solution. None when it is not one."""
    mismo = _referencias().get(_tamano(ruta), ())
    suya = leido(ruta) if mismo else None  # the sizes differ: nothing read
    if suya is None:
        return None
    huella = hashlib.sha256(suya).digest()
    for referencia in mismo:
        datos = leido(referencia)
        if datos is not None and hashlib.sha256(datos).digest() == huella:
            return (f"«{visibles.nombre(nombre)}» es una copia del programa de referencia "
                    f"«{visibles.nombre(os.path.basename(referencia))}», no una solución")
    return None


def _tamano(ruta):
    try:
        st = os.lstat(ruta)
    except OSError:
        return None
    return st.st_size if stat.S_ISREG(st.st_mode) else None


_REFERENCIAS: list[dict[int, list[str]]] = []


def _referencias() -> dict[int, list[str]]:
    """The reference programs of every install known, by their size (read once)."""
    if not _REFERENCIAS:
        por_tamano: dict[int, list[str]] = {}
        for carpeta in aislamiento._propios():
            if os.path.basename(carpeta) != "ejercicios" or os.path.basename(os.path.dirname(carpeta)) != "libexec":
                continue
            try:
                entradas = list(os.scandir(carpeta))
            except OSError:
                continue
            for e in entradas:
                tamano = _tamano(e.path)
                if tamano is not None:
                    por_tamano.setdefault(tamano, []).append(e.path)
        _REFERENCIAS.append(por_tamano)
    return _REFERENCIAS[0]


def _no_se_ejecuta(cabecera):
    """Why the system would refuse to run a file that begins so, or None: what can be
    told from its first bytes."""
    if cabecera.startswith(b"#!"):
        return _guion(cabecera)
    if cabecera.startswith(b"\x7fELF"):
        return _elf(cabecera)
    if not cabecera:
        return "está vacío"
    if cabecera.startswith(b"MZ"):
        return "es un programa de Windows"
    if cabecera[:4] in (b"\xcf\xfa\xed\xfe", b"\xce\xfa\xed\xfe", b"\xca\xfe\xba\xbe"):
        return "es un programa de macOS"
    if _es_texto(cabecera):
        return "es un texto sin la línea «#!» del principio que dice con qué se ejecuta (por ejemplo, #!/bin/sh)"
    return "no empieza por «#!» ni es un programa de este sistema"


def _es_texto(datos):
    """UTF-8 text with no NUL (the last character may be cut where the read stopped)."""
    try:
        datos.decode("utf-8")
    except UnicodeDecodeError as e:
        if e.start < len(datos) - 3:
            return False
    return b"\0" not in datos


def _guion(cabecera):
    linea = cabecera[2:].split(b"\n", 1)[0]
    if linea.endswith(b"\r"):
        return ("su primera línea termina con un retorno de carro (\\r): guárdalo con "
                "finales de línea de Unix")
    partes = linea.split()
    if not partes:
        return "su línea «#!» no dice con qué se ejecuta"
    interprete = os.fsdecode(partes[0])
    if not (os.path.isfile(interprete) and os.access(interprete, os.X_OK)):
        return f"su línea «#!» pide {visibles.nombre(interprete)}, que no está instalado"
    return None


def _elf(cabecera):
    if len(cabecera) < 20 or cabecera[5] not in (1, 2):
        return "es un fichero ELF incompleto"
    formato = "<" if cabecera[5] == 1 else ">"
    tipo, maquina = struct.unpack(formato + "HH", cabecera[16:20])
    if tipo not in (2, 3):  # ET_EXEC, ET_DYN
        return "es un fichero objeto, no un programa enlazado (¿compilaste con -c?)"
    propia = _maquina_propia()
    if propia is not None and maquina != propia and maquina not in TAMBIEN.get(propia, ()):
        return (f"es un programa para otro procesador ({MAQUINAS.get(maquina, f'máquina {maquina}')}) "
                f"y este es {MAQUINAS.get(propia, f'máquina {propia}')}")
    return None


def _maquina_propia():
    """The ELF machine of this system, read from the Python that runs this file."""
    try:
        with open("/proc/self/exe", "rb") as f:
            cabecera = f.read(20)
    except OSError:
        return None
    if len(cabecera) < 20 or not cabecera.startswith(b"\x7fELF"):
        return None
    return struct.unpack(("<" if cabecera[5] == 1 else ">") + "H", cabecera[18:20])[0]


def _otro_formato(ruta, cabecera):
    """Whether a format registered with binfmt_misc (an emulator, an interpreter) takes
    this file: the kernel would run it."""
    carpeta = "/proc/sys/fs/binfmt_misc"
    try:
        with open(os.path.join(carpeta, "status"), encoding="ascii") as f:
            if f.read().strip() != "enabled":
                return False
        nombres = set(os.listdir(carpeta)) - {"register", "status"}
    except OSError:
        return False
    for nombre in nombres:
        try:
            with open(os.path.join(carpeta, nombre), encoding="utf-8", errors="replace") as f:
                lineas = f.read().splitlines()
        except OSError:
            continue
        campos = dict(l.split(" ", 1) for l in lineas if " " in l)
        if not lineas or lineas[0] != "enabled":
            continue
        if "extension" in campos and ruta.endswith(campos["extension"]):
            return True
        if "magic" in campos:
            try:
                magia = bytes.fromhex(campos["magic"])
                mascara = bytes.fromhex(campos.get("mask", "ff" * len(magia)))
                desde = int(campos.get("offset", "0"))
            except ValueError:
                continue
            trozo = cabecera[desde:desde + len(magia)]
            if len(trozo) == len(magia) and all(
                    a & m == b & m for a, b, m in zip(trozo, magia, mascara)):
                return True
    return False
