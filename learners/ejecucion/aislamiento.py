"""The sandbox and the limits each run of a program that is not ours gets.

A run goes inside bubblewrap (`bwrap`): new user, PID, mount, network, IPC and UTS
namespaces, so that every process it starts dies with it; of the system only /usr, /etc
and the merged-/usr links, read-only, through overlays of its own (so that no file it can
lock is one another run sees: a lock cannot signal across), with every known install of
this collection hidden (the running tree, EJERCICIOS_RAIZ, /usr, /usr/local and any
prefix under /usr/local: no reference program, no cases, no docs); no /opt, /srv, /home,
/root, /mnt or /media; a fresh tmpfs of bounded size as its working folder, HOME and
/tmp, a small /dev/shm, and every other folder read-only (its root, /programa, /dev); its
program file alone visible from outside, under its bare name (a compiler also sees its
source and its output folder, in its working folder); a minimal /dev, a new session and
no terminal; a small fixed environment; and death with the checker. Run by root, it runs
as the unprivileged user `nobody`, so that it reads none of root's files.

Our helper `vigia` (aislado/vigia.cpp) wraps each run: before bwrap, it puts the run in
its cgroup and sets the per-process limits on it alone, never on the checker; inside,
as the namespace's init (bwrap --as-pid-1), which the program cannot kill or stop, it
starts the program and says on a descriptor of ours exactly how it ended (its exit
status or its signal), or that it could not start: nothing is guessed from the program's
own output or from a status number's range.

Where a cgroup subtree is writable (cgroup v2, or the v1 `pids` and `memory` controllers),
the run also gets a cgroup of its own that caps its processes and its total memory and
tells an out-of-memory kill for what it is (`cgroups`); where none is, its processes are
capped inside its user namespace, apart from the user's other processes, and each
process's address space. The numbers are `limites`'.

Where bwrap cannot run, or the helper's filter cannot be installed, the runs go as
before, each in a session of its own with the per-process limits; `Aislamiento.motivo`
says why. A missing helper is an incomplete install (`SinAyudante`), not a reason to run
them so.
"""

from collections.abc import Iterable
from dataclasses import dataclass, field
import functools
import os
import platform
import secrets
import shutil
import subprocess
import tempfile

from learners import arbol
from learners import errores
from learners.ejecucion import cgroups
from learners.ejecucion import limites

CARPETA = "/tmp"                   # the working folder, HOME and /tmp of a sandboxed run
PROGRAMA = "/programa"             # where its program file is seen
AYUDANTE = "/.vigia"               # where the helper is seen, inside its folder
PATH = f"{PROGRAMA}:/usr/local/bin:/usr/bin:/bin"
ENTORNO = {"PATH": PATH, "HOME": CARPETA, "LANG": "C.UTF-8"}

# The system, read-only: what programs and compilers need, and the top-level links of a
# merged /usr. Nothing else of the machine (no /opt, /srv, /home, /root, /mnt, /media).
SISTEMA = ("/usr", "/etc")
ENLACES = ("/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32")
# This collection's folders in an install prefix, and the prefixes where it may be.
PARTES = ("libexec/ejercicios", "share/ejercicios", "share/doc/ejercicios")
PREFIJOS = ("/usr", "/usr/local")


def _propios():
    """Every install of this collection this process can know of (programs, cases, tools,
    pages, docs), hidden in a sandbox even when the system folder that holds it is bound."""
    raices = {arbol.propio(), *PREFIJOS}
    if os.environ.get("EJERCICIOS_RAIZ"):
        raices.add(os.path.abspath(os.environ["EJERCICIOS_RAIZ"]))
    try:  # any prefix one level under /usr/local (cmake --install --prefix /usr/local/x)
        raices.update(e.path for e in os.scandir("/usr/local") if e.is_dir(follow_symlinks=False))
    except OSError:
        pass
    carpetas = set()
    for raiz in raices:
        for parte in PARTES:
            carpetas.add(os.path.realpath(os.path.join(raiz, parte)))
    return sorted(c for c in carpetas if os.path.isdir(c))


def _bajo(ruta, carpetas):
    return any(ruta == c or ruta.startswith(c.rstrip("/") + "/") for c in carpetas)


def buscar_vigia() -> str | None:
    """The helper's path: beside the programs of the running tree (or EJERCICIOS_RAIZ)."""
    for raiz in (arbol.raiz(), arbol.propio()):
        ruta = os.path.join(raiz, "libexec", "ejercicios-aislado", "vigia")
        if os.access(ruta, os.X_OK):
            return ruta
    return None


