// One run of one program, in a worker of its own that the coordinator terminates at the
// run's time limit. A learner's program (WebAssembly built by clang for WASI) gets no
// import but the few WASI calls below: its arguments, its standard streams, the clocks
// and random bytes; no files (no folder is opened for it), no network, nothing of the
// page. A reference program is the page's own build (NAME.js, run through host.js), with
// the environment its request gives and its standard error kept as a system's run keeps it.
//
// Standard output keeps its first bytes and standard error its last ones, in shared
// memory (so that what a stopped run wrote is still there); a run that writes more than
// the cap is stopped. Interactive runs (the page's terminal) read through shared memory,
// blocked on Atomics.wait, and write through messages, waiting while too much is still
// to be shown; they tell the page, in shared memory, when they wait and how many reads
// and writes they have made. A run ends as a system would end it where WebAssembly
// would not: by SIGSEGV once it has written in its guard's first bytes (a null or
// near-null pointer), by the signal its code raises (a null pointer or a division by
// zero caught by clang's checks: learners/ejecucion/navegador.py).
"use strict";

if (!self.engineImport) importScripts("worker-base.js");

const ERRNO = { SUCCESS: 0, BADF: 8, INVAL: 28, NOSYS: 52, SPIPE: 70 };
const PAGE = 65536;

class Exit {
  constructor(status) {
    this.status = status;
  }
}
class Stopped {
  constructor(end) {
    this.end = end;
  }
}
class Raised {
  constructor(signal) {
    this.signal = signal;
  }
}

// The maximum of the module's own memory, in bytes (null when it has none), read from
// its memory section.
function memoryMaximum(bytes) {
  let at = 8;
  const leb = () => {
    let result = 0;
    let shift = 0;
    for (;;) {
      const b = bytes[at++];
      result += (b & 0x7f) * 2 ** shift;
      shift += 7;
      if (!(b & 0x80)) return result;
    }
  };
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = leb();
    const end = at + size;
    if (id === 5) {
      if (leb() < 1) return null;
      const flags = leb();
      leb(); // the minimum
      return flags & 1 ? leb() * PAGE : null;
    }
    at = end;
  }
  return null;
}

// How a trap ends the run, as the signal a system would have sent: an integer division
// by zero or INT_MIN / -1 (each engine words them its own way: «divide by zero»,
// «divide result unrepresentable», «integer overflow», «remainder by zero»), SIGFPE;
// abort() (unreachable), SIGABRT; anything else (memory out of bounds, the stack
// outgrown), SIGSEGV.
function signalOf(error) {
  const text = String((error && error.message) || error).toLowerCase();
  if (/unreachable/.test(text)) return 6;
  if (/divi(de|sion)|remainder|integer overflow/.test(text)) return 8;
  return 11;
}

// Whether the program wrote in the first `size` bytes of its memory, which nothing of
// it uses (its stack is above them): a write through a null or near-null pointer.
function guardWritten(memory, size) {
  if (!size) return false;
  const words = new Int32Array(memory.buffer, 0, Math.min(size, memory.buffer.byteLength) >> 2);
  for (let k = 0; k < words.length; k++) if (words[k] !== 0) return true;
  return false;
}

function outputs(message) {
  const outHead = new Int32Array(message.out, 0, 2);
  const outBytes = new Uint8Array(message.out, 8);
  const errHead = new Int32Array(message.err, 0, 2);
  const errBytes = new Uint8Array(message.err, 8);
  let total = 0;
  return (fd, bytes) => {
    if (fd === 1) {
      const kept = outHead[0];
      const room = outBytes.length - kept;
      if (room > 0) {
        const piece = bytes.subarray(0, room);
        outBytes.set(piece, kept);
        Atomics.store(outHead, 0, kept + piece.length);
      }
      total += bytes.length;
      if (total > message.cap) throw new Stopped({ limite: "salida" });
    } else {
      for (let k = 0; k < bytes.length && errBytes.length; k++) {
        errBytes[(errHead[0] + k) % errBytes.length] = bytes[k];
      }
      Atomics.store(errHead, 0, errHead[0] + bytes.length);
    }
    return true;
  };
}

// WASI's two calls that hand a program a list of texts (its arguments, its environment):
// [how many and their size, the texts themselves], each NUL-terminated.
function textCalls(texts, memory) {
  const encoder = new TextEncoder();
  const encoded = texts.map((t) => encoder.encode(`${t}\0`));
  const view = () => new DataView(memory().buffer);
  return [
    (count, size) => {
      view().setUint32(count, encoded.length, true);
      view().setUint32(size, encoded.reduce((n, t) => n + t.length, 0), true);
      return ERRNO.SUCCESS;
    },
    (pointers, buffer) => {
      for (const t of encoded) {
        view().setUint32(pointers, buffer, true);
        new Uint8Array(memory().buffer).set(t, buffer);
        pointers += 4;
        buffer += t.length;
      }
      return ERRNO.SUCCESS;
    },
  ];
}

// The environment's texts for variables given as {name: value}.
function environmentOf(variables) {
  return Object.entries(variables || {}).map(([name, value]) => `${name}=${value}`);
}

