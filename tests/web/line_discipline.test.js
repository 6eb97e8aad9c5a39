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
  { name: "Up with no line before, F1 and other controls are ignored",
    keys: ["1", "\x1bOA", "\x1bOP", "\x07", "\r"], reads: ["1\n"], screen: "1\r\n" },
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

test("a read abandoned as its run ends is never answered; the line typed after stays", async () => {
  const discipline = new LineDiscipline({ echo: () => {}, interrupt: () => {} });
  const pending = discipline.read(100);
  assert.ok(discipline.reading());
  discipline.abandon();
  assert.ok(!discipline.reading());
  discipline.input("7\r");
  // Every callback a resolved read would have run has run before setImmediate's.
  const first = await Promise.race([pending, new Promise((resolve) => setImmediate(() => resolve("unanswered")))]);
  assert.strictEqual(first, "unanswered");
  assert.deepStrictEqual(discipline.ready.map((line) => Buffer.from(line).toString()), ["7\n"]);
});

test("Ctrl-C shows ^C, drops what was typed and stops the program", async () => {
  const { reads, screen, interrupted } = await session(["1\r", "2", "\x03"]);
  assert.deepStrictEqual(reads, []);
  assert.strictEqual(screen, "1\r\n2^C");
  assert.ok(interrupted);
});

