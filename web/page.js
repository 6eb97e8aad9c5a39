// The page: the program list and one terminal for each program chosen. A program's code
// is loaded the first time it is chosen; the address (#name) says which one is shown.
// Each terminal keeps its runs: choosing another program, or going back, leaves a run
// where it was, and starting again writes the new run below the old one.
// ES2020 at most, so that the browsers the page checks for can run it.
(function () {
  "use strict";

  const FONT_SIZE = 15;
  const SMALLEST_FONT = 12; // below this a program's lines scroll sideways instead
  // The learner's own size, kept in this browser: the terminal's letters are then that
  // size always, and a wider program scrolls sideways.
  const FONT_CHOSEN = "ejercicios.letra";
  const FONT_SIZES = { least: 10, most: 28 };
  function chosenFont() {
    const size = Number(localStorage.getItem(FONT_CHOSEN));
    return size >= FONT_SIZES.least && size <= FONT_SIZES.most ? size : null;
  }
  // Flow control: a program's writes wait while the screen has more than HIGH bytes
  // still to draw, and go on once it is down to LOW.
  const HIGH = 256 * 1024;
  const LOW = 32 * 1024;
  const THEME = { background: "#1d2021", foreground: "#ebdbb2", cursor: "#ebdbb2",
                  selectionBackground: "#665c54" };
  const END_MARK = "\x1b[38;2;142;192;124m"; // the end-of-run line's colour
  const NARROW = window.matchMedia("(max-width: 52rem)");
  const WIDE = window.matchMedia("(min-width: 75rem)"); // the statement beside the terminal
  const TOUCH = window.matchMedia("(pointer: coarse)");

  const element = (id) => document.getElementById(id);
  // Older browsers give a MediaQueryList addListener only.
  function onChange(query, handler) {
    if (query.addEventListener) query.addEventListener("change", handler);
    else query.addListener(handler);
  }

  if (window.Terminal) {
    Terminal.strings.promptLabel = "Entrada del terminal: lo que escribes va al programa";
    Terminal.strings.tooMuchOutput =
      "Demasiada salida para leerla entera: recorre las filas del terminal para leerla";
  }

  let programs = new Map(); // name: its entry in programs.json
  const sessions = new Map(); // name: its Session, once chosen
  let current = null; // the Session on the screen
  let runs = 0;

  // ---- Loading a program's code, once -------------------------------------------------

  // Before the first prompt the page fetches nothing but itself and the program shown:
  // the statement, the editor, the engine and the service worker (which fetches the
  // page again for offline use) wait for it, or for a page with no program to show.
  let promptShown = null; // called once it is on the screen: the rest after its frame
  // (a tab that draws no frame, in the background, waits a moment instead)
  const firstPrompt = new Promise((resolve) => (promptShown = resolve)).then(() => new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve));
    setTimeout(resolve, 100);
  }));

  const loaded = new Map(); // name: a promise of { createProgram, wasmModule }
  let loading = Promise.resolve();
  const cannotLoad = (name) => new Error(`no se pudo cargar ${name}`);
  function addScript(src) {
    return new Promise((resolve, reject) => {
      const tag = document.createElement("script");
      tag.src = src;
      tag.onload = () => resolve();
      tag.onerror = () => reject(new Error(`no se pudo cargar ${src}`));
      document.head.appendChild(tag);
    });
  }
  // Scripts are loaded one after another: each defines the same createProgram.
  function loadScript(name) {
    const script = loading.then(() => addScript(`${name}.js`).then(() => window.createProgram,
                                                                    () => { throw cannotLoad(name); }));
    loading = script.catch(() => {});
    return script;
  }

  function loadProgram(name) {
    if (!loaded.has(name)) {
      const wasm = fetch(`${name}.wasm`).then((response) => {
        if (!response.ok) throw cannotLoad(name);
        // Not compileStreaming: a host that serves .wasm with another type works too.
        return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
      });
      const program = Promise.all([loadScript(name), wasm])
        .then(([createProgram, wasmModule]) => ({ createProgram, wasmModule }));
      program.then(() => keepOffline(name).then(markOffline), () => loaded.delete(name)); // a later try
      loaded.set(name, program);
    }
    return loaded.get(name);
  }

  // ---- One program's terminal and its runs --------------------------------------------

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

  const MODIFIERS = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph"]);

  class Session {
    constructor(program) {
      this.program = program;
      this.name = program.name;
      this.box = document.createElement("div");
      this.box.className = "session";
      element("screen").append(this.box);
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
        fontSize: FONT_SIZE,
        minimumContrastRatio: 4.5,
        screenReaderMode: true,
        scrollback: 5000,
        theme: THEME,
      });
      this.fit = new FitAddon.FitAddon();
      this.terminal.loadAddon(this.fit);
      this.terminal.open(this.box);
      this.terminal.onData((data) => this.typed(data));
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
    // to SMALLEST_FONT, and past that (or at a size the learner chose) the terminal is
    // wider than its box and scrolls. Each size tried is measured anew, a layout of the
    // page: a terminal whose box, chosen size and columns are those it was last fitted
    // to is left as it is.
    fitToBox() {
      if (!this.terminal || this.box.clientWidth === 0) return;
      const wanted = this.program.columns || 0;
      const chosen = chosenFont();
      const fitted = (proposed) => proposed &&
        `${this.box.clientWidth}x${this.box.clientHeight} ${chosen} ${proposed.cols}x${proposed.rows}`;
      if (this.fitted && fitted(this.fit.proposeDimensions()) === this.fitted) return;
      let size = chosen || FONT_SIZE;
      for (;;) {
        if (this.terminal.options.fontSize !== size) this.terminal.options.fontSize = size;
        const proposed = this.fit.proposeDimensions();
        if (!proposed || !Number.isFinite(proposed.cols)) return;
        if (proposed.cols >= wanted || size <= SMALLEST_FONT || chosen) {
          const cols = Math.max(proposed.cols, wanted);
          const rows = Math.max(proposed.rows, 8);
          if (cols !== this.terminal.cols || rows !== this.terminal.rows) this.terminal.resize(cols, rows);
          this.fitted = fitted(proposed);
          return;
        }
        size = Math.max(SMALLEST_FONT, Math.floor(size * proposed.cols / wanted * 2) / 2 - 0.5);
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
      if (current === this) showControls();
    }

    state() {
      return this.run ? this.run.state : "loading";
    }

    // What a run starts: the reference program, or a learner's (solutionStarter).
    // label names it in the status line, again heads a run started below another, and
    // load gives a promise of launch(options) → { done: a promise of the status, stop }.
    referenceStarter() {
      return {
        label: this.name,
        again: `${this.name}, otra vez`,
        load: () => loadProgram(this.name).then((code) => (options) => ({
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
        if (current === this) solutionRunChanged();
      });
      if (current === this) solutionRunChanged();
    }

    go(run, launch) {
      if (this.run !== run || !run.running) return; // stopped while it loaded
      run.state = "running";
      this.say(`${run.starter.label} está en marcha.`);
      const args = this.program.args ? splitArguments(element("argument-text").value) : [];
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
      if (run.discipline.waiting) {
        answer.then(() => {
          if (this.run !== run || run.state !== "waiting") return;
          run.state = "running";
          this.say(`${run.starter.label} está en marcha.`);
        });
        // Said once the screen shows what the program wrote before asking.
        this.draw("", () => {
          if (this.run !== run || !run.running || !run.discipline.waiting) return;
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
      run.discipline.waiting = null;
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
      if (current === this) solutionRunChanged();
      // The screen's cursor may lag behind what is still being drawn: ask what was sent.
      const newLine = this.atLineStart ? "" : "\r\n";
      this.draw(newLine + this.mark(`[${mark} · R: volver a empezar]`));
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

    typed(data) {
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

  // ---- The page around the terminal ---------------------------------------------------

  let shownState = null;
  function showControls() {
    const session = current;
    if (!session) return;
    element("status").textContent = session.status;
    const state = session.state();
    element("exercise").dataset.state = state;
    if (state !== "loading" && state !== "running") promptShown();
    // A phone's keyboard has no Ctrl: its two keys as buttons while a program runs.
    const running = state === "loading" || state === "running" || state === "waiting";
    element("interrupt").hidden = !running;
    element("end-input").hidden = !running;
    if (state !== shownState) {
      shownState = state;
      runInView();
    }
    const again = element("again");
    again.hidden = !(state === "ended" || state === "unloaded");
    again.textContent = state === "unloaded" ? "Volver a intentarlo" : "Volver a empezar";
  }

  // «Detener»: the run on the screen stopped, as Ctrl-C stops it.
  function stopRun() {
    if (current && current.run && current.run.running) current.end(current.run, null, undefined, true);
  }

  function copyText(text) {
    if (navigator.clipboard && window.isSecureContext) return navigator.clipboard.writeText(text);
    // Without a secure origin the old way: a selected text area and the copy command.
    return new Promise((resolve, reject) => {
      const focused = document.activeElement;
      const area = document.createElement("textarea");
      area.value = text;
      area.setAttribute("readonly", "");
      area.className = "offscreen";
      document.body.append(area);
      area.select();
      const copied = document.execCommand("copy");
      area.remove();
      if (focused) focused.focus();
      if (copied) resolve();
      else reject(new Error("copy refused"));
    });
  }

  function copyRun() {
    if (!current || !current.terminal) return;
    const text = current.text();
    const lines = text.split("\n").length - 1;
    copyText(text).then(
      () => say("copied", `Salida copiada: ${lines} ${lines === 1 ? "línea" : "líneas"}.`),
      () => say("copied", "El navegador no ha dejado copiar. Selecciona el texto en el " +
                          "terminal y pulsa Ctrl+C."));
  }

  // The page's address: the exercise and, for a program of arguments, those it runs with.
  function copyLink() {
    copyText(location.href).then(() => say("copied", "Enlace copiado."),
                                 () => say("copied", `El navegador no ha dejado copiar: ${location.href}`));
  }

  function say(id, text) {
    element(id).textContent = text;
  }

  function show(name) {
    const program = programs.get(name);
    element("welcome").hidden = true;
    element("exercise").hidden = false;
    element("title").textContent = program.name;
    element("description").textContent = program.description;
    element("arguments").hidden = !program.args; // a program of arguments gets a field for them
    element("touch").hidden = !TOUCH.matches;
    say("copied", "");
    document.title = `${program.name} · Ejercicios de programación`;
    skipTo("Saltar al terminal", "#screen");
    for (const link of element("programs").querySelectorAll("a")) {
      if (link.dataset.name === program.name) link.setAttribute("aria-current", "page");
      else link.removeAttribute("aria-current");
    }
    if (NARROW.matches) element("list").open = false;
    let session = sessions.get(name);
    const fresh = !session;
    if (fresh) {
      session = new Session(program);
      sessions.set(name, session);
    }
    current = session;
    for (const other of sessions.values()) other.box.hidden = other !== session;
    session.open();
    session.fitToBox();
    if (fresh) session.begin();
    session.terminal.refresh(0, session.terminal.rows - 1);
    showControls();
    showStatement(name);
    showSolution(name);
    session.terminal.focus();
  }

  // ---- The exercise's statement, beside the terminal or folded above it ---------------

  const statements = new Map(); // name: a promise of its HTML (statements/NAME.html)
  function showStatement(name) {
    const box = element("statement");
    box.open = WIDE.matches;
    if (!statements.has(name)) {
      const text = firstPrompt.then(() => fetch(`statements/${name}.html`)).then((response) => {
        if (!response.ok) throw new Error(`no statement for ${name}`);
        return response.text();
      });
      text.catch(() => statements.delete(name)); // tried again the next time
      statements.set(name, text);
    }
    const place = element("statement-text");
    place.dataset.name = name;
    place.textContent = "Cargando el enunciado…";
    statements.get(name).then((html) => {
      if (place.dataset.name === name) place.innerHTML = html; // the page's own build made it
    }, () => {
      if (place.dataset.name === name) {
        place.textContent = "No se pudo cargar el enunciado. Comprueba la conexión.";
      }
    });
  }

  function showWelcome(unknown) {
    promptShown(); // no program to wait for
    current = null;
    for (const session of sessions.values()) session.box.hidden = true;
    element("welcome").hidden = false;
    element("exercise").hidden = true;
    element("list").open = true;
    const message = element("unknown");
    message.hidden = !unknown;
    message.textContent = "";
    document.title = "Ejercicios de programación";
    skipTo("Saltar a la lista de ejercicios", "#programs");
  }

  function skipTo(text, target) {
    element("skip").textContent = text;
    element("skip").setAttribute("href", target);
  }

  // The names a mistyped one may mean, as `ejercicios --parecidos` gives them: the
  // launcher's own rule, its code built for the page (parecidos.js), loaded when asked.
  let nearNames = null; // a promise of a function from a name to those it may mean
  function suggestions(typed) {
    if (!nearNames) {
      nearNames = addScript("parecidos.js").then(() => window.createParecidos()).then((module) =>
        (name) => module.ccall("parecidos", "string", ["string"], [name]).split("\n").filter(Boolean));
      nearNames.catch(() => (nearNames = null)); // tried again the next time
    }
    return nearNames.then((near) => near(typed), () => []);
  }

  // What the page says of a name that is none of the programs': at once that it is none,
  // then the names it may mean, once known, if it is still the one in the address.
  function unknownName(typed) {
    const message = element("unknown");
    message.append(`No hay ningún ejercicio llamado «${typed}».`);
    const address = location.hash;
    suggestions(typed).then((near) => {
      if (location.hash !== address || message.hidden) return;
      const parts = [];
      if (near.length > 0) {
        parts.push(" ¿Quisiste decir ");
        near.forEach((name, i) => {
          if (i > 0) parts.push(i === near.length - 1 ? " o " : ", ");
          const link = document.createElement("a");
          link.href = `#${name}`;
          link.textContent = name;
          parts.push(link);
        });
        parts.push("?");
      } else {
        parts.push(" Elige uno de la lista.");
      }
      message.append(...parts);
    });
  }

  // #NAME, and for a program of arguments #NAME?argumentos=THEM.
  const ARGUMENTS = "argumentos";
  function address(name, args) {
    return args.trim() ? `#${name}?${new URLSearchParams({ [ARGUMENTS]: args })}` : `#${name}`;
  }

  function follow() {
    const [hash, query] = location.hash.split(/\?(.*)/s);
    const args = new URLSearchParams(query || "").get(ARGUMENTS);
    let wanted = hash.slice(1);
    try {
      wanted = decodeURIComponent(wanted);
    } catch (error) {
      // a malformed escape is shown as it was written
    }
    if (window.TeacherPage.follow(wanted, isolated)) return; // #clase, the teacher's page
    if (wanted === "") return showWelcome(null);
    if (programs.has(wanted)) {
      if (args !== null && programs.get(wanted).args) element("argument-text").value = args;
      return show(wanted);
    }
    const same = [...programs.keys()].find((n) => n.toLowerCase() === wanted.toLowerCase());
    if (same) {
      history.replaceState(null, "", `#${same}`);
      return show(same);
    }
    showWelcome(true);
    return unknownName(wanted);
  }

  // The filter over the list: names and descriptions holding every word typed, accents
  // and capitals aside; a group with none left is hidden.
  const plain = (text) => text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
  function filterList() {
    const words = plain(element("filter").value).split(/\s+/).filter(Boolean);
    let shown = 0;
    for (const items of element("programs").querySelectorAll("ul")) {
      let any = false;
      for (const item of items.children) {
        const match = words.every((word) => plain(item.textContent).includes(word));
        item.hidden = !match;
        any = any || match;
        if (match) shown++;
      }
      items.hidden = !any;
      items.previousElementSibling.hidden = !any;
    }
    element("filtered").textContent = words.length === 0 ? "" :
      shown === 0 ? "Ningún ejercicio lo tiene." : `${shown} ${shown === 1 ? "ejercicio" : "ejercicios"}.`;
  }
  element("filter").addEventListener("input", filterList);

  function listPrograms(list) {
    const nav = element("programs");
    let group = null;
    let items = null;
    for (const program of list) {
      if (program.group !== group) {
        group = program.group;
        const heading = document.createElement("h2"); // under the page's h1
        heading.textContent = group;
        items = document.createElement("ul");
        nav.append(heading, items);
      }
      const link = document.createElement("a");
      link.href = `#${program.name}`;
      link.dataset.name = program.name;
      const name = document.createElement("code");
      name.textContent = program.name;
      const description = document.createElement("span");
      description.textContent = program.description;
      link.append(name, description);
      // The exercise already in the address: no hashchange, so show it here.
      link.addEventListener("click", () => {
        if (location.hash === link.hash) show(program.name);
      });
      const item = document.createElement("li");
      item.append(link);
      items.append(item);
    }
  }

  // ---- «Mi solución»: the learner's own program, through window.Solution --------------
  // The editor (editor.js, CodeMirror) and the engine (solution.js: the compiler, the
  // learner's program run, the checker) are loaded when the panel is first opened.
  // Everything the page asks of the engine goes through this section.

  const SKELETON = "#include <stdio.h>\n\nint main(void) {\n    \n    return 0;\n}\n";
  // The language of the learner's source, chosen beside the editor (Solution.languages)
  // and kept in this browser: each with its skeleton, its files' extension and types.
  const LANGUAGES = {
    C: { skeleton: SKELETON, extension: ".c", types: { "text/x-c": [".c", ".h"] } },
    Python: { skeleton: "\n", extension: ".py", types: { "text/x-python": [".py"] } },
  };
  const LANGUAGE = "ejercicios.lenguaje"; // localStorage
  let language = LANGUAGES[localStorage.getItem(LANGUAGE)] ? localStorage.getItem(LANGUAGE) : "C";
  const SAVE_AFTER = 400; // ms after the last change, the draft is saved
  const PANEL_OPEN = "ejercicios.solucion-abierta"; // localStorage: the panel was open
  const ISOLATING = "ejercicios.aislando"; // sessionStorage: reloaded once for isolation
  const KINDS = { error: "error", fatal: "error", "fatal error": "error", warning: "aviso", note: "nota" };

  // Drafts, one per exercise, kept in IndexedDB.
  let draftBase = null;
  function draftStore(mode, act) {
    if (!draftBase) {
      draftBase = new Promise((resolve, reject) => {
        const request = indexedDB.open("ejercicios", 1);
        request.onupgradeneeded = () => request.result.createObjectStore("borradores");
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      draftBase.catch(() => (draftBase = null));
    }
    return draftBase.then((base) => new Promise((resolve, reject) => {
      const transaction = base.transaction("borradores", mode);
      const request = act(transaction.objectStore("borradores"));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    }));
  }
  // What is typed just before the page goes is written to localStorage too, at once: a
  // write to IndexedDB begun then may not finish. It is taken first, then moved across.
  const RESCUED = "ejercicios.borrador.";
  const loadDraft = (name) => {
    const rescued = localStorage.getItem(RESCUED + name);
    if (rescued === null) return draftStore("readonly", (store) => store.get(name));
    return saveDraft(name, rescued).then(() => rescued, () => rescued);
  };
  const saveDraft = (name, text) => draftStore("readwrite", (store) => store.put(text, name))
    .then(() => {
      if (localStorage.getItem(RESCUED + name) === text) localStorage.removeItem(RESCUED + name);
    });

  // The page's origin must be cross-origin isolated for the engine. A static host that
  // cannot send the headers gets them from the service worker: the page reloads once,
  // its drafts saved, to be served by it.
  function isolated() {
    if (window.crossOriginIsolated || !navigator.serviceWorker || !window.isSecureContext ||
        sessionStorage.getItem(ISOLATING)) return Promise.resolve();
    solutionSay("La página se vuelve a cargar una vez para poder compilar…");
    const controlled = navigator.serviceWorker.controller ? Promise.resolve() : new Promise(
      (resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
    return controlled.then(() => {
      saveAllDrafts();
      sessionStorage.setItem(ISOLATING, "1");
      location.reload();
      return new Promise(() => {});
    });
  }

  let engine = null; // a promise of window.Solution
  function loadEngine() {
    if (!engine) {
      engine = firstPrompt.then(isolated).then(() => window.Solution || addScript("solution.js"))
        .then(() => {
          if (!window.Solution) throw new Error("no Solution");
          return window.Solution;
        });
      engine.catch(() => (engine = null)); // tried again the next time
    }
    return engine;
  }
  let editorCode = null; // a promise of window.SolutionEditor
  function loadEditor() {
    if (!editorCode) {
      editorCode = (window.SolutionEditor ? Promise.resolve() : firstPrompt.then(() => addScript("editor.js")))
        .then(() => window.SolutionEditor);
      editorCode.catch(() => (editorCode = null));
    }
    return editorCode;
  }

  const solutions = new Map(); // name: its panel's state
  let shownSolution = null; // the entry on the screen
  let busy = false; // compiling or checking

  function solutionSay(text) {
    element("solution-status").textContent = text;
  }

  function entryOf(name) {
    if (!solutions.has(name)) {
      const box = document.createElement("div");
      box.className = "editor";
      element("editors").append(box);
      solutions.set(name, { name, box, editor: null, opening: null, timer: null, compiled: null,
                            report: null, handle: null });
    }
    return solutions.get(name);
  }

  // The panel of the program shown; its editor, once the panel is open.
  function showSolution(name) {
    const entry = entryOf(name);
    shownSolution = entry;
    for (const other of solutions.values()) other.box.hidden = other !== entry;
    const panel = element("solution");
    if (localStorage.getItem(PANEL_OPEN) === "1") panel.open = true;
    if (panel.open) openSolution(entry);
    showDiagnostics(entry);
    showReport(entry);
    solutionRunChanged();
  }

  function openSolution(entry) {
    if (!entry.opening) {
      element("draft-state").textContent = "Cargando el editor…";
      entry.opening = Promise.all([loadEditor(), loadDraft(entry.name).catch(() => undefined)])
        .then(([Editor, draft]) => {
          entry.editor = Editor.create({
            parent: entry.box,
            doc: typeof draft === "string" ? draft : LANGUAGES[language].skeleton,
            label: `Tu solución de ${entry.name}, en ${language}`,
            onChange: () => {
              warmEngine();
              clearTimeout(entry.timer);
              entry.timer = setTimeout(() => saveNow(entry), SAVE_AFTER);
            },
          });
          element("draft-state").textContent = typeof draft === "string" ?
            "Tu borrador, tal como lo dejaste." : "";
        }, () => {
          entry.opening = null;
          element("draft-state").textContent =
            "No se pudo cargar el editor. Comprueba la conexión y vuelve a abrir «Mi solución».";
        });
      checkSupport();
    }
    return entry.opening;
  }

  function saveNow(entry) {
    clearTimeout(entry.timer);
    entry.timer = null;
    if (!entry.editor) return;
    saveDraft(entry.name, entry.editor.text()).then(() => {
      if (shownSolution === entry) element("draft-state").textContent = "Guardado en este navegador.";
    }, () => {
      if (shownSolution === entry) {
        element("draft-state").textContent =
          "Este navegador no deja guardar el borrador: usa «Guardar» para tenerlo en un fichero.";
      }
    });
  }
  function saveAllDrafts() {
    for (const entry of solutions.values()) {
      if (!entry.timer) continue;
      try {
        localStorage.setItem(RESCUED + entry.name, entry.editor.text());
      } catch (error) {
        // full or refused: IndexedDB alone
      }
      saveNow(entry);
    }
  }

  // A device that cannot compile is told why, in place of the buttons.
  let supportChecked = false;
  function checkSupport() {
    if (supportChecked) return;
    supportChecked = true;
    loadEngine().then((Solution) => {
      const why = Solution.supported();
      element("solution-unsupported").hidden = !why;
      element("solution-unsupported").textContent = why || "";
      for (const part of document.querySelectorAll("#solution .actions, #solution .options")) {
        part.hidden = Boolean(why);
      }
      if (!why) offlineReady(Solution);
    }, () => {
      supportChecked = false;
    });
  }

  function offlineReady(Solution) {
    Promise.resolve(Solution.ready()).then((ready) => {
      element("offline-ready").textContent = ready ? "Listo para usar sin conexión." : "";
    }, () => {});
  }

  // The engine fetched, started and used once while the learner writes, so that the
  // first «Compilar» finds it ready: begun when the learner opens the panel or types in
  // it (not when a panel left open comes back with the page), its loading shown.
  let warming = null;
  function warmEngine() {
    if (warming) return;
    warming = loadEngine().then((Solution) => {
      if (Solution.supported()) return;
      return Solution.compile(SKELETON, { onProgress: progress("el compilador") }).then(() => {
        if (!busy) element("progress-box").hidden = true;
        offlineReady(Solution);
      });
    }).catch(() => {
      warming = null; // tried again, and said, when the learner asks
      if (!busy) element("progress-box").hidden = true;
    });
  }

  // The engine, or null once the reason it is not there is said.
  function usableEngine() {
    return loadEngine().then((Solution) => (Solution.supported() ? null : Solution), () => {
      solutionSay("No se pudo cargar el compilador. Comprueba la conexión y vuelve a intentarlo.");
      return null;
    });
  }

  const megabytes = (bytes) => (bytes / 1e6).toLocaleString("es", { minimumFractionDigits: 1,
                                                                     maximumFractionDigits: 1 });
  // An onProgress for the engine: a bar while what is named loads the first time.
  function progress(what) {
    return (loaded, total) => {
      const box = element("progress-box");
      const bar = element("progress");
      box.hidden = false;
      if (total > 0) {
        bar.max = total;
        bar.value = Math.min(loaded, total);
        element("progress-text").textContent =
          `Cargando ${what}: ${megabytes(loaded)} MB de ${megabytes(total)} MB`;
      } else {
        bar.removeAttribute("value");
        element("progress-text").textContent = `Cargando ${what}: ${megabytes(loaded)} MB`;
      }
    };
  }

  // The buttons say they are off while one works, and keep the focus (a disabled one
  // would hand it to the page's body).
  function working(on) {
    busy = on;
    for (const id of ["compile", "run", "check"]) element(id).setAttribute("aria-disabled", String(on));
    if (!on) element("progress-box").hidden = true;
  }

  const failure = (error) => (error && error.message ? error.message : String(error));

  // The compiled program for the editor's text, compiled again only when it changed.
  async function compile(entry) {
    const Solution = await usableEngine();
    if (!Solution || !entry.editor) return null;
    const source = entry.editor.text();
    if (entry.compiled && entry.compiled.source === source) return entry.compiled.result;
    working(true);
    solutionSay("Compilando…");
    let result;
    try {
      result = await Solution.compile(source, { language, onProgress: progress("el compilador") });
    } catch (error) {
      solutionSay(`No se pudo compilar: ${failure(error)}`);
      return null;
    } finally {
      working(false);
    }
    entry.compiled = { source, result };
    if (!result.compiled) entry.report = null; // a check's result is not this source's
    showDiagnostics(entry);
    showReport(entry);
    const counts = { error: 0, aviso: 0 };
    for (const d of result.diagnostics || []) counts[KINDS[d.kind] || "aviso"]++;
    const plural = (n, word) => `${n} ${word}${n === 1 ? "" : word.endsWith("r") ? "es" : "s"}`;
    if (result.compiled && language === "Python") {
      solutionSay("Python no se compila: «Ejecutar» y «Comprobar» lo usan tal cual.");
    } else if (!result.compiled) {
      solutionSay(`No compila: ${plural(Math.max(counts.error, 1), "error")}. Están en la lista, ` +
                  "bajo el editor.");
    } else if (counts.aviso > 0) {
      solutionSay(`Compilado, con ${plural(counts.aviso, "aviso")}: míralos en la lista.`);
    } else {
      solutionSay("Compilado sin errores ni avisos.");
    }
    offlineReady(Solution);
    return result;
  }

  function showDiagnostics(entry) {
    const list = element("diagnostics");
    list.textContent = "";
    const compiled = entry.compiled;
    const result = compiled && compiled.result;
    const diagnostics = (result && result.diagnostics) || [];
    element("diagnostics-box").hidden = !result || (diagnostics.length === 0 &&
                                                    (result.errors || []).length === 0);
    if (!result) return;
    const lines = compiled.source.split("\n");
    const bytes = new TextEncoder();
    const characters = new TextDecoder();
    for (const d of diagnostics) {
      const item = document.createElement("li");
      const kind = KINDS[d.kind] || d.kind;
      item.className = `diagnostic ${kind === "error" ? "error" : "warning"}`;
      const link = document.createElement("button");
      link.type = "button";
      link.className = "link";
      link.textContent = `Línea ${d.line}` + (d.column ? `, columna ${d.column}` : "") +
        `: ${kind}: ${d.message}`;
      const text = lines[d.line - 1];
      // The character the compiler points at: its column counts what shows, its byte
      // is in the line as it was compiled (UTF-8).
      const at = text !== undefined && d.byte ?
        characters.decode(bytes.encode(text).subarray(0, d.byte - 1)).length + 1 : d.column || 1;
      link.addEventListener("click", () => entry.editor && entry.editor.goTo(d.line, at));
      item.append(link);
      if (text !== undefined) {
        // The caret under the column, tabs kept so that it stands where they take it.
        const caret = text.slice(0, Math.max(0, at - 1)).replace(/[^\t]/g, " ");
        const code = document.createElement("pre");
        code.textContent = `${text}\n${caret}^`;
        item.append(code);
      }
      if (d.hint) {
        const hint = document.createElement("p");
        hint.className = "hint";
        hint.textContent = d.hint;
        item.append(hint);
      }
      list.append(item);
    }
    if (diagnostics.length === 0 && (result.errors || []).length > 0) {
      const item = document.createElement("li");
      const code = document.createElement("pre");
      code.textContent = result.errors.join("\n");
      item.append(code);
      list.append(item);
    }
  }

  function solutionStarter(Solution, program) {
    return { label: "Tu programa", again: "tu programa", solution: true,
             load: () => Promise.resolve((options) => Solution.run(program, options)) };
  }

  async function runSolution(entry) {
    const result = await compile(entry);
    if (!result || !result.compiled) return;
    const session = sessions.get(entry.name);
    if (!session || current !== session) return;
    if (session.run && session.run.running) session.end(session.run, null, undefined, true);
    session.restart(solutionStarter(await usableEngine(), result.program));
  }

  // «Detener» shows while the learner's program runs in the terminal on the screen.
  function solutionRunChanged() {
    const run = current && current.run;
    element("stop").hidden = !(run && run.running && run.starter.solution);
  }

  async function checkSolution(entry) {
    const Solution = await usableEngine();
    if (!Solution || !entry.editor) return;
    const random = Math.max(0, parseInt(element("check-random").value, 10) || 0);
    const seed = element("check-seed").value.trim();
    const options = { all: element("check-all").checked, random, language,
                      onProgress: progress("el comprobador") };
    if (/^\d+$/.test(seed)) options.seed = Number(seed);
    working(true);
    solutionSay("Comprobando tu programa con los casos…");
    element("verdict").textContent = "";
    try {
      entry.report = await Solution.check(entry.name, entry.editor.text(), options);
    } catch (error) {
      solutionSay(`No se pudo comprobar: ${failure(error)}`);
      return;
    } finally {
      working(false);
    }
    solutionSay("");
    showReport(entry);
    offlineReady(Solution);
  }

  function showReport(entry) {
    const report = entry.report;
    element("report-box").hidden = !report;
    element("report").textContent = report ? report.text : "";
    window.ReportView.render(element("report-box"), element("report"), report);
    // The verdict is the report's last line, said to a screen reader as it arrives.
    const lines = report ? report.text.split("\n").filter((line) => line.trim()) : [];
    element("verdict").textContent = lines.length > 0 ? lines[lines.length - 1] : "";
  }

  const sourceFiles = () => [{ description: `Programas en ${language}`, accept: LANGUAGES[language].types }];
  const cancelled = (error) => error && error.name === "AbortError";

  async function openFile(entry) {
    if (!window.showOpenFilePicker) {
      element("file-input").click();
      return;
    }
    try {
      const [handle] = await window.showOpenFilePicker({ types: sourceFiles() });
      const file = await handle.getFile();
      entry.editor.setText(await file.text());
      entry.handle = handle;
      element("draft-state").textContent = `Abierto ${file.name}.`;
    } catch (error) {
      if (!cancelled(error)) element("draft-state").textContent = "No se pudo abrir el fichero.";
    }
  }

  async function saveFile(entry) {
    const text = entry.editor.text();
    if (!window.showSaveFilePicker) {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([text], { type: "text/x-c" }));
      link.download = `${entry.name}${LANGUAGES[language].extension}`;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      element("draft-state").textContent = `Descargado como ${link.download}.`;
      return;
    }
    try {
      const handle = entry.handle ||
        await window.showSaveFilePicker({ suggestedName: `${entry.name}${LANGUAGES[language].extension}`,
                                          types: sourceFiles() });
      const writable = await handle.createWritable();
      await writable.write(text);
      await writable.close();
      entry.handle = handle;
      element("draft-state").textContent = `Guardado en ${handle.name}.`;
    } catch (error) {
      if (!cancelled(error)) element("draft-state").textContent = "No se pudo guardar el fichero.";
    }
  }

  // The buttons act on the panel shown, once its editor is there.
  function withEditor(act) {
    return () => {
      const entry = shownSolution;
      if (!entry || busy) return;
      openSolution(entry).then(() => entry.editor && act(entry));
    };
  }
  element("solution").querySelector("summary").addEventListener("click", () => {
    if (!element("solution").open) warmEngine(); // about to open, by the learner
  });
  element("solution").addEventListener("toggle", () => {
    const open = element("solution").open;
    localStorage.setItem(PANEL_OPEN, open ? "1" : "0");
    if (open && shownSolution) openSolution(shownSolution);
  });
  element("compile").addEventListener("click", withEditor(compile));
  element("run").addEventListener("click", withEditor(runSolution));
  element("check").addEventListener("click", withEditor(checkSolution));
  element("stop").addEventListener("click", stopRun);
  element("open-file").addEventListener("click", withEditor(openFile));
  // The language choice, before «Abrir un fichero»: a skeleton left as it was becomes the
  // other language's, and what was compiled or checked is another language's source.
  const languageChoice = document.createElement("select");
  languageChoice.id = "language";
  languageChoice.setAttribute("aria-label", "Lenguaje de tu solución");
  for (const name of Object.keys(LANGUAGES)) languageChoice.add(new Option(name, name, false, name === language));
  languageChoice.addEventListener("change", () => {
    const was = LANGUAGES[language];
    language = languageChoice.value;
    localStorage.setItem(LANGUAGE, language);
    element("open-file").textContent = `Abrir un fichero ${LANGUAGES[language].extension}`;
    for (const entry of solutions.values()) {
      if (entry.editor && entry.editor.text() === was.skeleton) entry.editor.setText(LANGUAGES[language].skeleton);
      entry.compiled = entry.report = null;
    }
    if (shownSolution) {
      showDiagnostics(shownSolution);
      showReport(shownSolution);
    }
  });
  element("open-file").before(languageChoice);
  element("open-file").textContent = `Abrir un fichero ${LANGUAGES[language].extension}`;
  element("save-file").addEventListener("click", withEditor(saveFile));
  element("file-input").addEventListener("change", () => {
    const file = element("file-input").files[0];
    const entry = shownSolution;
    if (!file || !entry || !entry.editor) return;
    file.text().then((text) => {
      entry.editor.setText(text);
      element("draft-state").textContent = `Abierto ${file.name}.`;
    });
    element("file-input").value = "";
  });
  // A closed tab, a reload or a phone putting the page away loses no typing.
  window.addEventListener("pagehide", saveAllDrafts);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") saveAllDrafts();
  });
  if (sessionStorage.getItem(ISOLATING) && window.crossOriginIsolated) {
    sessionStorage.removeItem(ISOLATING);
  }

  // ---- Offline: a service worker keeps the page and every program used ----------------

  // A promise settled once the worker has kept the program (a worker answering for the
  // page kept it as it sent it; one that did not is asked, and answers when done).
  function keepOffline(name) {
    if (!navigator.serviceWorker || !window.isSecureContext) return Promise.resolve();
    return navigator.serviceWorker.ready.then((registration) => new Promise((resolve) => {
      if (!registration.active) return resolve();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      registration.active.postMessage({ keep: [`${name}.js`, `${name}.wasm`] }, [channel.port2]);
    }));
  }

  // The list marks each program this browser keeps, that works offline.
  function markOffline() {
    if (!window.caches || !window.isSecureContext || !navigator.serviceWorker ||
        !navigator.serviceWorker.controller) return;
    for (const link of element("programs").querySelectorAll("a")) {
      const name = link.dataset.name;
      Promise.all([caches.match(`${name}.js`), caches.match(`${name}.wasm`)]).then((kept) => {
        const offline = kept.every(Boolean);
        let mark = link.querySelector(".offline");
        if (offline && !mark) {
          mark = document.createElement("small");
          mark.className = "offline";
          mark.textContent = "sin conexión";
          link.querySelector("code").append(" ", mark);
        }
        if (!offline && mark) mark.remove();
      }, () => {});
    }
  }

  // A new build's worker waits while this page runs on the old one: it takes over at once
  // when no run has been typed into (the page loads again, new), and otherwise the page
  // offers «Recargar». A page whose worker another tab replaced offers it too.
  let updating = false;
  function typedInto() {
    return [...sessions.values()].some((session) => session.run && session.run.typed);
  }
  function takeUpdate(worker) {
    updating = true;
    saveAllDrafts();
    worker.postMessage({ take: true });
  }
  function offerUpdate(registration) {
    const worker = registration.waiting;
    if (!worker || !navigator.serviceWorker.controller) return; // a first visit replaces nothing
    if (!typedInto()) return takeUpdate(worker);
    element("update").hidden = false;
  }
  if (navigator.serviceWorker && window.isSecureContext) {
    firstPrompt.then(() => navigator.serviceWorker.register("sw.js")).then((registration) => {
      // A new build may be installing already, found as the page loaded.
      const installed = (worker) => worker && worker.addEventListener("statechange", () => {
        if (worker.state === "installed") offerUpdate(registration);
      });
      installed(registration.installing);
      offerUpdate(registration);
      registration.addEventListener("updatefound", () => installed(registration.installing));
      // Asked at every load: a browser's own check may come loads later.
      if (navigator.serviceWorker.controller) registration.update().catch(() => {});
    }).catch(() => {});
    const controlled = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      markOffline();
      if (!controlled) return; // the first worker of a first visit
      if (updating) location.reload();
      else element("update").hidden = false;
    });
    element("reload").addEventListener("click", () => {
      navigator.serviceWorker.getRegistration().then((registration) => {
        if (registration && registration.waiting) takeUpdate(registration.waiting);
        else {
          updating = true;
          location.reload();
        }
      });
    });
  }

  // ---- Phones: the virtual keyboard ---------------------------------------------------

  // While the virtual keyboard takes the lower part of the screen, the header and the
  // texts around the terminal give way and the prompt stays in view.
  let tallest = 0;
  let width = 0;
  function viewportChanged() {
    const viewport = window.visualViewport;
    if (viewport.width !== width) {
      width = viewport.width;
      tallest = 0;
    }
    tallest = Math.max(tallest, viewport.height);
    const typing = element("screen").contains(document.activeElement);
    const keyboard = typing && viewport.height < tallest * 0.8;
    document.body.classList.toggle("keyboard", keyboard);
    document.documentElement.style.setProperty("--visible-height", `${viewport.height}px`);
    if (!current) return;
    current.fitToBox();
    if (keyboard) {
      current.terminal.scrollToBottom();
      element("controls").scrollIntoView({ block: "end" });
    }
    runInView();
  }

  // On a phone, a program running in the terminal the learner types into keeps its last
  // row and the buttons under it («Detener», «Fin de la entrada») in view, keyboard open
  // or not: the page scrolls to them when they are out of it.
  function runInView() {
    const state = current && current.state();
    if (!NARROW.matches || !["loading", "running", "waiting"].includes(state) ||
        !element("screen").contains(document.activeElement)) return;
    const viewport = window.visualViewport || { height: innerHeight, offsetTop: 0 };
    const button = [...element("controls").querySelectorAll(".buttons > button")]
      .find((b) => b.offsetParent !== null);
    const top = element("screen").getBoundingClientRect().top - viewport.offsetTop;
    const bottom = (button || element("screen")).getBoundingClientRect().bottom - viewport.offsetTop;
    const margin = 4;
    if (bottom > viewport.height - margin) window.scrollBy(0, bottom - viewport.height + margin);
    else if (top < 0) window.scrollBy(0, Math.max(top, bottom - viewport.height + margin));
  }

  // ---- Start ---------------------------------------------------------------------------

  // For the page's tests: the terminal on the screen, whose buffer says which rows wrap.
  window.exercisePage = { terminal: () => current && current.terminal };

  element("again").addEventListener("click", () => current && current.restart());
  function changeFont(step) {
    const size = (chosenFont() || (current ? current.terminal.options.fontSize : FONT_SIZE)) + step;
    localStorage.setItem(FONT_CHOSEN, String(Math.max(FONT_SIZES.least, Math.min(FONT_SIZES.most,
                                                                                    Math.round(size)))));
    for (const session of sessions.values()) if (!session.box.hidden) session.fitToBox();
    showFont();
  }
  function showFont() {
    const size = chosenFont();
    element("font-size").textContent = size ? `${size} px` : "";
    element("smaller").disabled = size === FONT_SIZES.least;
    element("larger").disabled = size === FONT_SIZES.most;
  }
  element("smaller").addEventListener("click", () => changeFont(-1));
  element("larger").addEventListener("click", () => changeFont(1));
  showFont();
  // The buttons take no focus from the terminal, so that a phone's keyboard stays open.
  for (const id of ["interrupt", "end-input"]) {
    element(id).addEventListener("pointerdown", (event) => event.preventDefault());
  }
  element("interrupt").addEventListener("click", stopRun);
  element("end-input").addEventListener("click", () => {
    if (current && current.run && current.run.running) current.typed("\x04");
  });
  element("copy").addEventListener("click", copyRun);
  element("copy-link").addEventListener("click", copyLink);
  element("arguments").addEventListener("submit", (event) => {
    event.preventDefault();
    if (!current) return;
    history.replaceState(null, "", address(current.name, element("argument-text").value));
    if (current.run && current.run.running) current.end(current.run, null);
    current.restart(current.referenceStarter());
  });
  element("skip").addEventListener("click", (event) => {
    event.preventDefault();
    if (current) current.terminal.focus();
    else toList();
  });
  element("to-list").addEventListener("click", (event) => {
    event.preventDefault();
    toList();
  });
  // The list, open, at the exercise shown (or its first).
  function toList() {
    element("list").open = true;
    const link = element("programs").querySelector('a[aria-current="page"]') ||
      element("programs").querySelector("a");
    if (link) link.focus();
  }
  window.addEventListener("hashchange", follow);
  window.addEventListener("resize", () => current && current.fitToBox());
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", viewportChanged);
    document.addEventListener("focusin", viewportChanged);
  }
  // Leaving the page loses the runs: ask while one has been typed into and goes on.
  window.addEventListener("beforeunload", (event) => {
    for (const session of sessions.values()) {
      if (session.run && session.run.running && session.run.typed) {
        event.preventDefault();
        event.returnValue = "";
        return;
      }
    }
  });
  onChange(NARROW, () => {
    if (!NARROW.matches) element("list").open = true;
  });

  // The program in the address starts loading with the list (a wrong name only fails).
  const named = /^#([a-z0-9]+)(?:\?|$)/.exec(location.hash);
  if (named) loadProgram(named[1]).catch(() => {});
  fetch("programs.json").then((response) => {
    if (!response.ok) throw new Error("no list");
    return response.json();
  }).then((json) => {
    programs = new Map(json.programs.map((p) => [p.name, p]));
    listPrograms(json.programs);
    follow();
    markOffline();
  }).catch(() => {
    promptShown();
    const notice = element("notice");
    notice.textContent = "No se pudo leer la lista de ejercicios. Comprueba la conexión " +
      "y vuelve a cargar la página.";
    notice.hidden = false;
  });
})();
