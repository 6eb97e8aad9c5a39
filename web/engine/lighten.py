#!/usr/bin/env python3
"""The engine's two archives cut to what it reads: clang's resources (a tar) to the
files a C compile and link can read (clang_reads.mjs lists them), and Python's standard
library (a zip) to the modules a check and a compile import (python-files.txt,
written by python_reads.js).

    lighten.py tar IN.tar LIST OUT.tar
    lighten.py zip IN.zip LIST OUT.zip

A listed file that the archive lacks is an error: the list was made for another
version of the package.
"""

import os
import sys
import zipfile


def listed(path):
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def tar(source, names, out):
    """Each kept entry's blocks copied as they are (the runtime that unpacks the tar reads
    a plain ustar header and wants each folder before what is in it), with the folders
    that hold them, in the archive's order."""
    folders = set()
    for name in names:
        while (name := os.path.dirname(name)):
            folders.add(name)
    data = open(source, "rb").read()
    kept, seen, at = [], set(), 0
    while at + 512 <= len(data):
        header = data[at:at + 512]
        name = header[:100].split(b"\0", 1)[0].decode()
        if not name:
            break
        size = int(header[124:136].split(b"\0", 1)[0].strip() or b"0", 8)
        end = at + 512 + (size + 511) // 512 * 512
        if name in names or name in folders:
            kept.append(data[at:end])
            seen.add(name)
        at = end
    missing = (names | folders) - seen
    if missing:
        sys.exit(f"lighten: not in {source}: {' '.join(sorted(missing))}")
    write(out, b"".join(kept) + bytes(1024))


def zip_(source, names, out):
    """The listed members, stored: the page's server compresses the whole file, which
    saves more than each member deflated alone."""
    with zipfile.ZipFile(source) as z:
        missing = names - set(z.namelist())
        if missing:
            sys.exit(f"lighten: not in {source}: {' '.join(sorted(missing))}")
        with zipfile.ZipFile(out + ".new", "w", zipfile.ZIP_STORED) as o:
            for info in z.infolist():
                if info.filename in names:
                    kept = zipfile.ZipInfo(info.filename, info.date_time)
                    kept.external_attr = info.external_attr
                    o.writestr(kept, z.read(info))
    os.replace(out + ".new", out)


def write(path, data):
    with open(path + ".new", "wb") as f:
        f.write(data)
    os.replace(path + ".new", path)


def main(argv):
    if len(argv) != 4 or argv[0] not in ("tar", "zip"):
        sys.exit(__doc__.strip())
    kind, source, names, out = argv
    (tar if kind == "tar" else zip_)(source, listed(names), out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
