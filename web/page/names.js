// A name that is none of the programs': PageParts.names.unknown(typed) says at once in
// the welcome's message that it is none, then the names it may mean, once known, if it
// is still the one in the address. Those are the ones `ejercicios --parecidos` gives: the
// launcher's own rule, its code built for the page (parecidos.js), loaded when asked.
(function (root) {
  "use strict";

  const { element, addScript } = root.PageParts.dom;

  let nearNames = null; // a promise of a function from a name to those it may mean
  function suggestions(typed) {
    if (!nearNames) {
      nearNames = addScript("parecidos.js").then(() => root.createParecidos()).then((module) =>
        (name) => module.ccall("parecidos", "string", ["string"], [name]).split("\n").filter(Boolean));
      nearNames.catch(() => (nearNames = null)); // tried again the next time
    }
    return nearNames.then((near) => near(typed), () => []);
  }

  function unknown(typed) {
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

  root.PageParts.names = { unknown };
})(self);
