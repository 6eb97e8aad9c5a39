"""A dialogue as it looks on the screen: each prompt, the answer typed after it, what
the program prints next.

Which answer goes with which prompt is known, not guessed. Our programs tell it
themselves: asked through EJERCICIOS_LECTURAS, their console takes the input one line at
a time, as at a terminal, and says at each wait how much input it had been given and how
much output it had written (src/console/console.hpp). A program that says nothing (a
teacher's own, not built on our console) is run on a terminal of its own and given its
input a line at a time, each line once the kernel shows it blocked reading it
(`ejecucion.terminal`). Only where neither can be had (a program that tells nothing, run
where there is no terminal) is the interleaving guessed from the runs on every cut of
the input.
"""

from dataclasses import dataclass, field
import html
import re

from learners import errores
from learners.casos import cases
from learners.casos import raiz
from learners.ejecucion import corredor
from learners.ejecucion import ejecucion
from learners.ejecucion import terminal

# The console's variable, and the descriptor it names: standard error, which our
# programs write nothing else to but a failure's one line.
LECTURAS = {"EJERCICIOS_LECTURAS": "2"}
_LECTURA = re.compile(rb"(\d+) (\d+)")

NEGRITA = "\x1b[1;36m"
TENUE = "\x1b[2m"
NORMAL = "\x1b[0m"
FIN_DE_ENTRADA = "^D"
# Seconds a run of the reference program may take: ours end in milliseconds, and what
# more a run takes is how busy the machine is.
TIEMPO = 30.0


@dataclass
class Dialogo:
    """Output and typed input in screen order: a list of (is typed, bytes)."""
    piezas: list[tuple[bool, bytes]] = field(default_factory=list)
    completo: bool = True   # the program ended by itself, not at the end of its input
    estado: int | None = 0  # None when it did not exit (a signal ended it)

    def salida_hasta(self, limite: int) -> list[tuple[bool, bytes]]:
        """The pieces that come before output offset `limite` (typed input included
        when it is typed at or before that point)."""
        piezas = []
        hecho = 0
        for escrita, datos in self.piezas:
            if escrita:
                if hecho <= limite:
                    piezas.append((True, datos))
                continue
            if hecho >= limite:
                break
            trozo = datos[: limite - hecho]
            piezas.append((False, trozo))
            hecho += len(trozo)
            if len(trozo) < len(datos):
                break  # what is typed after this piece comes after the limit
        return piezas


def _comun(a, b):
    n = min(len(a), len(b))
    i = 0
    while i < n and a[i] == b[i]:
        i += 1
    return i


def peticion(p: raiz.Programa, args: list[bytes], entrada: bytes, tiempo: float = TIEMPO,
             **otros) -> ejecucion.Peticion:
    """A run of the reference program p, started under its bare name."""
    return ejecucion.Peticion([p.nombre] + [a.decode("utf-8", "surrogateescape") for a in args],
                              p.ruta_del_programa(), entrada, tiempo, referencia=True, **otros)


def ejecutada(p: raiz.Programa, r: ejecucion.Resultado) -> ejecucion.Resultado:
    """A run of the reference program, which must have started: ErrorDeUso when it could
    not run at all."""
    if r.error:
        raise errores.ErrorDeUso(f"no puedo ejecutar el programa de referencia {p.ruta}: {r.error}")
    return r


def respuesta(p: raiz.Programa, r: ejecucion.Resultado) -> ejecucion.Resultado:
    """A run of the reference program that answers a dialogue, which must have ended by
    itself: ErrorDeUso when it could not run or a limit stopped it (a machine too busy
    for its answer to be known, whose check would grade what is not the learner's)."""
    ejecutada(p, r)
    if r.limite is not None:
        raise errores.ErrorDeUso(f"el programa de referencia {p.ruta} no terminó en {TIEMPO:g} s un diálogo, "
                                 "y sin su respuesta no se puede comprobar: ¿está muy ocupada esta máquina?")
    return r


