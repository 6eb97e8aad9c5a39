// The exercise's statement, beside the terminal on a wide screen or folded above it:
// PageParts.statement({ after }).show(name), its HTML (statements/NAME.html) fetched
// once the promise after is settled, and again after a failure.
(function (root) {
  "use strict";

  const { element } = root.PageParts.dom;
  const WIDE = root.matchMedia("(min-width: 75rem)"); // the statement beside the terminal

  function statement({ after }) {
    const statements = new Map(); // name: a promise of its HTML
    function show(name) {
      const box = element("statement");
      box.open = WIDE.matches;
      if (!statements.has(name)) {
        const text = after.then(() => fetch(`statements/${name}.html`)).then((response) => {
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
    return { show };
  }

  root.PageParts.statement = statement;
})(self);
