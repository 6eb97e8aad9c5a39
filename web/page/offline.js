// Offline: the service worker keeps the page and every program used. PageParts.offline:
// keep(name), a promise settled once the worker has kept the program (a worker answering
// for the page kept it as it sent it; one that did not is asked, and answers when done);
// markList(list), the list's mark on each program this browser keeps.
(function (root) {
  "use strict";

  const served = () => Boolean(navigator.serviceWorker && root.isSecureContext);

  function keep(name) {
    if (!served()) return Promise.resolve();
    return navigator.serviceWorker.ready.then((registration) => new Promise((resolve) => {
      if (!registration.active) return resolve();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      registration.active.postMessage({ keep: [`${name}.js`, `${name}.wasm`] }, [channel.port2]);
    }));
  }

  function markList(list) {
    if (!root.caches || !served() || !navigator.serviceWorker.controller) return;
    for (const name of list.names()) {
      Promise.all([caches.match(`${name}.js`), caches.match(`${name}.wasm`)]).then((kept) => {
        list.markOffline(name, kept.every(Boolean));
      }, () => {});
    }
  }

  root.PageParts.offline = { keep, markList };
})(self);
