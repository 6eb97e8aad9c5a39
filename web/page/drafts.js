// The learner's drafts, one per exercise, kept in IndexedDB: PageParts.drafts, with
// load(name) (a promise of the text, undefined when there is none), save(name, text)
// and rescue(name, text). What is typed just before the page goes is rescued to
// localStorage too, at once: a write to IndexedDB begun then may not finish. It is
// taken first, then moved across.
(function (root) {
  "use strict";

  const RESCUED = "ejercicios.borrador.";

  let base = null;
  function store(mode, act) {
    if (!base) {
      base = new Promise((resolve, reject) => {
        const request = indexedDB.open("ejercicios", 1);
        request.onupgradeneeded = () => request.result.createObjectStore("borradores");
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      base.catch(() => (base = null));
    }
    return base.then((opened) => new Promise((resolve, reject) => {
      const transaction = opened.transaction("borradores", mode);
      const request = act(transaction.objectStore("borradores"));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    }));
  }

  function load(name) {
    const rescued = localStorage.getItem(RESCUED + name);
    if (rescued === null) return store("readonly", (drafts) => drafts.get(name));
    return save(name, rescued).then(() => rescued, () => rescued);
  }

  function save(name, text) {
    return store("readwrite", (drafts) => drafts.put(text, name)).then(() => {
      if (localStorage.getItem(RESCUED + name) === text) localStorage.removeItem(RESCUED + name);
    });
  }

  function rescue(name, text) {
    try {
      localStorage.setItem(RESCUED + name, text);
    } catch (error) {
      // full or refused: IndexedDB alone
    }
  }

  root.PageParts.drafts = { load, save, rescue };
})(self);
