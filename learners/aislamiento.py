"""The sandbox and the limits each run of a program that is not ours gets.

A run goes inside bubblewrap (`bwrap`): new user, PID, mount, network, IPC and UTS
namespaces, so that every process it starts dies with it; the system read-only, with
this collection's own files hidden; a fresh tmpfs of bounded size as its working folder,
HOME and /tmp; its program file alone visible from outside, under its bare name (a
compiler also sees its source and its output folder, in its working folder); a minimal
/dev, a new session and no terminal; a small fixed environment; and death with the
checker. Where a cgroup subtree is writable (cgroup v2, or the v1 `pids` and `memory`
controllers), the run also gets a cgroup of its own that caps its processes and its total
memory and tells an out-of-memory kill for what it is.

Where bwrap cannot run, the runs go as before, each in a session of its own with
resource limits per process; `Aislamiento.motivo` says why.
"""

from collections.abc import Iterable
from dataclasses import dataclass, field
import os
import shutil
import subprocess

PROCESOS = 64                      # processes (threads) a run may have at once
MEMORIA = 512 * 1024 * 1024        # total memory of a run, where a cgroup caps it
MEMORIA_VIRTUAL = 1024 * 1024 * 1024  # address space of each process, where none does
FICHERO = 16 * 1024 * 1024         # largest file a run may write
DISCO = 32 * 1024 * 1024           # its working folder's size, in the sandbox

CARPETA = "/tmp"                   # the working folder, HOME and /tmp of a sandboxed run
PROGRAMA = "/programa"             # where its program file is seen
PATH = f"{PROGRAMA}:/usr/local/bin:/usr/bin:/bin"
ENTORNO = {"PATH": PATH, "HOME": CARPETA, "LANG": "C.UTF-8"}

# The system, read-only: folders bound as they are, and the top-level links of a merged /usr.
SISTEMA = ("/usr", "/etc", "/opt")
ENLACES = ("/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32")


def _propios():
    """This collection's own folders (programs, cases, tools, pages, docs), hidden in a
    sandbox even when the system folder that holds them is bound."""
    aqui = os.path.dirname(os.path.abspath(__file__))          # ROOT/share/ejercicios/learners
    raices = {os.path.abspath(os.path.join(aqui, "..", "..", ".."))}
    if os.environ.get("EJERCICIOS_RAIZ"):
        raices.add(os.path.abspath(os.environ["EJERCICIOS_RAIZ"]))
    carpetas = set()
    for raiz in raices:
        for parte in ("libexec/ejercicios", "share/ejercicios", "share/doc/ejercicios"):
            carpetas.add(os.path.realpath(os.path.join(raiz, parte)))
    return sorted(c for c in carpetas if os.path.isdir(c))


def _bajo(ruta, carpetas):
    return any(ruta == c or ruta.startswith(c.rstrip("/") + "/") for c in carpetas)


@dataclass
class Enlace:
    """A file or folder from outside that a run sees in its working folder as `nombre`:
    read-only unless `escribible` (a compiler's source and its output folder)."""
    fuera: str
    nombre: str
    escribible: bool = False