@functools.lru_cache(maxsize=1)
def _usuario():
    """The uid and gid a run gets when root checks: nobody's (looked up once)."""
    import pwd  # a system's user database, which a browser's Python has not
    try:
        p = pwd.getpwnam("nobody")
        return p.pw_uid, p.pw_gid
    except KeyError:
        return 65534, 65534


@dataclass
class Enlace:
    """A file or folder from outside that a run sees in its working folder as `nombre`:
    read-only unless `escribible` (a compiler's source and its output folder)."""
    fuera: str
    nombre: str
    escribible: bool = False


# Where this process's folders that a run's user must reach go (TMPDIR may be a 0700 one).
_PUBLICA = "/tmp" if os.path.isdir("/tmp") else None
_COPIAS = "ejercicios-copias-"  # then the checker's pid


def _quitar_viejas():
    """The copies of checkers that ended without removing theirs (killed with SIGKILL)."""
    try:
        nombres = os.listdir(_PUBLICA or tempfile.gettempdir())
    except OSError:
        return
    for nombre in nombres:
        pid = nombre[len(_COPIAS):].split("-")[0]
        if nombre.startswith(_COPIAS) and pid.isdigit() and not os.path.exists(f"/proc/{pid}"):
            shutil.rmtree(os.path.join(_PUBLICA or tempfile.gettempdir(), nombre), ignore_errors=True)


@dataclass(frozen=True)
class Montaje:
    """One entry of what a run sees, in the order bubblewrap sets them up: at `dentro`,
    what `como` says (one of those in `argumentos`), from `fuera` outside, of `tamano`
    bytes for a folder in memory. `si_existe`: only while `dentro` exists here (a hidden
    install of the collection, which may be removed while a class runs)."""
    como: str
    dentro: str
    fuera: str = ""
    tamano: int = 0
    si_existe: bool = False

    def argumentos(self) -> list[str]:
        """bubblewrap's arguments that set it up."""
        match self.como:
            case "sistema":
                # Read-only through an overlay of the run's own: its files are other
                # inodes than those any other run sees, so that a lock on one crosses no
                # run. (A read-only overlay needs two layers; this one's upper layer,
                # which nothing can write once it is read-only, saves an empty folder of
                # ours on the host.)
                return ["--overlay-src", self.fuera, "--tmp-overlay", self.dentro, "--remount-ro", self.dentro]
            case "enlace":       # a symbolic link to `fuera`
                return ["--symlink", self.fuera, self.dentro]
            case "memoria":      # a folder in memory of its own, bounded
                return ["--size", str(self.tamano), "--tmpfs", self.dentro]
            case "oculta":       # an empty folder that cannot be written, over a hidden install
                return ["--size", "4096", "--tmpfs", self.dentro, "--remount-ro", self.dentro]
            case "lectura":      # a file or folder of outside, read-only
                return ["--ro-bind", self.fuera, self.dentro]
            case "escritura":    # a folder of outside, writable (a compile's output)
                return ["--bind", self.fuera, self.dentro]
            case "dispositivos":  # a minimal /dev
                return ["--dev", self.dentro]
            case "proc":
                return ["--proc", self.dentro]
            case "cerrada":      # what is set up there so far, read-only from now on
                return ["--remount-ro", self.dentro]
        raise ValueError(self.como)


@functools.lru_cache(maxsize=None)
def _sistema(vigia: str, raiz: str | None, sistema: tuple[str, ...]) -> tuple[Montaje, ...]:
    """What every run sees of this system, before its own files: its working folder, the
    system folders bound, each install of this collection hidden, the helper, /dev and
    /proc. Worked out once (again once a run could not start: Aislamiento.releer); `raiz`
    (EJERCICIOS_RAIZ) names another install to hide."""
    tabla = [Montaje("memoria", CARPETA, tamano=limites.DISCO)]
    sistema = tuple(d for d in sistema if os.path.isdir(d))
    tabla += [Montaje("sistema", d, d) for d in sistema]
    for enlace in ENLACES:
        if os.path.islink(enlace):
            tabla.append(Montaje("enlace", enlace, os.readlink(enlace)))
        elif os.path.isdir(enlace):
            tabla.append(Montaje("sistema", enlace, enlace))
    reales = [os.path.realpath(d) for d in sistema]
    tabla += [Montaje("oculta", propia, si_existe=True) for propia in _propios() if _bajo(propia, reales)]
    tabla += [Montaje("sistema", AYUDANTE, os.path.dirname(vigia)),
              Montaje("dispositivos", "/dev"),
              Montaje("memoria", "/dev/shm", tamano=limites.COMPARTIDA),
              Montaje("cerrada", "/dev"),
              Montaje("proc", "/proc")]
    return tuple(tabla)


