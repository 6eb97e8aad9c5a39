// The engine's coordinator (web/engine/motor.js) with stand-ins for its workers: how a
// compile ends when clang's worker outruns the compile's time, runs out of memory or
// writes a file over the size limit, and that the next compile is answered after each.
//   node --test tests/web/
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const path = require("path");

const { Motor, pack, unpack } = require(path.join(__dirname, "..", "..", "web", "engine", "motor.js"));

// Stand-ins for the workers of `script`: each message posted is given to
// respond(message, tell), whose tell(m) is the worker's answer m, told soon after.
function standIns(script, respond) {
  const spawned = [];
  const spawn = (name) => {
    assert.strictEqual(name, script);
    const listeners = [];
    const worker = {
      terminated: false,
      listen: (fn) => listeners.push(fn),
      terminate() {
        worker.terminated = true;
      },
      post: (message) => respond(message, (m) => setImmediate(() => listeners.forEach((fn) => fn(m)))),
    };
    spawned.push(worker);
    return worker;
  };
  return { spawn, spawned };
}

// Each compile is answered by the next of `answers`, whatever worker it goes to: a
// function of the compile's id giving its answer, or null for one that starts and never
// ends.
function compilers(answers) {
  return standIns("compiler.js", (message, tell) => {
    const answer = answers.shift();
    tell({ id: message.id, started: true });
    if (answer) tell(answer(message.id));
  });
}

const encode = (text) => new TextEncoder().encode(text);

// A message's requests, and every result of its series in its request's order: the
// motor answers each message with what has ended since the last, so the series' next
// messages (with nothing more to run) are sent until every request has ended.
async function everything(motor, bytes) {
  const { header } = unpack(bytes);
  const rows = [];
  const pieces = [];
  let next = bytes;
  while (rows.length < header.peticiones.length) {
    const answer = unpack(await motor.message(next));
    for (const row of answer.header.resultados) {
      const moved = { ...row };
      for (const key of ["salida", "errores"]) moved[key] = pieces.push(answer.pieces[row[key]]) - 1;
      if (row.ficheros) {
        moved.ficheros = {};
        for (const [name, k] of Object.entries(row.ficheros)) moved.ficheros[name] = pieces.push(answer.pieces[k]) - 1;
      }
      rows.push(moved);
    }
    next = pack({ serie: header.serie, desde: header.peticiones.length, peticiones: [] }, []);
  }
  rows.sort((a, b) => a.indice - b.indice);
  return { header: { resultados: rows }, pieces };
}

// A message of compiles as the checker's runner sends it (navegador.py): `seconds` each.
function compiles(seconds) {
  const pieces = [encode(""), encode("int main(void) { return 0; }\n")];
  const peticiones = seconds.map((tiempo) => ({
    tipo: "compilar", argv: ["cc", "a.c", "-o", "salida/programa"], enlazar: [], tiempo,
    guardar: 0, guardar_errores: 1 << 20, salida_maxima: 1 << 22, entrada: 0, ficheros: { "a.c": 1 }, salida: "salida",
    fichero: 16,
  }));
  return pack({ serie: 1, desde: 0, peticiones }, pieces);
}

const built = (bytes) => (id) => ({ id, status: 0, stderr: encode(""), files: { salida: { programa: bytes } } });

test("a compile ends by its limit, and the next one is answered", async (t) => {
  const rows = [
    // [how the first compile's worker answers, what its result says, whether its worker goes]
    [null, { limite: "tiempo" }, true],
    [(id) => ({ id, status: null, stderr: encode("LLVM ERROR: out of memory\n"), memoria: true }),
     { memoria: true, senal: 9 }, false],
    [built(encode("x".repeat(17))), { senal: 25 }, false],
  ];
  for (const [first, wanted, replaced] of rows) {
    await t.test(JSON.stringify(wanted), async () => {
      const { spawn, spawned } = compilers([first, built(encode("wasm"))]);
      const motor = Motor({ spawn, parallel: 1, where: "node" });
      const { header, pieces } = await everything(motor, compiles([0.05, 60]));
      const [ended, next] = header.resultados;
      for (const [key, value] of Object.entries(wanted)) assert.strictEqual(ended[key], value, key);
      assert.strictEqual(ended.estado, undefined);
      assert.strictEqual(next.estado, 0);
      assert.deepStrictEqual(new TextDecoder().decode(pieces[next.ficheros.programa]), "wasm");
      assert.strictEqual(spawned[0].terminated, replaced);
      assert.strictEqual(spawned.length, replaced ? 2 : 1);
      motor.close();
    });
  }
});

