"""Where an output first differs from the expected one, shown so that nothing hides:
blanks, tabs, carriage returns and the newline at the end of each line are made
visible, and a hint in plain Spanish names the usual causes."""

from dataclasses import dataclass
import re
import unicodedata

from learners.casos import cases

VISIBLES = {" ": "·", "\t": "→", "\r": "␍"}
SALTO = "↵"
FIN = "[fin]"
PUNTERO = "^"
ANCHO = 100          # characters of a shown line: a longer one is shown around the difference
CORTE = "…"


BLANCOS = b" \t"  # what --ignorar-blancos does not count at the end of a line


@dataclass(frozen=True)
class Comparacion:
    """How an output is held against the expected one: byte for byte, or forgiving what
    a grader forgives. `blancos`: the blanks (spaces, tabs) at the end of each line and
    the blank lines at the end do not count. `vpl`: as VPL's default evaluator compares
    exact text: carriage returns removed (made newlines in an output without one), and
    one final newline more let pass where the expected text does not end in one; the exit
    status is not looked at (it counts only where a case gives one, and VPL's cases for
    this evaluator cannot require it)."""
    blancos: bool = False
    vpl: bool = False

    @property
    def estado(self) -> bool:
        """Whether the exit status counts."""
        return not self.vpl

    def comparada(self, esperado: bytes, obtenido: bytes) -> bytes:
        """The output as it is held against the expected one: where the rule forgives a
        difference, the expected bytes stand for the written ones, so that what is left
        of a difference is a real one, in its own place (what the reports show)."""
        if self.vpl:
            obtenido = quitar_retornos(obtenido)
            if esperado and not esperado.endswith(b"\n") and obtenido == esperado + b"\n":
                obtenido = esperado
        if self.blancos:
            obtenido = _sin_blancos_al_final(esperado, obtenido)
        return obtenido


EXACTA = Comparacion()


def quitar_retornos(salida: bytes) -> bytes:
    """An output's carriage returns as VPL's evaluator takes them: removed, or made
    newlines when the output has none."""
    if b"\n" in salida:
        return salida.replace(b"\r", b"")
    return salida.replace(b"\r", b"\n")


def _sin_blancos_al_final(esperado, obtenido):
    """obtenido with its lines that equal the expected ones but for the blanks at their
    end made those, up to the first line that differs; the expected output itself when
    they differ only in such blanks and in blank lines at the end."""
    def lineas_de(texto):
        lineas = texto.split(b"\n")
        utiles = len(lineas)
        while utiles and not lineas[utiles - 1].rstrip(BLANCOS):
            utiles -= 1
        return lineas, utiles

    e, ne = lineas_de(esperado)
    o, no = lineas_de(obtenido)
    k = 0
    while k < min(ne, no) and e[k].rstrip(BLANCOS) == o[k].rstrip(BLANCOS):
        k += 1
    if k == ne == no:
        return esperado
    return b"".join(linea + b"\n" for linea in e[:k]) + b"\n".join(o[k:])


def primera(esperado: bytes, obtenido: bytes) -> int | None:
    """The offset of the first byte that differs, or None when both are the same."""
    if esperado == obtenido:
        return None
    n = min(len(esperado), len(obtenido))
    i = 0
    while i < n and esperado[i] == obtenido[i]:
        i += 1
    # Back to the start of a UTF-8 character, so that a letter is shown whole.
    while i > 0 and (esperado[i : i + 1] or obtenido[i : i + 1] or b"\0")[0] & 0xC0 == 0x80:
        i -= 1
    return i


def inicio_de_linea(datos: bytes, i: int) -> int:
    """The offset of the start of the line that holds offset i."""
    return datos.rfind(b"\n", 0, i) + 1


def visible(linea: bytes) -> str:
    """One line (bytes, with its newline or without one at the end of the output) as text
    whose every character shows; its width in characters is len() of the result."""
    cuerpo = linea[:-1] if linea.endswith(b"\n") else linea
    fuera = [cases.escape(cuerpo, VISIBLES, "\\x{:02X}")]
    fuera.append(SALTO if linea.endswith(b"\n") else FIN)
    return "".join(fuera)


