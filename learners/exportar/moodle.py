"""An exercise as a Moodle XML file with one CodeRunner question (type c_program): the
statement (its page's, or a teacher's Markdown file), its cases as tests with their
standard input and expected output, the example case shown to students, and a model
answer when one is given.

The grading is exact, byte for byte, and each expected output is the plain text the
program prints, which is what students see. None of CodeRunner's built-in graders
does both: EqualityGrader drops the blanks that end each line and the final newlines
of both texts before it compares, NearEqualityGrader also ignores case and spacing,
and RegexGrader is exact only with the expected output written as an anchored,
escaped pattern (\\A...\\z), which is what students would then read. So the question
is a customised c_program with a per-test template grader: a Python script (run by
CodeRunner's sandbox with the test's standard input) compiles the answer as
`ejercicios comprobar` compiles C, runs it, and gives the mark 1 when its output is the
expected one byte for byte and it ends with status 0, else 0; the output is shown as
it came. Where the exercise leaves a choice open, the test's `extra` field holds the
case's choices (JSON: [start, end, [text, or pattern: texts and null for `...`]] each,
byte offsets in the expected output), and the script takes any output they allow, by
the checker's own function (cases.closest, copied into the template).

XML 1.0 carries tab, newline and carriage return (written &#13;, which a parser would
otherwise turn into a newline) but no other control character, nor bytes that are not
UTF-8: a case holding one is left out, said in a comment and on standard error. So is
a case with arguments or an exit status other than 0, which a c_program test does not
give or expect.

The statement is written as HTML (its Markdown read as CommonMark by markdown-it-py),
not in Moodle's Markdown format: HTML is what the question editor edits, so the teacher
can go on editing it in Moodle, and it reads the same in every Moodle; what is not
Markdown's is escaped, never passed through.
"""

import html
import inspect
import json
import re

from learners import errores
from learners.casos import cases
from learners.comprobacion import fuentes
from learners.ejecucion import limites

# What XML 1.0 can carry: tab, newline, carriage return and the characters from the
# blank on, surrogates and U+FFFE, U+FFFF apart.
_NO_XML = re.compile("[^\t\n\r\u0020-\ud7ff\ue000-\ufffd\U00010000-\U0010ffff]")
VISTO = 20000  # characters of a run's output the result table shows

# The per-test template: Twig fills in the answer and the expected output, each as a
# JSON text inside a Python string (only ASCII, so no newline or carriage return of its
# own reaches the script's source). It always prints one JSON line, the test's row.
_PLANTILLA = r'''import json
import subprocess
import sys

COMPILAR = @COMPILAR@
TIEMPO = @TIEMPO@
VISTO = @VISTO@


def nota(fraccion, visto, parar=False):
    fila = {"fraction": fraccion, "got": visto[:VISTO]}
    if parar:
        fila["abort"] = True  # a source that does not compile fails every test alike
    print(json.dumps(fila))
    sys.exit(0)


fuente = json.loads("""{{ STUDENT_ANSWER | json_encode | e('py') }}""")
esperada = json.loads("""{{ TEST.expected | json_encode | e('py') }}""").encode()
elecciones = [Choice(inicio, fin, [t.encode() if isinstance(t, str) else tuple(None if p is None else p.encode()
                                                                              for p in t) for t in otros])
              for inicio, fin, otros in json.loads(json.loads("""{{ TEST.extra | json_encode | e('py') }}""")
                                                   or "[]")]
with open("programa.c", "w", encoding="utf-8") as f:
    f.write(fuente)
compilado = subprocess.run(COMPILAR, stdin=subprocess.DEVNULL, capture_output=True)
if compilado.returncode != 0:
    nota(0.0, "No compila:\n" + compilado.stderr.decode("utf-8", "replace"), True)
try:
    corrida = subprocess.run(["./programa"], stdin=sys.stdin, capture_output=True, timeout=TIEMPO)
except subprocess.TimeoutExpired as e:
    nota(0.0, (e.stdout or b"").decode("utf-8", "replace") + f"\n[no terminó en {TIEMPO} s]")
visto = corrida.stdout.decode("utf-8", "replace")
if corrida.returncode != 0:
    visto += f"\n[terminó con el estado {corrida.returncode}]"
permitida = closest(esperada, elecciones, corrida.stdout)[0] == corrida.stdout
nota(1.0 if permitida and corrida.returncode == 0 else 0.0, visto)
'''


def plantilla() -> str:
    """The per-test template: compiled as `ejercicios comprobar` compiles C, the choices
    taken by the checker's own function."""
    comparar = "\n\n".join(["import collections", "ANY = None",
                             'Choice = collections.namedtuple("Choice", "start end others")']
                            + [inspect.getsource(cases.pattern), inspect.getsource(cases.match),
                               inspect.getsource(cases.closest)])
    return (_PLANTILLA
            .replace("@COMPILAR@", json.dumps([fuentes.C.compilador, *fuentes.C.opciones, "-o", "programa",
                                               "programa.c", *fuentes.C.bibliotecas]))
            .replace("@TIEMPO@", repr(limites.TIEMPO_POR_DEFECTO)).replace("@VISTO@", str(VISTO))
            .replace("\n\n\ndef nota(", "\n\n\n" + comparar + "\n\ndef nota(", 1))


