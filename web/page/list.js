// The list of exercises, grouped, with its filter: PageParts.list({ chosen }).
// chosen(name) is told when the exercise already in the address is clicked again (no
// hashchange comes). Gives { fill(programs), select(name), open(), focus(), names(),
// markOffline(name, offline) }.
(function (root) {
  "use strict";

  const { element, onChange } = root.PageParts.dom;
  const NARROW = root.matchMedia("(max-width: 52rem)");

  // Names and descriptions holding every word typed, accents and capitals aside.
  const plain = (text) => text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();

  function list({ chosen }) {
    const nav = element("programs");

    // A group with none left is hidden.
    function filter() {
      const words = plain(element("filter").value).split(/\s+/).filter(Boolean);
      let shown = 0;
      for (const items of nav.querySelectorAll("ul")) {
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
    element("filter").addEventListener("input", filter);
    onChange(NARROW, () => {
      if (!NARROW.matches) element("list").open = true;
    });

    function fill(programs) {
      let group = null;
      let items = null;
      for (const program of programs) {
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
        link.addEventListener("click", () => {
          if (location.hash === link.hash) chosen(program.name);
        });
        const item = document.createElement("li");
        item.append(link);
        items.append(item);
      }
    }

    // The exercise shown marked as the current one; on a narrow screen the list folds.
    function select(name) {
      for (const link of nav.querySelectorAll("a")) {
        if (link.dataset.name === name) link.setAttribute("aria-current", "page");
        else link.removeAttribute("aria-current");
      }
      if (NARROW.matches) element("list").open = false;
    }

    function open() {
      element("list").open = true;
    }

    // The list, open, at the exercise shown (or its first).
    function focus() {
      open();
      const link = nav.querySelector('a[aria-current="page"]') || nav.querySelector("a");
      if (link) link.focus();
    }

    // The names of the exercises listed.
    function names() {
      return [...nav.querySelectorAll("a")].map((link) => link.dataset.name);
    }

    // The exercise marked as one this browser keeps, that works offline, or not.
    function markOffline(name, offline) {
      const link = nav.querySelector(`a[data-name="${name}"]`);
      if (!link) return;
      let mark = link.querySelector(".offline");
      if (offline && !mark) {
        mark = document.createElement("small");
        mark.className = "offline";
        mark.textContent = "sin conexión";
        link.querySelector("code").append(" ", mark);
      }
      if (!offline && mark) mark.remove();
    }

    return { fill, select, open, focus, names, markOffline };
  }

  root.PageParts.list = list;
})(self);
