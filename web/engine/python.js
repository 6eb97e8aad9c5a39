// A learner's Python program run in a worker of its own, by a Pyodide of its own (not
// the checker's), one run at a time: the zip application the checker makes of a source
// (learners/comprobacion/fuentes.py) is written where the checker knows it and started
// as `python3 PROGRAMA` starts it, so that its traceback names the same frames; or, in
// the page's terminal, the source itself (`source`), as `python3 FUENTE.py` runs it. The
// coordinator (python-runs.js) keeps the worker for the next run and terminates it at
// the run's time limit (a new one takes its place).
//
// Its streams are a run.js run's: standard input given whole (a check) or typed on the
// page (read through shared memory, blocked on Atomics.wait), standard output's first
// bytes and standard error's last ones in shared memory, stopped past the output cap.
// Standard output is buffered as Python buffers it on a pipe (a terminal: by lines),
// so that what a program stopped by its time limit had not flushed is lost as natively.
//
// Each run gets a fresh `__main__`, an empty working folder of its own, and afterwards
// the interpreter as it was before it: the modules it imported dropped (imported again
// fresh by the next run), the names of those that were there before it (the builtins'
// and sys's among them) as they were, sys's limits, the environment and the working
// folder restored, its exit functions run and forgotten. (What it changes inside an
// object those modules hold, a class's attribute say, stays: nothing of the course's
// programs does that.)
"use strict";

if (!self.engineImport) importScripts("worker-base.js");
if (!self.engineRunParts) require("./run.js"); // Node; a browser's module worker imports it first

const { outputs, fixedRead, sharedRead, sharedWrite, activityOf, Stopped } = self.engineRunParts;

// The interpreter's side: the state a run may change noted once, and each run started
// as the interpreter starts a zip application, its exit status returned.
const DRIVER = `
import atexit, builtins, io, os, runpy, shutil, sys, traceback, types

_modulos = dict(sys.modules)
# Each module's names and what they were (the builtins' too): a run may set or change
# them (string.x = 1, math.pi = 3), and the next run gets them back as they were.
_nombres = [(m, dict(vars(m))) for n, m in _modulos.items()
            if n != "__main__" and isinstance(getattr(m, "__dict__", None), dict)]
_digitos = sys.get_int_max_str_digits()
_path = [p for p in sys.path if p]
_entorno = dict(os.environ)
_recursion = sys.getrecursionlimit()
_carpeta = os.getcwd()


def _flujo(fd, escribir, errores, por_lineas):
    raw = io.FileIO(fd, "wb" if escribir else "rb", closefd=False)
    buffer = io.BufferedWriter(raw) if escribir else io.BufferedReader(raw)
    return io.TextIOWrapper(buffer, encoding="utf-8", errors=errores, line_buffering=por_lineas)


def _estado(salida):
    """The exit status of a SystemExit, as the interpreter makes it (a text is written
    on standard error, status 1)."""
    codigo = salida.code
    if codigo is None:
        return 0
    if isinstance(codigo, int):
        return codigo & 0xFF
    try:
        print(codigo, file=sys.stderr)
    except Exception:
        pass
    return 1


def _fuente(ruta):
    """A source run as the interpreter runs a script: in __main__, its file named."""
    with open(ruta, "rb") as f:
        codigo = compile(f.read(), ruta, "exec")
    principal = sys.modules["__main__"]
    principal.__file__ = ruta
    exec(codigo, vars(principal))


def correr(ruta, argv, terminal, guion=False):
    trabajo = "/tmp/ejecucion"
    shutil.rmtree(trabajo, ignore_errors=True)
    os.makedirs(trabajo)
    os.chdir(trabajo)
    sys.argv = [ruta] + list(argv[1:])
    sys.path[:] = [ruta] + _path
    # As a system's python3 has them with LANG=C.UTF-8, on pipes (or the page's terminal).
    sys.stdin = sys.__stdin__ = _flujo(0, False, "surrogateescape", False)
    sys.stdout = sys.__stdout__ = _flujo(1, True, "surrogateescape", terminal)
    sys.stderr = sys.__stderr__ = _flujo(2, True, "backslashreplace", True)
    principal = types.ModuleType("__main__")
    principal.__builtins__ = builtins
    sys.modules["__main__"] = principal
    estado = 0
    try:
        try:
            if guion:
                _fuente(ruta)
            else:
                runpy._run_module_as_main("__main__", False)
        except SystemExit as e:
            estado = _estado(e)
        except BaseException as e:
            # As the interpreter prints it: from the frames that start the application
            # (a script's own first).
            marcos = e.__traceback__.tb_next
            if guion and marcos is not None:
                marcos = marcos.tb_next
            traceback.print_exception(type(e), e, marcos, file=sys.stderr)
            estado = 1
        try:
            atexit._run_exitfuncs()
        except BaseException:
            pass
        for flujo in (sys.stdout, sys.stderr):
            try:
                flujo.flush()
            except BaseException:
                estado = estado or 120  # as the interpreter ends when it cannot flush
    finally:
        _restaurar()
    return estado


def _restaurar():
    atexit._clear()
    for nombre in [n for n in sys.modules if n not in _modulos]:
        del sys.modules[nombre]
    sys.modules.update(_modulos)
    for modulo, antes in _nombres:
        nombres = vars(modulo)
        for nombre in [n for n in nombres if n not in antes]:
            del nombres[nombre]
        for nombre, valor in antes.items():
            if nombres.get(nombre, _nombres) is not valor:
                nombres[nombre] = valor
    sys.setrecursionlimit(_recursion)
    sys.set_int_max_str_digits(_digitos)
    sys.path[:] = _path
    os.environ.clear()
    os.environ.update(_entorno)
    os.chdir(_carpeta)
    shutil.rmtree("/tmp/ejecucion", ignore_errors=True)
`;

