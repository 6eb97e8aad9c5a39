// Phones: PageParts.keyboard({ shownSession }). While the virtual keyboard takes the
// lower part of the screen, the header and the texts around the terminal give way and
// the prompt stays in view; and a program running in the terminal the learner types
// into keeps its last row and the buttons under it («Detener», «Fin de la entrada») in
// view, keyboard open or not: the page scrolls to them when they are out of it. Gives
// { runInView() }, asked again whenever the run's state changes.
(function (root) {
  "use strict";

  const { element } = root.PageParts.dom;
  const NARROW = root.matchMedia("(max-width: 52rem)");

  function keyboard({ shownSession }) {
    function runInView() {
      const session = shownSession();
      const state = session && session.state();
      if (!NARROW.matches || !["loading", "running", "waiting"].includes(state) ||
          !element("screen").contains(document.activeElement)) return;
      const viewport = root.visualViewport || { height: innerHeight, offsetTop: 0 };
      const button = [...element("controls").querySelectorAll(".buttons > button")]
        .find((b) => b.offsetParent !== null);
      const top = element("screen").getBoundingClientRect().top - viewport.offsetTop;
      const bottom = (button || element("screen")).getBoundingClientRect().bottom - viewport.offsetTop;
      const margin = 4;
      if (bottom > viewport.height - margin) root.scrollBy(0, bottom - viewport.height + margin);
      else if (top < 0) root.scrollBy(0, Math.max(top, bottom - viewport.height + margin));
    }

    let tallest = 0;
    let width = 0;
    function viewportChanged() {
      const viewport = root.visualViewport;
      if (viewport.width !== width) {
        width = viewport.width;
        tallest = 0;
      }
      tallest = Math.max(tallest, viewport.height);
      const typing = element("screen").contains(document.activeElement);
      const open = typing && viewport.height < tallest * 0.8;
      document.body.classList.toggle("keyboard", open);
      document.documentElement.style.setProperty("--visible-height", `${viewport.height}px`);
      const session = shownSession();
      if (!session) return;
      session.fitToBox();
      if (open) {
        session.terminal.scrollToBottom();
        element("controls").scrollIntoView({ block: "end" });
      }
      runInView();
    }
    if (root.visualViewport) {
      root.visualViewport.addEventListener("resize", viewportChanged);
      document.addEventListener("focusin", viewportChanged);
    }

    return { runInView };
  }

  root.PageParts.keyboard = keyboard;
})(self);
