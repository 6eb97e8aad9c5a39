"""Reads and writes cases files: one program's dialogues, each with its exact output.

A cases file holds one program's cases, one after another:

    # a comment
    case gana-1-quinta-jugada
    args "3" "4"                  (optional: the program's arguments)
    in   "0 0\\n1 0\\n"            (optional: standard input)
    out  "first line\\n"
         "second line\\n"
      or "2nd line\\n"            (optional: another output the exercise allows there)
    status 0                      (optional, 0 when absent)
    kind extra                    (ejercicio: the exercise's own dialogue; extra: what
                                   this project adds, such as the retry on bad input)

A field holds one or more quoted strings, one after another on its line or on the
indented lines after it; they are joined (each string of `args` is one argument).
Inside quotes: \\n \\t \\r \\0 \\\\ \\" and \\xHH stand for bytes, everything else is
itself (in UTF-8). Comments and blank lines may stand anywhere. The program is the
file's name.

`out` is the reference program's own output, byte for byte. Where the exercise leaves
a choice open, an indented `or` line right after one of its string lines gives another
text the exercise allows in that line's place (its strings joined; `or ""`: nothing
there). Among its strings, `...` stands for any text up to the first place where the
string after it follows (`or "modelo: " ... "\\n"`: any text without a newline
there), or, last, for any output from there on (`or ...`: anything from that line's
start on). A line may have several `or` lines; the case's status holds for every choice.

A case's name is what users read and type (`ejercicios ejemplo PROGRAMA NOMBRE`, the
checker's verdicts): Spanish words in lowercase letters a to z, without accents or ñ so
that any keyboard and shell types them, and digits, joined by single hyphens
(`no-es-un-numero`, `fin-de-la-entrada`, `edad-17`); unique within its file.

The API:
    load(path) / parse(text, origin)    -> [Case]; FormatError names file and line of
                                        every error the file has
    valid_name(name)                    whether a case may be called so
    Case                                name, args (bytes each), input, output (bytes),
                                        status, kind (None when absent), line, choices
    Choice                              a stretch of output, start to end, that the
                                        exercise leaves open, and its other texts: bytes,
                                        or a tuple of bytes and ANY (the `...` of a file)
    closest(output, choices, got)       -> (the allowed output nearest got, whether it
                                        takes another text than output's own)
    outputs(output, choices)            -> (the whole outputs the choices' texts make, the
                                        reference's first; whether some choice has ANY)
    pattern(text), match(pattern, got, at)  a choice's text as a pattern; where a pattern
                                        matching got from at ends (closest's helpers,
                                        which a grader elsewhere may carry with it)
    render(case)                        -> the case's text, as a new case is written
    update(text, [(case, output, status)])  -> the text with only those cases' out and
                                           status lines changed, everything else kept
    update_file(path, changes)          the same, on a file
    escape(data), quote(data)           bytes as quoted text: one string, one per line

Standard library only: the learners' tools are installed with this module.
"""

from dataclasses import dataclass, field
import os
import re

KINDS = ("ejercicio", "extra")
ANY = None  # in a choice's text, any text (the `...` of a file); alone, any output from there on
_OR = "or"
FIELDS = ("args", "in", "out", "status", "kind")
ESCAPES = {"n": b"\n", "t": b"\t", "r": b"\r", "0": b"\0", "\\": b"\\", '"': b'"'}
# The escapes render() writes, by the character they stand for.
WRITTEN = {value.decode(): "\\" + key for key, value in ESCAPES.items()}
_HEX = "0123456789abcdefABCDEF"
# Continuation lines line up with the text after "out  ".
_INDENT = "     "
_NAME = re.compile(r"[a-z0-9]+(-[a-z0-9]+)*")


class FormatError(Exception):
    """A cases file that does not follow the format. It holds every error found in the
    file (`errors`: (line, message), in the order of the lines); `line` and `message`
    are the first one's, and str() is one "origin:line: message" per error, a line each."""

    def __init__(self, origin, line, message, errors=None):
        self.origin = origin
        self.errors = errors if errors is not None else [(line, message)]
        self.line, self.message = self.errors[0]
        super().__init__("\n".join(f"{origin}:{n}: {m}" if n else f"{origin}: {m}"
                                   for n, m in self.errors))