def desde_donde(columna: int) -> int:
    """The first column shown of a line whose difference is at `columna`."""
    return 0 if columna < ANCHO - 20 else columna - ANCHO // 2


def ventana(texto: str, desde: int = 0) -> str:
    """ANCHO characters of a visible line from column `desde`, marked where cut."""
    trozo = texto[desde : desde + ANCHO]
    return (CORTE if desde else "") + trozo + (CORTE if desde + ANCHO < len(texto) else "")


def columna(linea: bytes, hasta: int) -> int:
    """The column in visible(linea) of byte offset `hasta` of the line."""
    return len(visible(linea[:hasta])) - len(FIN)


def lineas_desde(datos: bytes, inicio: int, cuantas: int) -> list[bytes]:
    """Up to `cuantas` lines of datos from offset inicio, each with its newline."""
    fuera: list[bytes] = []
    i = inicio
    while len(fuera) < cuantas:
        j = datos.find(b"\n", i)
        if j < 0:
            fuera.append(datos[i:])
            break
        fuera.append(datos[i : j + 1])
        i = j + 1
        if i == len(datos):
            break
    return fuera


_SIN_TILDE = {}
for _c in "áéíóúüñÁÉÍÓÚÜÑ":
    _SIN_TILDE[_c] = unicodedata.normalize("NFD", _c)[0]


def _caracter(datos, i):
    """The character that starts at offset i (None at the end), and its length in bytes."""
    for n in (1, 2, 3, 4):
        try:
            return datos[i : i + n].decode("utf-8"), n
        except UnicodeDecodeError:
            continue
    return None, 1


def _palabra(datos, i):
    """The word of datos around offset i."""
    inicio, fin = i, i
    while inicio > 0 and (datos[inicio - 1 : inicio].isalnum() or datos[inicio - 1] >= 0x80):
        inicio -= 1
    while fin < len(datos) and (datos[fin : fin + 1].isalnum() or datos[fin] >= 0x80):
        fin += 1
    return datos[inicio:fin].decode("utf-8", "replace")


_NUMERO = re.compile(rb"-?\d+(\.\d+)?")
_PROGRAMA_QUE_NO_HAY = re.compile(rb"sh: \d+: ([^\n]{1,80}): not found\r?\n")  # what the shell says


def _numero_en(datos, i):
    """The number (as text) that covers offset i of datos, when one does."""
    inicio = i
    while inicio > 0 and datos[inicio - 1 : inicio] in b"0123456789.-":
        inicio -= 1
    m = _NUMERO.match(datos, inicio)
    if m and m.start() <= i <= m.end() and m.end() > m.start():
        return m.group().decode()
    return None


def _sigue(a, b, largo=12):
    """a and b go on alike: the same bytes up to the end of the line, or `largo` bytes."""
    fin_a = a.find(b"\n")
    fin_b = b.find(b"\n")
    return a[: largo if fin_a < 0 else min(largo, fin_a + 1)] == b[: largo if fin_b < 0 else min(largo, fin_b + 1)]


