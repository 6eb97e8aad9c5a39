"""A cgroup of its own for each run, where a cgroup subtree is writable (cgroup v2, or
the v1 `pids` and `memory` controllers): it caps the run's processes and its total
memory, ends the run as a whole, and tells an out-of-memory kill for what it is. The
checker makes its runs' cgroups under its own and removes them at the end, and those of
checkers that ended without removing theirs. A run enters its cgroup by itself (the
helper's first step, `aislamiento`): the checker stays out of every run's."""

from dataclasses import dataclass, field
import os

# Limits that cannot be written where swap accounting is off: the cgroup goes on without.
SIN_CUENTA_DE_SWAP = ("memory.memsw.limit_in_bytes", "memory.swap.max")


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


# Where a cgroup counts the kernel's out-of-memory kills, by hierarchy.
EVENTOS = {"v2": "memory.events", "memory": "memory.oom_control"}


@dataclass
class Grupo:
    """The cgroups of one run (one per hierarchy: a v2 one, or v1 pids and memory); each
    holds every process of the run. `eventos`, the files that count its memory kills."""
    carpetas: list
    eventos: list = field(default_factory=list)
    muertes: int = 0    # the memory kills counted before this run (a cgroup used again)

    def procesos(self):
        pids = set()
        for c in self.carpetas:
            pids.update(int(p) for p in _leer(os.path.join(c, "cgroup.procs")).split())
        return pids

    def matar(self):
        """Every process of the run killed: at once where cgroup.kill is (v2), else one by
        one, as one of its cgroups lists them."""
        if not self.carpetas:
            return
        primera = self.carpetas[0]
        try:
            _escribir(os.path.join(primera, "cgroup.kill"), "1")
            return
        except OSError:
            pass
        for pid in _leer(os.path.join(primera, "cgroup.procs")).split():
            try:
                os.kill(int(pid), 9)
            except OSError:
                pass

    def _muertes(self):
        """The memory kills its cgroups have counted."""
        total = 0
        for fichero in self.eventos:
            for linea in _leer(fichero).splitlines():
                clave, _, valor = linea.partition(" ")
                if clave == "oom_kill" and valor.strip().isdigit():
                    total += int(valor)
        return total

    def sin_memoria(self):
        """The kernel killed a process of the run for its memory."""
        return self._muertes() > self.muertes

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
    cgroup there (`casa`). A run joins its cgroup itself, before its sandbox starts (the
    helper's first step): this process never moves into one."""
    version: str
    base: dict
    casa: dict
    limites: dict = field(default_factory=dict)
    volver: dict | None = None  # where this process goes back to at the end (its own cgroup)
    siguiente: int = 0
    libres: list = field(default_factory=list)  # cgroups of ended runs, empty, to use again

    def nuevo(self):
        """A cgroup for one run, with its limits: one an ended run left empty, or a new one
        (making and removing one per run is a good part of a class's time)."""
        if self.libres:
            grupo = self.libres.pop()
            grupo.muertes = grupo._muertes()
            return grupo
        self.siguiente += 1
        carpetas, eventos = [], []
        try:
            for clave, base in self.base.items():
                c = os.path.join(base, f"run-{self.siguiente}")
                os.mkdir(c)
                carpetas.append(c)
                if clave in EVENTOS:
                    eventos.append(os.path.join(c, EVENTOS[clave]))
                for fichero, valor in self.limites[clave]:
                    try:
                        _escribir(os.path.join(c, fichero), valor)
                    except OSError:
                        if fichero not in SIN_CUENTA_DE_SWAP:  # swap accounting may be off
                            raise
        except OSError:
            Grupo(carpetas).quitar()
            raise
        return Grupo(carpetas, eventos)

    def devolver(self, grupo):
        """A run's cgroup back, for the next run when nothing of its run is left in it;
        False when something is (it is then removed once that has ended)."""
        if grupo.procesos():
            return False
        self.libres.append(grupo)
        return True

    def cerrar(self):
        self.libres.clear()  # removed below with every run's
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


def _v1(montajes, propios, procesos, memoria):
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
    limites = {"pids": [("pids.max", str(procesos))],
               "memory": [("memory.limit_in_bytes", str(memoria)),
                          ("memory.memsw.limit_in_bytes", str(memoria))]}
    return Cgroups("v1", base, casa, limites)


def _v2(propios, procesos, memoria):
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
    limites = {"v2": [("pids.max", str(procesos)), ("memory.max", str(memoria)),
                      ("memory.swap.max", "0")]}
    return Cgroups("v2", {"v2": base}, {"v2": aqui}, limites, volver={"v2": casa})


def buscar(procesos: int, memoria: int) -> Cgroups | None:
    """The runs' cgroups here, each run's capped at `procesos` processes and `memoria`
    bytes in total, or None when no cgroup subtree can be written."""
    montajes = _montajes()
    propios = _propio(montajes)
    return _v2(propios, procesos, memoria) or _v1(montajes, propios, procesos, memoria)
