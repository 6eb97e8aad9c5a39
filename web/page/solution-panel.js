// «Mi solución», the learner's own program, through window.Solution:
// PageParts.solutionPanel({ after, shownSession }). The editor (editor.js, CodeMirror)
// and the engine (solution.js: the compiler, the learner's program run, the checker) are
// loaded when the panel is first opened, once the promise after is settled. Everything
// the page asks of the engine goes through here. shownSession() is the terminal on the
// screen (a Session), where the learner's program runs, or null.
// Gives { show(name): the panel of the program shown; runChanged(session): the run on
// the screen changed; isolated(): a promise of the cross-origin isolation the engine
// needs; saveAll(): every draft being typed saved, before the page goes }.
(function (root) {
  "use strict";

  const { element, addScript, download, megabytes, meter } = root.PageParts.dom;
  const drafts = root.PageParts.drafts;

  const SKELETON = "#include <stdio.h>\n\nint main(void) {\n    \n    return 0;\n}\n";
  // The language of the learner's source, chosen beside the editor (Solution.languages)
  // and kept in this browser: each with its skeleton, its files' extension and types.
  const LANGUAGES = {
    C: { skeleton: SKELETON, extension: ".c", types: { "text/x-c": [".c", ".h"] } },
    Python: { skeleton: "\n", extension: ".py", types: { "text/x-python": [".py"] } },
  };
  const LANGUAGE = "ejercicios.lenguaje"; // localStorage
  const SAVE_AFTER = 400; // ms after the last change, the draft is saved
  const PANEL_OPEN = "ejercicios.solucion-abierta"; // localStorage: the panel was open
  const ISOLATING = "ejercicios.aislando"; // sessionStorage: reloaded once for isolation
  const KINDS = { error: "error", fatal: "error", "fatal error": "error", warning: "aviso", note: "nota" };
  const cancelled = (error) => error && error.name === "AbortError";
  const failure = (error) => (error && error.message ? error.message : String(error));
  const bar = meter("progress");

  function solutionPanel({ after, shownSession }) {
    const solutions = new Map(); // name: its panel's state
    let shownSolution = null; // the entry on the screen
    let busy = false; // compiling or checking
    // The language chosen, and the file types it opens and saves.
    let language = LANGUAGES[localStorage.getItem(LANGUAGE)] ? localStorage.getItem(LANGUAGE) : "C";
    const sourceFiles = () => [{ description: `Programas en ${language}`, accept: LANGUAGES[language].types }];

    function say(text) {
      element("solution-status").textContent = text;
    }
    function tellDraft(text) {
      element("draft-state").textContent = text;
    }

    // The page's origin must be cross-origin isolated for the engine. A static host that
    // cannot send the headers gets them from the service worker: the page reloads once,
    // its drafts saved, to be served by it.
    function isolated() {
      if (root.crossOriginIsolated || !navigator.serviceWorker || !root.isSecureContext ||
          sessionStorage.getItem(ISOLATING)) return Promise.resolve();
      say("La página se vuelve a cargar una vez para poder compilar…");
      const controlled = navigator.serviceWorker.controller ? Promise.resolve() : new Promise(
        (resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
      return controlled.then(() => {
        saveAll();
        sessionStorage.setItem(ISOLATING, "1");
        location.reload();
        return new Promise(() => {});
      });
    }

    let engine = null; // a promise of window.Solution
    function loadEngine() {
      if (!engine) {
        engine = after.then(isolated).then(() => root.Solution || addScript("solution.js"))
          .then(() => {
            if (!root.Solution) throw new Error("no Solution");
            return root.Solution;
          });
        engine.catch(() => (engine = null)); // tried again the next time
      }
      return engine;
    }
    let editorCode = null; // a promise of window.SolutionEditor
    function loadEditor() {
      if (!editorCode) {
        editorCode = (root.SolutionEditor ? Promise.resolve() : after.then(() => addScript("editor.js")))
          .then(() => root.SolutionEditor);
        editorCode.catch(() => (editorCode = null));
      }
      return editorCode;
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
    function show(name) {
      const entry = entryOf(name);
      shownSolution = entry;
      for (const other of solutions.values()) other.box.hidden = other !== entry;
      const panel = element("solution");
      if (localStorage.getItem(PANEL_OPEN) === "1") panel.open = true;
      if (panel.open) openSolution(entry);
      showDiagnostics(entry);
      showReport(entry);
      runChanged(shownSession());
    }

    function openSolution(entry) {
      if (!entry.opening) {
        tellDraft("Cargando el editor…");
        entry.opening = Promise.all([loadEditor(), drafts.load(entry.name).catch(() => undefined)])
          .then(([Editor, draft]) => {
            entry.editor = Editor.create({
              parent: entry.box,
              doc: typeof draft === "string" ? draft : LANGUAGES[language].skeleton,
              language,
              label: `Tu solución de ${entry.name}, en ${language}`,
              onChange: () => {
                warmEngine();
                clearTimeout(entry.timer);
                entry.timer = setTimeout(() => saveNow(entry), SAVE_AFTER);
              },
            });
            tellDraft(typeof draft === "string" ? "Tu borrador, tal como lo dejaste." : "");
          }, () => {
            entry.opening = null;
            tellDraft("No se pudo cargar el editor. Comprueba la conexión y vuelve a abrir «Mi solución».");
          });
        checkSupport();
      }
      return entry.opening;
    }

    function saveNow(entry) {
      clearTimeout(entry.timer);
      entry.timer = null;
      if (!entry.editor) return;
      drafts.save(entry.name, entry.editor.text()).then(() => {
        if (shownSolution === entry) tellDraft("Guardado en este navegador.");
      }, () => {
        if (shownSolution === entry) {
          tellDraft("Este navegador no deja guardar el borrador: usa «Guardar» para tenerlo en un fichero.");
        }
      });
    }
    function saveAll() {
      for (const entry of solutions.values()) {
        if (!entry.timer) continue;
        drafts.rescue(entry.name, entry.editor.text());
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
          if (!busy) bar(null);
          offlineReady(Solution);
        });
      }).catch(() => {
        warming = null; // tried again, and said, when the learner asks
        if (!busy) bar(null);
      });
    }

    // The engine, or null once the reason it is not there is said.
    function usableEngine() {
      return loadEngine().then((Solution) => (Solution.supported() ? null : Solution), () => {
        say("No se pudo cargar el compilador. Comprueba la conexión y vuelve a intentarlo.");
        return null;
      });
    }

    // An onProgress for the engine: a bar while what is named loads the first time.
    function progress(what) {
      return (loaded, total) => bar(`Cargando ${what}: ${megabytes(loaded, true)} MB` +
                                    (total > 0 ? ` de ${megabytes(total, true)} MB` : ""), loaded, total);
    }

    // The buttons say they are off while one works, and keep the focus (a disabled one
    // would hand it to the page's body).
    function working(on) {
      busy = on;
      for (const id of ["compile", "run", "check"]) element(id).setAttribute("aria-disabled", String(on));
      if (!on) bar(null);
    }

    // The compiled program for the editor's text, compiled again only when it changed.
    async function compile(entry) {
      const Solution = await usableEngine();
      if (!Solution || !entry.editor) return null;
      const source = entry.editor.text();
      if (entry.compiled && entry.compiled.source === source) return entry.compiled.result;
      working(true);
      say("Compilando…");
      let result;
      try {
        result = await Solution.compile(source, { language, onProgress: progress("el compilador") });
      } catch (error) {
        say(`No se pudo compilar: ${failure(error)}`);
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
        say("Python no se compila: «Ejecutar» y «Comprobar» lo usan tal cual.");
      } else if (!result.compiled) {
        say(`No compila: ${plural(Math.max(counts.error, 1), "error")}. Están en la lista, ` +
            "bajo el editor.");
      } else if (counts.aviso > 0) {
        say(`Compilado, con ${plural(counts.aviso, "aviso")}: míralos en la lista.`);
      } else {
        say("Compilado sin errores ni avisos.");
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

    // What the terminal runs for «Ejecutar»: the learner's compiled program.
    function starter(Solution, program) {
      return { label: "Tu programa", again: "tu programa", solution: true,
               load: () => Promise.resolve((options) => Solution.run(program, options)) };
    }

    async function runSolution(entry) {
      const result = await compile(entry);
      if (!result || !result.compiled) return;
      const session = shownSession();
      if (!session || session.name !== entry.name) return;
      session.stop(true);
      session.restart(starter(await usableEngine(), result.program));
    }

    // «Detener» shows while the learner's program runs in the terminal on the screen.
    function runChanged(session) {
      const run = session && session.running() && session.starter();
      element("stop").hidden = !(run && run.solution);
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
      say("Comprobando tu programa con los casos…");
      element("verdict").textContent = "";
      try {
        entry.report = await Solution.check(entry.name, entry.editor.text(), options);
      } catch (error) {
        say(`No se pudo comprobar: ${failure(error)}`);
        return;
      } finally {
        working(false);
      }
      say("");
      showReport(entry);
      offlineReady(Solution);
    }

    function showReport(entry) {
      const report = entry.report;
      element("report-box").hidden = !report;
      element("report").textContent = report ? report.text : "";
      root.ReportView.render(element("report-box"), element("report"), report);
      // The verdict is the report's last line, said to a screen reader as it arrives.
      const lines = report ? report.text.split("\n").filter((line) => line.trim()) : [];
      element("verdict").textContent = lines.length > 0 ? lines[lines.length - 1] : "";
    }

    async function openFile(entry) {
      if (!root.showOpenFilePicker) {
        element("file-input").click();
        return;
      }
      try {
        const [handle] = await root.showOpenFilePicker({ types: sourceFiles() });
        const file = await handle.getFile();
        entry.editor.setText(await file.text());
        entry.handle = handle;
        tellDraft(`Abierto ${file.name}.`);
      } catch (error) {
        if (!cancelled(error)) tellDraft("No se pudo abrir el fichero.");
      }
    }

    async function saveFile(entry) {
      const text = entry.editor.text();
      if (!root.showSaveFilePicker) {
        const name = `${entry.name}${LANGUAGES[language].extension}`;
        download(text, name, "text/x-c");
        tellDraft(`Descargado como ${name}.`);
        return;
      }
      try {
        const handle = entry.handle ||
          await root.showSaveFilePicker({ suggestedName: `${entry.name}${LANGUAGES[language].extension}`,
                                          types: sourceFiles() });
        const writable = await handle.createWritable();
        await writable.write(text);
        await writable.close();
        entry.handle = handle;
        tellDraft(`Guardado en ${handle.name}.`);
      } catch (error) {
        if (!cancelled(error)) tellDraft("No se pudo guardar el fichero.");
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
    element("stop").addEventListener("click", () => {
      const session = shownSession();
      if (session) session.stop(true);
    });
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
        if (entry.editor) entry.editor.setLanguage(language);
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
        tellDraft(`Abierto ${file.name}.`);
      });
      element("file-input").value = "";
    });
    // A closed tab, a reload or a phone putting the page away loses no typing.
    root.addEventListener("pagehide", saveAll);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") saveAll();
    });
    if (sessionStorage.getItem(ISOLATING) && root.crossOriginIsolated) {
      sessionStorage.removeItem(ISOLATING);
    }

    return { show, runChanged, isolated, saveAll };
  }

  root.PageParts.solutionPanel = solutionPanel;
})(self);