def orden_bwrap(bwrap: str, nombre: str, ejecutable: str, argumentos: Iterable[str],
                prlimit: str | None = None, enlaces: Iterable[Enlace] = (),
                entorno: dict[str, str] | None = None) -> list[str]:
    """The command line that runs `ejecutable` in a sandbox, seen there as `nombre`. With
    `prlimit`, the run's processes are capped from inside its user namespace, where the
    kernel counts them apart from the user's other processes (where no cgroup can).
    `enlaces` are put in its working folder; `entorno` adds to its fixed environment."""
    orden = [bwrap, "--unshare-all", "--die-with-parent", "--new-session"]
    if os.geteuid() == 0:
        orden += ["--cap-drop", "ALL"]
    orden += ["--size", str(DISCO), "--tmpfs", CARPETA]
    sistema = [d for d in SISTEMA if os.path.isdir(d)]
    for d in sistema:
        orden += ["--ro-bind", d, d]
    for enlace in ENLACES:
        if os.path.islink(enlace):
            orden += ["--symlink", os.readlink(enlace), enlace]
        elif os.path.isdir(enlace):
            orden += ["--ro-bind", enlace, enlace]
    for propia in _propios():
        if _bajo(propia, [os.path.realpath(d) for d in sistema]):
            orden += ["--tmpfs", propia]
    orden += ["--dev", "/dev", "--proc", "/proc", "--chdir", CARPETA, "--ro-bind", ejecutable, f"{PROGRAMA}/{nombre}"]
    for enlace in enlaces:
        orden += ["--bind" if enlace.escribible else "--ro-bind", enlace.fuera,
                  f"{CARPETA}/{enlace.nombre}"]
    orden.append("--clearenv")
    for variable, valor in {**ENTORNO, **(entorno or {})}.items():
        orden += ["--setenv", variable, valor]
    orden.append("--")
    if prlimit:
        orden += [prlimit, f"--nproc={PROCESOS}"]
    return orden + [nombre] + list(argumentos)


def es_fallo_de_bwrap(estado: int | None, salida: bytes, errores: bytes) -> bool:
    """bwrap itself could not start the program (it says so, and ends with 1)."""
    return estado == 1 and not salida and errores.startswith(b"bwrap: ")


# ---------------------------------------------------------------------------- cgroups