// The WASI calls a C program of the page makes; anything else is ENOSYS. Its environment
// is empty. Its reads, writes and exit first look at its guard's bytes (`guard` of them),
// so that a write there ends it before anything more of it is seen, as a system's
// SIGSEGV would have; proc_raise ends it by the signal it names.
function wasi(argv, read, write, terminal, memory, guard, waiting = (wait) => wait()) {
  const view = () => new DataView(memory().buffer);
  const bytes = () => new Uint8Array(memory().buffer);
  const [args_sizes_get, args_get] = textCalls(argv, memory);
  const [environ_sizes_get, environ_get] = textCalls([], memory);
  const calls = {
    args_sizes_get,
    args_get,
    environ_sizes_get,
    environ_get,
    fd_write(fd, iovs, count, written) {
      if (fd !== 1 && fd !== 2) return ERRNO.BADF;
      let n = 0;
      for (let k = 0; k < count; k++) {
        const pointer = view().getUint32(iovs + 8 * k, true);
        const length = view().getUint32(iovs + 8 * k + 4, true);
        if (length) write(fd, bytes().slice(pointer, pointer + length));
        n += length;
      }
      view().setUint32(written, n, true);
      return ERRNO.SUCCESS;
    },
    fd_read(fd, iovs, count, done) {
      if (fd !== 0) return ERRNO.BADF;
      let n = 0;
      for (let k = 0; k < count; k++) {
        const pointer = view().getUint32(iovs + 8 * k, true);
        const length = view().getUint32(iovs + 8 * k + 4, true);
        if (!length) continue;
        const piece = read(length);
        if (!piece) break;
        bytes().set(piece, pointer);
        n += piece.length;
        if (piece.length < length) break;
      }
      view().setUint32(done, n, true);
      return ERRNO.SUCCESS;
    },
    fd_fdstat_get(fd, stat) {
      if (fd > 2) return ERRNO.BADF;
      // A terminal is a character device that cannot seek; a pipe otherwise.
      bytes().fill(0, stat, stat + 24);
      view().setUint8(stat, terminal ? 2 : 0);
      view().setBigUint64(stat + 8, terminal ? 0x1ffffffdbn : 0x1fffffffbn, true);
      return ERRNO.SUCCESS;
    },
    fd_fdstat_set_flags: () => ERRNO.SUCCESS,
    fd_prestat_get: () => ERRNO.BADF,
    fd_prestat_dir_name: () => ERRNO.BADF,
    fd_close: (fd) => (fd > 2 ? ERRNO.BADF : ERRNO.SUCCESS),
    fd_seek: (fd) => (fd > 2 ? ERRNO.BADF : ERRNO.SPIPE),
    proc_exit(status) {
      throw new Exit(status);
    },
    clock_res_get(id, resolution) {
      view().setBigUint64(resolution, 1000n, true);
      return ERRNO.SUCCESS;
    },
    clock_time_get(id, precision, time) {
      const ns = id === 0 ? BigInt(Date.now()) * 1000000n : BigInt(Math.round(performance.now() * 1e6));
      view().setBigUint64(time, ns, true);
      return ERRNO.SUCCESS;
    },
    random_get(buffer, length) {
      for (let at = 0; at < length; at += 65536) {
        crypto.getRandomValues(bytes().subarray(buffer + at, buffer + Math.min(length, at + 65536)));
      }
      return ERRNO.SUCCESS;
    },
    sched_yield: () => ERRNO.SUCCESS,
    poll_oneoff(subscriptions, events, count, done) {
      // Only sleeps: the longest relative clock timeout waited for here.
      let wait = 0;
      for (let k = 0; k < count; k++) {
        const s = subscriptions + 48 * k;
        if (view().getUint8(s + 8) === 0) wait = Math.max(wait, Number(view().getBigUint64(s + 24, true)) / 1e6);
      }
      if (wait > 0) waiting(() => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, wait));
      for (let k = 0; k < count; k++) {
        const e = events + 32 * k;
        bytes().fill(0, e, e + 32);
        view().setBigUint64(e, view().getBigUint64(subscriptions + 48 * k, true), true);
        view().setUint8(e + 10, view().getUint8(subscriptions + 48 * k + 8));
      }
      view().setUint32(done, count, true);
      return ERRNO.SUCCESS;
    },
  };
  calls.proc_raise = (signal) => {
    throw new Raised(signal);
  };
  for (const name of ["fd_write", "fd_read", "proc_exit"]) {
    const call = calls[name];
    calls[name] = (...args) => {
      if (guardWritten(memory(), guard)) throw new Raised(11);
      return call(...args);
    };
  }
  return new Proxy(calls, { get: (target, name) => target[name] || (() => ERRNO.NOSYS) });
}

function fixedRead(input) {
  let at = 0;
  return (max) => {
    if (at >= input.length) return null;
    const piece = input.subarray(at, at + max);
    at += piece.length;
    return piece;
  };
}

