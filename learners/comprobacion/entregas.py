"""A submission to check, from the name the user gave to its verdicts: what it is (a
program, or a source), what preparing it gave (what to run, what the compiler said, or
why it cannot be checked at all) and the verdict of each of its dialogues. One check
and a class (`--varios`) use the same type, and their reports read the same fields."""

from dataclasses import dataclass, field

from learners.casos import visibles
from learners.ejecucion import corredor

NO_SE_PUDO = "no se pudo comprobar (falló esta máquina, no la entrega)"


@dataclass
class Participante:
    """The student a submission of Moodle's is: its full name and participant ID as
    Moodle wrote them, and what its row must tell besides its verdicts."""
    nombre: str
    id: str
    prefijo: str     # «Nombre completo_ID», the start of its files' names in Moodle's zips
    nombres: dict[str, str] = field(default_factory=dict)  # path of each of its files: its name as uploaded
    notas: list[str] = field(default_factory=list)  # files ignored, links not followed


@dataclass
class Entrega:
    """One submission. `error` when it cannot be checked at all (it is reported on its
    own and the others go on); a source (`fuente`) has its `ruta` once it compiled."""
    nombre: str                  # as the user gave it
    argumentos: list[str] = field(default_factory=list)
    fichero: str | None = None   # the file to look at, when not `nombre` (a class's ./ana)
    grupo: int = 0               # its number in its class: its runs are one group
    ruta: str | None = None      # what to run
    fuente: bool = False
    compila: bool | None = None  # None: not a source, or one that is not compiled (Python)
    errores: list[str] = field(default_factory=list)  # when it does not compile: lines to print
    avisos: list[str] = field(default_factory=list)   # hints for a failing dialogue: lines to print
    error: str | None = None
    maquina: bool = False        # its `error` is this machine's fault (its sandbox), not the submission's
    veredictos: list = field(default_factory=list)    # veredictos.Veredicto, one per dialogue
    juntos: list[str] = field(default_factory=list)   # more sources (and headers) built with `fichero`
    participante: Participante | None = None          # the student, for a submission of Moodle's
    similares: list | None = None  # with --similitud, the others like it (similitud.Parecida); None: not compared

    def de_la_maquina(self, razon: str | None) -> None:
        """It could not be checked because this machine failed (a sandbox that could not
        start): nothing of it is graded."""
        self.maquina = True
        self.error = f"{NO_SE_PUDO}: {visibles.nombre(razon or 'su aislamiento no pudo empezar')}"

    @property
    def visible(self) -> str:
        """Its name as the reports show it (visibles.escapado: kept whole)."""
        return visibles.escapado(self.nombre)

    @property
    def comprobada(self) -> bool:
        """Its dialogues run: it is a program, or a source made ready."""
        return self.error is None and self.compila is not False

    @property
    def pasa(self) -> bool:
        return self.comprobada and all(v.pasa for v in self.veredictos)

    def cuenta(self, tipo: str) -> tuple[int, int]:
        """(passed, total) of its dialogues of one kind; none when it could not be checked."""
        suyos = [v for v in self.veredictos if v.dialogo.tipo == tipo] if self.error is None else []
        return sum(v.pasa for v in suyos), len(suyos)

    def grupo_de(self, dialogos: int, tiempo: float) -> corredor.Grupo:
        """The group of its runs, and the total time they may take: a dialogue's limit
        for each of its dialogues."""
        return corredor.Grupo(self.grupo, dialogos * tiempo)

    @property
    def sin_presupuesto(self) -> bool:
        """Some of its runs were stopped because the submission had spent its total time."""
        return any(v.resultado.limite == corredor.PRESUPUESTO for v in self.veredictos)
