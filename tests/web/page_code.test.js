// The page's code runs in the browsers it checks for: its scripts and the terminal's
// are ES2020 at most, and the scripts in index.html (the check, which must run in any
// browser to say what is missing, and the program's early fetch) are ES5.
// node --test tests/web/
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const acorn = require("/usr/share/nodejs/acorn");

const WEB = path.join(__dirname, "..", "..", "web");
const XTERM = path.join(WEB, "node_modules", "@xterm");

function parses(file, ecmaVersion, text = fs.readFileSync(file, "utf8")) {
  assert.doesNotThrow(() => acorn.parse(text, { ecmaVersion, sourceType: "script" }),
                      `${path.relative(WEB, file)} is not ES${ecmaVersion}`);
}

test("the page's scripts and the terminal's are ES2020", () => {
  const browser = (f) => f.endsWith(".js") && f !== "run-node.js"; // that one runs under Node
  const files = fs.readdirSync(WEB).filter(browser).map((f) => path.join(WEB, f));
  files.push(path.join(XTERM, "xterm", "lib", "xterm.js"), path.join(XTERM, "addon-fit", "lib", "addon-fit.js"));
  for (const file of files) parses(file, 2020);
});

test("the scripts in index.html, the check and the program's early fetch, are ES5", () => {
  const file = path.join(WEB, "index.html");
  const scripts = [...fs.readFileSync(file, "utf8").matchAll(/<script>([^]*?)<\/script>/g)];
  assert.strictEqual(scripts.length, 2);
  for (const script of scripts) parses(file, 5, script[1]);
});
