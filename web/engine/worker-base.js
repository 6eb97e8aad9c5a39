// What the engine's workers find of the page in a browser: its files, relative to the
// page's folder (this file is in engine/). Under Node, node-worker.js sets the same.
"use strict";
(function () {
  const page = new URL("../", self.location.href);
  const at = (relative) => new URL(relative, page).href;
  self.enginePath = at;
  self.engineImport = (relative) => import(at(relative));
  self.engineFetch = (relative) =>
    fetch(at(relative)).then((r) => {
      if (!r.ok) throw new Error(`${relative}: ${r.status}`);
      return r.arrayBuffer();
    }).then((b) => new Uint8Array(b));
  self.engineHost = () => {
    if (!self.ProgramHost) importScripts(at("host.js"));
    return self.ProgramHost;
  };
  self.engineLoadProgram = async (name) => {
    importScripts(at(`${name}.js`));
    const wasmModule = await WebAssembly.compileStreaming(fetch(at(`${name}.wasm`)));
    return { createProgram: self.createProgram, wasmModule };
  };
})();
