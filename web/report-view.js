// A check's report on the page: each failing dialogue drawn as the dialogue it is, what
// was expected and what the program wrote side by side (one above the other on a narrow
// screen), the typed lines marked, the first differing character in colour and named for
// a screen reader, the hint beside them; and the same text as the command prints it one
// click away («Ver como texto»). The dialogues' data is the checker's (learners/pagina.py,
// `dialogos`): this module only draws it.
(function (root) {
  "use strict";

  // What a marked first difference is, said aloud where it does not show itself.
  const SAID = { "·": "un blanco", "→": "un tabulador", "↵": "el final de la línea",
                 "[fin]": "el final de la salida", "␍": "un retorno de carro" };

  // The parts of one column (an output from the checker's `columnas`) to draw: typed
  // lines, written text, and the first difference cut out of the written text as
  // {difference, shown, said}. The checker counts characters (code points), as here.
  // Pure, so that it can be tested without a page.
  function parts(column) {
    const out = [];
    let written = 0;
    const at = column.diferencia;
    let done = at === null || at === undefined;
    for (const [typed, text] of column.piezas) {
      if (typed) {
        out.push({ typed: true, text });
        continue;
      }
      const chars = Array.from(text);
      if (!done && at < written + chars.length) {
        const k = at - written;
        const after = k + column.largo;
        if (k > 0) out.push({ text: chars.slice(0, k).join("") });
        out.push(difference(column, chars.slice(k, after).join("")));
        if (after < chars.length) out.push({ text: chars.slice(after).join("") });
        done = true;
      } else {
        out.push({ text });
      }
      written += chars.length;
    }
    if (!done) out.push(difference(column, ""));
    return out;
  }

  function difference(column, text) {
    const mark = column.marca;
    // A blank, a line's end or the output's end shows as the report shows it; a line's
    // end keeps its newline after the mark.
    const shown = SAID[mark] ? mark + (text === "\n" ? "\n" : "") : text;
    const named = SAID[mark] || `«${text}»`;
    return { difference: true, shown, said: `primer carácter distinto: ${named}` };
  }

  function make(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function hidden(text) {
    return make("span", "for-readers", text);
  }

  function side(title, column, id) {
    const figure = make("figure", "side");
    const caption = make("figcaption", null, title);
    caption.id = id;
    const pre = make("pre");
    pre.tabIndex = 0;
    pre.setAttribute("aria-labelledby", id);
    if (column.antes) pre.append(make("span", "cut", `… (desde la línea ${column.linea})\n`));
    for (const part of parts(column)) {
      if (part.typed) {
        const typed = make("b", "typed");
        typed.append(hidden("tecleado: "), part.text);
        pre.append(typed);
      } else if (part.difference) {
        const mark = make("mark", "first-difference");
        mark.append(hidden(`[${part.said}] `), part.shown);
        pre.append(mark);
      } else {
        pre.append(part.text);
      }
    }
    if (column.despues) pre.append(make("span", "cut", "\n…"));
    figure.append(caption, pre);
    return figure;
  }

  function dialogue(d, n) {
    const article = make("article", "dialogue");
    const title = make("h4", null, `✗ ${d.titulo}`);
    title.id = `dialogue-${n}`;
    article.setAttribute("aria-labelledby", title.id);
    article.append(title);
    if (d.iguales.length) {
      article.append(make("p", "also", `Igual ${d.iguales.length === 1 ? "falla" : "fallan"} ${d.iguales.join(", ")}.`));
    }
    if (d.args.length) article.append(make("p", null, `Argumentos: ${d.args.map((a) => `"${a}"`).join(" ")}`));
    for (const line of d.parada) article.append(make("p", "stopped", line));
    const sides = make("div", "sides");
    if (d.esperada) {
      sides.append(side(d.otra ? "Se esperaba (la respuesta permitida más parecida a la tuya)" : "Se esperaba",
                        d.esperada, `dialogue-${n}-expected`),
                   side("Tu programa escribe", d.escrita, `dialogue-${n}-written`));
    }
    if (d.pista) {
      const hint = make("aside", "dialogue-hint");
      hint.append(make("strong", null, "Pista: "), d.pista);
      sides.append(hint);
    }
    if (sides.childNodes.length) article.append(sides);
    if (d.errores) {
      const figure = make("figure", "side errors");
      const caption = make("figcaption", null, "Lo último que escribió en la salida de errores");
      caption.id = `dialogue-${n}-errors`;
      const pre = make("pre", null, (d.errores_cortados ? "…\n" : "") + d.errores.join(""));
      pre.tabIndex = 0;
      pre.setAttribute("aria-labelledby", caption.id);
      figure.append(caption, pre);
      article.append(figure);
    }
    for (const warning of d.avisos) article.append(make("p", "warning", `Aviso del compilador: ${warning}`));
    return article;
  }

  // The report in `box`: its dialogues drawn before the text `pre`, which a button shows
  // instead. A report without dialogues to draw (all pass, none compiled) is its text.
  function render(box, pre, report) {
    let view = box.querySelector(".report-view");
    let toggle = box.querySelector(".report-as-text");
    if (!view) {
      view = make("div", "report-view");
      toggle = make("button", "report-as-text", "Ver como texto");
      toggle.type = "button";
      toggle.setAttribute("aria-controls", pre.id);
      toggle.addEventListener("click", () => show(view, pre, toggle, !pre.hidden));
      pre.before(view, toggle);
    }
    const dialogues = (report && report.dialogues) || [];
    view.replaceChildren(...dialogues.map(dialogue));
    toggle.hidden = dialogues.length === 0;
    show(view, pre, toggle, dialogues.length > 0);
  }

  // The dialogues drawn, or the text in their place.
  function show(view, pre, toggle, drawn) {
    view.hidden = !drawn;
    pre.hidden = drawn;
    toggle.setAttribute("aria-expanded", String(!drawn));
    toggle.textContent = drawn ? "Ver como texto" : "Ver los diálogos";
  }

  const api = { render, parts };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.ReportView = api;
})(typeof self !== "undefined" ? self : this);
