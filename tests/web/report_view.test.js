// The check's report on the page: what a column of a failing dialogue is drawn as, the
// typed lines and the first difference cut where the checker's data puts them.
// node --test tests/web/
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const ReportView = require(path.join(__dirname, "..", "..", "web", "report-view.js"));

// A column's parts in short: a typed line in [ ], the first difference in { } (as it
// shows), written text as it is; and what a screen reader is told of the difference.
function drawn(column) {
  const parts = ReportView.parts(column);
  const said = parts.filter((p) => p.difference).map((p) => p.said);
  return [parts.map((p) => (p.typed ? `[${p.text}]` : p.difference ? `{${p.shown}}` : p.text)).join(""), said];
}

const PROMPT = [[false, "Edad: "], [true, "5\n"]];

test("a column's typed lines and its first difference, wherever the difference falls", () => {
  const cases = [
    ["a character inside a line", [...PROMPT, [false, "Tienes 6 años\n"]], 13, 1, "6",
     "Edad: [5\n]Tienes {6} años\n", "primer carácter distinto: «6»"],
    ["the first character after a typed line", [...PROMPT, [false, "Tienes\n"]], 6, 1, "T",
     "Edad: [5\n]{T}ienes\n", "primer carácter distinto: «T»"],
    ["a letter of two bytes", [[false, "año\n"]], 1, 1, "ñ", "a{ñ}o\n", "primer carácter distinto: «ñ»"],
    ["a character past one beyond 16 bits", [[false, "😀 sí\n"]], 3, 1, "í", "😀 s{í}\n",
     "primer carácter distinto: «í»"],
    ["a blank, made visible", [[false, "a b\n"]], 1, 1, "·", "a{·}b\n", "primer carácter distinto: un blanco"],
    ["the end of a line, its newline kept", [[false, "uno\ndos\n"]], 3, 1, "↵",
     "uno{↵\n}dos\n", "primer carácter distinto: el final de la línea"],
    ["the end of the output", [...PROMPT, [false, "Fin\n"]], 10, 0, "[fin]",
     "Edad: [5\n]Fin\n{[fin]}", "primer carácter distinto: el final de la salida"],
    ["the end of an output that ends in a typed line", PROMPT, 6, 0, "[fin]",
     "Edad: [5\n]{[fin]}", "primer carácter distinto: el final de la salida"],
  ];
  for (const [what, piezas, diferencia, largo, marca, shown, said] of cases) {
    assert.deepStrictEqual(drawn({ piezas, diferencia, largo, marca }), [shown, [said]], what);
  }
});

test("a column without a difference is its pieces as they are", () => {
  assert.deepStrictEqual(drawn({ piezas: [...PROMPT, [false, "Tienes 5 años\n"]], diferencia: null }),
                         ["Edad: [5\n]Tienes 5 años\n", []]);
});
