#!/usr/bin/env node
// The page-checks row's measuring: one C source compiled by the page's clang with each of
// the given sets of options (each with the page's own source beside it), then run by the
// page's runner (engine/run.js in a worker, as a check runs it) `runs` times each; the
// median wall time of each set's runs, from the run's message to its end, as JSON.
//
//   node bench/page/checks.js PAGE_DIR PLAN.json
//   PLAN: {"source": FILE, "support": [NAME, FILE], "runs": N, "guard": BYTES, "cap": BYTES,
//          "sets": {"NAME": {"options": [...], "guard": BYTES}, ...}}
"use strict";

const fs = require("fs");
const path = require("path");
const url = require("url");
const { Worker } = require("worker_threads");

async function compile(page, source, support, options) {
  const { runClang } = await import(url.pathToFileURL(path.join(page, "clang", "bundle.mjs")).href);
  const files = { "programa.c": fs.readFileSync(source), [support[0]]: fs.readFileSync(support[1]), salida: {} };
  const said = [];
  const keep = (bytes) => bytes && said.push(Buffer.from(bytes));
  try {
    const tree = await runClang(["clang", "programa.c", ...options, support[0], "-o", "salida/programa"], files,
                                { stdout: keep, stderr: keep, fetchProgress: () => {}, decodeASCII: false });
    return tree.salida.programa;
  } catch (error) {
    throw new Error(`${error.message}\n${Buffer.concat(said)}`);
  }
}

function runOnce(page, bytes, guard, motor, cap) {
  const worker = new Worker(path.join(page, "engine", "node-worker.js"), { workerData: { page, script: "run.js" } });
  const buffers = motor.outputBuffers(1 << 20, 1 << 16);
  return new Promise((resolve, reject) => {
    let started = 0;
    worker.on("message", (m) => {
      if (m.end) {
        const ms = performance.now() - started;
        worker.terminate();
        if (m.end.estado !== 0) reject(new Error(`the program ended as ${JSON.stringify(m.end)}`));
        else resolve(ms);
      }
    });
    worker.on("error", reject);
    started = performance.now();
    worker.postMessage({ kind: "wasi", module: null, bytes, memory: 256 * 1024 * 1024, guard,
                         argv: ["programa"], input: new Uint8Array(0), out: buffers.out, err: buffers.err,
                         cap });
  });
}

async function main() {
  const [pageDir, planFile] = process.argv.slice(2);
  const page = path.resolve(pageDir);
  const plan = JSON.parse(fs.readFileSync(planFile, "utf8"));
  const motor = require(path.join(page, "engine", "motor.js"));
  const medians = {};
  const built = {};
  for (const [name, set] of Object.entries(plan.sets)) built[name] = await compile(page, plan.source, plan.support, set.options);
  const times = Object.fromEntries(Object.keys(plan.sets).map((name) => [name, []]));
  // The sets' runs taken in turn, so that the machine's load falls on each alike.
  for (let k = 0; k < plan.runs; k++) {
    for (const [name, set] of Object.entries(plan.sets)) times[name].push(await runOnce(page, built[name], set.guard, motor, plan.cap));
  }
  for (const [name, list] of Object.entries(times)) {
    list.sort((a, b) => a - b);
    medians[name] = list[Math.floor(list.length / 2)];
  }
  process.stdout.write(JSON.stringify(medians) + "\n");
}

main().catch((error) => {
  process.stderr.write(`${error.stack || error}\n`);
  process.exit(1);
});
