// `ejercicios comprobar` under Node with the page's own engine, from a built page's
// folder: the sources compiled by the page's clang, each dialogue run in a worker, and
// the learners' checker run by Pyodide; the same report (or, with --json, the same JSON
// lines), the same files (--csv, --informes) and the same exit status as the native
// command, but for the isolation it tells. The files and folders it names are copied
// into the checker's file system first, and what it writes there is written back.
//
//   node web/check-node.js [--page DIR] [OPCIONES DE comprobar] PROGRAMA FUENTE
//   node web/check-node.js [--page DIR] --varios PROGRAMA ENTREGAS.zip --moodle HOJA.csv \
//        --csv CALIFICADA.csv --informes RETROALIMENTACION.zip
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { Worker } = require("worker_threads");

function nodeSpawn(page) {
  return (script) => {
    const worker = new Worker(path.join(page, "engine", "node-worker.js"), { workerData: { page, script } });
    worker.on("error", (error) => {
      process.stderr.write(`check-node: ${script}: ${error.stack || error}\n`);
      process.exit(70);
    });
    return {
      post: (message, transfer) => worker.postMessage(message, transfer),
      listen: (fn) => worker.on("message", fn),
      terminate: () => worker.terminate(),
      unref: () => worker.unref(),
    };
  };
}

// A motor on the page's own code, as the page makes one: its runs and compilers as many
// as this machine's processors and memory allow.
function engine(page, onLoadProgress) {
  const { Motor, share } = require(path.join(page, "engine", "motor.js"));
  const { parallel, compilers } = share(os.cpus().length, os.totalmem());
  return Motor({ spawn: nodeSpawn(page), parallel, compilers, where: "node", onLoadProgress });
}

// comprobar's options that take a value, from the tools' one grammar.
function valued() {
  const grammar = JSON.parse(fs.readFileSync(path.join(__dirname, "..", "learners", "gramatica", "ordenes.json"), "utf8"));
  const order = grammar.ordenes.find((o) => o.nombre === "comprobar");
  return new Set(order.opciones.filter((o) => o.valor).map((o) => o.nombre));
}

const OUTPUTS = ["--csv", "--informes"]; // what the check writes
const INPUTS = ["--moodle", "--casos"];

// The words' operands and option values: {operands, values: {option: value}}.
function readWords(words) {
  const takes = valued();
  const operands = [];
  const values = {};
  for (let k = 0; k < words.length; k++) {
    const w = words[k];
    if (w === "--") break;
    const [name, inline] = w.startsWith("--") ? w.split(/=(.*)/s) : [w];
    if (takes.has(name)) values[name] = inline !== undefined ? inline : words[++k];
    else if (!w.startsWith("-")) operands.push(w);
  }
  return { operands, values };
}

// Each file (a folder's, every one under it) as bytes, and each link as its target, by
// absolute path: what the checker's file system is given of this one's.
function copied(names) {
  const files = {};
  const links = {};
  const folders = [];
  const take = (at) => {
    let info;
    try {
      info = fs.lstatSync(at);
    } catch (error) {
      return;
    }
    if (info.isSymbolicLink()) links[at] = fs.readlinkSync(at);
    else if (info.isFile()) files[at] = new Uint8Array(fs.readFileSync(at));
    else if (info.isDirectory()) {
      folders.push(at);
      for (const name of fs.readdirSync(at)) take(path.join(at, name));
    }
  };
  for (const name of names) if (name !== undefined) take(path.resolve(name));
  return { files, links, folders };
}

async function main() {
  const words = process.argv.slice(2);
  let page = path.join(__dirname, "..", "build", "web", "share", "ejercicios", "web");
  const k = words.indexOf("--page");
  if (k >= 0) {
    page = words[k + 1];
    words.splice(k, 2);
  }
  const { operands, values } = readWords(words);
  if (operands.length < 1 || (operands.length < 2 && !values["--casos"])) {
    process.stderr.write("usage: check-node.js [--page DIR] [OPCIONES] PROGRAMA FUENTE...\n");
    process.exit(2);
  }
  page = path.resolve(page);
  const given = copied([...operands, ...INPUTS.map((o) => values[o])]);
  // Where the check writes: its folder as it is here (an --informes folder made, if here).
  const salidas = OUTPUTS.map((o) => values[o]).filter((v) => v !== undefined).map((v) => path.resolve(v));
  for (const out of salidas) {
    for (const at of [path.dirname(out), out]) {
      if (fs.existsSync(at) && fs.statSync(at).isDirectory()) given.folders.push(at);
    }
  }
  const motor = engine(page);
  // A class is the teacher's page's call (its compilers loaded at once); the same words.
  const answer = await motor.ask(words.includes("--varios") ? "clase" : "comprobar", { argv: ["comprobar", ...words], cwd: process.cwd(), salidas, ...given });
  motor.close();
  for (const [name, bytes] of Object.entries(answer.ficheros || {})) {
    fs.mkdirSync(path.dirname(name), { recursive: true });
    fs.writeFileSync(name, bytes);
  }
  process.stdout.write(answer.salida);
  process.stderr.write(answer.errores);
  process.exitCode = answer.estado;
}

if (require.main === module) main();
module.exports = { engine, nodeSpawn };
