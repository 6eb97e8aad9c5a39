// `ejercicios comprobar` under Node with the page's own engine, from a built page's
// folder: the source compiled by the page's clang, each dialogue run in a worker, and
// the learners' checker run by Pyodide; the same report (or, with --json, the same JSON
// lines) and the same exit status as the native command, but for the isolation line.
//
//   node web/check-node.js PROGRAMA FUENTE [--todo] [--json] [--aleatorio N] [--page DIR]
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

// A motor on the page's own code, as the page makes one.
function engine(page, onLoadProgress) {
  const { Motor } = require(path.join(page, "engine", "motor.js"));
  return Motor({ spawn: nodeSpawn(page), parallel: os.cpus().length, where: "node", onLoadProgress });
}

async function main() {
  const words = process.argv.slice(2);
  let page = path.join(__dirname, "..", "build", "web", "share", "ejercicios", "web");
  const k = words.indexOf("--page");
  if (k >= 0) {
    page = words[k + 1];
    words.splice(k, 2);
  }
  const operands = words.filter((w) => !w.startsWith("-"));
  if (operands.length < 2) {
    process.stderr.write("usage: check-node.js PROGRAMA FUENTE [--todo] [--json] [--page DIR]\n");
    process.exit(2);
  }
  page = path.resolve(page);
  const source = path.resolve(operands[1]);
  const motor = engine(page);
  const files = {};
  if (fs.existsSync(source)) files[source] = new Uint8Array(fs.readFileSync(source));
  const answer = await motor.ask("comprobar", { argv: ["comprobar", ...words], cwd: process.cwd(), files });
  motor.close();
  process.stdout.write(answer.salida);
  process.stderr.write(answer.errores);
  process.exitCode = answer.estado;
}

if (require.main === module) main();
module.exports = { engine, nodeSpawn };