def _elecciones(caso: cases.Case) -> str:
    """The case's choices as the template reads them; empty when it has none."""
    if not caso.choices:
        return ""
    def texto(t):
        return t.decode() if isinstance(t, bytes) else [None if p is None else p.decode() for p in cases.pattern(t)]
    return json.dumps([[c.start, c.end, [texto(t) for t in c.others]] for c in caso.choices], ensure_ascii=False)


def sin_xml(texto: str) -> bool:
    """Whether the text holds a character XML 1.0 cannot carry."""
    return _NO_XML.search(texto) is not None


def motivo_para_dejarlo(caso: cases.Case) -> str | None:
    """Why a CodeRunner test cannot hold this case, or None."""
    if caso.args:
        return "lleva argumentos, y una prueba de c_program no los pasa"
    if caso.status:
        return f"termina con el estado {caso.status}, que una prueba de c_program no comprueba"
    otros = [p for c in caso.choices for t in c.others for p in ((t,) if isinstance(t, bytes) else cases.pattern(t))
             if p is not None]
    for datos in (caso.input, caso.output, *otros):
        try:
            texto = datos.decode("utf-8")
        except UnicodeDecodeError:
            return "lleva bytes que no son UTF-8, y XML no los puede llevar"
        if sin_xml(texto):
            return "lleva caracteres de control que XML 1.0 no puede llevar"
    return None


def _xml(texto):
    return html.escape(texto, quote=True).replace("\r", "&#13;")


def _comentario(texto):
    return "<!-- " + _xml(texto).replace("--", "-\u2010") + " -->"


def _markdown():
    """CommonMark with raw HTML shown as text, an HTML comment (the author's note) left
    out, and its own rule for links: only to the web, to an address or within the course,
    never a script (markdown-it refuses javascript:, vbscript:, file: and data: addresses)."""
    try:
        from markdown_it import MarkdownIt
        from markdown_it.common.utils import escapeHtml
    except ImportError:
        raise errores.ErrorDeUso("para el enunciado hace falta markdown-it-py "
                                 "(sudo apt install python3-markdown-it)") from None
    md = MarkdownIt("commonmark", {"html": True})

    def comentario(html):
        return html.strip().startswith("<!--")

    def bloque(_renderer, fichas, i, _opciones, _entorno):
        html = fichas[i].content
        return "" if comentario(html) else f"<p>{escapeHtml(html.strip())}</p>\n"

    def en_linea(_renderer, fichas, i, _opciones, _entorno):
        html = fichas[i].content
        return "" if comentario(html) else escapeHtml(html)

    md.add_render_rule("html_block", bloque)
    md.add_render_rule("html_inline", en_linea)
    return md


def enunciado(pagina: str, hasta: str | None = "## Ejemplo") -> tuple[str, str]:
    """(title, HTML) of a statement in Markdown (CommonMark): its first level-1 heading
    is the title, and the text (above the first top-level block whose line starts with
    `hasta`, when given) becomes HTML, each heading two levels below its own (under the
    page's own headings). No HTML of the file reaches the page: it is escaped."""
    md = _markdown()
    lineas = pagina.split("\n")
    fichas = md.parse(pagina)
    if hasta is not None:
        for i, ficha in enumerate(fichas):
            if ficha.level == 0 and ficha.map and lineas[ficha.map[0]].startswith(hasta):
                fichas = fichas[:i]
                break
    titulo = ""
    for i, ficha in enumerate(fichas):
        if ficha.type == "heading_open" and ficha.tag == "h1":
            titulo = fichas[i + 1].content
            fichas = fichas[:i] + fichas[i + 3:]
            break
    for ficha in fichas:
        if ficha.type in ("heading_open", "heading_close"):
            ficha.tag = f"h{min(int(ficha.tag[1]) + 2, 6)}"
    return titulo, md.renderer.render(fichas, md.options, {}).strip("\n")


def fichero(titulo: str, texto_html: str, pruebas: list[cases.Case], ejemplo: cases.Case,
            comentarios: list[str], solucion: str | None = None) -> str:
    """The Moodle XML text for one question; `pruebas` are the cases to write, `ejemplo`
    the one of them shown to students and `solucion` the model answer's source, which
    CodeRunner then runs on every test when the question is saved."""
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
        f"    <answer>{_xml(solucion or '')}</answer>",
        f"    <validateonsave>{1 if solucion else 0}</validateonsave>",
        # The customisation: the template grader above, run as Python, the answer
        # box still C.
        f"    <template>{_xml(plantilla())}</template>",
        "    <iscombinatortemplate>0</iscombinatortemplate>",
        "    <allowmultiplestdins>0</allowmultiplestdins>",
        "    <language>python3</language>",
        "    <acelang>c</acelang>",
        "    <grader>TemplateGrader</grader>",
        "    <testcases>",
    ]
    for caso in pruebas:
        ejemplar = "1" if caso is ejemplo else "0"
        lineas += [
            f'      <testcase testtype="0" useasexample="{ejemplar}" hiderestiffail="0" mark="1.0000000">',
            "        <testcode><text></text></testcode>",
            f"        <stdin><text>{_xml(caso.input.decode())}</text></stdin>",
            f"        <expected><text>{_xml(caso.output.decode())}</text></expected>",
            f"        <extra><text>{_xml(_elecciones(caso))}</text></extra>",
            "        <display><text>SHOW</text></display>",
            "      </testcase>",
        ]
    lineas += ["    </testcases>", "  </question>", "</quiz>"]
    return "\n".join(lineas) + "\n"
