"""The sandbox and the limits each run of a program that is not ours gets.

A run goes inside bubblewrap (`bwrap`): new user, PID, mount, network, IPC and UTS
namespaces, so that every process it starts dies with it; the system read-only, with
this collection's own files hidden; a fresh tmpfs of bounded size as its working folder,
HOME and /tmp; its program file alone visible from outside, under its bare name (a
compiler also sees its source and its output folder, in its working folder); a minimal
/dev, a new session and no terminal; a small fixed environment; and death with the
checker. Where a cgroup subtree is writable (cgroup v2, or the v1 `pids` and `memory`
controllers), the run also gets a cgroup of its own that caps its processes and its total
memory and tells an out-of-memory kill for what it is (`cgroups`).

Where bwrap cannot run, the runs go as before, each in a session of its own with
resource limits per process; `Aislamiento.motivo` says why.
"""

from collections.abc import Iterable
from dataclasses import dataclass, field
import functools
import os
import shutil
import subprocess

from learners.ejecucion import cgroups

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


@functools.lru_cache(maxsize=None)
def _fijo(bwrap: str, usuario: int, raiz: str | None, sistema: tuple[str, ...]) -> tuple[str, ...]:
    """The part of every run's command line that depends on this system alone (who runs
    it, which tree is this collection's, which system folders are bound): worked out once."""
    orden = [bwrap, "--unshare-all", "--die-with-parent", "--new-session"]
    if usuario == 0:
        orden += ["--cap-drop", "ALL"]
    orden += ["--size", str(DISCO), "--tmpfs", CARPETA]
    sistema = [d for d in sistema if os.path.isdir(d)]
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
    return tuple(orden + ["--dev", "/dev", "--proc", "/proc", "--chdir", CARPETA])


def orden_bwrap(bwrap: str, nombre: str, ejecutable: str, argumentos: Iterable[str],
                prlimit: str | None = None, enlaces: Iterable[Enlace] = (),
                entorno: dict[str, str] | None = None) -> list[str]:
    """The command line that runs `ejecutable` in a sandbox, seen there as `nombre`. With
    `prlimit`, the run's processes are capped from inside its user namespace, where the
    kernel counts them apart from the user's other processes (where no cgroup can).
    `enlaces` are put in its working folder; `entorno` adds to its fixed environment."""
    orden = list(_fijo(bwrap, os.geteuid(), os.environ.get("EJERCICIOS_RAIZ"), SISTEMA))
    orden += ["--ro-bind", ejecutable, f"{PROGRAMA}/{nombre}"]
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


@dataclass
class Aislamiento:
    """How the runs of programs that are not ours are isolated here."""
    bwrap: str | None = None       # bwrap's path, when it works here
    motivo: str | None = None      # why not, when it does not
    grupos: cgroups.Cgroups | None = None  # the runs' cgroups, when there are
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
        grupos = cgroups.buscar(PROCESOS, MEMORIA)
    except OSError:
        grupos = None
    return Aislamiento(bwrap, motivo, grupos)
