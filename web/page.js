// The page: the program list, the terminal, and one run at a time. A program's code is
// loaded the first time it is chosen; the address (#name) says which one is chosen.
(function () {
  "use strict";

  // Boards wider than a phone: the terminal keeps their width and scrolls sideways.
  const MIN_COLUMNS = { boxoffice: 82 };
  // Programs that take command-line arguments get a field for them.
  const TAKES_ARGUMENTS = new Set(["cmdline"]);
  const NARROW = window.matchMedia("(max-width: 52rem)");

  const element = (id) => document.getElementById(id);
  // Each run gets a new terminal, opened once its box is on the screen: a terminal that
  // was hidden meanwhile keeps stale sizes and stops scrolling.
  let terminal = null;
  let fit = null;
  let atLineStart = true; // what was last sent to the screen ends a line
  function show(text) {
    if (text.length === 0) return;
    const last = typeof text === "string" ? text.charCodeAt(text.length - 1) : text[text.length - 1];
    atLineStart = last === 10 || last === 13;
    terminal.write(text);
  }

  function newTerminal() {
    if (terminal) terminal.dispose();
    terminal = new Terminal({
      convertEol: true, // programs write "\n"; the screen needs a carriage return too
      cursorBlink: true,
      fontFamily: '"DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace',
      fontSize: 15,
      scrollback: 5000,
      theme: { background: "#1d2021", foreground: "#ebdbb2", cursor: "#ebdbb2" },
    });
    fit = new FitAddon.FitAddon();
    terminal.loadAddon(fit);
    terminal.open(element("screen"));
    terminal.onData(typed);
    atLineStart = true;
  }

  let programs = new Map(); // name: its entry in programs.json
  let current = null; // the run on screen: { id, name, discipline, running }
  let runs = 0;

  // ---- Loading a program's code, once -------------------------------------------------

  const loaded = new Map(); // name: a promise of { createProgram, wasmModule }
  let loading = Promise.resolve();
  // Scripts are loaded one after another: each defines the same createProgram.
  function loadScript(name) {
    const script = loading.then(() => new Promise((resolve, reject) => {
      const tag = document.createElement("script");
      tag.src = `${name}.js`;
      tag.onload = () => resolve(window.createProgram);
      tag.onerror = () => reject(new Error(`no se pudo cargar ${name}.js`));
      document.head.appendChild(tag);
    }));
    loading = script.catch(() => {});
    return script;
  }

  function loadProgram(name) {
    if (!loaded.has(name)) {
      const wasm = fetch(`${name}.wasm`).then((response) => {
        if (!response.ok) throw new Error(`no se pudo cargar ${name}.wasm`);
        // Not compileStreaming: a host that serves .wasm with another type works too.
        return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
      });
      const program = Promise.all([loadScript(name), wasm])
        .then(([createProgram, wasmModule]) => ({ createProgram, wasmModule }));
      program.catch(() => loaded.delete(name)); // a later choice tries again
      loaded.set(name, program);
    }
    return loaded.get(name);
  }

  // ---- Runs ---------------------------------------------------------------------------

  function splitArguments(text) {
    const words = [];
    for (const m of text.matchAll(/"([^"]*)"|'([^']*)'|(\S+)/g)) words.push(m[1] ?? m[2] ?? m[3]);
    return words;
  }

  function setStatus(text, finished) {
    element("status-text").textContent = text;
    element("again").hidden = !finished;
  }

  function fitTerminal() {
    if (!terminal) return;
    const size = fit.proposeDimensions();
    if (!size || !Number.isFinite(size.cols)) return;
    const minimum = (current && MIN_COLUMNS[current.name]) || 0;
    terminal.resize(Math.max(size.cols, minimum), Math.max(size.rows, 10));
  }

  async function start(name) {
    const id = ++runs;
    if (current) current.running = false; // its pending read is never answered
    const program = programs.get(name);
    current = { id, name, discipline: null, running: false };
    showExercise(program);
    newTerminal();
    fitTerminal();
    setStatus("Cargando el programa…", false);
    let code;
    try {
      code = await loadProgram(name);
    } catch (error) {
      if (id === runs) setStatus(error.message, true);
      return;
    }
    if (id !== runs) return;
    const discipline = new LineDiscipline({
      echo: show,
      interrupt: () => finish(id, null),
    });
    Object.assign(current, { discipline, running: true });
    setStatus(`${name} está en marcha.`, false);
    terminal.focus();
    const args = TAKES_ARGUMENTS.has(name) ? splitArguments(element("argument-text").value) : [];
    ProgramHost.runProgram(code.createProgram, {
      name,
      wasmModule: code.wasmModule,
      args,
      terminal: true,
      read: (max) => discipline.read(max),
      write: (fd, bytes) => {
        if (id === runs) show(bytes);
        return true;
      },
    }).then((status) => finish(id, status), (error) => finish(id, null, error));
  }

  // The end of a run: its status, or null when Ctrl-C stopped it.
  function finish(id, status, error) {
    if (!current || current.id !== id || !current.running) return;
    current.running = false;
    let text;
    let mark; // shorter, for the terminal's own last line
    if (error) {
      text = `El programa ha fallado: ${error.message}`;
      mark = "Ha fallado";
    } else if (status === null) {
      text = "Programa detenido con Ctrl-C.";
      mark = "Detenido";
    } else {
      text = `El programa ha terminado con estado ${status}.`;
      mark = `Terminado con estado ${status}`;
    }
    // The screen's cursor may lag behind what is still being drawn: ask what was sent.
    const newLine = atLineStart ? "" : "\r\n";
    show(`${newLine}\x1b[2m[${mark} · Intro: volver a empezar]\x1b[0m\r\n`);
    setStatus(text, true);
  }

  function restart() {
    if (current) start(current.name);
  }

  function typed(data) {
    if (current && current.running) current.discipline.input(data);
    else if (current && current.discipline && data.includes("\r")) restart();
  }

  // ---- The page around the terminal ---------------------------------------------------

  function showExercise(program) {
    element("welcome").hidden = true;
    element("exercise").hidden = false;
    element("title").textContent = program.name;
    element("description").textContent = program.description;
    element("arguments").hidden = !TAKES_ARGUMENTS.has(program.name);
    document.title = `${program.name} · Ejercicios de programación`;
    for (const link of element("programs").querySelectorAll("a")) {
      if (link.dataset.name === program.name) link.setAttribute("aria-current", "page");
      else link.removeAttribute("aria-current");
    }
    if (NARROW.matches) element("list").open = false;
  }

  function showWelcome() {
    if (current) current.running = false;
    current = null;
    element("welcome").hidden = false;
    element("exercise").hidden = true;
    element("list").open = true;
    document.title = "Ejercicios de programación";
  }

  function listPrograms(list) {
    const nav = element("programs");
    let group = null;
    let items = null;
    for (const program of list) {
      if (program.group !== group) {
        group = program.group;
        const heading = document.createElement("h3");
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
      // The exercise already in the address: no hashchange, so start it here.
      link.addEventListener("click", () => {
        if (location.hash === link.hash) start(program.name);
      });
      const item = document.createElement("li");
      item.append(link);
      items.append(item);
    }
  }

  function follow() {
    const name = decodeURIComponent(location.hash.slice(1));
    if (programs.has(name)) start(name);
    else showWelcome();
  }

  element("again").addEventListener("click", restart);
  element("arguments").addEventListener("submit", (event) => {
    event.preventDefault();
    restart();
  });
  window.addEventListener("hashchange", follow);
  window.addEventListener("resize", fitTerminal);
  NARROW.addEventListener("change", () => {
    if (!NARROW.matches) element("list").open = true;
  });

  fetch("programs.json")
    .then((response) => response.json())
    .then((list) => {
      programs = new Map(list.programs.map((p) => [p.name, p]));
      listPrograms(list.programs);
      follow();
    })
    .catch(() => {
      // Opened as a file, the browser refuses to fetch the list and the programs.
      element("programs").textContent = "No se pudo leer la lista de ejercicios. La página " +
        "necesita un servidor web: python3 -m http.server en su carpeta basta.";
    });
})();