@dataclass
class Case:
    name: str
    args: list = field(default_factory=list)   # bytes, one per argument
    input: bytes = b""
    output: bytes = b""
    status: int = 0
    kind: str | None = None                     # "ejercicio", "extra" or None when absent
    line: int = 0                               # line of its `case` line, from 1
    choices: list = field(default_factory=list)  # [Choice], in the order of the output
    # Where each field sits in the text: field -> [(line number, [bytes, ...]), ...]
    # for the quoted fields, field -> line number for status and kind.
    spans: dict = field(default_factory=dict, repr=False, compare=False)


@dataclass
class Choice:
    """output[start:end], which the exercise leaves open: each of `others` may stand in
    its place, a text (bytes) or a pattern (a tuple of bytes and ANY; ANY alone stands
    for the pattern (ANY,), any output from start on)."""
    start: int
    end: int
    others: list


def pattern(text):
    """A choice's text as a pattern: ANY alone is (ANY,), anything else as it is."""
    return (ANY,) if text is ANY else text


def match(pattern, got, at):
    """Where a pattern that matches got from `at` on ends, or None: each ANY takes the
    text up to the first place where the next piece follows, or, last, all the rest."""
    for i, piece in enumerate(pattern):
        if piece is not ANY:
            if not got.startswith(piece, at):
                return None
            at += len(piece)
            continue
        after = next((p for p in pattern[i + 1:] if p is not ANY), None)
        if after is None:
            return len(got)
        at = got.find(after, at)
        if at < 0:
            return None
    return at


def closest(output, choices, got):
    """The allowed output nearest to `got` (equal to it when got is allowed, the
    reference's own first; else the one that agrees with it longest), and whether it
    takes another text than output's own somewhere. `choices` are Choice, in order."""
    if not choices:
        return output, False
    best = (-1, output, False)

    def agree(expected):
        # How far it agrees with got (one more than got's length when equal), by halves.
        if expected == got:
            return len(got) + 1
        low, high = 0, min(len(expected), len(got))
        while low < high:
            middle = (low + high + 1) // 2
            if expected[:middle] == got[:middle]:
                low = middle
            else:
                high = middle - 1
        return low

    def consider(candidate, other):
        nonlocal best
        score = agree(candidate)
        if score > best[0]:
            best = (score, candidate, other)

    seen = set()

    def walk(k, built, at, other):
        # built is got's start; from the same k and length on, the rest is the same.
        if (k, len(built)) in seen:
            return
        seen.add((k, len(built)))
        if k == len(choices):
            consider(built + output[at:], other)
            return
        c = choices[k]
        fixed = built + output[at:c.start]
        if got[len(built):len(fixed)] != output[at:c.start]:
            consider(built + output[at:], other)  # it differs before this choice
            return
        for i, text in enumerate([output[c.start:c.end]] + c.others):
            if best[0] > len(got):
                return  # got is allowed
            pieces = pattern(text)
            if isinstance(pieces, bytes):
                if got.startswith(pieces, len(fixed)):
                    walk(k + 1, fixed + pieces, c.end, other or i > 0)
                else:
                    consider(fixed + pieces + output[c.end:], other or i > 0)
                continue
            end = match(pieces, got, len(fixed))
            if end is None:
                continue
            if pieces[-1] is ANY:
                consider(fixed + got[len(fixed):], True)  # anything from here on
            else:
                walk(k + 1, fixed + got[len(fixed):end], c.end, True)

    walk(0, b"", 0, False)
    return best[1], best[2]


def outputs(output, choices, limit=16):
    """Every whole output that the choices' texts make, the reference's own first (at
    most `limit`), and whether some choice allows a pattern, which no list of outputs
    holds."""
    made, at = [b""], 0
    for c in choices:
        texts = [output[c.start:c.end]] + [t for t in c.others if isinstance(t, bytes)]
        made = [m + output[at:c.start] + t for m in made for t in texts][:limit]
        at = c.end
    return [m + output[at:] for m in made], any(not isinstance(t, bytes) for c in choices for t in c.others)


def valid_name(name):
    """Whether a case may have this name: see the top of this module."""
    return _NAME.fullmatch(name) is not None


