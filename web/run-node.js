#!/usr/bin/env node
// Runs one program of a built page under Node, through the page's own host (host.js):
// standard input is read whole and handed over as from a pipe, standard output and
// error go to this process's, and the program's exit status becomes this one's.
//
//   node web/run-node.js PAGE_DIR NAME [ARGUMENT...] < input
"use strict";

const fs = require("fs");
const path = require("path");

function main() {
  const [pageDir, name, ...args] = process.argv.slice(2);
  if (!pageDir || !name) {
    process.stderr.write("usage: run-node.js PAGE_DIR NAME [ARGUMENT...]\n");
    process.exit(2);
  }
  const page = path.resolve(pageDir);
  const { runProgram, fixedInput } = require(path.join(page, "host.js"));
  const createProgram = require(path.join(page, `${name}.js`));
  const write = (fd, bytes) => {
    try {
      let done = 0;
      while (done < bytes.length) done += fs.writeSync(fd, bytes, done);
      return true;
    } catch (error) {
      return false;
    }
  };
  runProgram(createProgram, {
    name,
    args,
    terminal: false,
    read: fixedInput(new Uint8Array(fs.readFileSync(0))),
    write,
    wasmModule: new WebAssembly.Module(fs.readFileSync(path.join(page, `${name}.wasm`))),
  }).then(
    (status) => process.exit(status),
    (error) => {
      process.stderr.write(`${error.message}\n`);
      process.exit(70);
    },
  );
}

main();
