"""A small class as Moodle hands it over, for the page's checks: the submissions zip
of «Descargar todas las entregas» (a correct student, one of two sources and a header
with a PDF beside them, one that fails a case, one whose second source does not
compile, one with an online text only, one with a link among its files) and the
Spanish grading worksheet, which also has a student with no submission. Each file's
bytes as Moodle writes them; the sources made from the plain C solution of sorter.

    python3 tests/web/moodle_class.py FOLDER --native RELEASE_BUILD_DIR
    python3 tests/web/moodle_class.py FOLDER --compare

The first writes the class into FOLDER and grades it there with the native command
(`clase` below, into FOLDER/native); the second compares the files the page wrote,
FOLDER/page, with those (`escritos`): tests/web/browser.js grades the class on the
page and compares its downloads so.
"""

import argparse
import io
import os
import re
import stat
import sys
import subprocess
import zipfile

AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.path.dirname(os.path.dirname(AQUI))
PROGRAMA = "sorter"
CABECERA = ["Identificador", "Nombre completo", "Dirección de correo", "Estado", "Calificación",
            "Calificación máxima", "La calificación puede ser cambiada", "Última modificación (entrega)",
            "Última modificación (calificación)", "Comentarios de retroalimentación"]


def _solucion():
    with open(os.path.join(RAIZ, "tests", "learners", "c", f"{PROGRAMA}.c"), encoding="utf-8") as f:
        return f.read()


def alumnos():
    """(participant ID, full name, [(path in the submission, bytes or text, mode...)] or
    None for an online text only)."""
    c = _solucion()
    return [
        (201, "Ana López", [("sorter.c", c)]),
        (202, "Bruno Díaz", [("uno.c", '#include "dos.h"\nint main(void) { return principal(); }\n'),
                             ("lib/dos.c", c.replace("int main(void)", "int principal(void)")),
                             ("dos.h", "int principal(void);\n"), ("memoria.pdf", "%PDF-1.4\n")]),
        # Negative numbers read as 0: two of the three cases pass.
        (203, "Carla Ruiz", [("sorter.c", c.replace("&valores[i]);", "&valores[i]); "
                                                    "if (valores[i] < 0) valores[i] = 0;"))]),
        (204, "Dani Mora", [("a.c", "int f(void);\nint main(void) { return f(); }\n"),
                            ("b.c", "int f(void) { return 0 }\n")]),
        (205, "Eva Gil", None),
        (206, "Fran Sanz", [("sorter.c", c), ("otro.c", "/etc/passwd", stat.S_IFLNK | 0o777)]),
    ]


SIN_ENTREGA = (207, "Gema Pla")