def _mandato(tabla: Iterable[Montaje]) -> list[str]:
    """bubblewrap's arguments that set up a run's table, as the system stands now: each
    hidden install while it exists (one removed leaves nothing to hide over)."""
    mandato = []
    for m in tabla:
        if not m.si_existe or os.path.isdir(m.dentro):
            mandato += m.argumentos()
    return mandato


class Preparada:
    """One run's command line with the descriptors it takes along: `pass_fds` for Popen,
    closed here once the run has started (`cerrar`); `informe` is where the helper says
    how the program ended; `devolver`, the output folders to hand back once it ended."""

    def __init__(self, ejecutable=None):
        self.mandato = []
        self.ejecutable = ejecutable  # the file run, when not mandato[0]
        self.descriptores = []
        self.informe = None
        self.salidas = []  # (the folder the run wrote in, the caller's folder)

    def descriptor(self, fd):
        self.descriptores.append(fd)
        return str(fd)

    def cerrar(self):
        for fd in self.descriptores:
            os.close(fd)
        self.descriptores = []

    def devolver(self):
        """What the run wrote in its output folders, into the caller's (files and folders
        only: a link it left is not followed), as this process's own files."""
        for dentro, fuera in self.salidas:
            _copiar_arbol(dentro, fuera)
            shutil.rmtree(dentro, ignore_errors=True)
        self.salidas = []


def _copiar_arbol(origen, destino):
    try:
        entradas = list(os.scandir(origen))
    except OSError:
        return
    for e in entradas:
        hacia = os.path.join(destino, e.name)
        if e.is_dir(follow_symlinks=False):
            os.makedirs(hacia, exist_ok=True)
            _copiar_arbol(e.path, hacia)
        elif e.is_file(follow_symlinks=False):
            try:
                fd = os.open(e.path, os.O_RDONLY | os.O_NOFOLLOW | os.O_CLOEXEC)
            except OSError:
                continue
            with open(fd, "rb") as leido, open(hacia, "wb") as escrito:
                shutil.copyfileobj(leido, escrito)
            os.chmod(hacia, e.stat(follow_symlinks=False).st_mode & 0o755)


def leer_informe(datos: bytes) -> tuple[str, int] | None:
    """The helper's last line: ("exit", N), ("signal", N) or ("exec", errno); None when
    it said nothing (the sandbox never started the program)."""
    for linea in reversed(datos.decode("ascii", "replace").splitlines()):
        que, _, numero = linea.partition(" ")
        if que in ("exit", "signal", "exec") and numero.isdigit():
            return que, int(numero)
    return None


