// Linked into every program (--pre-js): a write may wait. When the host's hostWrite
// answers with a promise (the screen has too much still to draw), the program is set
// aside through Asyncify, as a read is, until the promise settles; its value says whether
// the bytes were written. Only main's own writes wait, once a read has watched its end;
// the last flush at exit is handed over as it is.
(function () {
  const deliver = Module["hostWrite"];
  if (!deliver) return;
  Module["hostWrite"] = function (descriptor, bytes) {
    if (Asyncify.state === Asyncify.State.Rewinding) return Asyncify.handleSleep(() => {});
    const answer = deliver(descriptor, bytes);
    if (!answer || typeof answer.then !== "function") return answer;
    const stack = Asyncify.exportCallStack;
    if (!Module.hostMainWatched || stack.length !== 1 || stack[0] !== "main") return true;
    return Asyncify.handleSleep((wake) => answer.then((written) => wake(written ? 1 : 0)));
  };
})();
