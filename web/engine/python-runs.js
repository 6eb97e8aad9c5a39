// The coordinator's side of a learner's Python runs (motor.js hands them here): each in
// a worker of python.js's kept between runs, as many at once as the motor's slots allow.
// A run's time counts from its start (the worker's Pyodide loaded); past it, or past the
// output cap, its worker is terminated and the next run starts another.
(function (root, define) {
  if (typeof module === "object" && module.exports) module.exports = define();
  else root.EnginePythonRuns = define();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  // spawn: the motor's; slot() and release(): its turns, shared with its other runs.
  function PythonRuns({ spawn, slot, release }) {
    const idle = []; // workers whose last run ended by itself
    const busy = new Set();

    // A worker whose messages go to the run it has at the time.
    function start() {
      const worker = spawn("python.js");
      let handler = () => {};
      worker.listen((m) => handler(m));
      worker.handle = (fn) => {
        handler = fn;
      };
      return worker;
    }

    // One run: request as navegador.py sends it, the program's bytes, its input and the
    // shared buffers its output goes to; its end as run.js tells one.
    async function run(request, program, input, buffers) {
      await slot();
      const worker = idle.pop() || start();
      busy.add(worker);
      let keep = false;
      try {
        return await new Promise((resolve) => {
          let timer = null;
          worker.handle((m) => {
            if (m.started) {
              timer = setTimeout(() => resolve({ limite: "tiempo" }), request.tiempo * 1000);
            } else if (m.end) {
              clearTimeout(timer);
              keep = typeof m.end.estado === "number";
              resolve(m.end);
            }
          });
          worker.post({ path: request.ruta, program, argv: request.argv, input, out: buffers.out,
                        err: buffers.err, cap: request.salida_maxima });
        });
      } finally {
        busy.delete(worker);
        if (keep) {
          worker.handle(() => {});
          idle.push(worker);
        } else worker.terminate();
        release();
      }
    }

    return {
      run,
      close() {
        for (const worker of [...idle, ...busy]) worker.terminate();
        idle.length = 0;
        busy.clear();
      },
    };
  }

  // The standard library's modules the page ships for a learner's program beyond what the
  // checker imports (python_reads.js imports these too): the runner's own, and what an
  // introductory course's programs import.
  const MODULES = ["atexit", "runpy", "shutil", "traceback", "types", "math", "cmath", "random", "string",
                   "re", "time", "datetime", "calendar", "collections", "itertools", "functools", "operator",
                   "decimal", "fractions", "statistics", "textwrap", "copy", "heapq", "bisect", "array",
                   "typing", "dataclasses", "enum", "unicodedata", "locale", "json", "csv"];

  return { PythonRuns, MODULES };
});
