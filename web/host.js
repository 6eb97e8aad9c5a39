// Starts one program built to WebAssembly and gives it its input and output: the
// console's back end for the browser (src/console/web.cpp) calls the three functions
// set here. The page and the Node runner both start programs through this file.
(function (root, define) {
  if (typeof module === "object" && module.exports) module.exports = define();
  else root.ProgramHost = define();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  // createProgram: the factory a program's NAME.js defines.
  // options:
  //   name        argument 0, as a shell would pass it
  //   args        the other arguments (strings)
  //   terminal    whether the output is a terminal where a person reads it
  //   read(max)   a promise of at most max bytes (a Uint8Array), or of null at end of input;
  //               rejected when the input cannot be read (the program fails, status 1)
  //   write(fd, bytes)  hands over bytes for standard output (1) or error (2); false
  //               when they cannot be written
  //   wasmModule  the program's compiled .wasm (a WebAssembly.Module), so that a second
  //               run neither fetches nor compiles it again
  // Gives a promise of the exit status.
  function runProgram(createProgram, options) {
    return new Promise((resolve, reject) => {
      const config = {
        thisProgram: options.name,
        arguments: options.args || [],
        hostRead: (fd, max) => options.read(max),
        hostWrite: (fd, bytes) => options.write(fd, bytes),
        hostIsTerminal: () => Boolean(options.terminal),
        onExit: resolve,
        onAbort: (what) => reject(new Error(`${options.name}: ${what}`)),
        // Nothing else leaves the program: the console writes through hostWrite.
        print: () => {},
        printErr: () => {},
        // The runtime's own way out throws; what it throws only unwinds the program.
        quit: (status, thrown) => {
          throw thrown;
        },
      };
      if (options.wasmModule) {
        config.instantiateWasm = (imports, receive) => {
          WebAssembly.instantiate(options.wasmModule, imports).then(receive, reject);
          return {}; // the exports come through receive
        };
      }
      Promise.resolve(createProgram(config)).catch(reject);
    });
  }

  // Standard input that is all there from the start, as from a file or a pipe.
  function fixedInput(bytes) {
    let position = 0;
    return (max) => {
      if (position >= bytes.length) return Promise.resolve(null);
      const piece = bytes.subarray(position, position + max);
      position += piece.length;
      return Promise.resolve(piece);
    };
  }

  return { runProgram, fixedInput };
});
