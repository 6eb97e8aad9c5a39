// What the page loads, and when: PageParts.loading.
// - firstPrompt: before the first prompt the page fetches nothing but itself and the
//   program shown; the statement, the editor, the engine and the service worker (which
//   fetches the page again for offline use) wait for firstPrompt.after, which the
//   exercise's part settles with firstPrompt.shown() once the prompt is on the screen (or
//   the page has no program to show).
// - programCode({ kept }): a program's code, { createProgram, wasmModule }, loaded once;
//   kept(name) is told once it is loaded.
// - programList(): a promise of programs.json, fetched once (again after a failure).
(function (root) {
  "use strict";

  const { addScript } = root.PageParts.dom;

  let promptShown = null; // called once it is on the screen: the rest after its frame
  // (a tab that draws no frame, in the background, waits a moment instead)
  const after = new Promise((resolve) => (promptShown = resolve)).then(() => new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve));
    setTimeout(resolve, 100);
  }));
  const firstPrompt = { shown: () => promptShown(), after };

  function programCode({ kept }) {
    const loaded = new Map(); // name: a promise of { createProgram, wasmModule }
    let loading = Promise.resolve();
    const cannotLoad = (name) => new Error(`no se pudo cargar ${name}`);
    // Scripts are loaded one after another: each defines the same createProgram.
    function loadScript(name) {
      const script = loading.then(() => addScript(`${name}.js`).then(() => root.createProgram,
                                                                      () => { throw cannotLoad(name); }));
      loading = script.catch(() => {});
      return script;
    }
    function load(name) {
      if (!loaded.has(name)) {
        const wasm = fetch(`${name}.wasm`).then((response) => {
          if (!response.ok) throw cannotLoad(name);
          // Not compileStreaming: a host that serves .wasm with another type works too.
          return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
        });
        const program = Promise.all([loadScript(name), wasm])
          .then(([createProgram, wasmModule]) => ({ createProgram, wasmModule }));
        program.then(() => kept(name), () => loaded.delete(name)); // a later try
        loaded.set(name, program);
      }
      return loaded.get(name);
    }
    return { load };
  }

  let list = null;
  function programList() {
    if (!list) {
      list = fetch("programs.json").then((response) => {
        if (!response.ok) throw new Error("no list");
        return response.json();
      });
      list.catch(() => (list = null));
    }
    return list;
  }

  root.PageParts.loading = { firstPrompt, programCode, programList };
})(self);
