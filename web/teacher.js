// The teacher's page (#clase): a whole class checked in the browser as
// `ejercicios comprobar --varios` checks it, by the same Python under Pyodide
// (learners/pagina.py's class entry) through a motor of its own (Solution.newMotor),
// kept from one class to the next, which «Detener» ends whole. The class is given as
// files (Moodle's submissions zip and its grading worksheet, a folder, several sources,
// a teacher's .cases), written into the checker's file system; its table, each
// student's report and the files the command writes come back, and are offered as
// downloads. Nothing leaves the browser.
// Its one hook in page.js: TeacherPage.follow(name, isolated) when the address changes.
// It builds on the page's own parts (page/dom.js, page/loading.js).
(function (root) {
  "use strict";

  const { element, download, megabytes, meter } = root.PageParts.dom;
  const SOURCES = [".c", ".cpp", ".cc", ".cxx", ".py"];
  const extension = (name) => (/\.[^./]*$/.exec(name.toLowerCase()) || [""])[0];
  // Moodle names each student's folder «Nombre completo_ID_assignsubmission_file»: a
  // folder that holds such a one is Moodle's, and the checker reads it as a class (as
  // learners/clase/moodle.py decides); any other folder's sources are the class.
  const MOODLE_FOLDER = /_\d+_assignsubmission_/;

  let given = []; // {kind: "zip" | "hoja" | "casos" | "fuente" | "carpeta", name, file | entries}
  let programs = null; // a promise of programs.json's list
  let motor = null; // a promise of the motor that checks the classes
  let busy = false; // a class being checked
  let runs = 0;

  // ---- The class given ----------------------------------------------------------------

  function add(kind, name, what) {
    if (kind === "hoja" || kind === "casos") given = given.filter((g) => g.kind !== kind);
    given = given.filter((g) => !(g.kind === kind && g.name === name));
    given.push({ kind, name, ...what });
  }

  // A file chosen or dropped: what it is by its name (the checker says when it is not).
  function takeFile(file) {
    const ext = extension(file.name);
    if (ext === ".zip") add("zip", file.name, { file });
    else if (ext === ".csv") add("hoja", file.name, { file });
    else if (ext === ".cases") add("casos", file.name, { file });
    else if (SOURCES.includes(ext) || ext === ".h") add("fuente", file.name, { file });
    else return file.name;
    return null;
  }

  // A folder's files, each {path inside it, file}.
  function takeFolder(name, entries) {
    add("carpeta", name, { entries, moodle: entries.some((e) => MOODLE_FOLDER.test(e.path.split("/")[0])) });
  }

  function takeFiles(files) {
    const folders = new Map();
    const left = [];
    for (const file of files) {
      const relative = file.webkitRelativePath || "";
      if (relative.includes("/")) {
        const [top, ...rest] = relative.split("/");
        if (!folders.has(top)) folders.set(top, []);
        folders.get(top).push({ path: rest.join("/"), file });
      } else {
        const ignored = takeFile(file);
        if (ignored) left.push(ignored);
      }
    }
    for (const [name, entries] of folders) takeFolder(name, entries);
    showGiven(left);
  }

  // A dropped folder read whole (readEntries gives its entries a batch at a time).
  async function readEntry(entry, at, into) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      into.push({ path: at ? `${at}/${entry.name}` : entry.name, file });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) return;
      for (const child of batch) await readEntry(child, at ? `${at}/${entry.name}` : entry.name, into);
    }
  }

  async function dropped(transfer) {
    const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
      .filter(Boolean);
    if (entries.length === 0) return takeFiles([...transfer.files]);
    const left = [];
    for (const entry of entries) {
      if (entry.isDirectory) {
        const inside = [];
        await readEntry(entry, "", inside);
        // Paths inside the folder: without its own name.
        takeFolder(entry.name, inside.map((e) => ({ path: e.path.slice(entry.name.length + 1), file: e.file })));
      } else {
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        const ignored = takeFile(file);
        if (ignored) left.push(ignored);
      }
    }
    showGiven(left);
  }

  const WHAT = {
    zip: "las entregas de Moodle (zip)",
    hoja: "la hoja de calificaciones de Moodle",
    casos: "los casos de un ejercicio propio",
    fuente: "un programa fuente",
  };

  function showGiven(ignored) {
    const list = element("teacher-given");
    list.textContent = "";
    for (const g of given) {
      const item = document.createElement("li");
      const name = document.createElement("code");
      name.textContent = g.name;
      const what = g.kind === "carpeta"
        ? (g.moodle ? `la carpeta de las entregas de Moodle, ${g.entries.length} ficheros`
                    : `una carpeta, ${sourcesOf(g).length} programas fuente`)
        : WHAT[g.kind];
      item.append(name, `: ${what}`);
      list.append(item);
    }
    element("teacher-clear").hidden = given.length === 0;
    problem(ignored && ignored.length
      ? `No sé qué hacer con ${ignored.map((n) => `«${n}»`).join(", ")}: la clase son zips de Moodle, ` +
        "hojas .csv, carpetas, programas fuente (.c, .py) y casos (.cases)."
      : "");
  }

  const sourcesOf = (folder) => folder.entries.filter((e) => SOURCES.includes(extension(e.path)));

  function problem(text) {
    element("teacher-problem").textContent = text;
    element("teacher-problem").hidden = !text;
  }

  // ---- The check ----------------------------------------------------------------------

  const bytesOf = async (file) => new Uint8Array(await file.arrayBuffer());

  // The command line of the check and the files it needs, in a folder of its own.
  async function request() {
    const base = `/clase/${++runs}`;
    const files = {};
    const operands = [];
    const put = async (relative, file) => {
      files[`${base}/${relative}`] = await bytesOf(file);
      return relative;
    };
    let sheet = null;
    let cases = null;
    const zips = [];
    for (const g of given) {
      if (g.kind === "hoja") sheet = await put(g.name, g.file);
      else if (g.kind === "casos") cases = await put(g.name, g.file);
      else if (g.kind === "carpeta") {
        for (const e of g.entries) await put(`entregas/${g.name}/${e.path}`, e.file);
        if (g.moodle) operands.push(`entregas/${g.name}`);
        else for (const e of sourcesOf(g)) operands.push(`entregas/${g.name}/${e.path}`);
      } else {
        const at = await put(`entregas/${g.name}`, g.file);
        if (g.kind !== "fuente" || extension(g.name) !== ".h") operands.push(at);
        if (g.kind === "zip") zips.push(at);
      }
    }
    const program = element("teacher-program").value;
    const out = (name) => `${base}/salida/${name}`;
    const outputs = {
      graded: sheet ? out("calificada.csv") : null,
      reports: out("informes.zip"),
      sheet: out("hoja.csv"),
    };
    const argv = ["comprobar", "--varios"];
    if (cases) argv.push("--casos", cases);
    if (program) argv.push(program);
    argv.push(...operands);
    if (sheet) argv.push("--moodle", sheet);
    argv.push("--csv", outputs.graded || outputs.sheet, "--informes", outputs.reports);
    if (element("teacher-all").checked) argv.push("--todo");
    const random = Number(element("teacher-random").value) || 0;
    if (random > 0) {
      argv.push("--aleatorio", String(random));
      const seed = element("teacher-seed").value.trim();
      if (seed) argv.push("--semilla", seed);
    }
    return {
      fields: { argv, cwd: base, files, folders: [`${base}/salida`],
                salidas: Object.values(outputs).filter(Boolean), hoja: sheet ? outputs.sheet : null, zips },
      outputs, sheetName: given.find((g) => g.kind === "hoja")?.name,
      exercise: program || (given.find((g) => g.kind === "casos")?.name || "").replace(/\.cases$/, ""),
    };
  }

  const progress = meter("teacher-progress");

  function working(on) {
    element("teacher-check").disabled = on;
    element("teacher-stop").hidden = !on;
    if (!on) progress(null);
  }

  async function check() {
    if (busy) return;
    if (!given.some((g) => g.kind !== "hoja" && g.kind !== "casos")) {
      problem("Falta la clase: el zip de las entregas de Moodle, una carpeta o sus programas fuente.");
      return;
    }
    if (!element("teacher-program").value && !given.some((g) => g.kind === "casos")) {
      problem("Elige el ejercicio, o da los casos de uno propio (.cases).");
      return;
    }
    problem("");
    const Solution = root.Solution;
    const why = Solution && Solution.supported();
    if (!Solution || why) {
      say(why || "No se pudo cargar el comprobador.");
      return;
    }
    busy = true;
    working(true);
    element("teacher-results").hidden = true;
    say("Preparando la clase…");
    try {
      const asked = await request();
      // The motor is kept for the next class (loaded once), and ended by «Detener».
      if (!motor) motor = Solution.newMotor(loading);
      const own = await motor;
      const { parallel, compilers, budget } = Solution.machine();
      element("teacher-machine").textContent = `En este ordenador: ${compilers} ` +
        `${compilers === 1 ? "compilador" : "compiladores"} y ${parallel} ` +
        `${parallel === 1 ? "diálogo" : "diálogos"} a la vez, en unos ` +
        `${(budget / 2 ** 30).toLocaleString("es", { maximumFractionDigits: 1 })} GB.`;
      say("Comprobando la clase…");
      const answer = await own.ask("clase", asked.fields, (line) => {
        const m = /(\d+) de (\d+) entregas/.exec(line);
        progress(line, m ? Number(m[1]) : 0, m ? Number(m[2]) : 0);
      });
      if (answer.detenido) say("Detenida: la clase no se ha comprobado.");
      else show(answer, asked);
    } catch (error) {
      stop();
      say(`No se pudo comprobar la clase: ${(error && error.message) || error}`);
    } finally {
      busy = false;
      working(false);
    }
  }

  // The engine's loading, in the bytes received of its compressed files.
  function loading(done, total) {
    if (!busy) return;
    progress(`Cargando el compilador y el comprobador: ${megabytes(done)} MB` +
             (total > 0 ? ` de ${megabytes(total)} MB` : ""), done, total);
  }

  // Every run of the class ended with its motor (what it was asked answers {detenido}).
  function stop() {
    const stopped = motor;
    motor = null;
    if (stopped) stopped.then((m) => m.close(), () => {});
  }

  function say(text) {
    element("teacher-status").textContent = text;
  }

  // What the command said on standard error, but for the line that points to --help.
  const told = (errors) => errors.split("\n").filter((l) => l && !l.startsWith("Para ver cómo se usa"))
    .map((l) => l.replace(/^ejercicios comprobar: /, "")).join("\n");

  const VERDICTS = {
    0: "Todas las entregas pasan.",
    1: "Algunas entregas fallan o no compilan.",
    2: "Algunas entregas no se pueden comprobar.",
  };

  function show(answer, asked) {
    if (!answer.filas) {
      say("");
      problem(told(answer.errores) || `La comprobación terminó con estado ${answer.estado}.`);
      return;
    }
    say(VERDICTS[answer.estado] || "");
    element("teacher-results").hidden = false;
    // The command's text after its table: the summary, the legend, the notes; and what
    // it said on standard error (students left ungraded).
    const parts = answer.salida.split("\n\n");
    const after = parts.slice(2).join("\n\n").trim();
    element("teacher-summary").textContent = after.split("\n")[0];
    const notes = [after.split("\n").slice(1).join("\n"), told(answer.errores)].filter(Boolean).join("\n");
    element("teacher-notes").textContent = notes;
    element("teacher-notes").hidden = !notes;
    table(answer);
    downloads(answer, asked);
    element("teacher-report-box").hidden = true;
  }

  function cell(row, text, tag) {
    const c = document.createElement(tag || "td");
    if (text instanceof Node) c.append(text);
    else c.textContent = text;
    row.append(c);
    return c;
  }

  function table(answer) {
    const t = element("teacher-table");
    t.textContent = "";
    const head = document.createElement("tr");
    for (const title of ["Entrega", "Compila", ...answer.columnas, "Nota", "Primer fallo"]) {
      cell(head, title, "th").scope = "col";
    }
    const thead = document.createElement("thead");
    thead.append(head);
    const body = document.createElement("tbody");
    for (const fila of answer.filas) {
      const row = document.createElement("tr");
      row.className = fila.pasa ? "passes" : "fails";
      const open = document.createElement("button");
      open.type = "button";
      open.className = "link";
      open.textContent = fila.alumno; // the name given here is the page's own path
      open.title = "Ver su informe";
      open.addEventListener("click", () => report(fila));
      cell(row, open, "th").scope = "row";
      cell(row, fila.compila);
      for (const [passed, total] of fila.cuentas) cell(row, total ? `${passed}/${total}` : "—");
      cell(row, fila.nota);
      cell(row, fila.primer_fallo);
      body.append(row);
    }
    t.append(thead, body);
  }

  function report(fila) {
    element("teacher-report-box").hidden = false;
    element("teacher-report-title").textContent = `Informe de ${fila.alumno}`;
    element("teacher-report").textContent = fila.informe || "";
    element("teacher-report").focus();
  }

  function downloadButton(label, bytes, name, type) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "secondary";
    button.textContent = label;
    button.addEventListener("click", () => download(bytes, name, type));
    element("teacher-downloads").append(button);
  }

  function downloads(answer, asked) {
    element("teacher-downloads").textContent = "";
    const files = answer.ficheros || {};
    const { graded, reports, sheet } = asked.outputs;
    if (graded && files[graded]) {
      const name = (asked.sheetName || "hoja.csv").replace(/\.csv$/i, "");
      downloadButton("Descargar la hoja calificada", files[graded], `${name}-calificada.csv`, "text/csv");
    }
    if (files[reports]) {
      // Moodle's students' reports are its feedback files.
      downloadButton(answer.moodle ? "Descargar la retroalimentación (ZIP)" : "Descargar los informes (ZIP)",
                     files[reports], answer.moodle ? "retroalimentacion.zip" : "informes.zip", "application/zip");
    }
    if (files[sheet]) downloadButton("Descargar la hoja", files[sheet], `notas-${asked.exercise}.csv`, "text/csv");
  }

  // ---- The section ----------------------------------------------------------------------

  function listPrograms() {
    if (!programs) {
      programs = root.PageParts.loading.programList().then((json) => json.programs);
      programs.then((list) => {
        const select = element("teacher-program");
        const none = document.createElement("option");
        none.value = "";
        none.textContent = "(solo los casos propios)";
        select.append(none);
        for (const p of list) {
          const option = document.createElement("option");
          option.value = p.name;
          option.textContent = `${p.name}: ${p.description}`;
          select.append(option);
        }
      }, () => (programs = null));
    }
  }

  let wired = false;
  function wire() {
    if (wired) return;
    wired = true;
    element("teacher-files").addEventListener("change", (event) => {
      takeFiles([...event.target.files]);
      event.target.value = "";
    });
    element("teacher-folder").addEventListener("change", (event) => {
      takeFiles([...event.target.files]);
      event.target.value = "";
    });
    element("teacher-clear").addEventListener("click", () => {
      given = [];
      showGiven([]);
    });
    const drop = element("teacher-drop");
    drop.addEventListener("dragover", (event) => {
      event.preventDefault();
      drop.classList.add("over");
    });
    drop.addEventListener("dragleave", () => drop.classList.remove("over"));
    drop.addEventListener("drop", (event) => {
      event.preventDefault();
      drop.classList.remove("over");
      dropped(event.dataTransfer).catch((error) => problem(`No se pudo leer lo arrastrado: ${error.message}`));
    });
    element("teacher-form").addEventListener("submit", (event) => {
      event.preventDefault();
      check();
    });
    element("teacher-stop").addEventListener("click", stop);
    const why = root.Solution && root.Solution.supported();
    element("teacher-unsupported").textContent = why || "";
    element("teacher-unsupported").hidden = !why;
  }

  // The address names the teacher's page, or not: shown or hidden; whether it is shown.
  // isolated(): the page's own way to the cross-origin isolation the engine needs (on a
  // static host, one reload served by its service worker), taken before any file is given.
  function follow(name, isolated) {
    const shown = name === "clase";
    element("teacher").hidden = !shown;
    if (!shown) return false;
    element("welcome").hidden = true;
    element("exercise").hidden = true;
    document.title = "Comprobar una clase · Ejercicios de programación";
    listPrograms();
    Promise.resolve(isolated && isolated()).then(wire, wire);
    return true;
  }

  root.TeacherPage = { follow };
})(typeof self !== "undefined" ? self : this);
