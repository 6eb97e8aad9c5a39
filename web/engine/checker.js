// The learners' own checker (the Python package, run by Pyodide) in a worker: loaded on
// first use with the package and the exercises' cases (engine/ejercicios.zip, made at
// build time). Its runner (learners/ejecucion/navegador.py) hands each message of runs to
// the coordinator and waits, blocked on Atomics.wait, for the answer in shared memory.
"use strict";

if (!self.engineImport) importScripts("worker-base.js");

const ROOT = "/ejercicios";
let pyodide = null;
const channel = { control: new SharedArrayBuffer(16), data: new SharedArrayBuffer(1 << 20) };

// A message for the coordinator, and its answer: the runs that have ended since the last.
function batch(request) {
  const bytes = request.toJs();
  const ints = new Int32Array(channel.control);
  const data = new Uint8Array(channel.data);
  Atomics.store(ints, 0, 0);
  self.postMessage({ batch: bytes, channel });
  let answer = null;
  let at = 0;
  for (;;) {
    Atomics.wait(ints, 0, 0);
    const length = ints[1];
    if (!answer) answer = new Uint8Array(ints[2]);
    answer.set(data.subarray(0, length), at);
    at += length;
    Atomics.store(ints, 0, 0);
    Atomics.notify(ints, 0);
    if (at >= answer.length) return answer;
  }
}

// Python with the learners' package imported. A class's checker (the teacher's page)
// starts from a memory of Pyodide taken so when the page is built (engine/checker-
// memory.bin, made by snapshot.mjs through `make` below), several times sooner than
// Pyodide starts and imports the package, which a learner's checker does (the memory
// would be a third more to fetch for one check), and a class's too when the memory is
// not there (offline, where it was not kept). Its files are not in the memory: the
// package's zip is unpacked either way.
const MEMORY = "engine/checker-memory.bin";
const PRELUDE = `
import os, sys
os.environ.update({"PATH": "/usr/bin", "EJERCICIOS_RAIZ": "${ROOT}", "NO_COLOR": "1"})
if "${ROOT}/share/ejercicios" not in sys.path:
    sys.path.insert(0, "${ROOT}/share/ejercicios")
sys.dont_write_bytecode = True
from learners.ejecucion import navegador
from learners import pagina
`;

async function python(memory, making) {
  const { loadPyodide } = await self.engineImport("pyodide/pyodide.mjs");
  const options = { indexURL: self.enginePath("pyodide/"), stdout: () => {}, stderr: () => {} };
  if (making) options._makeSnapshot = true;
  else if (memory) options._loadSnapshot = memory;
  const loaded = await loadPyodide(options);
  loaded.unpackArchive(await self.engineFetch("engine/ejercicios.zip"), "zip", { extractDir: ROOT });
  loaded.runPython(PRELUDE);
  return loaded;
}

async function start(where, fromMemory) {
  const memory = fromMemory ? await self.engineFetch(MEMORY).catch(() => null) : null;
  pyodide = await python(memory, false);
  // The compiler the checker looks for on PATH: clang's name, so that its text
  // diagnostics are read (the runner sends the compile to the real one).
  pyodide.FS.mkdirTree("/usr/bin");
  pyodide.FS.writeFile("/usr/bin/clang", "");
  pyodide.FS.chmod("/usr/bin/clang", 0o755);
  pyodide.FS.symlink("/usr/bin/clang", "/usr/bin/cc");
  // And the interpreter a Python source is made a program for (the runner runs it in a
  // Pyodide of its own: python.js).
  pyodide.FS.symlink("/usr/bin/clang", "/usr/bin/python3");
  pyodide.globals.set("puente", batch);
  // Random numbers of its own, not those of the moment the memory was taken.
  pyodide.runPython(`
import random
random.seed()
quien = navegador.Navegador(puente, "${where}")
`);
}

// The memory the page starts its checker from, taken after the package's imports.
async function make() {
  return (await python(null, true)).makeMemorySnapshot();
}

// Folders made, files written (each with its folders) and links, then `ejercicios
// ARGV...` run in folder cwd: its exit status, standard output and standard error (and
// what learners/pagina.py adds: the files named in `salidas`, a class's rows), the
// progress of a class told meanwhile.
function run(message) {
  const parent = (name) => name.substring(0, name.lastIndexOf("/")) || "/";
  for (const folder of message.folders || []) pyodide.FS.mkdirTree(folder);
  for (const [name, bytes] of Object.entries(message.files || {})) {
    pyodide.FS.mkdirTree(parent(name));
    pyodide.FS.writeFile(name, bytes);
  }
  for (const [name, target] of Object.entries(message.links || {})) {
    pyodide.FS.mkdirTree(parent(name));
    pyodide.FS.symlink(target, name);
  }
  pyodide.FS.mkdirTree(message.cwd);
  const fields = { call: message.call, argv: message.argv, cwd: message.cwd, salidas: message.salidas || [],
                   hoja: message.hoja || null, zips: message.zips || [] };
  pyodide.globals.set("pedido", pyodide.toPy(fields));
  pyodide.globals.set("avisar", (text) => self.postMessage({ id: message.id, avance: text }));
  return pyodide.runPython("pagina.atender(pedido, quien, avisar)").toJs({ dict_converter: Object.fromEntries });
}

self.onmessage = async (event) => {
  const message = event.data;
  if (message.make) {
    make().then((memory) => self.postMessage({ memory }), (error) => self.postMessage({ failed: String(error) }));
    return;
  }
  if (message.init) {
    try {
      await start(message.where, message.memory);
      self.postMessage({ ready: true });
    } catch (error) {
      self.postMessage({ failed: String((error && error.message) || error) });
    }
    return;
  }
  try {
    self.postMessage({ id: message.id, ...run(message) });
  } catch (error) {
    self.postMessage({ id: message.id, estado: 2, salida: "", errores: String((error && error.message) || error) });
  }
};
