// What every part of the page (the exercises' and the teacher's) does with the document:
// PageParts.dom. Each part of the page is a script of its own that adds one entry to
// PageParts; the build joins them into ejercicios.js, page.js last, which puts them
// together. ES2020 at most, as the rest of the page.
(function (root) {
  "use strict";

  const parts = (root.PageParts = root.PageParts || {});

  const element = (id) => document.getElementById(id);

  // Older browsers give a MediaQueryList addListener only.
  function onChange(query, handler) {
    if (query.addEventListener) query.addEventListener("change", handler);
    else query.addListener(handler);
  }

  // A promise settled once the script src has run (rejected when it cannot be loaded).
  function addScript(src) {
    return new Promise((resolve, reject) => {
      const tag = document.createElement("script");
      tag.src = src;
      tag.onload = () => resolve();
      tag.onerror = () => reject(new Error(`no se pudo cargar ${src}`));
      document.head.appendChild(tag);
    });
  }

  function copyText(text) {
    if (navigator.clipboard && root.isSecureContext) return navigator.clipboard.writeText(text);
    // Without a secure origin the old way: a selected text area and the copy command.
    return new Promise((resolve, reject) => {
      const focused = document.activeElement;
      const area = document.createElement("textarea");
      area.value = text;
      area.setAttribute("readonly", "");
      area.className = "offscreen";
      document.body.append(area);
      area.select();
      const copied = document.execCommand("copy");
      area.remove();
      if (focused) focused.focus();
      if (copied) resolve();
      else reject(new Error("copy refused"));
    });
  }

  // data (text or bytes) given to the browser as a downloaded file name.
  function download(data, name, type) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([data], { type }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // Bytes as megabytes in Spanish, with up to (or, given fixed, always) one decimal.
  const megabytes = (bytes, fixed) => (bytes / 1e6).toLocaleString("es", {
    minimumFractionDigits: fixed ? 1 : 0, maximumFractionDigits: 1 });

  // A progress bar: the elements PREFIX-box (hidden with a null text), PREFIX and
  // PREFIX-text. Gives show(text, done, total); a total of 0 is not known.
  function meter(prefix) {
    return (text, done, total) => {
      element(`${prefix}-box`).hidden = text === null;
      if (text === null) return;
      const bar = element(prefix);
      if (total > 0) {
        bar.max = total;
        bar.value = Math.min(done, total);
      } else {
        bar.removeAttribute("value");
      }
      element(`${prefix}-text`).textContent = text;
    };
  }

  parts.dom = { element, onChange, addScript, copyText, download, megabytes, meter };
})(self);