let pyodide = null;
let correr = null;

async function start() {
  const { loadPyodide } = await self.engineImport("pyodide/pyodide.mjs");
  pyodide = await loadPyodide({ indexURL: self.enginePath("pyodide/"), stdout: () => {}, stderr: () => {},
                                env: { LANG: "C.UTF-8", HOME: "/tmp" } });
  pyodide.runPython("import sys; sys.dont_write_bytecode = True");
  pyodide.runPython(DRIVER);
  correr = pyodide.globals.get("correr");
}

// A stop from inside a stream (the output cap): told at once, and the worker waits to be
// terminated, so that nothing of the program runs after it (it cannot catch the stop).
function stopHere(end) {
  self.postMessage({ end });
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0);
}

function run(message) {
  const activity = activityOf(message.activity);
  const read = message.stdin ? sharedRead(message.stdin, activity) : fixedRead(message.input);
  const write = message.writes ? sharedWrite(message.writes, activity) : outputs(message);
  const terminal = Boolean(message.terminal);
  const writer = (fd) => ({
    isatty: terminal,
    write(bytes) {
      try {
        write(fd, bytes.slice());
      } catch (error) {
        if (error instanceof Stopped) stopHere(error.end);
        throw error;
      }
      return bytes.length;
    },
  });
  // Standard input is no terminal even on the page's: the interpreter's own line
  // reading (a terminal's) writes input()'s prompt on standard error and reads in its
  // own way; so input() writes it on standard output and reads a line, as the system's
  // python3 does with its readline.
  pyodide.setStdin({
    isatty: false,
    read(buffer) {
      const piece = read(buffer.length);
      if (!piece) return 0;
      buffer.set(piece);
      return piece.length;
    },
  });
  pyodide.setStdout(writer(1));
  pyodide.setStderr(writer(2));
  const folder = message.path.substring(0, message.path.lastIndexOf("/")) || "/";
  pyodide.FS.mkdirTree(folder);
  pyodide.FS.writeFile(message.path, message.program || message.source);
  try {
    self.postMessage({ started: true });
    return { estado: correr(message.path, pyodide.toPy(message.argv), terminal, Boolean(message.source)) };
  } finally {
    pyodide.FS.unlink(message.path);
  }
}

let ready = null;
self.onmessage = (event) => {
  const message = event.data;
  if (!ready) ready = start();
  ready.then(() => run(message)).then(
    (end) => self.postMessage({ end }),
    (error) => self.postMessage({ end: { error: String((error && error.message) || error) } }),
  );
};
