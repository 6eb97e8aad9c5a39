#!/usr/bin/env python3
"""Serves a built page on this machine, as a web server for it should.

Each file goes out compressed when the browser takes it so and the build made the copy
beside it (NAME.br, else NAME.gz), with its type (application/wasm for the programs),
Vary: Accept-Encoding, and Cache-Control: no-cache, so that a browser asks again and
gets 304 while nothing changed: the service worker keeps what the page needs offline.
Every response makes the page cross-origin isolated (Cross-Origin-Opener-Policy and
Cross-Origin-Embedder-Policy), which the compiler of «Mi solución» needs.

    web/serve.py [--port PORT] [--bind ADDRESS] [--with-parent] DIRECTORY

The port actually taken is printed first, as "port N" (0 picks a free one). With
--with-parent it ends when the process that started it ends, however that ends (a test
killed at its time limit leaves no server behind holding its output).
"""

import argparse
import ctypes
import functools
import http.server
import os
import signal
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
ISOLATION = (("Cross-Origin-Opener-Policy", "same-origin"),
             ("Cross-Origin-Embedder-Policy", "require-corp"))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        # The compressed copy is sent in place of the file, with the file's own type.
        self.encoding = None
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        accepted = {part.split(";")[0].strip()
                    for part in self.headers.get("Accept-Encoding", "").split(",")}
        for encoding, suffix in ENCODINGS:
            if encoding in accepted and os.path.isfile(path + suffix):
                self.type = super().guess_type(path)
                self.encoding = encoding
                self.path = self.path.split("?")[0]
                self.path += ("index.html" if self.path.endswith("/") else "") + suffix
                break
        return super().send_head()

    def guess_type(self, path):
        return self.type if self.encoding else super().guess_type(path)

    def end_headers(self):
        if getattr(self, "encoding", None):
            self.send_header("Content-Encoding", self.encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        for header, value in ISOLATION:
            self.send_header(header, value)
        super().end_headers()

    def log_message(self, format, *args):
        pass


def end_with_parent():
    """Has the kernel end this process when its parent ends (Linux's PR_SET_PDEATHSIG),
    and ends it now if the parent is already gone."""
    parent = os.getppid()
    PR_SET_PDEATHSIG = 1
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_PDEATHSIG)")
    if os.getppid() != parent:
        sys.exit(0)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--with-parent", action="store_true",
                        help="end when the process that started this one ends")
    parser.add_argument("directory")
    options = parser.parse_args(argv)
    if options.with_parent:
        end_with_parent()
    handler = functools.partial(Handler, directory=options.directory)
    server = http.server.ThreadingHTTPServer((options.bind, options.port), handler)
    print(f"port {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
