// The worker of a learner's Python in a browser, which Pyodide wants as a module worker
// (where importScripts is not): the page's files found first, then run.js's streams,
// then the runner itself.
import "./worker-base.js";
import "./run.js";
import "./python.js";
