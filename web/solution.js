// A learner's own C or Python on the page: compiled (C), run in the terminal and checked
// as `ejercicios comprobar` checks it. This is the facade the page codes against
// (window.Solution); the engine behind it (engine/motor.js and its workers: clang,
// Pyodide with the learners' checker, one worker per run, a Pyodide of its own for each
// Python run's) is loaded when first asked for. A call's `language` option is one of
// `languages` ("C" unless said).
(function (root) {
  "use strict";

  const ENGINE = "engine/";
  const SOURCE = "/trabajo";
  let motor = null;
  let loaded = false;
  const progressListeners = new Set();

  function supported() {
    if (typeof WebAssembly !== "object") {
      return "Este navegador no ejecuta WebAssembly: usa uno actual (Firefox, Chrome, Edge o Safari) o comprueba tu programa con «ejercicios comprobar» en tu ordenador.";
    }
    if (typeof SharedArrayBuffer !== "function" || !root.crossOriginIsolated) {
      return "Esta página no tiene aquí memoria compartida (le falta el aislamiento entre orígenes), que necesita para compilar y comprobar tu programa: ábrela desde su dirección propia o comprueba tu programa con «ejercicios comprobar» en tu ordenador.";
    }
    if (root.navigator && root.navigator.deviceMemory && root.navigator.deviceMemory < 2) {
      return "Este dispositivo tiene poca memoria para el compilador y el comprobador (necesitan unos 1 GiB): comprueba tu programa en un ordenador, con la página o con «ejercicios comprobar».";
    }
    return null;
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`no se pudo cargar ${src}`));
      document.head.appendChild(script);
    });
  }

  // The workers a browser must start as modules (Pyodide's), by the name of the script
  // that starts them there.
  const MODULES = { "checker.js": "checker-module.mjs", "python.js": "python-module.mjs" };
  // Each language's source file's extension, as the checker tells it.
  const EXTENSIONS = { C: ".c", Python: ".py" };
  const extension = (options) => EXTENSIONS[(options && options.language) || "C"] || ".c";

  function spawn(script) {
    const worker = MODULES[script] ? new Worker(ENGINE + MODULES[script], { type: "module" })
                                   : new Worker(ENGINE + script);
    return {
      post: (message, transfer) => worker.postMessage(message, transfer || []),
      listen: (fn) => worker.addEventListener("message", (event) => fn(event.data)),
      // A worker that failed (its script not loaded, an error it did not catch) says so
      // once, with the error's message.
      failed: (fn) => worker.addEventListener("error", (event) => {
        event.preventDefault();
        fn(event.message || "el trabajador de la página ha fallado");
      }),
      terminate: () => worker.terminate(),
    };
  }

  // The engine's loading in the bytes that come over the network: each file's bytes as
  // its worker receives them, scaled to its compressed copy's (engine/sizes.json, the
  // copy the server sends as the response says, or as it sent sizes.json), whole once
  // it is there; of all the files the engine loads, told to `tell(received, total)`.
  let sizesJson = null;
  function loading(tell) {
    if (!sizesJson) {
      sizesJson = fetch(ENGINE + "sizes.json").then((r) =>
        r.json().then((json) => [json, r.headers.get("Content-Encoding") || ""]));
    }
    return sizesJson.then(([sizes, encoding]) => {
      const got = new Map();
      const weight = (file, sent) => sizes[file][sent] || sizes[file][""];
      const total = Object.keys(sizes).reduce((n, file) => n + weight(file, encoding), 0);
      tell(0, total);
      return ({ file, received, encoding: sent, done }) => {
        if (!sizes[file]) return;
        const whole = weight(file, sent || encoding);
        const part = done ? whole : Math.min(whole, Math.round((received * whole) / sizes[file][""]));
        got.set(file, Math.max(got.get(file) || 0, part));
        tell([...got.values()].reduce((n, b) => n + b, 0), total);
      };
    }).catch(() => () => {}); // no sizes: no figures
  }

  let motorCode = null;
  // A motor of the page's own engine, its loading told to tell(received, total).
  function newMotor(tell) {
    const why = supported();
    if (why) return Promise.reject(new Error(why));
    if (!motorCode) motorCode = loadScript(ENGINE + "python-runs.js").then(() => loadScript(ENGINE + "motor.js"));
    return loading(tell).then((told) => motorCode.then(() => {
      told({ file: "engine/motor.js", done: true });
      return root.EngineMotor.Motor({ spawn, ...machine(), where: "navegador", onLoadProgress: told });
    }));
  }

  // What the engine may run at once here (EngineMotor.share): the browser tells its
  // processors and, where it can, its memory in GB (rounded down, at most 8); a laptop's
  // 4 GB when it does not. Once motor.js is loaded.
  function machine() {
    const n = root.navigator || {};
    return root.EngineMotor.share(Math.max(1, n.hardwareConcurrency || 2), (n.deviceMemory || 4) * 2 ** 30);
  }

  let loadingState = null; // [received, total] of the page's own motor
  function engine() {
    if (!motor) {
      const why = supported();
      if (why) return Promise.reject(new Error(why));
      motor = newMotor((received, total) => {
        loadingState = [received, total];
        progressListeners.forEach((fn) => fn(received, total));
      });
    }
    return motor;
  }

  // A call to the checker's Python, telling the engine's loading to onProgress meanwhile
  // (at once where it has got to, then as it goes on).
  async function ask(call, fields, onProgress) {
    if (onProgress && loadingState) onProgress(...loadingState);
    const m = await engine();
    if (onProgress) progressListeners.add(onProgress);
    if (onProgress && loadingState) onProgress(...loadingState);
    try {
      const answer = await m.ask(call, fields);
      loaded = true;
      return answer;
    } finally {
      if (onProgress) progressListeners.delete(onProgress);
    }
  }

  const encode = (text) => (typeof text === "string" ? new TextEncoder().encode(text) : text);

  // C or Python, not C++: the page's clang cannot link C++'s library (its exceptions are
  // not there). A Python source is made ready as the checker makes it (nothing compiled:
  // it is run as it is, in a Pyodide of its own).
  async function compile(source, options) {
    const name = `${SOURCE}/programa${extension(options)}`;
    const answer = await ask("compilar", { argv: [name], cwd: SOURCE, files: { [name]: encode(source) } },
      options && options.onProgress);
    if (answer.estado === 2 && answer.errores) throw new Error(answer.errores);
    if (extension(options) === ".py") {
      const errors = answer.errores || [];
      return { compiled: errors.length === 0, errors, warnings: [], diagnostics: [],
               program: errors.length ? null : { python: encode(source), idle: answer.inactivo } };
    }
    return {
      compiled: Boolean(answer.compila),
      program: answer.compila ? { bytes: answer.programa, memory: answer.memoria, guard: answer.guarda,
                                  signals: answer.senales, idle: answer.inactivo } : null,
      errors: answer.errores || [],
      warnings: answer.avisos || [],
      diagnostics: answer.diagnosticos || [],
    };
  }

  // How a learner's run ended otherwise than by exiting, as the page tells it: what is
  // said after «Tu programa» and the terminal's short mark. The signals' names and hints
  // and the idle time are the checker's (learners/ejecucion/limites.py, through the
  // compile's answer).
  function signalEnd(program, number) {
    const [name, hint] = (program.signals || {})[number] || [`${number}`, null];
    return { signal: number, said: `ha terminado por la señal ${name}` + (hint ? ` (${hint}).` : "."),
             mark: `Terminado por la señal ${name}` };
  }
  function idleEnd(program) {
    const seconds = String(program.idle).replace(".", ",");
    return { idle: program.idle,
             said: `lleva ${seconds} s sin leer ni escribir y se ha detenido: ¿repite un bucle sin fin?`,
             mark: `Detenido tras ${seconds} s sin leer ni escribir` };
  }

  // A compiled program in a worker of its own, driven as runProgram drives a reference
  // program: read(max) a promise of bytes (null at the end), write(fd, bytes) maybe a
  // promise (the program waits while too much is still to be shown). done: the exit
  // status, or {signal, said, mark}, {idle, said, mark} (it neither read nor wrote for
  // program.idle seconds of its own time, not counting its waits for what is typed, for
  // the screen or in a sleep, and was stopped) or {stopped}; rejected with the error
  // that kept it from running.
  function run(program, options) {
    const worker = spawn(program.python ? "python.js" : "run.js");
    const stdin = new SharedArrayBuffer(8 + 65536);
    const writes = new SharedArrayBuffer(4);
    const activity = new SharedArrayBuffer(8);
    const ints = new Int32Array(stdin, 0, 2);
    const pending = new Int32Array(writes);
    let finish;
    let fail;
    const done = new Promise((resolve, reject) => {
      finish = resolve;
      fail = reject;
    });
    // Its own time without a read or a write, looked at every tenth of a second (a
    // Python program's from its start, once its worker's Pyodide has loaded).
    const seen = new Int32Array(activity);
    let quiet = 0;
    let calls = -1;
    let before = performance.now();
    let started = !program.python;
    const watch = program.idle ? setInterval(() => {
      const now = performance.now();
      if (!started) {
        before = now;
        return;
      }
      const made = Atomics.load(seen, 1);
      if (Atomics.load(seen, 0) || made !== calls) quiet = 0;
      else quiet += now - before;
      calls = made;
      before = now;
      if (quiet >= program.idle * 1000) end(idleEnd(program));
    }, 100) : null;
    function end(how, error) {
      clearInterval(watch);
      worker.terminate();
      if (error) fail(error);
      else finish(how);
    }
    worker.failed((message) => end(null, new Error(message)));
    worker.listen((m) => {
      if (m.started) started = true;
      else if (m.read) {
        Promise.resolve(options.read(m.read)).then(
          (bytes) => {
            if (bytes) new Uint8Array(stdin, 8).set(bytes.subarray(0, m.read));
            ints[1] = bytes ? Math.min(bytes.length, m.read) : -1;
            Atomics.store(ints, 0, 1);
            Atomics.notify(ints, 0);
          },
          () => {
            ints[1] = -1;
            Atomics.store(ints, 0, 1);
            Atomics.notify(ints, 0);
          },
        );
      } else if (m.write) {
        Promise.resolve(options.write(m.write, m.bytes)).then(() => {
          Atomics.sub(pending, 0, m.bytes.length);
          Atomics.notify(pending, 0);
        });
      } else if (m.end) {
        const e = m.end;
        if (typeof e.estado === "number") end(e.estado);
        else if (e.senal) end(signalEnd(program, e.senal));
        else end(null, new Error(e.error || e.limite));
      }
    });
    const argv = [options.name || "programa", ...(options.args || [])];
    const streams = { argv, terminal: Boolean(options.terminal), stdin, writes, activity };
    // A Python source runs as `python3 NAME.py` runs it, its traceback naming that file.
    if (program.python) worker.post({ source: program.python, path: `${SOURCE}/${argv[0]}.py`, ...streams });
    else worker.post({ kind: "wasi", module: null, bytes: program.bytes, memory: program.memory, guard: program.guard,
                       ...streams });
    return {
      stop: () => end({ stopped: true }),
      done,
    };
  }

  // `ejercicios comprobar PROGRAMA PROGRAMA.c` on the page: the report's text as the
  // command prints it (its first line is the page's isolation), its JSON lines and the
  // failing dialogues it explains, as data.
  async function check(programName, source, options) {
    const o = options || {};
    const name = `${SOURCE}/${programName}${extension(o)}`;
    const words = ["comprobar", programName, `${programName}${extension(o)}`];
    if (o.all) words.push("--todo");
    if (o.random) words.push("--aleatorio", String(o.random));
    if (o.seed !== undefined && o.seed !== null) words.push("--semilla", String(o.seed));
    const files = { [name]: encode(source) };
    const text = await ask("comprobar", { argv: words, cwd: SOURCE, files }, o.onProgress);
    const json = await ask("comprobar", { argv: [...words, "--json"], cwd: SOURCE, files });
    return {
      status: text.estado,
      text: text.salida + text.errores,
      json: json.salida.split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l)),
      dialogues: text.dialogos || [], // each failing dialogue the text explains, to draw (report-view.js)
    };
  }

  // Whether the compiler and the checker are loaded and kept by the page's service
  // worker, every file of them (engine/files.json), so that they work offline: it is
  // asked to keep them, and each is looked for in its caches.
  async function ready() {
    if (!loaded) return false;
    await (await engine()).ready();
    const sw = root.navigator && root.navigator.serviceWorker;
    if (!sw || !root.caches) return false;
    const files = await (await fetch(ENGINE + "files.json")).json();
    const worker = await sw.ready;
    worker.active.postMessage({ keep: files });
    for (let wait = 0; wait < 240; wait++) {
      const kept = await Promise.all(files.map((file) => root.caches.match(file, { ignoreSearch: true })));
      if (kept.every(Boolean)) return true;
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    return false;
  }

  // newMotor: a motor of its own for the teacher's page, whose close() stops a class;
  // machine: what it runs at once.
  root.Solution = { supported, compile, run, check, ready, newMotor, machine, languages: Object.keys(EXTENSIONS) };
})(typeof self !== "undefined" ? self : this);
