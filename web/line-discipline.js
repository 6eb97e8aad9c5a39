// What a terminal does between the keyboard and a program that reads lines: typed
// characters are echoed and kept in the line being edited, at the cursor; Left, Right,
// Home and End move the cursor within that line, Delete and Backspace take back one
// whole character, Up and Down bring back the lines typed before in this run; Enter
// hands the line over with its newline; Ctrl-D hands over what is typed without a
// newline, or at the start of a line is the end of input; Ctrl-C stops the program.
// Lines typed or pasted ahead wait, and each read gets at most one. The screen always
// shows the line the program will get: an edit within it (or after a tab) redraws it
// from the edit on, placed from the column where the line began, which the discipline
// follows from what the program writes (output()).
(function (root, define) {
  if (typeof module === "object" && module.exports) module.exports = define();
  else root.LineDiscipline = define();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  const END_OF_INPUT = null;
  const encoder = new TextEncoder();
  // One key as the terminal sends it: an escape sequence (arrows, function keys) or one
  // character.
  const KEY = /\x1b(?:\[[0-9;?]*[ -/]*[@-~]|O.|.)?|[^]/gsu;
  const ESCAPE_SEQUENCE = /^\x1b/;
  const MOVES = {
    "\x1b[D": "left", "\x1bOD": "left", "\x02": "left",
    "\x1b[C": "right", "\x1bOC": "right", "\x06": "right",
    "\x1b[H": "home", "\x1bOH": "home", "\x1b[1~": "home", "\x1b[7~": "home", "\x01": "home",
    "\x1b[F": "end", "\x1bOF": "end", "\x1b[4~": "end", "\x1b[8~": "end", "\x05": "end",
    "\x1b[A": "up", "\x1bOA": "up", "\x10": "up",
    "\x1b[B": "down", "\x1bOB": "down", "\x0e": "down",
    "\x1b[3~": "delete",
  };
  const TAB_STOP = 8;
  const WIDE = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6\u{1f300}-\u{1faff}\u{20000}-\u{3fffd}]/u;

  // Columns a character takes on the screen, so that erasing it erases all of them.
  function columns(character) {
    if (/\p{M}/u.test(character)) return 0;
    return WIDE.test(character) ? 2 : 1;
  }

  // Where the screen's cursor goes after text written from column (of a row width
  // wide): a column, width itself while the row is full and the next character wraps.
  function advance(column, text, width) {
    for (const key of text.match(KEY) || []) {
      if (key === "\n" || key === "\r") column = 0;
      else if (key === "\b") column = Math.max(0, Math.min(column, width - 1) - 1);
      else if (key === "\t") column = tabbed(Math.min(column, width - 1), width);
      else if (ESCAPE_SEQUENCE.test(key) || key < " ") continue;
      else {
        const w = columns(key);
        if (column + w > width) column = 0;
        column += w;
      }
    }
    return column;
  }

  // A tab goes on to the next tab stop, or to the row's last column: it never wraps.
  const tabbed = (column, width) => Math.min((Math.floor(column / TAB_STOP) + 1) * TAB_STOP,
                                             Math.max(column, width - 1));

  class LineDiscipline {
    // echo(text): shows text on the terminal. interrupt(): Ctrl-C was typed. width(): the
    // terminal's columns (none: one endless row).
    constructor({ echo, interrupt, width = () => Infinity }) {
      this.echo = echo;
      this.interrupt = interrupt;
      this.width = width;
      this.editing = []; // the characters of the line being typed
      this.cursor = 0; // where in editing the next character goes
      this.start = 0; // the screen's column where the line being typed began
      this.column = 0; // the screen's column after the last thing shown, when no line is typed
      this.shown = null; // the screen's cursor while a line is typed: { row, column }
      this.history = []; // the lines handed over in this run
      this.recalled = null; // { index in history, the line typed before Up }
      this.ready = []; // lines handed over and not yet read (bytes), or END_OF_INPUT
      this.waiting = null; // a read that found nothing ready: { max, resolve }
      this.afterCarriageReturn = false;
    }

    // What the program wrote, as the screen shows it: where the next line typed begins.
    output(text) {
      this.column = advance(this.column, text, this.width());
    }

    // Keys as the terminal gives them: one typed character or key, or a whole paste.
    input(data) {
      for (const key of data.match(KEY) || []) {
        // A pasted "\r\n" is one end of line.
        const pair = key === "\n" && this.afterCarriageReturn;
        this.afterCarriageReturn = key === "\r";
        if (pair) continue;
        if (MOVES[key]) this.move(MOVES[key]);
        else if (!ESCAPE_SEQUENCE.test(key)) this.key(key);
      }
    }

    key(character) {
      switch (character) {
        case "\r":
        case "\n":
          this.moveTo(this.editing.length);
          this.echo("\r\n");
          this.column = 0;
          this.handOver(this.editing.join("") + "\n");
          return;
        case "\x7f":
        case "\b":
          this.erase(1);
          return;
        case "\x15": // Ctrl-U: the line before the cursor
          this.erase(this.cursor);
          return;
        case "\x04": // Ctrl-D
          if (this.editing.length === 0) this.handOver(END_OF_INPUT);
          else {
            this.moveTo(this.editing.length);
            this.column = this.places()[this.editing.length] - this.rowOf(this.editing.length) *
              this.width();
            this.handOver(this.editing.join(""));
          }
          return;
        case "\x03": // Ctrl-C
          this.moveTo(this.editing.length);
          this.echo("^C");
          this.editing = [];
          this.cursor = 0;
          this.ready = [];
          this.interrupt();
          return;
        default:
          if (character < " " && character !== "\t") return;
          this.begin();
          this.editing.splice(this.cursor, 0, character);
          this.cursor++;
          if (this.cursor === this.editing.length) {
            this.echo(character);
            this.shown = this.at(this.cursor, true);
          } else this.redraw(this.cursor - 1, this.cursor);
      }
    }

    move(where) {
      const length = this.editing.length;
      if (where === "up" || where === "down") return this.recall(where === "up" ? -1 : 1);
      if (where === "delete") {
        if (this.cursor === length) return;
        this.editing.splice(this.cursor, 1);
        this.redraw(this.cursor, this.cursor);
        return;
      }
      const to = { left: this.cursor - 1, right: this.cursor + 1, home: 0, end: length }[where];
      this.moveTo(Math.max(0, Math.min(length, to)));
    }

    // Up and Down: the lines handed over before, oldest at the top; past the newest, the
    // line that was being typed.
    recall(step) {
      const recalled = this.recalled || { index: this.history.length, typed: this.editing.join("") };
      const index = recalled.index + step;
      if (index < 0 || index > this.history.length) return;
      this.recalled = { index, typed: recalled.typed };
      this.replace(index === this.history.length ? recalled.typed : this.history[index]);
    }

    replace(line) {
      this.begin();
      this.editing = [...line];
      this.redraw(0, this.editing.length, true);
    }

    // The first key of a line: it begins where the screen's cursor is.
    begin() {
      if (this.shown) return;
      this.start = this.column;
      this.shown = this.at(0, true);
    }

    // The screen's column of each place in the line being typed (0 to its length), counted
    // on from the start of the line's first row across the rows it takes.
    places() {
      const width = this.width();
      let at = this.start;
      const places = [at];
      for (const character of this.editing) {
        const row = Math.floor(at / width) * width || 0;
        const column = at - row;
        if (character === "\t") at = row + tabbed(Math.min(column, width - 1), width);
        else {
          const w = columns(character);
          if (column + w > width) at = row + width; // a wide character does not split
          at += w;
        }
        places.push(at);
      }
      return places;
    }

    rowOf(index) {
      const width = this.width();
      return Number.isFinite(width) ? Math.floor(this.places()[index] / width) : 0;
    }

    // Where the screen's cursor is at a place: just written there, a full row keeps it
    // on its last column (the next character wraps).
    at(index, written) {
      const width = this.width();
      const place = this.places()[index];
      if (!Number.isFinite(width)) return { row: 0, column: place };
      const row = Math.floor(place / width);
      if (written && place % width === 0 && place > 0) return { row: row - 1, column: width - 1 };
      return { row, column: Math.min(place - row * width, width - 1) };
    }

    moveTo(index) {
      if (!this.shown) return;
      const to = this.at(index, false);
      const from = this.shown;
      let moves = "";
      if (to.row < from.row) moves += `\x1b[${from.row - to.row}A`;
      if (to.row > from.row) moves += `\x1b[${to.row - from.row}B`;
      if (to.column < from.column) moves += `\x1b[${from.column - to.column}D`;
      if (to.column > from.column) moves += `\x1b[${to.column - from.column}C`;
      if (moves) this.echo(moves);
      this.shown = to;
      this.cursor = index;
    }

    // The line shown again from a place on (what was after it cleared), the cursor then
    // put at another; whole, from its start, with fromStart.
    redraw(from, cursor, fromStart) {
      if (fromStart) {
        this.moveTo(0);
        from = 0;
      } else this.moveTo(from);
      this.echo("\x1b[J" + this.editing.slice(from).join(""));
      this.shown = this.at(this.editing.length, true);
      this.cursor = this.editing.length;
      this.moveTo(cursor);
    }

    // count characters before the cursor taken back: at the end of a row of plain
    // characters by backing over them, else by showing the line again.
    erase(count) {
      count = Math.min(count, this.cursor);
      if (count === 0) return;
      const places = this.places();
      const width = this.width();
      const row = (place) => (Number.isFinite(width) ? Math.floor(place / width) : 0);
      const first = this.cursor - count;
      const plain = this.cursor === this.editing.length &&
        !this.editing.slice(first, this.cursor).includes("\t") &&
        row(places[first]) === row(places[this.cursor]) &&
        !(Number.isFinite(width) && places[this.cursor] % width === 0);
      if (!plain) {
        this.editing.splice(first, count);
        this.redraw(first, first);
        return;
      }
      for (; count > 0; count--) {
        const w = columns(this.editing.splice(--this.cursor, 1)[0]);
        this.echo("\b".repeat(w) + " ".repeat(w) + "\b".repeat(w));
      }
      this.shown = this.at(this.cursor, false);
    }

    handOver(line) {
      if (line !== END_OF_INPUT && line !== "\n" && line.replace(/\n$/, "") !== this.history[this.history.length - 1]) {
        this.history.push(line.replace(/\n$/, ""));
      }
      this.editing = [];
      this.cursor = 0;
      this.shown = null;
      this.recalled = null;
      this.ready.push(line === END_OF_INPUT ? END_OF_INPUT : encoder.encode(line));
      if (this.waiting) {
        const { max, resolve } = this.waiting;
        this.waiting = null;
        resolve(this.take(max));
      }
    }

    // The next line, or as much of it as fits in max bytes (the rest is for the next
    // read); null at end of input.
    take(max) {
      const line = this.ready.shift();
      if (line === END_OF_INPUT || line.length <= max) return line;
      this.ready.unshift(line.subarray(max));
      return line.subarray(0, max);
    }

    // A promise of at most max bytes, or of null at the end of input.
    read(max) {
      if (this.ready.length > 0) return Promise.resolve(this.take(max));
      return new Promise((resolve) => {
        this.waiting = { max, resolve };
      });
    }

    // Whether a read waits for a line to be typed.
    reading() {
      return this.waiting !== null;
    }

    // The run ended: the read that waits, if one does, is never answered.
    abandon() {
      this.waiting = null;
    }
  }

  LineDiscipline.advance = advance;
  return LineDiscipline;
});
