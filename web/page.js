// The page: the program list and one terminal for each program chosen. A program's code
// is loaded the first time it is chosen; the address (#name) says which one is shown.
// Each part of the page is a module of its own under page/ (PageParts); this one puts
// them together and follows the address: the exercise shown, the welcome, or the
// teacher's page (#clase).
// ES2020 at most, so that the browsers the page checks for can run it.
(function (root) {
  "use strict";

  const parts = root.PageParts;
  const { element } = parts.dom;
  const { firstPrompt } = parts.loading;
  const TOUCH = root.matchMedia("(pointer: coarse)");

  let programs = new Map(); // name: its entry in programs.json
  const sessions = new Map(); // name: its Session, once chosen
  let current = null; // the Session on the screen
  const shownSession = () => current;

  const list = parts.list({ chosen: (name) => show(name) });
  const code = parts.loading.programCode({
    kept: (name) => parts.offline.keep(name).then(() => parts.offline.markList(list)),
  });
  const statement = parts.statement({ after: firstPrompt.after });
  const solution = parts.solutionPanel({ after: firstPrompt.after, shownSession });
  const keyboard = parts.keyboard({ shownSession });
  const controls = parts.controls({ shownSession, shown: firstPrompt.shown,
                                    stateChanged: keyboard.runInView });

  // A session's status or run changed: what shows it, when it is the one on the screen.
  function changed(session) {
    if (session !== current) return;
    controls.show(session);
    solution.runChanged(session);
  }

  function show(name) {
    const program = programs.get(name);
    element("welcome").hidden = true;
    element("exercise").hidden = false;
    element("title").textContent = program.name;
    element("description").textContent = program.description;
    element("arguments").hidden = !program.args; // a program of arguments gets a field for them
    element("touch").hidden = !TOUCH.matches;
    element("copied").textContent = "";
    document.title = `${program.name} · Ejercicios de programación`;
    skipTo("Saltar al terminal", "#screen");
    list.select(program.name);
    let session = sessions.get(name);
    const fresh = !session;
    if (fresh) {
      session = new parts.Session(program, { parent: element("screen"), load: code.load, changed,
                                             args: () => element("argument-text").value });
      sessions.set(name, session);
    }
    current = session;
    for (const other of sessions.values()) other.box.hidden = other !== session;
    session.open();
    session.fitToBox();
    if (fresh) session.begin();
    session.terminal.refresh(0, session.terminal.rows - 1);
    controls.show(session);
    statement.show(name);
    solution.show(name);
    session.terminal.focus();
  }

  function showWelcome(unknown) {
    firstPrompt.shown(); // no program to wait for
    current = null;
    for (const session of sessions.values()) session.box.hidden = true;
    element("welcome").hidden = false;
    element("exercise").hidden = true;
    list.open();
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
    if (root.TeacherPage.follow(wanted, solution.isolated)) return; // #clase, the teacher's page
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
    return parts.names.unknown(wanted);
  }

  // ---- Start ---------------------------------------------------------------------------

  // For the page's tests: the terminal on the screen, whose buffer says which rows wrap.
  root.exercisePage = { terminal: () => current && current.terminal };

  parts.updates.activate({
    after: firstPrompt.after,
    typedInto: () => [...sessions.values()].some((session) => session.typedInto()),
    saveAll: solution.saveAll,
    changed: () => parts.offline.markList(list),
  });
  parts.fonts.activate({
    shownSize: () => current && current.terminal.options.fontSize,
    refit: () => {
      for (const session of sessions.values()) if (!session.box.hidden) session.fitToBox();
    },
  });
  element("arguments").addEventListener("submit", (event) => {
    event.preventDefault();
    if (!current) return;
    history.replaceState(null, "", address(current.name, element("argument-text").value));
    current.stop();
    current.restart(current.referenceStarter());
  });
  element("skip").addEventListener("click", (event) => {
    event.preventDefault();
    if (current) current.terminal.focus();
    else list.focus();
  });
  element("to-list").addEventListener("click", (event) => {
    event.preventDefault();
    list.focus();
  });
  root.addEventListener("hashchange", follow);
  root.addEventListener("resize", () => current && current.fitToBox());
  // Leaving the page loses the runs: ask while one has been typed into and goes on.
  root.addEventListener("beforeunload", (event) => {
    for (const session of sessions.values()) {
      if (session.running() && session.typedInto()) {
        event.preventDefault();
        event.returnValue = "";
        return;
      }
    }
  });

  // The program in the address starts loading with the list (a wrong name only fails).
  const named = /^#([a-z0-9]+)(?:\?|$)/.exec(location.hash);
  if (named) code.load(named[1]).catch(() => {});
  parts.loading.programList().then((json) => {
    programs = new Map(json.programs.map((p) => [p.name, p]));
    list.fill(json.programs);
    follow();
    parts.offline.markList(list);
  }).catch(() => {
    firstPrompt.shown();
    const notice = element("notice");
    notice.textContent = "No se pudo leer la lista de ejercicios. Comprueba la conexión " +
      "y vuelve a cargar la página.";
    notice.hidden = false;
  });
})(self);
