// The terminal's letters: PageParts.fonts. The page's own size (size), the smallest a
// program's first screen shrinks them to (smallest), and the learner's own size, kept in
// this browser (chosen(): null while none is chosen): the letters are then that size
// always, and a wider program scrolls sideways. activate({ shownSize, refit }) wires
// «A−» and «A+»: shownSize() is the size on the screen (null with no terminal shown),
// refit() fits the terminals shown again.
(function (root) {
  "use strict";

  const { element } = root.PageParts.dom;

  const SIZE = 15;
  const SMALLEST = 12; // below this a program's lines scroll sideways instead
  const CHOSEN = "ejercicios.letra"; // localStorage
  const SIZES = { least: 10, most: 28 };

  function chosen() {
    const size = Number(localStorage.getItem(CHOSEN));
    return size >= SIZES.least && size <= SIZES.most ? size : null;
  }

  function show() {
    const size = chosen();
    element("font-size").textContent = size ? `${size} px` : "";
    element("smaller").disabled = size === SIZES.least;
    element("larger").disabled = size === SIZES.most;
  }

  function activate({ shownSize, refit }) {
    function change(step) {
      const size = (chosen() || shownSize() || SIZE) + step;
      localStorage.setItem(CHOSEN, String(Math.max(SIZES.least, Math.min(SIZES.most, Math.round(size)))));
      refit();
      show();
    }
    element("smaller").addEventListener("click", () => change(-1));
    element("larger").addEventListener("click", () => change(1));
    show();
  }

  root.PageParts.fonts = { size: SIZE, smallest: SMALLEST, chosen, activate };
})(self);
