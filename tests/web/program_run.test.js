// A learner's compiled program run as «Ejecutar» runs it (web/solution.js's run, with
// web/engine/run.js in a worker of its own under Node's worker_threads): each way of
// crashing told by its signal with the checker's hint, a read that gets less than it
// asked for answered at once, and a module whose memory has no bound (or a larger one
// than a run may have) refused. The programs are small WebAssembly modules written
// here byte by byte, each doing the one thing a C program's library would.
//   node --test tests/web/
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const { spawnSync } = require("child_process");
const { Worker: NodeWorker } = require("worker_threads");

const ROOT = path.join(__dirname, "..", "..");
const WEB = path.join(ROOT, "web");
const LineDiscipline = require(path.join(WEB, "line-discipline.js"));

// The page's Worker, for solution.js: the script run by node-worker.js over web/.
globalThis.Worker = class {
  constructor(url) {
    this.worker = new NodeWorker(path.join(WEB, "engine", "node-worker.js"),
                                 { workerData: { page: WEB, script: path.basename(String(url)) } });
  }
  postMessage(message, transfer) {
    this.worker.postMessage(message, transfer);
  }
  addEventListener(type, listener) {
    this.worker.on(type, (data) => listener({ data }));
  }
  terminate() {
    this.worker.terminate();
  }
};
const { Solution } = require(path.join(WEB, "solution.js"));
const { Motor, pack, unpack } = require(path.join(WEB, "engine", "motor.js"));
const { nodeSpawn } = require(path.join(WEB, "check-node.js"));

// What a compile's answer tells the terminal of a program (its memory, guard, signals
// with their hints, idle time), from the checker itself.
const CHECKER = JSON.parse(spawnSync("/usr/bin/python3", ["-c",
  "import json; from learners import pagina; print(json.dumps(pagina._ejecucion()))"],
{ cwd: ROOT, encoding: "utf8" }).stdout);

// ---- WebAssembly, byte by byte ----
const uleb = (n) => {
  const out = [];
  do {
    let b = n & 0x7f;
    n = Math.floor(n / 128);
    if (n) b |= 0x80;
    out.push(b);
  } while (n);
  return out;
};
const sleb = (n) => {
  const out = [];
  for (;;) {
    const b = n & 0x7f;
    n >>= 7;
    if ((n === 0 && !(b & 0x40)) || (n === -1 && b & 0x40)) return [...out, b];
    out.push(b | 0x80);
  }
};
const name = (s) => [...uleb(s.length), ...Buffer.from(s)];
const vec = (items) => [...uleb(items.length), ...items.flat()];
const section = (id, bytes) => [id, ...uleb(bytes.length), ...bytes];

const I32 = 0x7f;
const FD_READ = 0;
const FD_WRITE = 1;
const PROC_EXIT = 2;
const PROC_RAISE = 3;
const START = 4;
const op = {
  i32: (n) => [0x41, ...sleb(n)],
  load: (address) => [...op.i32(address), 0x28, 2, 0],
  store: (address, value) => [...op.i32(address), ...(typeof value === "number" ? op.i32(value) : value), 0x36, 2, 0],
  call: (f, ...args) => [...args.flatMap((a) => op.i32(a)), 0x10, f],
  drop: [0x1a],
};

// A module importing WASI's fd_read, fd_write, proc_exit and proc_raise, with its own
// memory of one page (at most `maximum` pages, none when null) and _start doing `start`;
// `more` are further functions () -> () (the first is function 5).
function wasm(start, { maximum = 4, more = [] } = {}) {
  const types = [[0x60, ...vec([[I32], [I32], [I32], [I32]]), ...vec([[I32]])],
                 [0x60, ...vec([[I32]]), ...vec([])],
                 [0x60, ...vec([[I32]]), ...vec([[I32]])],
                 [0x60, ...vec([]), ...vec([])]];
  const imports = [["fd_read", 0], ["fd_write", 0], ["proc_exit", 1], ["proc_raise", 2]]
    .map(([call, type]) => [...name("wasi_snapshot_preview1"), ...name(call), 0, type]);
  const bodies = [start, ...more].map((code) => {
    const body = [0, ...code, 0x0b];
    return [...uleb(body.length), ...body];
  });
  const limits = maximum === null ? [0, 1] : [1, 1, ...uleb(maximum)];
  return new Uint8Array([
    0, 0x61, 0x73, 0x6d, 1, 0, 0, 0,
    ...section(1, vec(types)),
    ...section(2, vec(imports)),
    ...section(3, vec(bodies.map(() => [3]))),
    ...section(5, vec([limits])),
    ...section(7, vec([[...name("memory"), 2, 0], [...name("_start"), 0, START]])),
    ...section(10, vec(bodies)),
  ]);
}

const EXIT_0 = op.call(PROC_EXIT, 0);
const IOVS = 256;
const COUNT = 512;
const BUFFER = 1024;

// Reads into `lengths` (one buffer after another) with one fd_read, writes back what it
// got, until a read gets nothing: cat, reading as a C library reads.
function cat(lengths) {
  let at = BUFFER;
  const iovs = lengths.flatMap((length, k) => {
    const set = [...op.store(IOVS + 8 * k, at), ...op.store(IOVS + 8 * k + 4, length)];
    at += length;
    return set;
  });
  return [
    ...iovs,
    0x03, 0x40, // loop
    ...op.call(FD_READ, 0, IOVS, lengths.length, COUNT), ...op.drop,
    ...op.load(COUNT), 0x45, 0x04, 0x40, ...EXIT_0, 0x0b, // if nothing was read: exit(0)
    ...op.store(IOVS, BUFFER), ...op.store(IOVS + 4, op.load(COUNT)),
    ...op.call(FD_WRITE, 1, IOVS, 1, COUNT), ...op.drop,
    0x0c, 0, // again
    0x0b,
  ];
}

