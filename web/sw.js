// The page's service worker: keeps the page and every program used, so that the page
// works offline after one visit; so are the statements shown, the editor of «Mi
// solución» and, once loaded, the engine behind it (engine/, with the compiler's files in
// clang/ and the checker's in pyodide/). Each build has its own cache (the build writes its
// VERSION here); a new build is fetched at the next online visit and takes the programs
// the old cache held. It answers once the page asks it to (the page does at once when
// nothing typed would be lost, and otherwise offers «Recargar»), and then the page loads
// again, all of it from the new build.
"use strict";

const VERSION = "@VERSION@";
const CACHE = `ejercicios-${VERSION}`;
const PAGE = ["./", "xterm.js", "ejercicios.js", "ejercicios.css", "programs.json",
              "manifest.webmanifest", "icon.svg", "editor.js"];
// What is kept once used: each program's NAME.js and NAME.wasm (solution.js among them),
// each statement, and the engine's files (engine/files.json lists them).
const KEPT_FILE = /\/([a-z0-9]+\.(js|wasm)|statements\/[a-z0-9]+\.html|(engine|clang|pyodide)\/[^/]+)$/;
// Sent with every response, so that a page on a host that cannot send them is
// cross-origin isolated once this worker answers for it.
const ISOLATION = { "Cross-Origin-Opener-Policy": "same-origin",
                    "Cross-Origin-Embedder-Policy": "require-corp" };

function isolated(response) {
  if (response.type === "opaque" || response.headers.get("Cross-Origin-Embedder-Policy")) return response;
  const headers = new Headers(response.headers);
  for (const [name, value] of Object.entries(ISOLATION)) headers.set(name, value);
  return new Response(response.body, { status: response.status, statusText: response.statusText,
                                       headers });
}

async function keep(cache, paths) {
  await Promise.all(paths.map(async (path) => {
    if (await cache.match(path)) return;
    const response = await fetch(path, { cache: "no-cache" });
    if (response.ok) await cache.put(path, response);
  }));
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(PAGE.map((path) => new Request(path, { cache: "no-cache" })));
    // The programs an earlier build kept, in this build's version; offline, they wait.
    for (const name of await caches.keys()) {
      if (name === CACHE || !name.startsWith("ejercicios-")) continue;
      const paths = (await (await caches.open(name)).keys())
        .map((request) => new URL(request.url).pathname)
        .filter((path) => KEPT_FILE.test(path) && !path.endsWith("/ejercicios.js") &&
                          !path.endsWith("/xterm.js") && !path.endsWith("/editor.js"));
      await keep(cache, paths).catch(() => {});
    }
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== CACHE && name.startsWith("ejercicios-")) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page tells which programs it loaded before this worker answered for it, and when a
// new build waiting may take over.
self.addEventListener("message", (event) => {
  if (event.data && event.data.take) {
    event.waitUntil(self.skipWaiting());
    return;
  }
  const paths = event.data && event.data.keep;
  if (Array.isArray(paths)) {
    // Answered once kept (or not), on the channel the page sent.
    const answer = () => event.ports[0] && event.ports[0].postMessage({ kept: paths });
    event.waitUntil(caches.open(CACHE).then((cache) => keep(cache, paths)).catch(() => {}).then(answer));
  }
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const key = request.mode === "navigate" ? "./" : request;
    const kept = await cache.match(key, { ignoreSearch: true });
    if (kept) return isolated(kept);
    const response = await fetch(request);
    if (response.ok && KEPT_FILE.test(url.pathname)) await cache.put(request, response.clone());
    return isolated(response);
  })());
});
