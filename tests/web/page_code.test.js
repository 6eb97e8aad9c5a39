// The page's code runs in the browsers it checks for: its scripts (those of its parts,
// its engine and its editor among them) and the terminal's are ES2020 at most, and the
// scripts in index.html (the check, which must run in any browser to say what is
// missing, and the program's early fetch) are ES5.
// node --test tests/web/
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const acorn = require("/usr/share/nodejs/acorn");

const WEB = path.join(__dirname, "..", "..", "web");
const XTERM = path.join(WEB, "node_modules", "@xterm");

function parses(file, ecmaVersion, text = fs.readFileSync(file, "utf8"), sourceType = "script") {
  assert.doesNotThrow(() => acorn.parse(text, { ecmaVersion, sourceType }),
                      `${path.relative(WEB, file)} is not ES${ecmaVersion}`);
}

// Scripts of web/ that run under Node only: the tools beside the page, never in a browser.
const NODE_ONLY = new Set(["run-node.js", "check-node.js", "engine/node-worker.js", "engine/python_reads.js",
                           "engine/clang_reads.mjs"]);

// Every script under web/ but its packages, relative to it.
function scripts(folder = "") {
  return fs.readdirSync(path.join(WEB, folder), { withFileTypes: true }).flatMap((entry) => {
    const relative = path.posix.join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === "node_modules" ? [] : scripts(relative);
    return /\.m?js$/.test(entry.name) ? [relative] : [];
  });
}

test("the page's scripts, its parts', its engine's, its editor's and the terminal's are ES2020", () => {
  const browser = scripts().filter((f) => !NODE_ONLY.has(f));
  for (const folder of ["page", "engine", "editor"]) {
    assert.ok(browser.some((f) => f.startsWith(`${folder}/`)), `no script of web/${folder}/ was read`);
  }
  // ES modules: the .mjs and the editor's sources (esbuild bundles them into editor.js).
  const module = (f) => f.endsWith(".mjs") || f.startsWith("editor/");
  for (const f of browser) parses(path.join(WEB, f), 2020, undefined, module(f) ? "module" : "script");
  for (const file of [path.join(XTERM, "xterm", "lib", "xterm.js"), path.join(XTERM, "addon-fit", "lib", "addon-fit.js")]) {
    parses(file, 2020);
  }
});

test("the scripts in index.html, the check and the program's early fetch, are ES5", () => {
  const file = path.join(WEB, "index.html");
  const scripts = [...fs.readFileSync(file, "utf8").matchAll(/<script>([^]*?)<\/script>/g)];
  assert.strictEqual(scripts.length, 2);
  for (const script of scripts) parses(file, 5, script[1]);
});
