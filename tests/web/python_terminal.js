// A learner's Python in the page's terminal, as solution.js runs it (engine/python.js
// through its shared memory): its prompt is out before it waits for a line, each line is
// read only when it asks, and a traceback names its file with its line, status 1.
//
//   node tests/web/python_terminal.js --page PAGE_DIR
"use strict";

const path = require("path");

const SOURCE = 'n = int(input("¿Cuántos? "))\nprint("hola " * n)\nx = input()\nprint(1 // 0)\n';
// What is typed, each line once the program has asked for one.
const TYPED = ["2\n", "fin\n"];

async function main() {
  const page = path.resolve(process.argv[process.argv.indexOf("--page") + 1]);
  const { nodeSpawn } = require(path.join(__dirname, "..", "..", "web", "check-node.js"));
  const worker = nodeSpawn(page)("python.js");
  const stdin = new SharedArrayBuffer(8 + 65536);
  const writes = new SharedArrayBuffer(4);
  const ints = new Int32Array(stdin, 0, 2);
  const written = { 1: "", 2: "" };
  const failures = [];
  const end = await new Promise((resolve) => {
    let reads = 0;
    worker.listen((m) => {
      if (m.write) {
        written[m.write] += Buffer.from(m.bytes).toString();
        Atomics.sub(new Int32Array(writes), 0, m.bytes.length);
      } else if (m.read) {
        const shown = ["¿Cuántos? ", "¿Cuántos? hola hola \n"][reads];
        if (written[1] !== shown) failures.push(`read ${reads + 1} asked with ${JSON.stringify(written[1])} shown`);
        const line = Buffer.from(TYPED[reads++] || "");
        new Uint8Array(stdin, 8).set(line);
        ints[1] = line.length || -1;
        Atomics.store(ints, 0, 1);
        Atomics.notify(ints, 0);
      } else if (m.end) resolve(m.end);
    });
    worker.post({ source: new TextEncoder().encode(SOURCE), path: "/trabajo/greeter.py", argv: ["greeter"],
                  terminal: true, stdin, writes, activity: new SharedArrayBuffer(8) });
  });
  worker.terminate();
  if (end.estado !== 1) failures.push(`ended ${JSON.stringify(end)}, not with status 1`);
  if (!/^Traceback[^]*  File "\/trabajo\/greeter\.py", line 4, in <module>\n[^]*ZeroDivisionError/.test(written[2])) {
    failures.push(`its traceback: ${JSON.stringify(written[2])}`);
  }
  for (const f of failures) console.log(`FAIL ${f}`);
  process.exit(failures.length ? 1 : 0);
}

main();
