// What the engine's workers find of the page in a browser: its files, relative to the
// page's folder (this file is in engine/). Under Node, node-worker.js sets the same.
// Each file of the page a worker loads is told to the page as it arrives ({progress:
// {file, received, encoding, done}}, received in bytes as they come out of the
// response, before the worker's own code sees them), so that the page can say how much
// of the engine has come.
"use strict";
(function () {
  const page = new URL("../", self.location.href);
  const at = (relative) => new URL(relative, page).href;
  const fileOf = (address) => {
    const href = new URL(address, self.location.href).href;
    return href.startsWith(page.href) ? href.slice(page.href.length).split(/[?#]/)[0] : null;
  };
  const tell = (file, received, encoding, done) =>
    self.postMessage({ progress: { file, received, encoding, done } });
  const fetchPage = self.fetch.bind(self);
  self.fetch = (input, init) => fetchPage(input, init).then((response) => {
    const file = fileOf(typeof input === "string" || input instanceof URL ? input : input.url);
    if (!file || !response.ok || !response.body) return response;
    const encoding = response.headers.get("Content-Encoding") || "";
    let received = 0;
    let told = 0;
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        received += chunk.length;
        if (received - told >= 1 << 18) {
          told = received;
          tell(file, received, encoding, false);
        }
        controller.enqueue(chunk);
      },
      flush() {
        tell(file, received, encoding, true);
      },
    }));
    return new Response(counted, { status: response.status, statusText: response.statusText,
                                   headers: response.headers });
  });
  // What comes through no fetch of the worker's (a module imported, Pyodide's own), once
  // it is there.
  if (typeof PerformanceObserver === "function") {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        const file = fileOf(entry.name);
        if (file) tell(file, 0, "", true);
      }
    }).observe({ type: "resource", buffered: true });
  }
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
