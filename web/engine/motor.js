// The engine's coordinator, on the page's main thread or in Node's: it starts the
// workers (the checker's Pyodide, clang's, one per program run), runs what the checker's
// Python asks for (learners/ejecucion/navegador.py) and hands back the answers through
// shared memory, since the checker's worker waits for them blocked on Atomics.wait.
(function (root, define) {
  if (typeof module === "object" && module.exports) module.exports = define();
  else root.EngineMotor = define();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  const CHUNK = 1 << 20; // bytes of an answer handed over at a time
  const { PythonRuns } = typeof require === "function" ? require("./python-runs.js") : self.EnginePythonRuns;
  const SIGNALS = { SIGABRT: 6, SIGFPE: 8, SIGKILL: 9, SIGSEGV: 11, SIGXFSZ: 25 };

  // A message: a JSON header, the lengths of its pieces added as "trozos", then the pieces.
  function pack(header, pieces) {
    const text = new TextEncoder().encode(JSON.stringify({ ...header, trozos: pieces.map((p) => p.length) }));
    const total = 4 + text.length + pieces.reduce((n, p) => n + p.length, 0);
    const bytes = new Uint8Array(total);
    new DataView(bytes.buffer).setUint32(0, text.length, true);
    bytes.set(text, 4);
    let at = 4 + text.length;
    for (const p of pieces) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  function unpack(bytes) {
    const n = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(0, true);
    const header = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + n)));
    const pieces = [];
    let at = 4 + n;
    for (const length of header.trozos) {
      pieces.push(bytes.slice(at, at + length));
      at += length;
    }
    return { header, pieces };
  }

  // Waits until the Int32 at index 0 is no longer `value`: without blocking this thread.
  function waitChange(ints, value) {
    if (Atomics.load(ints, 0) !== value) return Promise.resolve();
    if (typeof Atomics.waitAsync === "function") {
      const result = Atomics.waitAsync(ints, 0, value);
      return result.async ? result.value.then(() => waitChange(ints, value)) : waitChange(ints, value);
    }
    return new Promise((resolve) => setTimeout(resolve, 1)).then(() => waitChange(ints, value));
  }

  // A run's output as the run worker leaves it in shared memory: standard output's first
  // `keep` bytes and how many were written; standard error's last `keep` bytes (a ring).
  function outputBuffers(keepOut, keepErr) {
    return {
      out: new SharedArrayBuffer(8 + keepOut),
      err: new SharedArrayBuffer(8 + keepErr),
    };
  }

  function readBuffers(buffers) {
    const outHead = new Int32Array(buffers.out, 0, 2);
    const salida = new Uint8Array(buffers.out, 8, Atomics.load(outHead, 0)).slice();
    const errHead = new Int32Array(buffers.err, 0, 2);
    const size = buffers.err.byteLength - 8;
    const written = Atomics.load(errHead, 0);
    const ring = new Uint8Array(buffers.err, 8, size);
    let errores;
    if (written <= size) errores = ring.slice(0, written);
    else {
      const at = written % size;
      errores = new Uint8Array(size);
      errores.set(ring.subarray(at), 0);
      errores.set(ring.subarray(0, at), size - at);
    }
    return { salida, errores, errores_cortados: written > size };
  }

  // spawn(script) gives a worker: {post(message, transfer), listen(fn), terminate()}.
  // base: where the page's files are (a URL on the page, a folder under Node).
  // What the engine may run at once on a machine of `cores` processors and `memory`
  // bytes, within a budget of half its memory (at most BUDGET_MOST): a program's run per
  // processor (each within its own memory cap, navegador.py's MEMORIA), and as many
  // compilers as fit beside the checker (each about COMPILER_MEMORY once loaded, the
  // checker CHECKER_MEMORY), one at least and one per processor at most.
  const COMPILER_MEMORY = 450 * 2 ** 20;
  const CHECKER_MEMORY = 300 * 2 ** 20;
  const BUDGET_MOST = 2 * 2 ** 30;
  function share(cores, memory) {
    const budget = Math.min(memory / 2, BUDGET_MOST);
    const compilers = Math.floor((budget - CHECKER_MEMORY) / COMPILER_MEMORY);
    return { parallel: Math.max(1, cores), compilers: Math.max(1, Math.min(cores, compilers)), budget };
  }

  // compilers: how many compilers may run at once (1 if not said), each a worker of its
  // own (share() says how many fit).
  function Motor({ spawn, parallel, where, onLoadProgress, compilers: compilersAtMost = 1 }) {
    const compilers = []; // {worker, queue, load}: each compiler and the compiles it has left
    let checker = null;
    let checkerReady = null;
    let nextId = 1;
    const pending = new Map();
    let closed = false;
    const series = new Map(); // a series of the checker's messages: {ready, wake, outstanding, programs}
    let active = 0;
    const waiting = [];
    const running = new Set(); // the run workers going
    const idle = []; // run workers whose last run ended by itself, kept for the next run
    let pythons = null; // the workers of a learner's Python runs (python-runs.js), once asked

    // Runs and compiles share the processors: while compiles go, as many fewer runs start
    // (one at least), so that a run's time is not spent waiting for a processor.
    let compiling = 0;
    const room = () => Math.max(1, parallel - compiling);
    function slot() {
      if (active < room()) {
        active++;
        return Promise.resolve();
      }
      return new Promise((resolve) => waiting.push(resolve));
    }
    function wake() {
      while (waiting.length && active < room()) {
        active++;
        waiting.shift()();
      }
    }
    function release() {
      active--;
      wake();
    }

    // A clang worker: started for a compiler of the pool, and again in its place after a
    // compile that outran its time (whose worker was terminated).
    function startWorker() {
      const worker = spawn("compiler.js");
      worker.listen((m) => {
        if (m.progress) {
          // Each compiler tells the files it loads; the tally counts each file once.
          if (onLoadProgress) onLoadProgress(m.progress);
          return;
        }
        const p = pending.get(m.id);
        if (!p) return; // a compile already ended by its time limit
        if (m.started) {
          if (p.started) p.started();
          return;
        }
        pending.delete(m.id);
        p.resolve(m);
      });
      return worker;
    }
    function startCompiler() {
      const compiler = { worker: startWorker(), queue: Promise.resolve(), load: 0 };
      compilers.push(compiler);
      return compiler;
    }

    // The compiler with the fewest compiles queued, a new one while every one is busy
    // and there are fewer than `compilersAtMost`; each runs its compiles one at a time.
    // A compile's time (`seconds`) counts once clang is loaded and has begun; past it, its
    // worker is terminated (a new one takes its place) and the answer is {limite: "tiempo"}.
    function compile(argv, files, seconds) {
      let compiler = compilers.reduce((best, c) => (!best || c.load < best.load ? c : best), null);
      if ((!compiler || compiler.load > 0) && compilers.length < compilersAtMost) compiler = startCompiler();
      compiler.load++;
      const run = () =>
        new Promise((resolve) => {
          const worker = compiler.worker;
          const id = nextId++;
          let timer = null;
          const started = () => {
            timer = setTimeout(() => {
              pending.delete(id);
              worker.terminate();
              compiler.worker = startWorker();
              resolve({ limite: "tiempo" });
            }, seconds * 1000);
          };
          pending.set(id, {
            started: seconds ? started : null,
            resolve: (m) => {
              clearTimeout(timer);
              resolve(m);
            },
          });
          worker.post({ id, argv, files });
        });
      const counted = () => {
        compiling++;
        return run().finally(() => {
          compiling--;
          wake();
        });
      };
      const result = compiler.queue.then(counted);
      compiler.queue = result.then(() => {}, () => {});
      result.then(() => compiler.load--, () => compiler.load--);
      return result;
    }

    // A run worker: one kept from an earlier run, or a new one. Each tells its run's end
    // to whoever holds it now.
    function runWorker() {
      const kept = idle.pop();
      if (kept) return kept;
      const worker = spawn("run.js");
      worker.listen((m) => {
        if (m.started && worker.started) worker.started();
        if (m.end && worker.ended) worker.ended(m.end);
      });
      // One that failed ends its run with the error, and serves no other.
      if (worker.failed) {
        worker.failed((message) => {
          worker.dead = true;
          if (worker.ended) worker.ended({ error: `la ejecución falló: ${message}` });
          else if (idle.includes(worker)) {
            idle.splice(idle.indexOf(worker), 1);
            worker.terminate();
          }
        });
      }
      return worker;
    }

    // One run of a program of the series: its result as navegador.py reads it.
    async function runOne(request, pieces, programs) {
      const buffers = outputBuffers(request.guardar, request.guardar_errores);
      const entrada = pieces[request.entrada];
      let message;
      let program = null;
      if (request.tipo === "python" || request.tipo === "programa") {
        if (typeof request.programa === "string") return { error: request.programa };
        // Its bytes come with its first run of the series (a checked program's compiled
        // once for all its runs).
        if (request.bytes !== undefined) {
          const bytes = pieces[request.bytes];
          programs.set(request.programa, { bytes, module: request.tipo === "programa" ? WebAssembly.compile(bytes) : null });
        }
        program = programs.get(request.programa);
        if (!program) return { error: "no es un programa de esta serie" };
      }
      if (request.tipo === "python") {
        if (!pythons) pythons = PythonRuns({ spawn, slot, release });
        return { ...(await pythons.run(request, program.bytes, entrada, buffers)), ...readBuffers(buffers) };
      }
      if (request.tipo === "programa") {
        let module;
        try {
          module = await program.module;
        } catch (error) {
          return { error: `no es un programa de WebAssembly: ${error.message}` };
        }
        message = { kind: "wasi", module, bytes: program.bytes, memory: request.memoria, guard: request.guarda };
      } else {
        message = { kind: "emscripten", name: request.nombre, environment: request.entorno };
      }
      // Its output cap is the checker's (limites.SALIDA_MAXIMA), sent with each request.
      Object.assign(message, { argv: request.argv, input: entrada, out: buffers.out, err: buffers.err,
                               cap: request.salida_maxima });
      await slot();
      const worker = runWorker();
      running.add(worker);
      let stopped = true;
      try {
        // Its time counts from its program's start ({started} from run.js): the worker's
        // own start and the module's instantiation are the machine's, and took seconds on
        // a busy one.
        const end = await new Promise((resolve) => {
          let timer = null;
          worker.started = () => {
            timer = setTimeout(() => resolve({ limite: "tiempo" }), request.tiempo * 1000);
          };
          worker.ended = (end) => {
            clearTimeout(timer);
            stopped = false;
            resolve(end);
          };
          worker.post(message);
        });
        return { ...end, ...readBuffers(buffers) };
      } finally {
        // A worker whose run outran its time is ended; one whose run ended serves the next.
        worker.started = worker.ended = null;
        running.delete(worker);
        if (stopped || closed || worker.dead) worker.terminate();
        else idle.push(worker);
        release();
      }
    }

    async function runRequest(request, pieces, programs) {
      if (request.tipo === "compilar") {
        const files = {};
        for (const [name, index] of Object.entries(request.ficheros)) files[name] = pieces[index];
        files[request.salida] = {};
        const argv = ["clang", ...request.argv.slice(1), ...request.enlazar];
        const m = await compile(argv, files, request.tiempo);
        const salida = new Uint8Array(0);
        if (m.limite) return { limite: m.limite, salida, errores: salida };
        // Its memory, as a system's cgroup ends a run that outgrows it.
        if (m.memoria) return { memoria: true, senal: SIGNALS.SIGKILL, salida, errores: m.stderr };
        const written = (m.files && m.files[request.salida]) || {};
        const ficheros = {};
        for (const [name, bytes] of Object.entries(written)) if (bytes instanceof Uint8Array) ficheros[name] = bytes;
        // A file larger than a run may write, as the system's limit ends the one writing it.
        if (request.fichero && Object.values(ficheros).some((b) => b.length > request.fichero)) {
          return { senal: SIGNALS.SIGXFSZ, salida, errores: m.stderr };
        }
        return { estado: m.status, salida, errores: m.stderr, ficheros, error: m.error };
      }
      return runOne(request, pieces, programs);
    }

    // A message of a series from the checker's Python: its requests started (at most
    // `parallel` runs at once), and its answer once one at least of the series' runs has
    // ended since the last answer: each result with its request's number in the series.
    async function message(bytes) {
      const { header, pieces } = unpack(bytes);
      let serie = series.get(header.serie);
      if (!serie) {
        // The checker runs one series at a time: the earlier ones, their programs and
        // modules, are let go.
        series.clear();
        serie = { ready: [], wake: null, outstanding: 0, programs: new Map() };
        series.set(header.serie, serie);
      }
      header.peticiones.forEach((r, k) => {
        serie.outstanding++;
        runRequest(r, pieces, serie.programs)
          .catch((error) => ({ error: String((error && error.message) || error) }))
          .then((result) => {
            serie.ready.push([header.desde + k, result]);
            if (serie.wake) serie.wake();
          });
      });
      if (!serie.ready.length) {
        if (!serie.outstanding) throw new Error("a message of a series that has nothing to run");
        await new Promise((resolve) => (serie.wake = resolve));
        serie.wake = null;
      }
      const ended = serie.ready.splice(0);
      serie.outstanding -= ended.length;
      const out = [];
      const piece = (b) => (out.push(b || new Uint8Array(0)), out.length - 1);
      const resultados = ended.map(([indice, r]) => {
        const row = { indice, estado: r.estado, senal: r.senal, limite: r.limite, error: r.error, memoria: r.memoria };
        row.errores_cortados = Boolean(r.errores_cortados);
        row.salida = piece(r.salida);
        row.errores = piece(r.errores);
        if (r.ficheros) {
          row.ficheros = {};
          for (const [name, b] of Object.entries(r.ficheros)) row.ficheros[name] = piece(b);
        }
        return row;
      });
      return pack({ resultados }, out);
    }

    // The answer handed over a chunk at a time: [state, length, total] and the chunk.
    async function answer(channel, bytes) {
      const ints = new Int32Array(channel.control);
      const data = new Uint8Array(channel.data);
      let at = 0;
      do {
        await waitChange(ints, 1);
        const piece = bytes.subarray(at, at + data.length);
        data.set(piece);
        ints[1] = piece.length;
        ints[2] = bytes.length;
        at += piece.length;
        Atomics.store(ints, 0, 1);
        Atomics.notify(ints, 0);
      } while (at < bytes.length);
    }

    // fromMemory: a class's checker, started from the memory the page keeps of it
    // (checker.js), when it is not started yet.
    function startChecker(fromMemory) {
      if (checkerReady) return checkerReady;
      checker = spawn("checker.js");
      checkerReady = new Promise((resolve, reject) => {
        checker.listen((m) => {
          if (m.progress) {
            if (onLoadProgress) onLoadProgress(m.progress);
          } else if (m.ready) resolve();
          else if (m.failed) reject(new Error(m.failed));
          else if (m.batch) {
            message(m.batch).then(
              (bytes) => answer(m.channel, bytes),
              (error) => answer(m.channel, pack({ fallo: String(error) }, [])),
            );
          } else if (m.avance !== undefined) {
            const p = pending.get(m.id);
            if (p && p.onProgress) p.onProgress(m.avance);
          } else {
            const p = pending.get(m.id);
            pending.delete(m.id);
            p.resolve(m);
          }
        });
        checker.post({ init: true, where, memory: Boolean(fromMemory) });
      });
      return checkerReady;
    }

    // Something for the checker's Python: `call` is "comprobar" (argv of `ejercicios`),
    // "clase" (the same, for the teacher's page, its progress line told to onProgress)
    // or "compilar"; files are written into its file system first, cwd its folder.
    async function ask(call, fields, onProgress) {
      // A class's compiles come all at once: every compiler loads while the checker does.
      if (call === "clase") while (compilers.length < compilersAtMost) startCompiler().worker.post({ warm: true });
      await startChecker(call === "clase");
      return new Promise((resolve) => {
        const id = nextId++;
        pending.set(id, { resolve, onProgress });
        checker.post({ id, call, ...fields });
      });
    }

    return {
      ask,
      message, // a message's bytes (as the checker's runner packs it), its answer's bytes
      ready: () => startChecker(false),

      // Every worker ended, runs included; what was asked and not answered is answered
      // {detenido: true}. The motor is not used again.
      close() {
        closed = true;
        for (const c of compilers) c.worker.terminate();
        for (const worker of idle.splice(0)) worker.terminate();
        if (checker) checker.terminate();
        for (const worker of running) worker.terminate();
        if (pythons) pythons.close();
        for (const p of pending.values()) p.resolve({ detenido: true });
        pending.clear();
      },
    };
  }

  return { Motor, share, pack, unpack, waitChange, outputBuffers, readBuffers, SIGNALS, CHUNK };
});
