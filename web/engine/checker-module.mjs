// The checker's worker in a browser, which Pyodide wants as a module worker (where
// importScripts is not): the page's files found first, then the checker itself.
import "./worker-base.js";
import "./checker.js";
