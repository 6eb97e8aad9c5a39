// What goes with the terminal on the screen: its status line and the buttons under it
// («Detener» and «Fin de la entrada» while a program runs, «Volver a empezar», «Copiar la
// salida», «Copiar el enlace»). PageParts.controls({ shownSession, shown, stateChanged }):
// shownSession() is the Session on the screen, or null; shown() is told once a state
// past the loading is shown (the first prompt is there); stateChanged() whenever the
// state shown changes. Gives { show(session) }, the controls of the session shown.
(function (root) {
  "use strict";

  const { element, copyText } = root.PageParts.dom;

  function controls({ shownSession, shown, stateChanged }) {
    let shownState = null;
    function show(session) {
      element("status").textContent = session.status;
      const state = session.state();
      element("exercise").dataset.state = state;
      if (state !== "loading" && state !== "running") shown();
      // A phone's keyboard has no Ctrl: its two keys as buttons while a program runs.
      const running = state === "loading" || state === "running" || state === "waiting";
      element("interrupt").hidden = !running;
      element("end-input").hidden = !running;
      if (state !== shownState) {
        shownState = state;
        stateChanged();
      }
      const again = element("again");
      again.hidden = !(state === "ended" || state === "unloaded");
      again.textContent = state === "unloaded" ? "Volver a intentarlo" : "Volver a empezar";
    }

    const said = (text) => (element("copied").textContent = text);

    function copyRun() {
      const session = shownSession();
      if (!session || !session.terminal) return;
      const text = session.text();
      const lines = text.split("\n").length - 1;
      copyText(text).then(
        () => said(`Salida copiada: ${lines} ${lines === 1 ? "línea" : "líneas"}.`),
        () => said("El navegador no ha dejado copiar. Selecciona el texto en el " +
                   "terminal y pulsa Ctrl+C."));
    }

    // The page's address: the exercise and, for a program of arguments, those it runs with.
    function copyLink() {
      copyText(location.href).then(() => said("Enlace copiado."),
                                   () => said(`El navegador no ha dejado copiar: ${location.href}`));
    }

    element("again").addEventListener("click", () => {
      const session = shownSession();
      if (session) session.restart();
    });
    // The buttons take no focus from the terminal, so that a phone's keyboard stays open.
    for (const id of ["interrupt", "end-input"]) {
      element(id).addEventListener("pointerdown", (event) => event.preventDefault());
    }
    element("interrupt").addEventListener("click", () => {
      const session = shownSession();
      if (session) session.stop(true);
    });
    element("end-input").addEventListener("click", () => {
      const session = shownSession();
      if (session && session.running()) session.input("\x04");
    });
    element("copy").addEventListener("click", copyRun);
    element("copy-link").addEventListener("click", copyLink);

    return { show };
  }

  root.PageParts.controls = controls;
})(self);
