// The modules of Python's standard library that the page's checker imports, found by
// using it: Pyodide started as the page starts it, with the whole library, then every
// learners' module the page can reach imported, and a compile and checks of each kind
// run (a source that passes, one that fails, one that does not compile, --todo,
// --aleatorio, --json); every module loaded from the library is a file the
// page ships (web/engine/python-files.txt, cut from the library by lighten.py); and the
// modules a learner's Python program may import (python-runs.js's MODULES), imported.
//
//   node web/engine/python_reads.js --page PAGE --stdlib web/node_modules/pyodide/python_stdlib.zip
//        [--write web/engine/python-files.txt | --check web/engine/python-files.txt]
//
// --check fails, naming them, when the list lacks a module that was imported.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { Worker, isMainThread, workerData, MessageChannel } = require("worker_threads");

const LIBRARY = "/lib/python314.zip/";
const HEADING = "# Python's standard library as the page ships it: what web/engine/python_reads.js\n" +
                "# found imported by the checker (written by it with --write).\n";

// In the checker's worker: the page's own, with its Pyodide kept and asked, on a port of
// its own, which modules it has loaded from the library.
if (!isMainThread && workerData.recording) {
  // Every learners' module that can be imported here, the page's reach and more: what
  // they import at their start is then loaded too.
  const modules = (pyodide) => pyodide.runPython(`
import importlib, pkgutil, sys
import learners
for found in pkgutil.walk_packages(learners.__path__, "learners."):
    try:
        importlib.import_module(found.name)
    except ImportError:
        pass  # needs what the page has not (a library, a system's call): out of its reach
# And the codecs the package names: one is found by its name when first used.
import codecs, os, re
top = os.path.dirname(learners.__file__)
for found in pkgutil.walk_packages(learners.__path__, "learners."):
    where = os.path.join(top, *found.name.split(".")[1:])
    source = os.path.join(where, "__init__.py") if found.ispkg else where + ".py"
    if os.path.isfile(source):
        text = open(source, encoding="utf-8").read()
        for name in re.findall(r'(?:encoding=|\\.decode\\(|\\.encode\\()"([\\w-]+)"', text):
            codecs.lookup(name)
for name in ${JSON.stringify(require(path.join(workerData.page, "engine", "python-runs.js")).MODULES)}:
    importlib.import_module(name)
sorted({m.__file__ for m in list(sys.modules.values())
        if isinstance(getattr(m, "__file__", None), str) and m.__file__.startswith("${LIBRARY}")})
`).toJs();
  let pyodide = null;
  globalThis.self = globalThis;
  const base = path.join(workerData.page, "engine", "node-worker.js");
  // node-worker.js sets the page's functions, then starts the checker; its import of
  // Pyodide is wrapped first, so that the instance is kept.
  const Module = require("module");
  const original = Module.prototype.require;
  let wrapped = false;
  Module.prototype.require = function (id) {
    const result = original.apply(this, arguments);
    if (!wrapped && self.engineImport) {
      wrapped = true;
      const load = self.engineImport;
      self.engineImport = async (relative) => {
        const module = await load(relative);
        if (!relative.startsWith("pyodide/")) return module;
        return { ...module, loadPyodide: async (options) => (pyodide = await module.loadPyodide(options)) };
      };
      const answer = self.onmessage;
      self.onmessage = (event) => {
        if (event.data && event.data.modules) event.data.modules.postMessage(modules(pyodide));
        else if (answer) answer(event);
      };
    }
    return result;
  };
  require(base);
  return;
}

function usage() {
  process.stderr.write("usage: python_reads.js --page PAGE --stdlib python_stdlib.zip " +
                       "[--write LIST | --check LIST]\n");
  process.exit(2);
}

// A page like PAGE, but for Pyodide's whole library.
function withWholeLibrary(page, stdlib) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "python_reads."));
  for (const entry of fs.readdirSync(page)) {
    if (entry !== "pyodide") fs.symlinkSync(path.join(page, entry), path.join(copy, entry));
  }
  fs.mkdirSync(path.join(copy, "pyodide"));
  for (const entry of fs.readdirSync(path.join(page, "pyodide"))) {
    const from = entry === "python_stdlib.zip" ? stdlib : path.join(page, "pyodide", entry);
    fs.symlinkSync(from, path.join(copy, "pyodide", entry));
  }
  return copy;
}

