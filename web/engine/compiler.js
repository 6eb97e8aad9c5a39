// clang and lld (npm @yowasp/clang) in a worker of their own, loaded on the first
// compile and kept: each message is one compile, its files a tree as yowasp takes it
// (the source, and the folder its output goes to); once loaded, {id, started} says it
// has begun (its time limit counts from there); the answer is its exit status, what it
// wrote to standard error, and the tree after it, or {memoria} when it needed more
// memory than the page's clang may have (its maximum, clang_memory.py).
"use strict";

if (!self.engineImport) importScripts("worker-base.js");

let clang = null;

// Its files fetched once.
function load(fetchProgress) {
  if (!clang) {
    clang = self.engineImport("clang/bundle.mjs").then(async (module) => {
      await module.runClang(null, {}, { fetchProgress });
      return module;
    });
  }
  return clang;
}

self.onmessage = async (event) => {
  if (event.data.warm) {
    // Loaded ahead of its first compile: a class's compilers, while the checker loads.
    load(() => {});
    return;
  }
  const { id, argv, files } = event.data;
  const errors = [];
  const stderr = (bytes) => {
    if (bytes) errors.push(new Uint8Array(bytes));
  };
  const joined = () => {
    const all = new Uint8Array(errors.reduce((n, b) => n + b.length, 0));
    let at = 0;
    for (const b of errors) {
      all.set(b, at);
      at += b.length;
    }
    return all;
  };
  const options = {
    stdout: stderr,
    stderr,
    decodeASCII: false,
    fetchProgress: () => {}, // told by worker-base.js, in the bytes that come
  };
  try {
    const { runClang } = await load(options.fetchProgress);
    self.postMessage({ id, started: true });
    const tree = await runClang(argv, files, options);
    self.postMessage({ id, status: 0, stderr: joined(), files: tree });
  } catch (error) {
    if (error && typeof error.code === "number" && error.files) {
      self.postMessage({ id, status: error.code, stderr: joined(), files: error.files });
    } else if (/^LLVM ERROR: out of memory$/m.test(new TextDecoder().decode(joined()))) {
      self.postMessage({ id, status: null, stderr: joined(), memoria: true });
    } else {
      self.postMessage({ id, status: null, stderr: joined(), error: String((error && error.message) || error) });
    }
  }
};