// What an interactive run tells the page of itself, in shared memory: [whether it waits
// (for what is typed, for the screen, in a sleep), how many reads, writes and waits it
// has made], so that the page can stop one that has done none for a while of its own
// time (solution.js), however seldom the page looks.
function activityOf(channel) {
  const ints = channel ? new Int32Array(channel, 0, 2) : null;
  return {
    waiting(wait) {
      if (!ints) return wait();
      Atomics.store(ints, 0, 1);
      try {
        return wait();
      } finally {
        Atomics.store(ints, 0, 0);
        Atomics.add(ints, 1, 1);
      }
    },
    io: () => ints && Atomics.add(ints, 1, 1),
  };
}

// Standard input typed on the page: [state, length] and the bytes; the page answers a
// request for up to max bytes with state 1 (length -1 at the end of input).
function sharedRead(channel, activity) {
  const ints = new Int32Array(channel, 0, 2);
  const data = new Uint8Array(channel, 8);
  return (max) => {
    activity.io();
    Atomics.store(ints, 0, 0);
    self.postMessage({ read: Math.min(max, data.length) });
    activity.waiting(() => Atomics.wait(ints, 0, 0));
    const length = ints[1];
    return length < 0 ? null : data.slice(0, length);
  };
}

// Writes handed to the page as messages; [bytes not yet shown] waited on past a window.
function sharedWrite(channel, activity) {
  const ints = new Int32Array(channel, 0, 1);
  return (fd, bytes) => {
    activity.io();
    activity.waiting(() => {
      while (Atomics.load(ints, 0) > 65536) Atomics.wait(ints, 0, Atomics.load(ints, 0), 100);
    });
    Atomics.add(ints, 0, bytes.length);
    self.postMessage({ write: fd, bytes });
    return true;
  };
}

async function runWasi(message) {
  // A module whose memory may grow past the run's cap is refused, as is any module of a
  // run told no cap.
  if (!(message.memory > 0)) return { error: "no se sabe cuánta memoria puede tener" };
  const maximum = memoryMaximum(new Uint8Array(message.bytes));
  if (maximum === null || maximum > message.memory) {
    return { error: `su memoria no tiene el límite de ${message.memory / 2 ** 20} MiB` };
  }
  const activity = activityOf(message.activity);
  const read = message.stdin ? sharedRead(message.stdin, activity) : fixedRead(message.input);
  const write = message.writes ? sharedWrite(message.writes, activity) : outputs(message);
  let instance = null;
  const imports = {
    wasi_snapshot_preview1: wasi(message.argv, read, write, Boolean(message.terminal), () => instance.exports.memory,
                                 message.guard || 0, activity.waiting),
  };
  try {
    const module = message.module || (await WebAssembly.compile(message.bytes));
    instance = await WebAssembly.instantiate(module, imports);
  } catch (error) {
    return { error: `no se pudo empezar: ${error.message}` };
  }
  self.postMessage({ started: true }); // its time counts from here
  try {
    instance.exports._start();
    if (guardWritten(instance.exports.memory, message.guard || 0)) return { senal: 11 };
    return { estado: 0 };
  } catch (error) {
    if (error instanceof Exit) return { estado: error.status };
    if (error instanceof Stopped) return error.end;
    if (error instanceof Raised) return { senal: error.signal };
    return { senal: signalOf(error) };
  }
}

// A reference program's build whose environment is exactly `variables` (as a system's
// run has the request's added; emscripten's own defaults are nobody's here): its start
// asks for it through WASI's environ calls, which are answered here.
function withEnvironment(createProgram, variables) {
  return (config) => {
    const instantiate = config.instantiateWasm;
    let instance = null;
    const [environ_sizes_get, environ_get] = textCalls(environmentOf(variables), () => instance.exports.memory);
    return createProgram({
      ...config,
      instantiateWasm(imports, receive) {
        const calls = { ...imports.wasi_snapshot_preview1, environ_sizes_get, environ_get };
        return instantiate({ ...imports, wasi_snapshot_preview1: calls }, (made, ...rest) => {
          instance = made;
          return receive(made, ...rest);
        });
      },
    });
  };
}

async function runReference(message) {
  const { createProgram, wasmModule } = await self.engineLoadProgram(message.name);
  const { runProgram, fixedInput } = self.engineHost();
  const write = outputs(message);
  self.postMessage({ started: true }); // its time counts from here
  try {
    const status = await runProgram(withEnvironment(createProgram, message.environment), {
      wasmModule,
      name: message.argv[0],
      args: message.argv.slice(1),
      terminal: false,
      read: fixedInput(message.input),
      write,
    });
    return { estado: status };
  } catch (error) {
    if (error instanceof Stopped) return error.end;
    return { error: String(error.message || error) };
  }
}

// Its streams, for the worker that runs a learner's Python (python.js).
self.engineRunParts = { outputs, fixedRead, sharedRead, sharedWrite, activityOf, Stopped };

self.onmessage = (event) => {
  const message = event.data;
  (message.kind === "wasi" ? runWasi(message) : runReference(message)).then(
    (end) => self.postMessage({ end }),
    (error) => self.postMessage({ end: { error: String(error) } }),
  );
};
