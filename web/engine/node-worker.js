// Runs one of the engine's workers under Node's worker_threads as a browser runs it: a
// `self` with postMessage and onmessage, and the page's files read from its folder.
"use strict";
const { parentPort, workerData } = require("worker_threads");
const fs = require("fs");
const path = require("path");
const url = require("url");

const page = workerData.page;
globalThis.self = globalThis;
self.postMessage = (message, transfer) => parentPort.postMessage(message, transfer);
parentPort.on("message", (data) => self.onmessage({ data }));
self.enginePath = (relative) => path.join(page, relative);
self.engineImport = (relative) => import(url.pathToFileURL(path.join(page, relative)).href);
self.engineFetch = async (relative) => new Uint8Array(fs.readFileSync(path.join(page, relative)));
self.engineHost = () => require(path.join(page, "host.js"));
self.engineLoadProgram = async (name) => ({
  createProgram: require(path.join(page, `${name}.js`)),
  wasmModule: await WebAssembly.compile(fs.readFileSync(path.join(page, `${name}.wasm`))),
});
require(path.join(page, "engine", workerData.script));