// A checked program's runs, as the checker's runner sends them: its bytes with the first.
function runs(seconds) {
  const module = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]); // WebAssembly's smallest module
  const peticiones = seconds.map((tiempo, k) => ({
    tipo: "programa", programa: 0, ...(k === 0 ? { bytes: 1 } : {}), argv: ["programa"], tiempo, memoria: 1 << 20,
    guarda: 0, guardar: 16, guardar_errores: 16, salida_maxima: 1 << 20, entrada: 0,
  }));
  return pack({ serie: 7, desde: 0, peticiones }, [encode(""), module]);
}

test("a run's worker serves the next run, but for one whose run outran its time", async () => {
  // Each run is answered at once but the second, which never ends; one run at a time.
  const modules = [];
  const { spawn, spawned } = standIns("run.js", (message, tell) => {
    modules.push(message.module);
    tell({ started: true });
    if (modules.length !== 2) tell({ end: { estado: 0 } });
  });
  const motor = Motor({ spawn, parallel: 1, where: "node" });
  const { header } = await everything(motor, runs([60, 0.05, 60, 60]));
  assert.deepStrictEqual(header.resultados.map((r) => r.estado ?? r.limite), [0, "tiempo", 0, 0]);
  assert.deepStrictEqual(spawned.map((w) => w.terminated), [true, false]);
  // The program compiled once, its module handed to each run.
  assert.ok(modules[0] instanceof WebAssembly.Module);
  assert.ok(modules.every((m) => m === modules[0]));
  motor.close();
  assert.deepStrictEqual(spawned.map((w) => w.terminated), [true, true]);
});

test("a run's time counts from its program's start, not from its worker's", async () => {
  // A worker that takes longer to start the program than the run's whole time.
  const { spawn } = standIns("run.js", (message, tell) => {
    setTimeout(() => {
      tell({ started: true });
      tell({ end: { estado: 0 } });
    }, 200);
  });
  const motor = Motor({ spawn, parallel: 1, where: "node" });
  const { header } = await everything(motor, runs([0.05]));
  assert.deepStrictEqual(header.resultados.map((r) => r.estado ?? r.limite), [0]);
  motor.close();
});

test("a run's worker that fails ends its run with the error and serves no other", async () => {
  // The first worker fails before its program starts; the next one runs.
  const failures = [];
  const { spawn, spawned } = standIns("run.js", (message, tell) => {
    if (spawned.length === 1) return setImmediate(() => failures.forEach((fn) => fn("sin memoria")));
    tell({ started: true });
    tell({ end: { estado: 0 } });
  });
  const failing = (script) => Object.assign(spawn(script), { failed: (fn) => failures.push(fn) });
  const motor = Motor({ spawn: failing, parallel: 1, where: "node" });
  const { header } = await everything(motor, runs([60, 60]));
  assert.deepStrictEqual(header.resultados.map((r) => r.estado ?? r.error), ["la ejecución falló: sin memoria", 0]);
  assert.deepStrictEqual(spawned.map((w) => w.terminated), [true, false]);
  motor.close();
});

test("runs and compiles share the processors: a compile going leaves one run fewer at once", async () => {
  // Two processors, a compile that never ends and two runs: one run at a time.
  const events = [];
  const compile = compilers([null]);
  const run = standIns("run.js", (message, tell) => {
    events.push("run");
    tell({ started: true });
    setImmediate(() => {
      events.push("end");
      tell({ end: { estado: 0 } });
    });
  });
  const spawn = (script) => (script === "run.js" ? run : compile).spawn(script);
  const motor = Motor({ spawn, parallel: 2, where: "node" });
  const { header, pieces } = unpack(compiles([60]));
  const both = unpack(runs([60, 60]));
  const first = header.peticiones.concat(both.header.peticiones.map((r) => ({ ...r, entrada: 0, bytes: r.bytes && 1 })));
  const pieceOf = [pieces[0], both.pieces[1]];
  await motor.message(pack({ serie: 1, desde: 0, peticiones: first }, pieceOf));
  await motor.message(pack({ serie: 1, desde: first.length, peticiones: [] }, []));
  assert.deepStrictEqual(events, ["run", "end", "run", "end"]);
  motor.close();
});
