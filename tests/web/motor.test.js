// The engine's coordinator (web/engine/motor.js) with stand-ins for its workers: how a
// compile ends when clang's worker outruns the compile's time, runs out of memory or
// writes a file over the size limit, and that the next compile is answered after each.
//   node --test tests/web/
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const path = require("path");

const { Motor, pack, unpack } = require(path.join(__dirname, "..", "..", "web", "engine", "motor.js"));

// Each compile is answered by the next of `answers`, whatever worker it goes to: a
// function of the compile's id giving its answer, or null for one that starts and never
// ends.
function standIns(answers) {
  const spawned = [];
  const spawn = (script) => {
    assert.strictEqual(script, "compiler.js");
    const listeners = [];
    const worker = {
      terminated: false,
      listen: (fn) => listeners.push(fn),
      terminate() {
        worker.terminated = true;
      },
      post(message) {
        const tell = (m) => setImmediate(() => listeners.forEach((fn) => fn(m)));
        const answer = answers.shift();
        tell({ id: message.id, started: true });
        if (answer) tell(answer(message.id));
      },
    };
    spawned.push(worker);
    return worker;
  };
  return { spawn, spawned };
}

const encode = (text) => new TextEncoder().encode(text);

// A batch of compiles as the checker's runner sends it (navegador.py): `seconds` each.
function compiles(seconds) {
  const pieces = [encode(""), encode("int main(void) { return 0; }\n")];
  const peticiones = seconds.map((tiempo) => ({
    tipo: "compilar", argv: ["cc", "a.c", "-o", "salida/programa"], enlazar: [], tiempo,
    guardar: 0, guardar_errores: 1 << 20, salida_maxima: 1 << 22, entrada: 0, ficheros: { "a.c": 1 }, salida: "salida",
    fichero: 16,
  }));
  return pack({ peticiones }, pieces);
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
      const { spawn, spawned } = standIns([first, built(encode("wasm"))]);
      const motor = Motor({ spawn, parallel: 1, where: "node" });
      const { header, pieces } = unpack(await motor.batch(compiles([0.05, 60])));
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
