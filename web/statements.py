#!/usr/bin/env python3
"""Writes each program's statement for the page, from its page docs/programas/NAME.md:
the text above its example made into HTML as the Moodle export makes it, then the
example dialogue (its caption and the <pre> the page already holds as HTML).

    PYTHONPATH=. web/statements.py OUT_DIR docs/programas/NAME.md...

Writes OUT_DIR/NAME.html for each page, a fragment the page puts beside the terminal.
"""

import os
import re
import sys

from learners.exportar import moodle


# The page's way to more dialogues, for the command it cannot run.
MAS_EJEMPLOS = r"Más ejemplos: `ejercicios ejemplo [a-z0-9]+ --todo`\."
EN_LA_PAGINA = ("Más ejemplos: escribe otras respuestas en el terminal, que ejecuta el programa, "
                "y mira qué contesta.")


def fragmento(pagina):
    """The statement of a page as an HTML fragment."""
    _, texto = moodle.enunciado(pagina)
    # The page's own headings are h2 (the program's name) and h3 (its sections).
    texto = re.sub(r"<(/?)h4>", r"<\1h3>", texto)
    partes = [texto]
    _, _, ejemplo = pagina.partition("\n## Ejemplo\n")
    dialogo = re.search(r"^<pre>\n.*?^</pre>$", ejemplo, re.S | re.M)
    if dialogo:
        # The caption is the line of text before the dialogue, comments left out.
        antes = [linea for linea in ejemplo[:dialogo.start()].split("\n")
                 if linea.strip() and not linea.startswith("<!--")]
        partes.append("<h3>Ejemplo</h3>")
        if antes:
            partes.append(moodle.enunciado(re.sub(MAS_EJEMPLOS, EN_LA_PAGINA, " ".join(antes)))[1])
        # Reachable from the keyboard: a wide dialogue scrolls sideways.
        partes.append(dialogo.group(0).replace("<pre>", '<pre tabindex="0">', 1))
    return "\n".join(partes) + "\n"


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__.strip())
    salida, paginas = argv[0], argv[1:]
    os.makedirs(salida, exist_ok=True)
    for ruta in paginas:
        nombre = os.path.splitext(os.path.basename(ruta))[0]
        with open(ruta, encoding="utf-8") as f:
            texto = fragmento(f.read())
        destino = os.path.join(salida, nombre + ".html")
        with open(destino + ".new", "w", encoding="utf-8") as f:
            f.write(texto)
        os.replace(destino + ".new", destino)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