const decoder = new TextDecoder();

// Runs the program as «Ejecutar» does, with the terminal's line discipline: each line
// typed when the program waits for one, Ctrl-D after the last. When it waits, all it
// was given must be written back already (`echoed`, false otherwise).
async function execute(bytes, lines = [], program = {}) {
  const discipline = new LineDiscipline({ echo: () => {}, interrupt: () => {} });
  const given = [];
  let written = "";
  let echoed = true;
  const run = Solution.run({ bytes, memory: CHECKER.memoria, guard: 0, signals: CHECKER.senales, idle: 0,
                            ...program }, {
    terminal: true,
    read(max) {
      const answer = discipline.read(max);
      if (discipline.waiting) {
        if (written !== given.join("")) echoed = false;
        if (lines.length > 0 && echoed) {
          given.push(`${lines[0]}\n`);
          discipline.input(`${lines.shift()}\r`);
        } else discipline.input("\x04");
      }
      return answer;
    },
    write(fd, piece) {
      written += decoder.decode(piece, { stream: true });
    },
  });
  const end = await run.done;
  return { end, written, echoed };
}

const said = (number) => {
  const [signal, hint] = CHECKER.senales[number];
  return { signal: number, said: `ha terminado por la señal ${signal} (${hint}).`, mark: `Terminado por la señal ${signal}` };
};

test("a crash in «Ejecutar» is told by its signal, with the checker's hint", async (t) => {
  const rows = [
    ["abort() (unreachable)", [0x00], 6],
    ["an integer division by zero", [...op.i32(1), ...op.i32(0), 0x6d, ...op.drop], 8],
    ["a load outside its memory", [...op.load(-16), ...op.drop], 11],
    ["the stack outgrown", [0x10, 5], 11, { more: [[0x10, 5]] }],
    ["a sanitizer's raise (a null pointer, a division)", [...op.call(PROC_RAISE, 8), ...op.drop], 8],
    ["a write in the guard's bytes, then exit", [...op.store(16, 1), ...EXIT_0], 11, {}, { guard: 1024 }],
  ];
  for (const [what, code, signal, options, program] of rows) {
    await t.test(what, async () => {
      const { end } = await execute(wasm(code, options), [], program);
      assert.deepStrictEqual(end, said(signal));
    });
  }
});

test("a read that gets less than it asked for returns at once, not after the next line", async (t) => {
  const rows = [
    // [the buffers of each fd_read, in bytes]
    [[100]],
    [[100, 100]], // a C library's readv: the caller's buffer, then its own
    [[2, 100]],
    [[3]], // less than a line holds: the rest at the next read
  ];
  for (const [lengths] of rows) {
    await t.test(JSON.stringify(lengths), async () => {
      const { end, written, echoed } = await execute(wasm(cat(lengths)), ["abcdef", "gh"]);
      assert.ok(echoed, `the program waited for another line before writing back ${JSON.stringify(written)}`);
      assert.strictEqual(written, "abcdef\ngh\n");
      assert.strictEqual(end, 0);
    });
  }
});

test("a module whose memory may grow past a run's is refused", async (t) => {
  const page = 65536;
  const allowed = CHECKER.memoria / page;
  const rows = [
    // [its memory's maximum in pages (null: none), refused]
    [null, true],
    [allowed + 1, true],
    [allowed, false],
  ];
  for (const [maximum, refused] of rows) {
    await t.test(String(maximum), async () => {
      const ran = execute(wasm(EXIT_0, { maximum }));
      if (refused) await assert.rejects(ran, /memoria no tiene el límite/);
      else assert.strictEqual((await ran).end, 0);
    });
  }
  await t.test("a run told no limit refuses every module", async () => {
    await assert.rejects(execute(wasm(EXIT_0), [], { memory: undefined }), /memoria/);
  });
  // The checker's runs: one message to the engine, as learners/ejecucion/navegador.py sends
  // it (each program's bytes with its first run), and the series' next ones until all ended.
  await t.test("the checker's runs", async () => {
    const motor = Motor({ spawn: nodeSpawn(WEB), parallel: 2, where: "node" });
    // [its memory's maximum in pages, the run's memory cap, whether it runs]
    const rows = [[null, CHECKER.memoria, false], [allowed + 1, CHECKER.memoria, false], [allowed, undefined, false],
                  [allowed, CHECKER.memoria, true]];
    const peticiones = rows.map(([, memoria], k) => ({
      tipo: "programa", programa: k, bytes: k + 1, memoria, guarda: 0, argv: ["programa"], tiempo: 60, entrada: 0,
      guardar: 64, guardar_errores: 64, salida_maxima: 1 << 20 }));
    const pieces = [new Uint8Array(0), ...rows.map(([maximum]) => wasm(EXIT_0, { maximum }))];
    try {
      const resultados = [];
      let message = pack({ serie: 1, desde: 0, peticiones }, pieces);
      while (resultados.length < peticiones.length) {
        resultados.push(...unpack(await motor.message(message)).header.resultados);
        message = pack({ serie: 1, desde: peticiones.length, peticiones: [] }, []);
      }
      resultados.sort((a, b) => a.indice - b.indice);
      const ends = resultados.map((r) => (r.estado === 0 || /memoria/.test(r.error) ? r.estado === 0 : r));
      assert.deepStrictEqual(ends, rows.map(([, , runs]) => runs));
    } finally {
      motor.close();
    }
  });
});