def zip_de_entregas() -> bytes:
    datos = io.BytesIO()
    with zipfile.ZipFile(datos, "w", zipfile.ZIP_DEFLATED) as z:
        for id_, nombre, ficheros in alumnos():
            prefijo = f"{nombre}_{id_}_assignsubmission"
            for dentro, contenido, *modo in ficheros or [("", "<p>Lo hice en papel</p>")]:
                ruta = f"{prefijo}_file/{dentro}" if ficheros else f"{prefijo}_onlinetext_onlinetext.html"
                info = zipfile.ZipInfo(ruta, date_time=(2027, 1, 2, 10, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = (modo[0] if modo else stat.S_IFREG | 0o644) << 16
                z.writestr(info, contenido)
    return datos.getvalue()


def hoja() -> bytes:
    """The worksheet as Moodle writes it: a byte order mark, PHP's fputcsv quoting, \\n;
    Ana graded once already."""
    def linea(celdas):
        return ",".join(f'"{c}"' if any(x in c for x in ' ,"') else c for c in celdas) + "\n"
    texto = linea(CABECERA)
    for id_, nombre, _ in alumnos() + [(*SIN_ENTREGA, None)]:
        modificada = "viernes, 1 de enero de 2027, 09:00" if id_ == 201 else "-"
        texto += linea([f"Participante {id_}", nombre, f"u{id_}@example.org", "Enviado", "", "100,00", "Sí",
                        "jueves, 2 de enero de 2027, 10:00", modificada, ""])
    return b"\xef\xbb\xbf" + texto.encode()


def bomba() -> bytes:
    """A submissions zip of Moodle's names whose one source inflates past what one file
    may (17 MiB of blanks, a few kilobytes packed)."""
    datos = io.BytesIO()
    with zipfile.ZipFile(datos, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Ana López_201_assignsubmission_file/sorter.c", b" " * (17 * 2**20))
    return datos.getvalue()


def escribir(carpeta: str) -> tuple[str, str]:
    """The class's zip and worksheet written into `carpeta`: their paths. Beside them,
    what the page must refuse saying why, a zip bomb (bomba.zip) and a worksheet whose
    headers are not Moodle's (hoja-ajena.csv), and a zip of sources that is not Moodle's
    (fuentes.zip, one of whose names would write outside its folder); and the folder the
    zip unpacks to (carpeta/entregas)."""
    os.makedirs(carpeta, exist_ok=True)
    rutas = os.path.join(carpeta, "entregas.zip"), os.path.join(carpeta, "hoja.csv")
    ajena = "Nombre;Nota\r\nAna López;7\r\n".encode()
    otro = io.BytesIO()  # a zip of sources, not Moodle's: they are the class
    with zipfile.ZipFile(otro, "w") as z:
        for nombre in ("ana.c", "bruno/main.c", "../fuera.c"):
            z.writestr(nombre, _solucion())
    for ruta, datos in zip(rutas + ("bomba.zip", "hoja-ajena.csv", "fuentes.zip"),
                           (zip_de_entregas(), hoja(), bomba(), ajena, otro.getvalue())):
        with open(os.path.join(carpeta, ruta), "wb") as f:
            f.write(datos)
    # The folder it unpacks to, without the link (which a browser would follow).
    desempaquetar(rutas[0], os.path.join(carpeta, "carpeta", "entregas"), enlaces=False)
    return rutas


def desempaquetar(zip_: str, carpeta: str, enlaces: bool = True) -> str:
    """The zip unpacked as a teacher's unzip leaves it, its link a link (or left out)."""
    with zipfile.ZipFile(zip_) as z:
        for info in z.infolist():
            destino = os.path.join(carpeta, info.filename)
            os.makedirs(os.path.dirname(destino), exist_ok=True)
            if stat.S_ISLNK(info.external_attr >> 16):
                if enlaces:
                    os.symlink(z.read(info).decode(), destino)
            else:
                with open(destino, "wb") as f:
                    f.write(z.read(info))
    return carpeta


def argumentos(entregas: str, hoja_: str, salida: str, opciones=()) -> list[str]:
    """comprobar's words that grade the class into `salida`: the graded worksheet
    (calificada.csv) and the feedback files' zip (retroalimentacion.zip)."""
    return [*opciones, "--varios", PROGRAMA, entregas, "--moodle", hoja_,
            "--csv", os.path.join(salida, "calificada.csv"),
            "--informes", os.path.join(salida, "retroalimentacion.zip")]


def entorno() -> dict:
    """The environment of both checks: no COLUMNS, so that the table has one width."""
    return {k: v for k, v in os.environ.items() if k != "COLUMNS"}


def clase(carpeta: str, native: str, opciones=()):
    """The class written and graded natively into `carpeta`/native: also the class's
    sheet (hoja.csv, --csv without --moodle); the native command's status and output."""
    entregas, hoja_ = escribir(carpeta)
    salida = os.path.join(carpeta, "native")
    os.makedirs(salida, exist_ok=True)
    r = subprocess.run([f"{native}/bin/ejercicios", "comprobar", *argumentos(entregas, hoja_, salida, opciones)],
                       capture_output=True, env=entorno(), timeout=600)
    subprocess.run([f"{native}/bin/ejercicios", "comprobar", *opciones, "--varios", PROGRAMA, entregas,
                    "--csv", os.path.join(salida, "hoja.csv")], capture_output=True, env=entorno(), timeout=600)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


# A compiler's error, whose words after «error:» are its own (GCC's and clang's differ).
ERROR = re.compile(r"(\w+\.c:\d+:\d+: error:)[^\n\"]*")


def comparable(texto):
    """Text (or bytes) with each compiler error's words left out; anything else as it is."""
    if isinstance(texto, bytes):
        return ERROR.sub(r"\1 …", texto.decode("utf-8")).encode("utf-8")
    return ERROR.sub(r"\1 …", texto) if isinstance(texto, str) else texto


def sin_aislamiento(texto: str) -> str:
    """A report without its first line and the blank after it (the isolation, which is
    each runner's own)."""
    lineas = texto.split("\n")
    return "\n".join(lineas[2:]) if len(lineas) > 2 and lineas[1] == "" else texto


ESCRITOS = ["graded worksheet", "feedback files", "class's sheet"]


def escritos(carpeta: str) -> tuple:
    """What a check wrote into `carpeta`, comparable: the graded worksheet's bytes, each
    feedback file's report without its isolation, the class's sheet's bytes (ESCRITOS)."""
    def leer(nombre):
        with open(os.path.join(carpeta, nombre), "rb") as f:
            return f.read()
    with zipfile.ZipFile(os.path.join(carpeta, "retroalimentacion.zip")) as z:
        informes = {n: comparable(sin_aislamiento(z.read(n).decode("utf-8"))) for n in z.namelist()}
    return comparable(leer("calificada.csv")), informes, comparable(leer("hoja.csv"))


def main():
    a = argparse.ArgumentParser(description=__doc__)
    a.add_argument("carpeta")
    a.add_argument("--native")
    a.add_argument("--compare", action="store_true")
    opciones = a.parse_args()
    carpeta = os.path.abspath(opciones.carpeta)
    if opciones.compare:
        nativo, pagina = escritos(os.path.join(carpeta, "native")), escritos(os.path.join(carpeta, "page"))
        distintos = [f"{parte} differs:\n--- page\n{p}\n--- native\n{n}"
                     for parte, n, p in zip(ESCRITOS, nativo, pagina) if n != p]
        print("\n".join(distintos))
        return 1 if distintos else 0
    estado, _, errores = clase(carpeta, os.path.abspath(opciones.native))
    if estado not in (0, 1, 2) or "error interno" in errores:
        raise SystemExit(f"the native check failed ({estado}): {errores}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