@dataclass
class Aislamiento:
    """How the runs of programs that are not ours are isolated here."""
    bwrap: str | None = None       # bwrap's path, when it works here
    motivo: str | None = None      # why not, when it does not
    grupos: cgroups.Cgroups | None = None  # the runs' cgroups, when there are
    prlimit: str | None = field(default_factory=lambda: shutil.which("prlimit"))
    vigia: str | None = field(default_factory=buscar_vigia)  # our helper around each run
    copias: dict = field(default_factory=dict)  # files the run's user could not read, copied

    def _usuario(self):
        """The uid and gid the runs take, when they cannot keep this process's (root's)."""
        return _usuario() if os.geteuid() == 0 and self.bwrap else None

    def _prestado(self):
        """A folder of ours that the run's user can pass through (not list), for the
        copies it reads and the folders it writes in: the caller's may be 0700 root's."""
        if "carpeta" not in self.copias:
            _quitar_viejas()
            carpeta = tempfile.mkdtemp(prefix=f"{_COPIAS}{os.getpid()}-", dir=_PUBLICA)
            os.chmod(carpeta, 0o711)
            self.copias["carpeta"] = carpeta
        return self.copias["carpeta"]

    def _copia(self, ruta):
        """`ruta` where the run's user can read (and run) it: a copy of ours, made once for
        each version of the file (every dialogue of a submission runs the same one)."""
        if os.path.isdir(ruta):
            return ruta
        st = os.stat(ruta)
        clave = (st.st_dev, st.st_ino, st.st_mtime_ns, st.st_size)
        if clave not in self.copias:
            copia = os.path.join(self._prestado(), secrets.token_hex(8))
            shutil.copyfile(ruta, copia)
            os.chmod(copia, 0o755)
            self.copias[clave] = copia
        return self.copias[clave]

    def preparar(self, nombre: str, ejecutable: str, argumentos: Iterable[str],
                 enlaces: Iterable[Enlace] = (), entorno: dict[str, str] | None = None,
                 grupo: cgroups.Grupo | None = None, sandbox: bool = True, solo: bool = False) -> Preparada:
        """One run's command line: through the helper, in the sandbox (or bare, where
        there is none or not `sandbox`), its limits set on it alone; `solo`, the program
        execs nothing after itself (a checked program; a compiler starts its parts)."""
        p = Preparada(None if self.vigia or self.prlimit else ejecutable)
        leer, escribir = os.pipe2(os.O_CLOEXEC)
        p.informe = leer
        informe = p.descriptor(escribir)
        try:
            p.mandato = self._fuera(grupo)
            if not (sandbox and self.bwrap):
                if not self.vigia:  # no helper: prlimit, or no per-process limits at all
                    if self.prlimit:
                        p.mandato = [self.prlimit, f"--fsize={limites.FICHERO}", "--core=0",
                                     f"--as={limites.MEMORIA_VIRTUAL}"]
                    p.mandato += [nombre if p.ejecutable else ejecutable, *argumentos]
                    return p
                p.mandato += ["--exec", ejecutable, "--informe", informe, "--", nombre, *argumentos]
                return p
            # The sandbox is only found through the helper (`_bwrap`), which runs in it.
            assert self.vigia is not None
            usuario = self._usuario()
            if usuario:
                p.mandato += ["--uid", str(usuario[0]), "--gid", str(usuario[1])]
            p.mandato += ["--", self.bwrap, "--unshare-all", "--die-with-parent", "--new-session", "--as-pid-1"]
            if os.geteuid() == 0:
                p.mandato += ["--cap-drop", "ALL"]
            # Run by root, the run's user (nobody) reads copies of ours and writes in a
            # folder of its own, handed back afterwards (Preparada.devolver).
            # A name of the working folder's (VPL's "./vpl_test") is found there.
            donde = f"{CARPETA}/{nombre[2:]}" if nombre.startswith("./") else f"{PROGRAMA}/{nombre}"
            tabla = [*_sistema(self.vigia, os.environ.get("EJERCICIOS_RAIZ"), SISTEMA),
                     Montaje("lectura", donde, self._copia(ejecutable) if usuario else ejecutable)]
            for enlace in enlaces:
                fuera = enlace.fuera
                if usuario and enlace.escribible:
                    fuera = tempfile.mkdtemp(dir=self._prestado())
                    os.chown(fuera, *usuario)
                    p.salidas.append((fuera, enlace.fuera))
                elif usuario:
                    fuera = self._copia(fuera)
                tabla.append(Montaje("escritura" if enlace.escribible else "lectura", f"{CARPETA}/{enlace.nombre}",
                                     fuera))
            tabla.append(Montaje("cerrada", "/"))
            p.mandato += _mandato(tabla) + ["--chdir", CARPETA, "--clearenv"]
            for variable, valor in {**ENTORNO, **(entorno or {})}.items():
                p.mandato += ["--setenv", variable, valor]
            p.mandato += ["--", f"{AYUDANTE}/{os.path.basename(self.vigia)}", "dentro", informe]
            if not self.grupos:
                p.mandato += ["--nproc", str(limites.PROCESOS)]
            if solo:
                p.mandato.append("--solo")
            p.mandato += ["--", nombre, *argumentos]
        except BaseException:
            p.cerrar()
            p.devolver()
            os.close(leer)
            raise
        return p

    def _fuera(self, grupo):
        """The helper's first step: the run's cgroup and its per-process limits."""
        if not self.vigia:
            return []
        mandato = [self.vigia, "fuera", "--fsize", str(limites.FICHERO)]
        for carpeta in grupo.carpetas if grupo else []:
            mandato += ["--cgroup", carpeta]
        if not self.grupos:
            mandato += ["--as", str(limites.MEMORIA_VIRTUAL)]
        return mandato

    def releer(self) -> None:
        """The system's layout (the installs of the collection to hide) read again for the
        runs that start from now on."""
        _sistema.cache_clear()

    def procesos(self) -> int | None:
        """The cap on a run's processes, or None."""
        return limites.PROCESOS if self.grupos or (self.bwrap and self.vigia) else None

    def resumen(self) -> str:
        """One sentence for a report's header, in Spanish."""
        if self.bwrap:
            partes = ["Cada diálogo se ejecuta aislado (bubblewrap)"]
        else:
            partes = ["Los diálogos se ejecutan sin aislar"]
        if self.grupos:
            partes.append(f"con un cgroup propio ({self.grupos.version}): hasta {limites.PROCESOS} procesos y "
                          f"{limites.MEMORIA // 2**20} MiB de memoria en total")
        else:
            partes.append(f"con límites por proceso: {limites.MEMORIA_VIRTUAL // 2**20} MiB de memoria "
                          "virtual; " + (f"hasta {limites.PROCESOS} procesos" if self.procesos()
                                          else "sin límite de procesos"))
        partes.append(f"ficheros de hasta {limites.FICHERO // 2**20} MiB")
        return "; ".join(partes) + "."

    def json(self) -> dict:
        """The isolation as the JSON reports record it."""
        return {"sandbox": "bwrap" if self.bwrap else None,
                "cgroup": self.grupos.version if self.grupos else None,
                "processes": self.procesos(),
                "memory": limites.MEMORIA if self.grupos else None,
                "address_space": None if self.grupos else limites.MEMORIA_VIRTUAL,
                "file_size": limites.FICHERO}

    def cerrar(self) -> None:
        if self.grupos:
            self.grupos.cerrar()
            self.grupos = None
        if "carpeta" in self.copias:
            shutil.rmtree(self.copias["carpeta"], ignore_errors=True)
        self.copias = {}