def de_referencia(p: raiz.Programa, peticiones: list[ejecucion.Peticion],
                  quien: corredor.Corredor) -> list[ejecucion.Resultado]:
    """The reference program's runs, through the runner's `referencia`; ErrorDeUso when
    it cannot run at all."""
    return [ejecutada(p, r) for r in quien.referencia.ejecutar(peticiones)]


def termina_solo(p: raiz.Programa, args: list[bytes], entrada: bytes, final: bytes,
                 quien: corredor.Corredor) -> bool:
    """The reference program ends by itself on this input, without wanting more: more
    input (a line that is not a number) would change nothing of what it prints."""
    (r,) = de_referencia(p, [peticion(p, args, entrada + b"x\n")], quien)
    return r.salida == final


def entrelazar(p: raiz.Programa, args: list[bytes], entrada: bytes,
               quien: corredor.Corredor) -> Dialogo:
    """The dialogue of reference program p with this input; empty for an exercise
    without one, whose prompts cannot be told from the rest of its output. Its run is
    `lecturas` (which a batch of other runs may hold: `de_lecturas` reads it), and only
    for a program that says nothing of its reads, more (`sin_lecturas`)."""
    if not p.referencia:
        return Dialogo()
    (r,) = de_referencia(p, [lecturas(p, args, entrada)], quien)
    hecho = de_lecturas(entrada, r)
    return hecho if hecho is not None else sin_lecturas(p, args, entrada, r, quien)


def lecturas(p: raiz.Programa, args: list[bytes], entrada: bytes) -> ejecucion.Peticion:
    """The run of reference program p that tells where it waits for each line of this
    input (EJERCICIOS_LECTURAS): the one run that a dialogue on the screen takes."""
    # Each wait is a line of its own: room for one per byte of input and a few more.
    return peticion(p, args, entrada, entorno=LECTURAS, guardar_errores=64 * (len(entrada) + 16))


def de_lecturas(entrada: bytes, r: ejecucion.Resultado) -> Dialogo | None:
    """The dialogue of the run `lecturas` asked for, given this input; None when the
    program told nothing of its reads although it had input to read (`sin_lecturas`
    tells its dialogue then)."""
    esperas = [(int(m[1]), int(m[2])) for m in map(_LECTURA.fullmatch, r.errores.splitlines()) if m]
    if not esperas and entrada:
        return None
    return dialogo_de(cases.lines(entrada), r.salida, esperas, r.estado)


def sin_lecturas(p: raiz.Programa, args: list[bytes], entrada: bytes, r: ejecucion.Resultado,
                 quien: corredor.Corredor) -> Dialogo:
    """The dialogue of a program that says nothing of its reads, whose `lecturas` run
    was r: seen on a terminal, or else guessed from more runs."""
    esperas = _en_terminal(p, args, entrada, r.salida, quien)
    if esperas is None:
        return _adivinar(p, args, entrada, quien)
    return dialogo_de(cases.lines(entrada), r.salida, esperas, r.estado)


def _en_terminal(p: raiz.Programa, args: list[bytes], entrada: bytes, salida: bytes,
                 quien: corredor.Corredor) -> list[tuple[int, int]] | None:
    """The waits of reference program p on this input, seen on a terminal of its own:
    None where its reference runs are not this machine's bare ones (the page's: no
    `terminal`), where no terminal can be had, or where the program does not write on
    the terminal what it wrote given the same input at once (a case's output), up to
    where it waited."""
    if not quien.referencia.terminal:
        return None
    lecturas = terminal.por_lineas([p.nombre] + [a.decode("utf-8", "surrogateescape") for a in args],
                                   p.ruta_del_programa(), cases.lines(entrada), en_terminal=True, tiempo=TIEMPO)
    if lecturas is None or any(lecturas.salida[:escrita] != salida[:escrita] for _, escrita in lecturas.esperas):
        return None
    return lecturas.esperas


