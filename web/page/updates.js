// A new build of the page: PageParts.updates.activate({ after, typedInto, saveAll,
// changed }).
// A new build's worker waits while this page runs on the old one: it takes over at once
// when no run has been typed into (typedInto() is false: the page loads again, new), and
// otherwise the page offers «Recargar». A page whose worker another tab replaced offers
// it too. saveAll() keeps what is being typed before the page goes; changed() is told
// when another worker takes the page. The worker is registered once after is settled.
(function (root) {
  "use strict";

  const { element } = root.PageParts.dom;

  function activate({ after, typedInto, saveAll, changed }) {
    if (!navigator.serviceWorker || !root.isSecureContext) return;
    let updating = false;
    function take(worker) {
      updating = true;
      saveAll();
      worker.postMessage({ take: true });
    }
    function offer(registration) {
      const worker = registration.waiting;
      if (!worker || !navigator.serviceWorker.controller) return; // a first visit replaces nothing
      if (!typedInto()) return take(worker);
      element("update").hidden = false;
    }
    after.then(() => navigator.serviceWorker.register("sw.js")).then((registration) => {
      // A new build may be installing already, found as the page loaded.
      const installed = (worker) => worker && worker.addEventListener("statechange", () => {
        if (worker.state === "installed") offer(registration);
      });
      installed(registration.installing);
      offer(registration);
      registration.addEventListener("updatefound", () => installed(registration.installing));
      // Asked at every load: a browser's own check may come loads later.
      if (navigator.serviceWorker.controller) registration.update().catch(() => {});
    }).catch(() => {});
    const controlled = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      changed();
      if (!controlled) return; // the first worker of a first visit
      if (updating) location.reload();
      else element("update").hidden = false;
    });
    element("reload").addEventListener("click", () => {
      navigator.serviceWorker.getRegistration().then((registration) => {
        if (registration && registration.waiting) take(registration.waiting);
        else {
          updating = true;
          location.reload();
        }
      });
    });
  }

  root.PageParts.updates = { activate };
})(self);
