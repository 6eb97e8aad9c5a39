// What a terminal does between the keyboard and a program that reads lines: typed
// characters are echoed and kept in the line being edited; Backspace takes back one
// whole character; Enter hands the line over with its newline; Ctrl-D hands over what
// is typed without a newline, or at the start of a line is the end of input; Ctrl-C
// stops the program. Lines typed or pasted ahead wait, and each read gets at most one.
(function (root, define) {
  if (typeof module === "object" && module.exports) module.exports = define();
  else root.LineDiscipline = define();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  const END_OF_INPUT = null;
  const encoder = new TextEncoder();
  // Keys that send escape sequences (arrows, function keys) edit nothing here.
  const ESCAPE_SEQUENCE = /\x1b(?:\[[0-9;?]*[ -\/]*[@-~]|O.|.)?/gs;
  const WIDE = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6\u{1f300}-\u{1faff}\u{20000}-\u{3fffd}]/u;

  // Columns a character takes on the screen, so that erasing it erases all of them.
  function columns(character) {
    if (/\p{M}/u.test(character)) return 0;
    return WIDE.test(character) ? 2 : 1;
  }

  class LineDiscipline {
    // echo(text): shows text on the terminal. interrupt(): Ctrl-C was typed.
    constructor({ echo, interrupt }) {
      this.echo = echo;
      this.interrupt = interrupt;
      this.editing = []; // the characters of the line being typed
      this.ready = []; // lines handed over and not yet read (bytes), or END_OF_INPUT
      this.waiting = null; // a read that found nothing ready: { max, resolve }
      this.afterCarriageReturn = false;
    }

    // Keys as the terminal gives them: one typed character, or a whole paste.
    input(data) {
      for (const character of data.replace(ESCAPE_SEQUENCE, "")) {
        // A pasted "\r\n" is one end of line.
        const pair = character === "\n" && this.afterCarriageReturn;
        this.afterCarriageReturn = character === "\r";
        if (pair) continue;
        this.key(character);
      }
    }

    key(character) {
      switch (character) {
        case "\r":
        case "\n":
          this.echo("\r\n");
          this.handOver(this.editing.join("") + "\n");
          return;
        case "\x7f":
        case "\b":
          this.erase(1);
          return;
        case "\x15": // Ctrl-U: the whole line
          this.erase(this.editing.length);
          return;
        case "\x04": // Ctrl-D
          if (this.editing.length === 0) this.handOver(END_OF_INPUT);
          else this.handOver(this.editing.join(""));
          return;
        case "\x03": // Ctrl-C
          this.echo("^C");
          this.editing = [];
          this.ready = [];
          this.interrupt();
          return;
        default:
          if (character < " " && character !== "\t") return;
          this.editing.push(character);
          this.echo(character);
      }
    }

    erase(count) {
      for (; count > 0 && this.editing.length > 0; count--) {
        const width = columns(this.editing.pop());
        this.echo("\b".repeat(width) + " ".repeat(width) + "\b".repeat(width));
      }
    }

    handOver(line) {
      this.editing = [];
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
  }

  return LineDiscipline;
});