def _strings(text, origin, line, gaps=False):
    """The quoted strings of one line's text, as bytes; with `gaps`, a `...` among
    them is ANY."""
    strings = []
    i = 0
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
            continue
        if gaps and text.startswith("...", i):
            strings.append(ANY)
            i += 3
            continue
        if c != '"':
            raise FormatError(origin, line, f"se esperaba un texto entre comillas en {text[i:]!r}")
        i += 1
        current = bytearray()
        while True:
            if i >= len(text):
                raise FormatError(origin, line, "falta la comilla que cierra el texto")
            c = text[i]
            if c == '"':
                i += 1
                break
            if c == "\\":
                e = text[i + 1 : i + 2]
                if e == "x":
                    digits = text[i + 2 : i + 4]
                    if len(digits) != 2 or any(d not in _HEX for d in digits):
                        raise FormatError(origin, line, f"\\x va seguido de dos cifras hexadecimales, no de {digits!r}")
                    current.append(int(digits, 16))
                    i += 4
                    continue
                if e not in ESCAPES:
                    raise FormatError(origin, line, f"\\{e} no es un carácter escapado que se conozca")
                current += ESCAPES[e]
                i += 2
                continue
            current += c.encode("utf-8", errors="surrogateescape")
            i += 1
        strings.append(bytes(current))
    return strings


