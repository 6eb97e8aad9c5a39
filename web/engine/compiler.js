// clang and lld (npm @yowasp/clang) in a worker of their own, loaded on the first
// compile and kept: each message is one compile, its files a tree as yowasp takes it
// (the source, and the folder its output goes to); the answer is its exit status, what
// it wrote to standard error, and the tree after it.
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
    const tree = await runClang(argv, files, options);
    self.postMessage({ id, status: 0, stderr: joined(), files: tree });
  } catch (error) {
    if (error && typeof error.code === "number" && error.files) {
      self.postMessage({ id, status: error.code, stderr: joined(), files: error.files });
    } else {
      self.postMessage({ id, status: null, stderr: joined(), error: String((error && error.message) || error) });
    }
  }
};