class SinAyudante(errores.ErrorDeUso):
    """The helper is not where the installation puts it: an incomplete install, said as
    such (status 2), never a reason to run the programs unisolated."""


def _bwrap(vigia):
    """bwrap's path when it runs a sandbox here; else None and why, in Spanish. The probe
    runs as a checked program does (its filter, its one exec): where the helper cannot
    install that filter, nothing is isolated."""
    bwrap = shutil.which("bwrap")
    if not bwrap:
        return None, "no está bubblewrap (la orden bwrap)"
    prueba = Aislamiento(bwrap, grupos=None, vigia=vigia)
    p = prueba.preparar("true", shutil.which("true") or "/bin/true", [], solo=True)
    try:
        r = subprocess.run(p.mandato, stdin=subprocess.DEVNULL, capture_output=True, timeout=10,
                           pass_fds=p.descriptores)
        p.cerrar()
        informe = leer_informe(os.read(p.informe, 4096))
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, f"bwrap no funciona aquí ({e})"
    finally:
        p.cerrar()
        os.close(p.informe)
        prueba.cerrar()
    if informe != ("exit", 0):
        mensaje = r.stderr.decode("utf-8", "replace").strip().splitlines()
        if mensaje and "for this processor" in mensaje[-1]:
            return None, (f"el ayudante no tiene filtro de llamadas al sistema para este procesador "
                          f"({platform.machine()}), y sin él ningún entorno aísla")
        if mensaje and mensaje[-1].startswith("vigia: "):
            return None, f"este núcleo no acepta el filtro de llamadas al sistema del ayudante ({mensaje[-1]})"
        return None, "bwrap no puede crear un entorno aislado aquí" + (
            f" ({mensaje[-1]}; ¿están desactivados los espacios de nombres de usuario?)" if mensaje else "")
    return bwrap, None


def elegir() -> Aislamiento:
    """The isolation that applies here; SinAyudante where the helper is missing."""
    vigia = buscar_vigia()
    if not vigia:
        ruta = os.path.join(arbol.raiz(), "libexec", "ejercicios-aislado", "vigia")
        raise SinAyudante(f"la instalación está incompleta: falta el ayudante que aísla y limita los "
                          f"programas comprobados ({ruta}); vuelve a instalar la colección")
    bwrap, motivo = _bwrap(vigia)
    try:
        grupos = cgroups.buscar(limites.PROCESOS, limites.MEMORIA)
    except OSError:
        grupos = None
    return Aislamiento(bwrap, motivo, grupos, vigia=vigia)