def dialogo_de(lineas: list[bytes], salida: bytes, esperas: list[tuple[int, int]],
               estado: int | None) -> Dialogo:
    """The dialogue of a run given these lines, which wrote `salida` and waited for input
    at each (input given, output written) of `esperas`: each line typed where the program
    waited for it, a line it never asked for after the rest."""
    donde: dict[int, int] = {}
    for dada, escrita in esperas:
        donde.setdefault(dada, escrita)
    dialogo = Dialogo(estado=estado, completo=sum(map(len, lineas)) not in donde)
    hecho = dada = 0
    for linea in lineas:
        n = max(hecho, min(donde.get(dada, len(salida)), len(salida)))
        if n > hecho:
            dialogo.piezas.append((False, salida[hecho:n]))
        dialogo.piezas.append((True, linea))
        hecho = n
        dada += len(linea)
    if hecho < len(salida):
        dialogo.piezas.append((False, salida[hecho:]))
    return dialogo


def _adivinar(p: raiz.Programa, args: list[bytes], entrada: bytes,
              quien: corredor.Corredor) -> Dialogo:
    """The dialogue guessed from the runs on every cut of the input: given its input cut
    after line k, a program prints what it prints before it waits for line k + 1, and
    then ends at the end of its input (most do so silently)."""
    trozos = cases.lines(entrada)
    cortes = [b"".join(trozos[:k]) for k in range(len(trozos) + 1)]
    peticiones = [peticion(p, args, c) for c in cortes]
    peticiones.append(peticion(p, args, entrada + b"x\n"))
    resultados = de_referencia(p, peticiones, quien)
    salidas = [r.salida for r in resultados[:-1]]
    final = salidas[-1]
    dialogo = Dialogo(estado=resultados[-2].estado, completo=resultados[-1].salida == final)
    hecho = 0
    for k, trozo in enumerate(trozos):
        antes = salidas[k]
        n = _comun(antes, final)
        if n < len(antes):
            # It printed something at the end of its input that it does not print when the
            # line comes (agecheck's answer to no number): not part of this dialogue.
            n = len(final[:n].rstrip(b"\n"))
        n = max(n, hecho)
        if n > hecho:
            dialogo.piezas.append((False, final[hecho:n]))
        dialogo.piezas.append((True, trozo))
        hecho = n
    if hecho < len(final):
        dialogo.piezas.append((False, final[hecho:]))
    return dialogo


# On a screen, lines and tabs are what they are; everything else that does not show is
# written as in a case file.
_EN_PANTALLA = {"\n": "\n", "\t": "\t"}


def texto(datos: bytes) -> str:
    """Bytes as a screen shows them, except that no character can move the cursor, forge
    a line or hide: those, and bytes that are not UTF-8, are written as \\xHH."""
    return cases.escape(datos, _EN_PANTALLA)


def pantalla(piezas: list[tuple[bool, bytes]], estilo: str = "texto", completo: bool = True) -> str:
    """The screen: `estilo` is "texto" (plain), "terminal" (typed answers in bold) or
    "html" (for a page: escaped, typed answers in <b>)."""
    salida = []
    for escrita, datos in piezas:
        if not escrita:
            t = texto(datos)
            salida.append(html.escape(t, quote=False) if estilo == "html" else t)
            continue
        linea = texto(datos.rstrip(b"\n"))
        fin = "\n" if datos.endswith(b"\n") else FIN_DE_ENTRADA
        if estilo == "terminal":
            salida.append(f"{NEGRITA}{linea}{NORMAL}" + (fin if fin == "\n" else f"{TENUE}{fin}{NORMAL}"))
        elif estilo == "html":
            salida.append(f"<b>{html.escape(linea, quote=False)}</b>{fin}")
        else:
            salida.append(linea + fin)
    if not completo:
        # The program was still waiting: the person ends the input with Ctrl-D.
        marca = {"terminal": f"{TENUE}{FIN_DE_ENTRADA}{NORMAL}", "html": FIN_DE_ENTRADA}
        salida.append(marca.get(estilo, FIN_DE_ENTRADA))
    return "".join(salida)
