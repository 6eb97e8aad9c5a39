"""An exercise as a Moodle XML file with one CodeRunner question (type c_program): the
statement from its page, its cases as tests with their standard input and expected
output, the example case shown to students.

CodeRunner's exact grader (EqualityGrader) drops the blanks that end each line and
the final newlines before it compares; its RegexGrader keeps every byte when the
pattern is the whole output, anchored (\\A ... \\z) and with its special characters
escaped. That is how each expected output is written.

XML 1.0 carries tab, newline and carriage return (written &#13;, which a parser would
otherwise turn into a newline) but no other control character, nor bytes that are not
UTF-8: a case holding one is left out, said in a comment and on standard error. So is
a case with arguments or an exit status other than 0, which a c_program test cannot
give or check, and one whose output is too long for a pattern: PHP's PCRE compiles a
pattern into at most 64 KiB, two bytes for each byte of a literal.
"""

import html
import re

from learners.casos import cases

_ESPECIALES = set("\\^$.|?*+()[]{}")
SALIDA_MAXIMA = 32000  # bytes of output, so that its compiled pattern fits in 64 KiB
# What XML 1.0 can carry: tab, newline, carriage return and the characters from the
# blank on, surrogates and U+FFFE, U+FFFF apart.
_NO_XML = re.compile("[^\t\n\r\u0020-\ud7ff\ue000-\ufffd\U00010000-\U0010ffff]")


def motivo_para_dejarlo(caso: cases.Case) -> str | None:
    """Why a CodeRunner test cannot hold this case, or None."""
    if caso.args:
        return "lleva argumentos, y una prueba de c_program no los pasa"
    if caso.status:
        return f"termina con el estado {caso.status}, que una prueba de c_program no comprueba"
    if len(caso.output) > SALIDA_MAXIMA:
        return (f"su salida pasa de {SALIDA_MAXIMA} bytes, más de lo que cabe en un patrón "
                "de CodeRunner")
    for datos in (caso.input, caso.output):
        try:
            texto = datos.decode("utf-8")
        except UnicodeDecodeError:
            return "lleva bytes que no son UTF-8, y XML no los puede llevar"
        if _NO_XML.search(texto):
            return "lleva caracteres de control que XML 1.0 no puede llevar"
    return None


def patron(salida: str) -> str:
    """The whole output as a PCRE pattern: every special character escaped, anchored at
    both ends. CodeRunner escapes the slashes itself."""
    return "\\A" + "".join("\\" + c if c in _ESPECIALES else c for c in salida) + "\\z"


def _xml(texto):
    return html.escape(texto, quote=True).replace("\r", "&#13;")


def _comentario(texto):
    return "<!-- " + _xml(texto).replace("--", "-\u2010") + " -->"


def _en_linea(texto):
    texto = html.escape(texto, quote=False)
    texto = re.sub(r"`([^`]+)`", r"<code>\1</code>", texto)
    return re.sub(r"\*\*([^*]+)\*\*", r"<strong>\1</strong>", texto)


def enunciado(pagina: str) -> tuple[str, str]:
    """(title, HTML) of a program's page: its title line, and the text above its
    "## Ejemplo" section made into HTML (paragraphs, subheadings, lists, code)."""
    titulo = ""
    bloques = []
    actual = []
    lista = False

    def cerrar():
        nonlocal lista
        if actual:
            bloques.append(f"<p>{_en_linea(' '.join(actual))}</p>")
            actual.clear()
        if lista:
            bloques.append("</ul>")
            lista = False

    for linea in pagina.split("\n"):
        if linea.startswith("## Ejemplo"):
            break
        if linea.startswith("# ") and not titulo:
            titulo = linea[2:].strip()
        elif linea.startswith("#"):
            cerrar()
            bloques.append(f"<h4>{_en_linea(linea.lstrip('#').strip())}</h4>")
        elif linea.startswith(("- ", "* ")):
            if actual:
                bloques.append(f"<p>{_en_linea(' '.join(actual))}</p>")
                actual.clear()
            if not lista:
                bloques.append("<ul>")
                lista = True
            bloques.append(f"<li>{_en_linea(linea[2:].strip())}</li>")
        elif not linea.strip():
            cerrar()
        else:
            actual.append(linea.strip())
    cerrar()
    return titulo, "\n".join(bloques)


def fichero(titulo: str, texto_html: str, pruebas: list[cases.Case], ejemplo: cases.Case,
            comentarios: list[str]) -> str:
    """The Moodle XML text for one question; `pruebas` are the cases to write and
    `ejemplo` the one of them shown to students."""
    lineas = ['<?xml version="1.0" encoding="UTF-8"?>']
    lineas += [_comentario(c) for c in comentarios]
    lineas += [
        "<quiz>",
        '  <question type="coderunner">',
        f"    <name><text>{_xml(titulo)}</text></name>",
        f'    <questiontext format="html"><text>{_xml(texto_html)}</text></questiontext>',
        '    <generalfeedback format="html"><text></text></generalfeedback>',
        "    <defaultgrade>1</defaultgrade>",
        "    <penalty>0</penalty>",
        "    <hidden>0</hidden>",
        "    <coderunnertype>c_program</coderunnertype>",
        "    <prototypetype>0</prototypetype>",
        "    <allornothing>0</allornothing>",
        "    <penaltyregime>0</penaltyregime>",
        "    <answerboxlines>18</answerboxlines>",
        "    <useace>1</useace>",
        "    <validateonsave>0</validateonsave>",
        "    <grader>RegexGrader</grader>",
        "    <testcases>",
    ]
    for caso in pruebas:
        ejemplar = "1" if caso is ejemplo else "0"
        lineas += [
            f'      <testcase testtype="0" useasexample="{ejemplar}" hiderestiffail="0" mark="1.0000000">',
            "        <testcode><text></text></testcode>",
            f"        <stdin><text>{_xml(caso.input.decode())}</text></stdin>",
            f"        <expected><text>{_xml(patron(caso.output.decode()))}</text></expected>",
            "        <extra><text></text></extra>",
            "        <display><text>SHOW</text></display>",
            "      </testcase>",
        ]
    lineas += ["    </testcases>", "  </question>", "</quiz>"]
    return "\n".join(lineas) + "\n"