def _leer(ruta):
    try:
        with open(ruta, encoding="ascii", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def _escribir(ruta, texto):
    with open(ruta, "w", encoding="ascii") as f:
        f.write(texto)


def _montajes():
    """cgroup mounts: {"v2": path} and {controller: path} for v1 hierarchies."""
    montajes = {}
    for linea in _leer("/proc/self/mountinfo").splitlines():
        izquierda, _, derecha = linea.partition(" - ")
        campos, tipo = izquierda.split(), derecha.split()
        if len(campos) < 5 or len(tipo) < 3:
            continue
        punto = campos[4].replace("\\040", " ")
        if tipo[0] == "cgroup2":
            montajes.setdefault("v2", punto)
        elif tipo[0] == "cgroup":
            for opcion in tipo[2].split(","):
                if opcion in ("pids", "memory"):
                    montajes.setdefault(opcion, punto)
    return montajes


def _propio(montajes):
    """This process's cgroups: {"v2": path} and {controller: path}, full paths."""
    propios = {}
    for linea in _leer("/proc/self/cgroup").splitlines():
        numero, controladores, ruta = (linea.split(":", 2) + ["", ""])[:3]
        claves = ["v2"] if numero == "0" and controladores == "" else controladores.split(",")
        for clave in claves:
            if clave in montajes:
                propios[clave] = os.path.join(montajes[clave], ruta.lstrip("/"))
    return propios


@dataclass
class Grupo:
    """The cgroups of one run (one per hierarchy: a v2 one, or v1 pids and memory)."""
    carpetas: list

    def procesos(self):
        pids = set()
        for c in self.carpetas:
            pids.update(int(p) for p in _leer(os.path.join(c, "cgroup.procs")).split())
        return pids

    def matar(self):
        for c in self.carpetas:
            try:
                _escribir(os.path.join(c, "cgroup.kill"), "1")
                continue
            except OSError:
                pass
            for pid in self.procesos():
                try:
                    os.kill(pid, 9)
                except OSError:
                    pass

    def sin_memoria(self):
        """The kernel killed a process of the run for its memory."""
        for c in self.carpetas:
            for fichero in ("memory.events", "memory.oom_control"):
                for linea in _leer(os.path.join(c, fichero)).splitlines():
                    clave, _, valor = linea.partition(" ")
                    if clave == "oom_kill" and valor.strip() not in ("", "0"):
                        return True
        return False

    def quitar(self):
        """Removes its folders; False while a process in it still ends."""
        quedan = []
        for c in self.carpetas:
            try:
                os.rmdir(c)
            except FileNotFoundError:
                pass
            except OSError:
                quedan.append(c)
        self.carpetas = quedan
        return not quedan


@dataclass
class Cgroups:
    """Where the runs' cgroups are made: `base` per hierarchy, and this process's own
    cgroup there (`casa`), to go back to after starting each run from inside its cgroup."""
    version: str
    base: dict
    casa: dict
    limites: dict = field(default_factory=dict)
    volver: dict = None     # where this process goes back to at the end (its own cgroup)
    siguiente: int = 0

    def nuevo(self):
        """A cgroup for one run, with its limits."""
        self.siguiente += 1
        carpetas = []
        try:
            for clave, base in self.base.items():
                c = os.path.join(base, f"run-{self.siguiente}")
                os.mkdir(c)
                carpetas.append(c)
                for fichero, valor in self.limites[clave]:
                    try:
                        _escribir(os.path.join(c, fichero), valor)
                    except OSError:
                        if not fichero.startswith("memory.memsw"):  # swap accounting may be off
                            raise
        except OSError:
            Grupo(carpetas).quitar()
            raise
        return Grupo(carpetas)

    def entrar(self, grupo):
        """This process into the run's cgroup: what it starts now is born there."""
        for c in grupo.carpetas:
            _escribir(os.path.join(c, "cgroup.procs"), "0")

    def salir(self):
        for casa in self.casa.values():
            _escribir(os.path.join(casa, "cgroup.procs"), "0")

    def cerrar(self):
        for casa in (self.volver or self.casa).values():
            try:
                _escribir(os.path.join(casa, "cgroup.procs"), "0")
            except OSError:
                pass
        for clave, base in self.base.items():
            for nombre in os.listdir(base) if os.path.isdir(base) else []:
                if nombre.startswith("run-"):
                    Grupo([os.path.join(base, nombre)]).quitar()
            Grupo([os.path.join(base, "checker"), base]).quitar()


def _limpiar_viejos(carpeta):
    """Folders of checkers that ended without removing theirs (killed with SIGKILL)."""
    try:
        nombres = os.listdir(carpeta)
    except OSError:
        return
    for nombre in nombres:
        if nombre.startswith("ejercicios-") and nombre[11:].isdigit() and \
                not os.path.exists(f"/proc/{nombre[11:]}"):
            viejo = os.path.join(carpeta, nombre)
            for dentro in os.listdir(viejo) if os.path.isdir(viejo) else []:
                if os.path.isdir(os.path.join(viejo, dentro)):
                    Grupo([os.path.join(viejo, dentro)]).quitar()
            Grupo([viejo]).quitar()


def _v1(montajes, propios):
    if not all(c in propios for c in ("pids", "memory")):
        return None
    base, casa = {}, {}
    for c in ("pids", "memory"):
        if not os.access(propios[c], os.W_OK):
            return None
        _limpiar_viejos(propios[c])
        base[c] = os.path.join(propios[c], f"ejercicios-{os.getpid()}")
        casa[c] = propios[c]
    creados = []
    try:
        for c in base.values():
            os.mkdir(c)
            creados.append(c)
    except OSError:
        Grupo(creados).quitar()
        return None
    limites = {"pids": [("pids.max", str(PROCESOS))],
               "memory": [("memory.limit_in_bytes", str(MEMORIA)),
                          ("memory.memsw.limit_in_bytes", str(MEMORIA))]}
    return Cgroups("v1", base, casa, limites)


def _v2(propios):
    casa = propios.get("v2")
    if not casa or not os.access(casa, os.W_OK):
        return None
    if not {"pids", "memory"} <= set(_leer(os.path.join(casa, "cgroup.controllers")).split()):
        return None
    _limpiar_viejos(casa)
    base = os.path.join(casa, f"ejercicios-{os.getpid()}")
    aqui = os.path.join(base, "checker")
    try:
        # A cgroup with processes cannot hand controllers down, so this process moves into
        # a leaf of its own beside the runs.
        os.mkdir(base)
        os.mkdir(aqui)
        _escribir(os.path.join(aqui, "cgroup.procs"), "0")
        for padre in (casa, base):
            activos = _leer(os.path.join(padre, "cgroup.subtree_control")).split()
            if not {"pids", "memory"} <= set(activos):
                _escribir(os.path.join(padre, "cgroup.subtree_control"), "+pids +memory")
    except OSError:
        try:
            _escribir(os.path.join(casa, "cgroup.procs"), "0")
        except OSError:
            pass
        Grupo([aqui, base]).quitar()
        return None
    limites = {"v2": [("pids.max", str(PROCESOS)), ("memory.max", str(MEMORIA)),
                      ("memory.swap.max", "0")]}
    return Cgroups("v2", {"v2": base}, {"v2": aqui}, limites, volver={"v2": casa})


def cgroups() -> Cgroups | None:
    """The runs' cgroups here, or None when no cgroup subtree can be written."""
    montajes = _montajes()
    propios = _propio(montajes)
    return _v2(propios) or _v1(montajes, propios)


# ---------------------------------------------------------------------------- the choice


@dataclass
class Aislamiento:
    """How the runs of programs that are not ours are isolated here."""
    bwrap: str | None = None       # bwrap's path, when it works here
    motivo: str | None = None      # why not, when it does not
    grupos: Cgroups | None = None  # the runs' cgroups, when there are
    prlimit: str | None = field(default_factory=lambda: shutil.which("prlimit"))

    def orden(self, nombre: str, ejecutable: str, argumentos: Iterable[str], enlaces: Iterable[Enlace] = (),
              entorno: dict[str, str] | None = None) -> list[str]:
        """The sandbox's command line for one run."""
        return orden_bwrap(self.bwrap, nombre, ejecutable, argumentos,
                           None if self.grupos else self.prlimit, enlaces, entorno)

    def procesos(self) -> int | None:
        """The cap on a run's processes, or None."""
        return PROCESOS if self.grupos or (self.bwrap and self.prlimit) else None

    def resumen(self) -> str:
        """One sentence for a report's header, in Spanish."""
        if self.bwrap:
            partes = ["Cada diálogo se ejecuta aislado (bubblewrap)"]
        else:
            partes = ["Los diálogos se ejecutan sin aislar"]
        if self.grupos:
            partes.append(f"con un cgroup propio ({self.grupos.version}): hasta {PROCESOS} procesos y "
                          f"{MEMORIA // 2**20} MiB de memoria en total")
        else:
            partes.append(f"con límites por proceso: {MEMORIA_VIRTUAL // 2**20} MiB de memoria "
                          "virtual; " + (f"hasta {PROCESOS} procesos" if self.procesos()
                                          else "sin límite de procesos"))
        partes.append(f"ficheros de hasta {FICHERO // 2**20} MiB")
        return "; ".join(partes) + "."

    def json(self) -> dict:
        """The isolation as the JSON reports record it."""
        return {"sandbox": "bwrap" if self.bwrap else None,
                "cgroup": self.grupos.version if self.grupos else None,
                "processes": self.procesos(),
                "memory": MEMORIA if self.grupos else None,
                "address_space": None if self.grupos else MEMORIA_VIRTUAL,
                "file_size": FICHERO}

    def cerrar(self) -> None:
        if self.grupos:
            self.grupos.cerrar()
            self.grupos = None


def _bwrap():
    """bwrap's path when it runs a sandbox here; else None and why, in Spanish."""
    bwrap = shutil.which("bwrap")
    if not bwrap:
        return None, "no está bubblewrap (la orden bwrap)"
    try:
        r = subprocess.run(orden_bwrap(bwrap, "true", shutil.which("true") or "/bin/true", []),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, f"bwrap no funciona aquí ({e})"
    if r.returncode != 0:
        mensaje = r.stderr.decode("utf-8", "replace").strip().splitlines()
        return None, "bwrap no puede crear un entorno aislado aquí" + (
            f" ({mensaje[-1]}; ¿están desactivados los espacios de nombres de usuario?)" if mensaje else "")
    return bwrap, None


def elegir() -> Aislamiento:
    """The isolation that applies here."""
    bwrap, motivo = _bwrap()
    try:
        grupos = cgroups()
    except OSError:
        grupos = None
    return Aislamiento(bwrap, motivo, grupos)
