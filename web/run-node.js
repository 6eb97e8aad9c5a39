#!/usr/bin/env node
// Runs one program of a built page under Node, through the page's own host (host.js):
// standard input is read whole and handed over as from a pipe, standard output and
// error go to this process's, and the program's exit status becomes this one's.
// With --first-screen the program writes to a terminal, as on the page, and the run
// stops at its first read: the output is what the page shows before anything is typed.
//
//   node web/run-node.js [--first-screen] PAGE_DIR NAME [ARGUMENT...] < input
"use strict";

const fs = require("fs");
const path = require("path");

// Standard input read whole. One that cannot be read (a directory) fails the program's
// first read; a closed one is an empty input, as for a program run by the system.
function standardInput(fixedInput) {
  try {
    return fixedInput(new Uint8Array(fs.readFileSync(0)));
  } catch (error) {
    if (error.code === "EBADF") return fixedInput(new Uint8Array(0));
    return () => Promise.reject(error);
  }
}

function main() {
  let words = process.argv.slice(2);
  const firstScreen = words[0] === "--first-screen";
  if (firstScreen) words = words.slice(1);
  const [pageDir, name, ...args] = words;
  if (!pageDir || !name) {
    process.stderr.write("usage: run-node.js [--first-screen] PAGE_DIR NAME [ARGUMENT...]\n");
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
    terminal: firstScreen,
    read: firstScreen ? () => process.exit(0) : standardInput(fixedInput),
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
