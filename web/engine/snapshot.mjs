// The checker's memory for a built page (engine/checker-memory.bin): Pyodide started
// from the page's folder with the learners' package imported, as checker.js starts it,
// and its memory written, which checker.js starts from.
//
//   node web/engine/snapshot.mjs PAGE OUT
import fs from "fs";
import path from "path";
import { Worker } from "worker_threads";

const [page, out] = process.argv.slice(2).map((p) => path.resolve(p));
const worker = new Worker(path.join(page, "engine", "node-worker.js"), { workerData: { page, script: "checker.js" } });
worker.on("message", (m) => {
  if (m.progress) return;
  if (m.failed) {
    process.stderr.write(`snapshot.mjs: ${m.failed}\n`);
    process.exit(1);
  }
  fs.writeFileSync(out, m.memory);
  worker.terminate();
});
worker.on("error", (error) => {
  process.stderr.write(`snapshot.mjs: ${error.stack || error}\n`);
  process.exit(1);
});
worker.postMessage({ make: true });