// The screen a terminal shows for what is echoed: rows of width columns, with the cursor
// moves, the erasing and the wrapping the discipline uses, as xterm.js does them.
function show(text, width) {
  const rows = [[]];
  let row = 0;
  let column = 0;
  let pending = false; // the row is full: the next character wraps
  const put = (character) => {
    if (pending) {
      row++;
      column = 0;
      pending = false;
    }
    while (rows.length <= row) rows.push([]);
    rows[row][column] = character;
    if (column === width - 1) pending = true;
    else column++;
  };
  for (const key of text.match(/\x1b\[\d*[A-DJ]|[^]/gu)) {
    const csi = /^\x1b\[(\d*)([A-DJ])$/.exec(key);
    if (csi) {
      const n = Number(csi[1] || 1);
      pending = false;
      if (csi[2] === "A") row -= n;
      if (csi[2] === "B") row += n;
      if (csi[2] === "C") column = Math.min(width - 1, column + n);
      if (csi[2] === "D") column = Math.max(0, column - n);
      if (csi[2] === "J") {
        rows[row].length = Math.min(rows[row].length, column);
        rows.length = row + 1;
      }
    } else if (key === "\r") [column, pending] = [0, false];
    else if (key === "\n") row++;
    else if (key === "\b") [column, pending] = [Math.max(0, column - 1), false];
    else if (key === "\t") {
      const to = Math.min((Math.floor(column / 8) + 1) * 8, width - 1);
      for (let c = column; c < to; c++) rows[row][c] = rows[row][c] || " ";
      column = Math.max(column, to);
    } else put(key);
    while (rows.length <= row) rows.push([]);
  }
  return { lines: rows.map((r) => Array.from(r, (c) => c || " ").join("").trimEnd()), row, column };
}

// Edits at the cursor, history and tabs: the line the program gets is the one the screen
// shows (a tab shown as the blanks to its stop), and the cursor is where the next key
// goes, after a prompt and across the rows a long line wraps onto.
const LEFT = "\x1b[D";
const RIGHT = "\x1b[C";
const HOME = "\x1b[H";
const END = "\x1b[F";
const UP = "\x1b[A";
const DOWN = "\x1b[B";
const editing = [
  { name: "Left then a character inserts it before the last", keys: ["ac", LEFT, "b"], line: "abc",
    cursor: 2 },
  { name: "Home and End, in the key forms terminals send", keys: ["bc", "\x1bOH", "a", "\x1b[4~", "d"],
    line: "abcd" },
  { name: "Backspace in the middle takes the character before the cursor",
    keys: ["abxc", LEFT, "\x7f"], line: "abc", cursor: 2 },
  { name: "Delete takes the character under the cursor", keys: ["abxc", LEFT, LEFT, "\x1b[3~"],
    line: "abc", cursor: 2 },
  { name: "Left at the start and Right at the end stay", keys: ["ab", HOME, LEFT, "x", END, RIGHT, "y"],
    line: "xaby" },
  { name: "Tab then Backspace leaves no blanks", keys: ["abc", "\t", "\x7f", "d"], line: "abcd" },
  { name: "a tab inserted before text pushes it to the next stop", keys: ["ab", HOME, "\t"],
    line: "\tab", shown: "      ab", cursor: 1 },
  { name: "Backspace over a tab in the middle", keys: ["a\tb", LEFT, "\x7f"], line: "ab", cursor: 1 },
  { name: "Ctrl-U takes what is before the cursor", keys: ["abcd", LEFT, "\x15"], line: "d", cursor: 0 },
  { name: "Up brings back the last line, Up again the one before", history: ["uno", "dos"],
    keys: [UP, UP], line: "uno" },
  { name: "Down past the newest brings back what was being typed", history: ["uno"],
    keys: ["me", UP, DOWN], line: "me" },
  { name: "a recalled line is edited like a typed one", history: ["12"], keys: [UP, LEFT, "3"],
    line: "132", cursor: 2 },
  { name: "a long line wrapped after a prompt: Home, insert, End", prompt: "Nombre: ", width: 12,
    keys: ["abcdefghij", HOME, "X", END, "Y"], line: "XabcdefghijY" },
  { name: "Backspace at the start of a wrapped row", prompt: "12345: ", width: 10,
    keys: ["abcd", "\x7f", "\x7f"], line: "ab" },
  { name: "a line that fills the row exactly, then Backspace", prompt: "1234: ", width: 10,
    keys: ["abcd", "\x7f", "e"], line: "abce" },
  { name: "Left across a wrapped row's start", prompt: "1234: ", width: 10,
    keys: ["abcdef", LEFT, LEFT, LEFT, "X"], line: "abcXdef", cursor: 4 },
];

test("editing a line: what the program gets is what the screen shows", async (t) => {
  for (const c of editing) {
    await t.test(c.name, async () => {
      const width = c.width || 80;
      const prompt = c.prompt || "> ";
      let screen = prompt;
      const discipline = new LineDiscipline({ echo: (text) => (screen += text), interrupt: () => {},
                                              width: () => width });
      discipline.output(prompt);
      for (const line of c.history || []) {
        discipline.input(line + "\r");
        await discipline.read(4096);
        screen += prompt;
        discipline.output(prompt);
      }
      const earlier = show(screen, width).lines.length - 1;
      for (const key of c.keys) discipline.input(key);
      const shown = show(screen, width);
      const typed = shown.lines.slice(earlier).join("").slice(prompt.length).trimEnd();
      assert.strictEqual(typed, c.shown || c.line.replace(/\t/g, " ".repeat(8)).trimEnd(),
                         `the screen shows ${JSON.stringify(shown.lines)}`);
      const cursor = c.cursor ?? c.line.length;
      const place = [...c.line.slice(0, cursor)].reduce(
        (at, ch) => (ch === "\t" ? (Math.floor(at / 8) + 1) * 8 : at + 1), prompt.length);
      // Just after a row's last column is written the cursor stays on it.
      const full = cursor === c.line.length && place % width === 0;
      assert.deepStrictEqual([shown.row - earlier, shown.column],
                             full ? [place / width - 1, width - 1] : [Math.floor(place / width), place % width],
                             "the cursor is elsewhere");
      discipline.input("\r");
      assert.strictEqual(Buffer.from(await discipline.read(4096)).toString(), c.line + "\n");
      assert.strictEqual(show(screen, width).row, show(screen, width).lines.length - 1,
                         "Enter did not leave the cursor below the whole line");
    });
  }
});

test("the column after what a program writes, as the screen puts it", () => {
  const rows = [
    ["plain text", "abc", 80, 3],
    ["a newline starts again", "abc\ndé", 80, 2],
    ["a tab goes to the next stop", "ab\tc", 80, 9],
    ["a tab never wraps", "abcdefg\t", 8, 7],
    ["a full row waits to wrap", "abcd", 4, 4],
    ["the next character wraps", "abcde", 4, 1],
    ["escape sequences take no column", "\x1b[38;2;1;2;3mab\x1b[0m", 80, 2],
    ["a wide character takes two", "字a", 80, 3],
  ];
  for (const [name, text, width, column] of rows) {
    assert.strictEqual(LineDiscipline.advance(0, text, width), column, name);
  }
});