def parse(text, origin="<cases>"):
    """The cases of a cases file's text. Every error of the file is found before any is
    raised, so that one FormatError names them all: a wrong line is skipped, and the
    lines after it are read as they would be were it right."""
    cases = []
    errors = []
    case = None
    current = None  # the quoted field that indented lines continue

    def strings(field, text, number):
        try:
            found = _strings(text, origin, number)
        except FormatError as e:
            errors.append((number, e.message))
            found = []
        case.spans[field].append((number, found))

    for number, line in enumerate(text.split("\n"), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line[0].isspace():
            word, _, rest = line.strip().partition(" ")
            if word == _OR:
                if current != "out" or not case.spans["out"]:
                    errors.append((number, "una línea or va tras una línea de out"))
                    continue
                try:
                    found = _joined(_strings(rest, origin, number, gaps=True))
                except FormatError as e:
                    errors.append((number, e.message))
                    continue
                case.spans.setdefault(_OR, []).append((number, len(case.spans["out"]) - 1, found))
            elif current is None:
                errors.append((number, "una línea sangrada fuera de un campo"))
            else:
                strings(current, line, number)
            continue
        word, _, rest = line.partition(" ")
        rest = rest.strip()
        current = None
        if word == "case":
            if not rest or any(c.isspace() for c in rest):
                errors.append((number, "un caso necesita un nombre de una sola palabra"))
            elif not valid_name(rest):
                errors.append((number, f"el nombre de caso {rest!r} no vale: letras minúsculas "
                               "sin tildes ni ñ y cifras, unidas por guiones sueltos"))
            # Even misnamed, it is a case: its fields are its own, not the one before's.
            case = Case(name=rest, line=number)
            cases.append(case)
        elif case is None:
            errors.append((number, "un campo antes del primer caso"))
        elif word not in FIELDS:
            errors.append((number, f"campo desconocido {word!r}"))
        elif word in case.spans:
            errors.append((number, f"{word} repetido en el caso {case.name}"))
        elif word == "status":
            case.spans[word] = number
            try:
                case.status = int(rest)
            except ValueError:
                errors.append((number, f"status es un número, no {rest!r}"))
        elif word == "kind":
            case.spans[word] = number
            if rest in KINDS:
                case.kind = rest
            else:
                errors.append((number, f"kind es {' o '.join(KINDS)}"))
        else:
            current = word
            case.spans[word] = []
            strings(word, rest, number)
    seen = {}
    for case in cases:
        if case.name in seen:
            errors.append((case.line, f"el caso {case.name} ya está en la línea {seen[case.name]}"))
        seen.setdefault(case.name, case.line)
        if "out" not in case.spans:
            errors.append((case.line, f"el caso {case.name} no tiene out"))
        pieces = {f: [s for _, strings in case.spans.get(f, []) for s in strings]
                  for f in ("args", "in", "out")}
        for number, strings in case.spans.get("args", []):
            if any(b"\0" in s for s in strings):
                # A program's argument is a C string: the NUL would end it.
                errors.append((number, "un argumento no puede llevar el byte NUL (\\0 o \\x00): "
                               "el programa lo recibiría cortado ahí"))
        case.args = pieces["args"]
        case.input = b"".join(pieces["in"])
        case.output = b"".join(pieces["out"])
        case.choices = _choices(case.spans)
    if errors:
        errors.sort(key=lambda e: e[0])  # stable: one line's errors keep their order
        raise FormatError(origin, errors[0][0], errors[0][1], errors)
    return cases


def _joined(pieces):
    """An or line's pieces: their bytes joined between the gaps; bytes when there is no
    gap, else a tuple (ANY alone when it is the only piece)."""
    joined = []
    for p in pieces:
        if p is not ANY and joined and joined[-1] is not ANY:
            joined[-1] += p
        else:
            joined.append(p)
    if ANY not in joined:
        return b"".join(joined)
    return ANY if joined == [ANY] else tuple(joined)


def _choices(spans):
    """The Choice of each out line that has or lines."""
    starts = [0]
    for _, strings in spans.get("out", []):
        starts.append(starts[-1] + sum(map(len, strings)))
    choices = {}
    for _, index, text in spans.get(_OR, []):
        choices.setdefault(index, Choice(starts[index], starts[index + 1], [])).others.append(text)
    return [choices[i] for i in sorted(choices)]


def _read(path):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            return f.read()
    except UnicodeDecodeError as e:
        raise FormatError(path, 0, f"no es texto UTF-8 (byte {e.start} no válido)") from None


def load(path):
    """The cases of a file. Raises OSError or FormatError."""
    return parse(_read(path), path)


def escape(data, names=None, byte="\\x{:02x}"):
    """Bytes as the text inside a quoted string, every character of it a visible one:
    a character that is not (a control character, C1 ones such as U+009B, which a
    terminal takes for the start of a command, too; a format character such as the
    bidirectional ones; a line or paragraph separator; a blank other than the plain one)
    is written byte by byte, as is a byte that is not UTF-8, so that the text can
    neither move the cursor nor forge a line, and reads back as the same bytes. Other
    readers of bytes give their own `names` for characters and their own `byte` form."""
    names = WRITTEN if names is None else names
    out = []
    for c in data.decode("utf-8", errors="surrogateescape"):
        if c in names:
            out.append(names[c])
        elif "\udc80" <= c <= "\udcff":
            out.append(byte.format(ord(c) - 0xDC00))
        elif not c.isprintable():
            # Unicode's categories Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs but the plain blank.
            out += [byte.format(b) for b in c.encode()]
        else:
            out.append(c)
    return "".join(out)


def lines(data):
    """The lines of some bytes, each with its newline (the last one may have none)."""
    parts = data.split(b"\n")
    pieces = [p + b"\n" for p in parts[:-1]]
    if parts[-1]:
        pieces.append(parts[-1])
    return pieces


def quote(data):
    """A field's quoted strings, one per line of the data (each ending at its newline)."""
    if not data:
        return ['""']
    return [f'"{escape(p)}"' for p in lines(data)]


def _field(keyword, data):
    strings = quote(data)
    return [f"{keyword:<5}" + strings[0]] + [_INDENT + s for s in strings[1:]]


def _out(case):
    """The out field's lines: a string per output line, but a choice's stretch on one
    line of its own, followed by its or lines."""
    pieces, at = [], 0
    for c in case.choices:
        pieces += quote(case.output[at:c.start]) if c.start > at else []
        pieces.append(" ".join(quote(case.output[c.start:c.end])))
        pieces += [f"{_OR} " + " ".join("..." if p is ANY else " ".join(quote(p)) for p in
                                        ((t,) if isinstance(t, bytes) else pattern(t))) for t in c.others]
        at = c.end
    if at < len(case.output) or not pieces:
        pieces += quote(case.output[at:])
    first = "out  " + pieces[0]
    return [first] + [("  " if p.startswith(_OR) else _INDENT) + p for p in pieces[1:]]


def render(case):
    """A case's text as a new case is written, ending in a newline."""
    lines = [f"case {case.name}"]
    if case.args:
        lines.append("args " + " ".join(f'"{escape(a)}"' for a in case.args))
    if case.input:
        lines += _field("in", case.input)
    lines += _out(case)
    if case.status != 0:
        lines.append(f"status {case.status}")
    if case.kind:
        lines.append(f"kind {case.kind}")
    return "\n".join(lines) + "\n"


def _out_field(source, spans, output, ors=()):
    """New lines for the whole out field (from its first line to its last) holding
    output. The lines that still hold the start and the end of the output stay as they
    are; only those between are written anew, one string per output line. A comment
    goes with the line after it, an or line (`ors`: line number -> the index of its out
    line) with the line before it, or after the new lines when that one is rewritten."""
    old = [(number, b"".join(strings)) for number, strings in spans]
    first_text = source[old[0][0] - 1]
    keyword = first_text[: len(first_text) - len(first_text[3:].lstrip())]
    indent = " " * len(keyword)
    if len(old) > 1:
        second = source[old[1][0] - 1]
        indent = second[: len(second) - len(second.lstrip())]
    # Lines holding nothing (out "") are never kept: they would only stand in the way.
    head, start = 0, 0
    while head < len(old) and old[head][1] and output.startswith(old[head][1], start):
        start += len(old[head][1])
        head += 1
    tail, end = len(old), len(output)
    while tail > head and old[tail - 1][1] and output.endswith(old[tail - 1][1], start, end):
        end -= len(old[tail - 1][1])
        tail -= 1
    middle = output[start:end]
    new = quote(middle) if middle or (head == 0 and tail == len(old)) else []

    # (text, is a string line); a comment waits for the string line after it. The kept
    # first line loses its keyword, which goes to whatever line comes first now.
    lines = []
    index = {number: i for i, (number, _) in enumerate(old)}
    pending, orphans = [], []
    for number in range(old[0][0], old[-1][0] + 1):
        if number in ors:
            if head <= ors[number] < tail:
                orphans.append((source[number - 1], False))
            else:
                lines.append((source[number - 1], False))
            continue
        if number not in index:
            pending.append(source[number - 1])
            continue
        i = index[number]
        if i == tail:
            lines += [(s, True) for s in new] + orphans
            new, orphans = [], []
        lines += [(text, False) for text in pending]
        pending = []
        if i < head or i >= tail:
            text = source[number - 1]
            lines.append((text[len(keyword):] if i == 0 else text, True))
    lines += [(s, True) for s in new] + orphans
    result = []
    first = True
    for text, is_string in lines:
        if is_string and first:
            text = keyword + text.lstrip()
            first = False
        elif is_string and text.startswith('"'):
            text = indent + text
        result.append(text)
    return result


def update(text, changes, origin="<cases>"):
    """The text with, for each (case, output, status) in changes, that case's out field and
    status line rewritten (None leaves one as it is). Comments, the other cases and the
    lines of the field that still hold are kept byte for byte. The cases must come from
    parse() of this same text."""
    source = text.split("\n")
    # Each edit replaces lines [first, last] (1-based) by new lines; applied from the end.
    edits = []
    for case, output, status in changes:
        spans = case.spans.get("out")
        if spans is None:
            raise FormatError(origin, case.line, f"el caso {case.name} no tiene out")
        ors = {number: i for number, i, _ in case.spans.get(_OR, [])}
        if output is not None and output != case.output:
            edits.append((spans[0][0], spans[-1][0], _out_field(source, spans, output, ors), 0))
        out_last = max([spans[-1][0], *ors])
        if status is not None and status != case.status:
            at = case.spans.get("status")
            new = [f"status {status}"] if status != 0 else []
            if at is not None:
                edits.append((at, at, new, 1))
            else:
                # A missing status line goes right after the out field, as render() puts it.
                edits.append((out_last + 1, out_last, new, 1))
    # From the end, so that the line numbers of the edits still to come hold; at one
    # place the status line goes in first, so that it ends up after the out lines.
    edits.sort(key=lambda e: (e[0], e[1], e[3]), reverse=True)
    for first, last, new, _ in edits:
        source[first - 1 : last] = new
    return "\n".join(source)


def update_file(path, changes):
    """update() on a file, written back only when something changed."""
    text = _read(path)
    new = update(text, changes, path)
    if new != text:
        temporary = path + ".new"
        with open(temporary, "w", encoding="utf-8", newline="") as f:
            f.write(new)
        os.replace(temporary, path)