async function record(page, root) {
  const { Motor } = require(path.join(page, "engine", "motor.js"));
  const { nodeSpawn } = require(path.join(root, "web", "check-node.js"));
  let checker = null;
  const plain = nodeSpawn(page);
  const spawn = (script) => {
    if (script !== "checker.js") return plain(script);
    const worker = new Worker(__filename, { workerData: { page, script, recording: true } });
    checker = worker;
    return {
      post: (message, transfer) => worker.postMessage(message, transfer),
      listen: (fn) => worker.on("message", fn),
      terminate: () => worker.terminate(),
    };
  };
  const motor = Motor({ spawn, parallel: os.cpus().length, where: "node" });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "python_reads-work."));
  const source = (name, text) => {
    const file = path.join(work, name);
    fs.writeFileSync(file, text);
    return { [file]: new Uint8Array(fs.readFileSync(file)) };
  };
  const fixture = fs.readFileSync(path.join(root, "tests", "learners", "c", "sorter.c"), "utf8");
  const asks = [
    ["compilar", [path.join(work, "sorter.c")], source("sorter.c", fixture)],
    ["compilar", [path.join(work, "roto.c")], source("roto.c", "int main(void) { int x = ; scanf(\"%d\", x); }\n")],
    ["comprobar", ["comprobar", "sorter", "sorter.c", "--todo", "--aleatorio", "3"], source("sorter.c", fixture)],
    ["comprobar", ["comprobar", "sorter", "sorter.c", "--json"], source("sorter.c", fixture)],
    ["comprobar", ["comprobar", "sorter", "mal.c"],
     source("mal.c", "#include <stdio.h>\nint main(void) { int n; scanf(\"%d\", n); printf(\"%d\\n\", n / 0); return 0; }\n")],
    ["comprobar", ["comprobar", "sorter", "roto.c"], source("roto.c", "int main(void) { return }\n")],
  ];
  for (const [call, argv, files] of asks) {
    const answer = await motor.ask(call, { argv, cwd: work, files });
    if (call === "comprobar" && answer.estado === 2) {
      throw new Error(`${argv.join(" ")}: ${answer.errores}`);
    }
  }
  const { port1, port2 } = new MessageChannel();
  const modules = new Promise((resolve) => port1.once("message", resolve));
  checker.postMessage({ modules: port2 }, [port2]);
  const found = await modules;
  port1.close();
  motor.close();
  fs.rmSync(work, { recursive: true, force: true });
  return found.map((file) => file.slice(LIBRARY.length));
}

async function main() {
  const args = process.argv.slice(2);
  const option = (name) => {
    const k = args.indexOf(name);
    return k >= 0 ? args[k + 1] : undefined;
  };
  const page = option("--page");
  const stdlib = option("--stdlib");
  const write = option("--write");
  const check = option("--check");
  if (!page || !stdlib || (write && check)) usage();
  const root = path.join(__dirname, "..", "..");
  const whole = withWholeLibrary(path.resolve(page), path.resolve(stdlib));
  let found;
  try {
    found = await record(whole, root);
  } finally {
    fs.rmSync(whole, { recursive: true, force: true });
  }
  if (write) {
    fs.writeFileSync(write, HEADING + found.join("\n") + "\n");
  } else if (check) {
    const listed = new Set(fs.readFileSync(check, "utf8").split("\n").filter((l) => l && !l.startsWith("#")));
    const missing = found.filter((file) => !listed.has(file));
    if (missing.length) {
      process.stderr.write(`python_reads: imported but not in ${check} (write it again with --write):\n` +
                           missing.map((m) => `  ${m}\n`).join(""));
      process.exit(1);
    }
  } else {
    process.stdout.write(found.join("\n") + "\n");
  }
  process.exit(0);
}

main().catch((error) => {
  process.stderr.write(`python_reads: ${error.stack || error}\n`);
  process.exit(1);
});
