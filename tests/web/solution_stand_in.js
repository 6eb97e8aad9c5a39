// A stand-in for window.Solution (the engine behind «Mi solución»), for the browser
// test: it records each call in window.standIn.calls and answers as the engine would.
//   compile   a source holding "ERROR" gets an error on the line that holds it; one
//             holding "AVISO" compiles with a warning there; progress is reported first
//   run       writes a greeting, reads a line, writes it back, ends with status 0; stop()
//             is recorded
//   check     the report's text ends with its verdict line, a long line above it; for a
//             source holding "DIALOGO", with a failing dialogue to draw, as the
//             checker's data has it (learners/pagina.py, `dialogos`); the text is kept
//             in window.standIn.text
// window.standIn.unsupported, when set before the page starts, is what supported() says.
// Loaded with page.evaluateOnNewDocument: it runs before the page's own code, and the
// page's own engine cannot take its place.
(() => {
  const calls = [];
  const standIn = { calls, unsupported: null };
  window.standIn = standIn;
  const encode = (text) => new TextEncoder().encode(text);
  const decode = (bytes) => new TextDecoder().decode(bytes);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const lineOf = (source, word) => source.split("\n").findIndex((l) => l.includes(word)) + 1;

  // A failing dialogue of multiples: the last product, 70, written as 60; a long line
  // after it, which a phone wraps.
  const asked = "Indica el número de la tabla: ";
  const prompt = (k) => [[false, asked], [true, `${k}\n`]];
  const products = (last) => [1, 2, 3, 4, 5, 6, 7, 8, 9].map((k) => `7 * ${k} = ${7 * k}\n`).join("") +
                             `7 * 10 = ${last}\n${"una línea larga ".repeat(12)}\n`;
  const DIALOGUE = {
    titulo: "siete (ejercicio): la salida es distinta en la línea 11", nombre: "siete",
    iguales: ["ocho (ejercicio)"], args: [], parada: [],
    pista: "Los números no son los esperados: ¿multiplicas hasta 10?", avisos: [], otra: false,
    esperada: { piezas: [...prompt(7), [false, products(70)]], linea: 1, antes: false, despues: false,
                diferencia: asked.length + products(70).indexOf("70"), largo: 1, marca: "7" },
    escrita: { piezas: [...prompt(7), [false, products(60)]], linea: 1, antes: false, despues: false,
               diferencia: asked.length + products(70).indexOf("70"), largo: 1, marca: "6" },
  };

  const solution = {
    supported: () => standIn.unsupported,
    async compile(source, { onProgress } = {}) {
      calls.push({ call: "compile", source });
      if (onProgress) onProgress(5e6, 20e6);
      await sleep(300);
      if (onProgress) onProgress(20e6, 20e6);
      const error = lineOf(source, "ERROR");
      if (error) {
        return { compiled: false, program: null, errors: [`a.c:${error}:5: error: ERROR`],
                 diagnostics: [{ kind: "error", line: error, column: 5, message: "no se conoce «ERROR»",
                                 hint: "¿falta declararla?" }] };
      }
      const warning = lineOf(source, "AVISO");
      return { compiled: true, program: { source }, errors: [],
               diagnostics: warning ? [{ kind: "warning", line: warning, column: 1,
                                         message: "variable sin usar", hint: "" }] : [] };
    },
    run(program, options) {
      calls.push({ call: "run", name: options.name, args: options.args, terminal: options.terminal });
      let stopped = false;
      const done = (async () => {
        await options.write(1, encode("Hola desde tu programa. Escribe algo: "));
        let line = "";
        while (!line.endsWith("\n")) {
          const piece = await options.read(64);
          if (piece === null || stopped) break;
          line += decode(piece);
        }
        await options.write(1, encode(`Has escrito: ${line.trim()}\n`));
        return 0;
      })();
      return { done, stop: () => { stopped = true; calls.push({ call: "stop" }); } };
    },
    async check(programName, source, options = {}) {
      calls.push({ call: "check", programName, source, all: options.all, random: options.random,
                   seed: options.seed });
      if (options.onProgress) options.onProgress(1e6, 2e6);
      await sleep(100);
      standIn.text = `Caso siete: la salida no es la esperada\n  esperaba «70»\n` +
                     `  escribe «${"7 x 10 = 70, ".repeat(12)}»\n\n` +
                     `${programName}: falla 1 de 3 diálogos.\n`;
      return { status: 1, json: {}, text: standIn.text,
               dialogues: source.includes("DIALOGO") ? [DIALOGUE] : [] };
    },
    ready: () => Promise.resolve(true),
  };
  // The page's own engine (web/solution.js, in the page's script) sets window.Solution
  // as it starts: this one stays in its place.
  Object.defineProperty(window, "Solution", { get: () => solution, set: () => {}, configurable: true });
})();
