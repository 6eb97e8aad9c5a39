// One program's terminal and its runs: PageParts.Session. The terminal keeps its runs:
// choosing another program, or going back, leaves a run where it was, and starting again
// writes the new run below the old one.
//
// new Session(program, { parent, load, args, changed }): program is the entry of
// programs.json; parent the element its box goes into; load(name) a promise of the
// program's code ({ createProgram, wasmModule }); args() the text of its arguments;
// changed(session) is told whenever its status or its run changes.
(function (root) {
  "use strict";

  const fonts = root.PageParts.fonts;

  // Flow control: a program's writes wait while the screen has more than HIGH bytes
  // still to draw, and go on once it is down to LOW.
  const HIGH = 256 * 1024;
  const LOW = 32 * 1024;
  const THEME = { background: "#1d2021", foreground: "#ebdbb2", cursor: "#ebdbb2",
                  selectionBackground: "#665c54" };
  const END_MARK = "\x1b[38;2;142;192;124m"; // the end-of-run line's colour
  const MODIFIERS = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph"]);

  if (root.Terminal) {
    Terminal.strings.promptLabel = "Entrada del terminal: lo que escribes va al programa";
    Terminal.strings.tooMuchOutput =
      "Demasiada salida para leerla entera: recorre las filas del terminal para leerla";
  }

  function splitArguments(text) {
    const words = [];
    for (const m of text.matchAll(/"([^"]*)"|'([^']*)'|(\S+)/g)) words.push(m[1] ?? m[2] ?? m[3]);
    return words;
  }

  // The question a program waits on: the last line it wrote that shows something (a
  // prompt may end with its newline), never what the learner typed after it.
  const PROMPT_TAIL = 1024;
  function promptOf(tail) {
    const lines = tail.replace(/\x1b(?:\[[0-9;?]*[ -\/]*[@-~]|.)/g, "").split(/[\r\n]/);
    for (let i = lines.length - 1; i >= 0; i--) {
      const line = lines[i].replace(/[\x00-\x1f\x7f]/g, " ").trim();
      if (line) return line;
    }
    return "";
  }

  let runs = 0;

  class Session {
    constructor(program, { parent, load, args, changed }) {
      this.program = program;
      this.name = program.name;
      this.load = load;
      this.args = args;
      this.changed = changed;
      this.box = document.createElement("div");
      this.box.className = "session";
      parent.append(this.box);
      this.terminal = null;
      this.run = null; // { id, discipline, running, state, marker, typed }
      this.status = "";
      this.atLineStart = true; // what was last sent to the screen ends a line
      this.pending = 0; // bytes of program output the screen has still to draw
      this.drained = null; // wakes a write that waits for the screen
      this.escaped = false; // Esc was the last key: Tab leaves the terminal
      this.fitted = null; // what the terminal was last fitted to (fitToBox)
    }

    // The terminal is opened once its box is on the screen: one opened while hidden
    // measures nothing.
    open() {
      if (this.terminal) return;
      this.terminal = new Terminal({
        convertEol: true, // programs write "\n"; the screen needs a carriage return too
        cursorBlink: true,
        fontFamily: '"DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace',
        fontSize: fonts.size,
        minimumContrastRatio: 4.5,
        screenReaderMode: true,
        scrollback: 5000,
        theme: THEME,
      });
      this.fit = new FitAddon.FitAddon();
      this.terminal.loadAddon(this.fit);
      this.terminal.open(this.box);
      this.terminal.onData((data) => this.input(data));
      this.terminal.attachCustomKeyEventHandler((event) => this.key(event));
    }

    draw(text, done) {
      if (text.length === 0) {
        if (done) this.terminal.write("", done);
        return;
      }
      const last = typeof text === "string" ? text.charCodeAt(text.length - 1) : text[text.length - 1];
      this.atLineStart = last === 10 || last === 13;
      this.terminal.write(text, done);
    }

    // The widest line of the program's first screen fits: the font shrinks for it, down
    // to the smallest size, and past that (or at a size the learner chose) the terminal
    // is wider than its box and scrolls. Each size tried is measured anew, a layout of the
    // page: a terminal whose box, chosen size and columns are those it was last fitted to
    // is left as it is.
    fitToBox() {
      if (!this.terminal || this.box.clientWidth === 0) return;
      const wanted = this.program.columns || 0;
      const chosen = fonts.chosen();
      const fitted = (proposed) => proposed &&
        `${this.box.clientWidth}x${this.box.clientHeight} ${chosen} ${proposed.cols}x${proposed.rows}`;
      if (this.fitted && fitted(this.fit.proposeDimensions()) === this.fitted) return;
      let size = chosen || fonts.size;
      for (;;) {
        if (this.terminal.options.fontSize !== size) this.terminal.options.fontSize = size;
        const proposed = this.fit.proposeDimensions();
        if (!proposed || !Number.isFinite(proposed.cols)) return;
        if (proposed.cols >= wanted || size <= fonts.smallest || chosen) {
          const cols = Math.max(proposed.cols, wanted);
          const rows = Math.max(proposed.rows, 8);
          if (cols !== this.terminal.cols || rows !== this.terminal.rows) this.terminal.resize(cols, rows);
          this.fitted = fitted(proposed);
          return;
        }
        size = Math.max(fonts.smallest, Math.floor(size * proposed.cols / wanted * 2) / 2 - 0.5);
      }
    }

    // A line of the page's own in the terminal, in its colour, broken between words where
    // the terminal is narrower than it.
    mark(text) {
      const rows = [];
      for (const word of text.split(" ")) {
        const last = rows.length - 1;
        if (last >= 0 && rows[last].length + 1 + word.length <= this.terminal.cols) rows[last] += ` ${word}`;
        else rows.push(word);
      }
      return rows.map((row) => `${END_MARK}${row}\x1b[0m\r\n`).join("");
    }

    say(text) {
      this.status = text;
      this.changed(this);
    }

    // "loading", "running", "waiting" (for what is typed), "ended" or "unloaded" (its
    // code could not be loaded).
    state() {
      return this.run ? this.run.state : "loading";
    }

    running() {
      return Boolean(this.run && this.run.running);
    }

    // Whether the learner has typed into the last run.
    typedInto() {
      return Boolean(this.run && this.run.typed);
    }

    // What the last run runs: a starter (below), whose solution is true for a learner's.
    starter() {
      return this.run && this.run.starter;
    }

    // What a run starts: the reference program, or a learner's (as the solution panel
    // makes it). label names it in the status line, again heads a run started below
    // another, and load gives a promise of launch(options) → { done: a promise of the
    // status, stop }.
    referenceStarter() {
      return {
        label: this.name,
        again: `${this.name}, otra vez`,
        load: () => this.load(this.name).then((code) => (options) => ({
          done: ProgramHost.runProgram(code.createProgram, { ...options, wasmModule: code.wasmModule }),
          stop: null, // a reference program's run is dropped: its writes never return
        })),
      };
    }

    // A new run: at once, so that keys typed while its code loads are kept and echoed.
    begin(starter = this.referenceStarter()) {
      const run = { id: ++runs, discipline: null, running: true, state: "loading", tail: "",
                    marker: this.terminal.registerMarker(0), typed: false, starter, stop: null };
      run.discipline = new LineDiscipline({
        echo: (text) => this.draw(text),
        interrupt: () => this.end(run, null),
        width: () => this.terminal.cols,
      });
      run.output = new TextDecoder(); // the program's bytes as text: its last line asks
      run.tail = "";
      this.run = run;
      this.pending = 0;
      this.drained = null;
      this.say(`Cargando ${starter.label}…`);
      starter.load().then((launch) => this.go(run, launch), () => {
        if (this.run !== run || !run.running) return;
        run.running = false;
        run.state = "unloaded";
        this.say(`No se pudo cargar ${starter.label}. Comprueba la conexión y pulsa ` +
                 "«Volver a intentarlo».");
      });
    }

    go(run, launch) {
      if (this.run !== run || !run.running) return; // stopped while it loaded
      run.state = "running";
      this.say(`${run.starter.label} está en marcha.`);
      const args = this.program.args ? splitArguments(this.args()) : [];
      let started;
      try {
        started = launch({
          name: this.name,
          args,
          terminal: true,
          read: (max) => this.read(run, max),
          write: (fd, bytes) => this.write(run, bytes),
        });
      } catch (error) {
        this.end(run, undefined, error);
        return;
      }
      run.stop = started.stop;
      Promise.resolve(started.done)
        .then((status) => this.end(run, status), (error) => this.end(run, undefined, error));
    }

    read(run, max) {
      const answer = run.discipline.read(max);
      if (run.discipline.reading()) {
        answer.then(() => {
          if (this.run !== run || run.state !== "waiting") return;
          run.state = "running";
          this.say(`${run.starter.label} está en marcha.`);
        });
        // Said once the screen shows what the program wrote before asking.
        this.draw("", () => {
          if (this.run !== run || !run.running || !run.discipline.reading()) return;
          run.state = "waiting";
          const prompt = promptOf(run.tail);
          this.say(`${run.starter.label} espera lo que escribas` + (prompt ? `: «${prompt}»` : "."));
        });
      }
      return answer;
    }

    // Output of a stopped run is never drawn, and its writes never return: nothing is
    // left to wake it, so it is dropped with its terminal's run.
    write(run, bytes) {
      if (this.run !== run || !run.running) return new Promise(() => {});
      const text = run.output.decode(bytes, { stream: true });
      run.discipline.output(text);
      run.tail = (run.tail + text).slice(-PROMPT_TAIL);
      this.pending += bytes.length;
      this.draw(bytes, () => {
        this.pending -= bytes.length;
        if (this.drained && this.pending <= LOW) {
          const wake = this.drained;
          this.drained = null;
          wake();
        }
      });
      if (this.pending <= HIGH) return true;
      return new Promise((resolve) => {
        this.drained = () => resolve(this.run === run && run.running);
      });
    }

    // The end of a run: its status (or, for a learner's program, how it ended otherwise:
    // Solution.run's {said, mark}), null when Ctrl-C (or, with byButton, «Detener»)
    // stopped it, or the error it met.
    end(run, status, error, byButton) {
      if (this.run !== run || !run.running) return;
      run.running = false;
      run.state = "ended";
      run.discipline.abandon();
      this.drained = null;
      const label = run.starter.label;
      let mark; // shorter, for the terminal's own last line
      if (error) {
        console.error(error);
        this.say(`${label} ha fallado y se ha detenido. Vuelve a empezarlo; si vuelve ` +
                 "a pasar, recarga la página.");
        mark = "Ha fallado";
      } else if (status === null) {
        if (run.stop) run.stop();
        this.say(`${label} se ha detenido${byButton ? "" : " con Ctrl+C"}.`);
        mark = "Detenido";
      } else if (typeof status === "object") {
        // A learner's program ended by a signal or stopped idle: the engine's words.
        this.say(`${label} ${status.said}`);
        mark = status.mark;
      } else {
        this.say(`${label} ha terminado con estado ${status}.`);
        mark = `Terminado con estado ${status}`;
      }
      // The screen's cursor may lag behind what is still being drawn: ask what was sent.
      const newLine = this.atLineStart ? "" : "\r\n";
      this.draw(newLine + this.mark(`[${mark} · R: volver a empezar]`));
    }

    // The run going on stopped, as Ctrl-C stops it (byButton: by «Detener»).
    stop(byButton) {
      if (this.run && this.run.running) this.end(this.run, null, undefined, byButton);
    }

    // Again, below what the last run left on the screen: the same program as the last
    // run unless another starter is given.
    restart(starter = this.run ? this.run.starter : this.referenceStarter()) {
      if (this.run && this.run.running) return;
      if (this.run && this.run.state !== "unloaded") {
        const newLine = this.atLineStart ? "" : "\r\n";
        this.draw(`${newLine}\r\n${this.mark(`──── ${starter.again} ────`)}\r\n`);
      }
      this.begin(starter);
      this.terminal.focus();
    }

    // Keys typed, or given by the page's own buttons (Ctrl-D's "\x04").
    input(data) {
      const run = this.run;
      if (!run || !run.running) return; // an ended run starts again only on purpose
      run.typed = true;
      run.discipline.input(data);
    }

    // Keys before the terminal takes them; false leaves one to the browser.
    key(event) {
      if (event.type !== "keydown" || MODIFIERS.has(event.key)) return true;
      const escaped = this.escaped;
      this.escaped = event.key === "Escape";
      if (event.key === "Tab") return !escaped;
      const command = event.ctrlKey || event.metaKey;
      if (command && event.key.toLowerCase() === "c" && this.terminal.hasSelection()) return false;
      if (!command && !event.altKey && event.key.toLowerCase() === "r" && this.run &&
          !this.run.running) {
        event.preventDefault();
        this.restart();
        return false;
      }
      return true;
    }

    // The text of the run on the screen, wrapped rows joined into their lines.
    text() {
      const buffer = this.terminal.buffer.active;
      const marker = this.run && this.run.marker;
      const lines = [];
      for (let y = marker && marker.line >= 0 ? marker.line : 0; y < buffer.length; y++) {
        const line = buffer.getLine(y);
        const next = buffer.getLine(y + 1);
        const text = line.translateToString(!(next && next.isWrapped));
        if (line.isWrapped && lines.length > 0) lines[lines.length - 1] += text;
        else lines.push(text);
      }
      while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
      return lines.join("\n") + "\n";
    }
  }

  root.PageParts.Session = Session;
})(self);