def pista(esperado: bytes, obtenido: bytes, i: int) -> str | None:
    """A hint for the difference at offset i, or None when no common cause fits."""
    e = esperado[i:]
    o = obtenido[i:]
    no_hay = _PROGRAMA_QUE_NO_HAY.match(o)
    if no_hay:  # standard error among the output: VPL's terminal shows it there
        nombre = no_hay.group(1).decode("utf-8", "replace")
        return (f"Es la salida de errores: tu programa ejecuta con system() «{nombre}», que no es una "
                "orden de este sistema (system(\"pause\") es de Windows): quita esa llamada.")
    if not o:
        if e.strip(b"\n") == b"":
            return ("Falta el salto de línea final: tu programa termina sin escribir el último «\\n»."
                    if e == b"\n" else "Faltan saltos de línea («\\n») al final de la salida.")
        return "Tu programa terminó sin escribir todo lo que se esperaba."
    if not e:
        if o == b"\n":
            return "Sobra un salto de línea («\\n») al final de la salida."
        return "Tu programa escribe más de lo que se esperaba al final."
    if e[:1] == b"\n" and _sigue(e[1:], o):
        return "Falta un salto de línea («\\n») aquí."
    if o[:1] == b"\n" and _sigue(e, o[1:]):
        return "Sobra un salto de línea («\\n») aquí."
    if o[:1] == b" " and _sigue(e, o[1:]):
        return ("Sobra un espacio al final de la línea." if e[:1] == b"\n"
                else "Sobra un espacio aquí.")
    if e[:1] == b" " and _sigue(e[1:], o):
        return "Falta un espacio aquí."
    if e[:1] == b"\t" and o[:1] == b" ":
        return "Se esperaba un tabulador («\\t») y tu programa escribe espacios."
    if e[:1] == b" " and o[:1] == b"\t":
        return "Se esperaba un espacio y tu programa escribe un tabulador («\\t»)."
    if o[:1] == b"\r":
        return "Tu programa escribe un retorno de carro («\\r»): escribe solo «\\n» al final de cada línea."
    ce, ne = _caracter(esperado, i)
    co, no = _caracter(obtenido, i)
    if ce in _SIN_TILDE and co == _SIN_TILDE[ce] and _sigue(e[ne:], o[no:]):
        letra = "la «ñ»" if ce in "ñÑ" else "la tilde"
        return f"Falta {letra}: se esperaba «{ce}» y tu programa escribe «{co}»."
    if co in _SIN_TILDE and ce == _SIN_TILDE[co] and _sigue(e[ne:], o[no:]):
        que = "la «ñ»" if co in "ñÑ" else "la tilde"
        return f"Sobra {que}: el ejercicio escribe «{_palabra(esperado, i)}»."
    if ce in ("¿", "¡") and _sigue(e[ne:], o):
        return f"Falta el signo de apertura «{ce}»."
    if ce and len(ce.encode("latin-1", "ignore")) == 1 and ord(ce) > 127 \
            and o[:1] == ce.encode("latin-1"):
        return (f"Tu programa escribe «{ce}» en otra codificación (Latin-1): guarda el programa "
                "en UTF-8.")
    if ce and co and ce != co and ce.lower() == co.lower() and _sigue(e[ne:], o[no:]):
        return f"Cambia una mayúscula por una minúscula: se esperaba «{ce}» y tu programa escribe «{co}»."
    numero_e = _numero_en(esperado, i)
    numero_o = _numero_en(obtenido, i)
    if numero_e and numero_o:
        decimales_e = len(numero_e.partition(".")[2])
        decimales_o = len(numero_o.partition(".")[2])
        if decimales_e != decimales_o:
            formato = f"%.{decimales_e}f" if decimales_e else "%d o %.0f"
            return (f"Se esperaban {decimales_e} decimales y tu programa escribe {decimales_o}: "
                    f"se esperaba «{numero_e}» ({formato}) y tu programa escribe «{numero_o}».")
        if decimales_e and abs(float(numero_e) - float(numero_o)) <= 0.011 * max(1.0, abs(float(numero_e))):
            return (f"El número es casi el esperado («{numero_o}» en vez de «{numero_e}»): "
                    "¿haces las cuentas con el tipo y en el orden del enunciado (float, no double)?")
    linea_e = esperado[inicio_de_linea(esperado, i) :].split(b"\n", 1)[0]
    linea_o = obtenido[inicio_de_linea(obtenido, i) :].split(b"\n", 1)[0]
    lineas_e = esperado.split(b"\n")
    lineas_o = obtenido.split(b"\n")
    if linea_e and linea_o and linea_e in lineas_o and linea_o in lineas_e:
        return "Las mismas líneas salen en otro orden: la línea esperada aparece en otro sitio de tu salida."
    return None


def pista_de_estado(esperado: int, obtenido: int) -> str:
    if esperado == 0:
        return (f"Tu programa terminó con el estado {obtenido} y se esperaba 0: "
                "¿termina main con «return 0»?")
    return f"Tu programa terminó con el estado {obtenido} y se esperaba {esperado}."
