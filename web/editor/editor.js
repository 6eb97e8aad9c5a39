// The editor of «Mi solución»: CodeMirror with C highlighting, bundled by the build into
// one script (editor.js in the page's folder) that the page loads when the panel is
// first opened. It defines window.SolutionEditor.create.
import { basicSetup } from "codemirror";
import { EditorView, keymap } from "@codemirror/view";
import { Compartment, EditorState, Prec } from "@codemirror/state";
import { indentWithTab } from "@codemirror/commands";
import { cpp } from "@codemirror/lang-cpp";
import { HighlightStyle, indentUnit, syntaxHighlighting } from "@codemirror/language";
import { tags } from "@lezer/highlight";

// C's colours: on the editor's white, then on the dark theme's paper (the page's
// --paper), each with a contrast of 4.5:1 at least on its own.
const C_COLOURS = [
  [[tags.keyword, tags.controlKeyword, tags.modifier], "#7a1fa2", "#d2a8ff"],
  [[tags.string, tags.special(tags.string), tags.character], "#0a6b2b", "#7ee787"],
  [[tags.comment, tags.lineComment, tags.blockComment], "#59636e", "#9da7b3", "italic"],
  [[tags.number, tags.bool, tags.null], "#8a4b00", "#ffa657"],
  [[tags.typeName, tags.standard(tags.typeName)], "#0b5cad", "#79c0ff"],
  [[tags.processingInstruction, tags.meta], "#7a3e00", "#f2cc60"],
  [[tags.invalid], "#a40e26", "#ff9492"],
];
const palette = (dark) => HighlightStyle.define(
  C_COLOURS.map(([tag, light, night, fontStyle]) => ({ tag, color: dark ? night : light, fontStyle })),
  { themeType: dark ? "dark" : "light" });
const LIGHT = palette(false);
const DARK = palette(true);
// The editor's own parts in the dark theme (gutter, cursor, selection, current line).
const DARK_PARTS = EditorView.theme({
  "&": { backgroundColor: "#0d1117", color: "#e6edf3" },
  ".cm-content": { caretColor: "#e6edf3" },
  ".cm-cursor, .cm-dropCursor": { borderLeftColor: "#e6edf3" },
  ".cm-gutters": { backgroundColor: "#161b22", color: "#a8b3bf", borderRight: "1px solid #3d444d" },
  ".cm-activeLine": { backgroundColor: "#161b22" },
  ".cm-activeLineGutter": { backgroundColor: "#1f3a5c", color: "#e6edf3" },
  "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection":
    { backgroundColor: "#1f3a5c" },
  ".cm-matchingBracket": { backgroundColor: "#3d444d", color: "#e6edf3" },
  ".cm-panels": { backgroundColor: "#161b22", color: "#e6edf3" },
  ".cm-foldPlaceholder": { backgroundColor: "#3d444d", color: "#e6edf3", border: "none" },
}, { dark: true });

// The system's setting picks the colours, and a change of it recolours an open editor.
const SCHEME = window.matchMedia("(prefers-color-scheme: dark)");
const colours = () => (SCHEME.matches ? [DARK_PARTS, syntaxHighlighting(DARK)] : syntaxHighlighting(LIGHT));

// CodeMirror's own texts, in Spanish.
const PHRASES = {
  "Find": "Buscar",
  "Replace": "Reemplazar",
  "next": "siguiente",
  "previous": "anterior",
  "all": "todas",
  "match case": "mayúsculas y minúsculas",
  "regexp": "expresión regular",
  "by word": "palabra entera",
  "replace": "reemplazar",
  "replace all": "reemplazar todas",
  "close": "cerrar",
  "current match": "coincidencia actual",
  "replaced match on line $": "reemplazada la coincidencia de la línea $",
  "replaced $ matches": "reemplazadas $ coincidencias",
  "on line": "en la línea",
  "Go to line": "Ir a la línea",
  "go": "ir",
  "Folded lines": "Líneas plegadas",
  "Unfolded lines": "Líneas desplegadas",
  "Fold line": "Plegar la línea",
  "Unfold line": "Desplegar la línea",
  "folded code": "código plegado",
  "unfold": "desplegar",
  "to": "hasta",
  "Selection deleted": "Selección borrada",
  "Control character": "Carácter de control",
  "Completions": "Sugerencias",
  "Diagnostics": "Diagnósticos",
  "No diagnostics": "Sin diagnósticos",
};

// A beginner types a program from top to bottom, each closing character where it goes.
// A parenthesis, a bracket or a quote closes on the line it opens, where typing the
// closing one steps over the one put there; a brace closes lines below, after the block
// is typed, so one put there would be left over as a stray «}»: braces are not closed
// for them (typed at a line's start, «}» takes its block's indentation).
const CLOSING = Prec.highest(EditorState.languageData.of(() => [{ closeBrackets: { brackets: ["(", "[", "'", '"'] } }]));
// The skeleton's indentation: four blanks a level.
const INDENT = "    ";

// Each language's own mode: C's highlighting and indentation; Python's lines as typed,
// each new one indented as the one before it (C's rules would indent a line after one
// without «;», which Python takes for an error).
const MODES = { C: () => cpp(), Python: () => [] };
const mode = (language) => (MODES[language] || MODES.C)();

// options: parent (an element), doc (the text to start from), language ("C" or
// "Python"), label (what a screen reader says the editor is), onChange(text) after each
// change.
function create({ parent, doc, language, label, onChange }) {
  const scheme = new Compartment();
  const languageMode = new Compartment();
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc,
      extensions: [
        basicSetup,
        // Tab indents; Escape then Tab leaves the editor, as CodeMirror does it.
        keymap.of([indentWithTab]),
        languageMode.of(mode(language)),
        CLOSING,
        indentUnit.of(INDENT),
        EditorState.tabSize.of(8),
        scheme.of(colours()),
        EditorState.phrases.of(PHRASES),
        // tabindex: the text is what a keyboard reaches in the scrolling box around it
        // (a contenteditable alone is not taken for a focusable element).
        EditorView.contentAttributes.of({ "aria-label": label, autocapitalize: "off",
                                          autocorrect: "off", spellcheck: "false", tabindex: "0" }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged && onChange) onChange(update.state.doc.toString());
        }),
      ],
    }),
  });
  SCHEME.addEventListener("change", () => view.dispatch({ effects: scheme.reconfigure(colours()) }));
  return {
    view,
    text: () => view.state.doc.toString(),
    setText(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
    setLanguage: (name) => view.dispatch({ effects: languageMode.reconfigure(mode(name)) }),
    // The cursor to a line (from 1) and column (from 1), in view, the editor focused.
    goTo(line, column = 1) {
      const doc = view.state.doc;
      const at = doc.line(Math.min(Math.max(1, line), doc.lines));
      const position = Math.min(at.from + Math.max(0, column - 1), at.to);
      view.dispatch({ selection: { anchor: position }, scrollIntoView: true });
      view.focus();
    },
    focus: () => view.focus(),
  };
}

window.SolutionEditor = { create };
