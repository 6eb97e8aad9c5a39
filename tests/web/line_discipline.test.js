// The page's line discipline: what the program reads and what the screen shows for the
// keys typed.  node --test tests/web/
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const path = require("path");
const LineDiscipline = require(path.join(__dirname, "..", "..", "web", "line-discipline.js"));

// Types the keys (one string per key event), then reads until nothing more is ready.
async function session(keys, max = 4096) {
  let screen = "";
  let interrupted = false;
  const discipline = new LineDiscipline({
    echo: (text) => (screen += text),
    interrupt: () => (interrupted = true),
  });
  for (const key of keys) discipline.input(key);
  const reads = [];
  while (discipline.ready.length > 0) {
    const bytes = await discipline.read(max);
    reads.push(bytes === null ? null : Buffer.from(bytes).toString("utf8"));
  }
  return { reads, screen, interrupted };
}

const cases = [
  { name: "typed line", keys: ["1", "2", "\r"], reads: ["12\n"], screen: "12\r\n" },
  { name: "backspace takes a whole UTF-8 character", keys: ["a", "ñ", "\x7f", "o", "\r"],
    reads: ["ao\n"], screen: "añ\b \bo\r\n" },
  { name: "backspace on a wide character erases two columns", keys: ["字", "\x7f", "\r"],
    reads: ["\n"], screen: "字\b\b  \b\b\r\n" },
  { name: "backspace on an empty line does nothing", keys: ["\x7f", "\r"], reads: ["\n"],
    screen: "\r\n" },
  { name: "paste: each line is its own read", keys: ["5\r3\r1\r"],
    reads: ["5\n", "3\n", "1\n"], screen: "5\r\n3\r\n1\r\n" },
  { name: "paste with CRLF ends of line", keys: ["5\r\n3\r\n"], reads: ["5\n", "3\n"],
    screen: "5\r\n3\r\n" },
  { name: "Ctrl-D at the start of a line is the end of input", keys: ["\x04"], reads: [null],
    screen: "" },
  { name: "Ctrl-D after text hands it over without a newline", keys: ["1", "2", "\x04", "\x04"],
    reads: ["12", null], screen: "12" },
  { name: "Ctrl-U erases the line", keys: ["a", "b", "\x15", "c", "\r"], reads: ["c\n"],
    screen: "ab\b \b\b \bc\r\n" },
  { name: "arrow keys and other controls are ignored", keys: ["1", "\x1b[D", "\x1bOA", "\x07", "\r"],
    reads: ["1\n"], screen: "1\r\n" },
  { name: "a tab is echoed and handed over", keys: ["a", "\t", "b", "\r"], reads: ["a\tb\n"],
    screen: "a\tb\r\n" },
  // max: the bytes a read asks for.
  { name: "a read smaller than the line gets the rest on the next read", keys: ["abcdef\r"],
    max: 4, reads: ["abcd", "ef\n"], screen: "abcdef\r\n" },
  { name: "a line as long as the read is read whole, with no empty read after it",
    keys: ["abc\r"], max: 4, reads: ["abc\n"], screen: "abc\r\n" },
];

test("line discipline", async (t) => {
  for (const c of cases) {
    await t.test(c.name, async () => {
      const { reads, screen } = await session(c.keys, c.max);
      assert.deepStrictEqual(reads, c.reads);
      assert.strictEqual(screen, c.screen);
    });
  }
});

test("a read that waits gets the line when Enter comes", async () => {
  const discipline = new LineDiscipline({ echo: () => {}, interrupt: () => {} });
  const pending = discipline.read(100);
  discipline.input("4");
  discipline.input("2");
  discipline.input("\r");
  assert.strictEqual(Buffer.from(await pending).toString(), "42\n");
});

test("Ctrl-C shows ^C, drops what was typed and stops the program", async () => {
  const { reads, screen, interrupted } = await session(["1\r", "2", "\x03"]);
  assert.deepStrictEqual(reads, []);
  assert.strictEqual(screen, "1\r\n2^C");
  assert.ok(interrupted);
});
