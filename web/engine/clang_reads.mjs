// The files of clang's resources (npm @yowasp/clang, its llvm-resources.tar mounted as
// /usr) that compiling and linking a C program can read, one per line, as the tar names
// them: every header a C source may include (the C standard's and every one of the C
// library's, each with what it includes, as clang's -M lists it, in C17 and in C23),
// and every file the link of a program is given (-### shows the driver's link line).
//
//   node web/engine/clang_reads.mjs web/node_modules/@yowasp/clang/gen [OUT]
import fs from "node:fs";
import path from "node:path";
import url from "node:url";

// The C standard's headers, wherever they are (some are clang's own, some the library's),
// and those of the library.
const STANDARD = ["assert.h", "complex.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h",
  "iso646.h", "limits.h", "locale.h", "math.h", "setjmp.h", "signal.h", "stdalign.h", "stdarg.h",
  "stdatomic.h", "stdbit.h", "stdbool.h", "stdckdint.h", "stddef.h", "stdint.h", "stdio.h",
  "stdlib.h", "stdnoreturn.h", "string.h", "tgmath.h", "threads.h", "time.h", "uchar.h", "wchar.h",
  "wctype.h"];
// The library's emulations, so that their headers are read whole and not cut short.
const EMULATED = ["-D_WASI_EMULATED_SIGNAL", "-D_WASI_EMULATED_MMAN",
                  "-D_WASI_EMULATED_PROCESS_CLOCKS", "-D_WASI_EMULATED_GETPID"];
const LIBRARY = "include/wasm32-wasip1/";

function tarNames(tar) {
  const names = [];
  for (let at = 0; at + 512 <= tar.length;) {
    const name = tar.subarray(at, at + 100).toString("latin1").replace(/\0.*$/s, "");
    if (!name) break;
    const size = parseInt(tar.subarray(at + 124, at + 136).toString("latin1"), 8) || 0;
    names.push(name);
    at += 512 + Math.ceil(size / 512) * 512;
  }
  return names;
}

async function main() {
  const clangDir = process.argv[2];
  if (!clangDir) {
    process.stderr.write("usage: clang_reads.mjs CLANG_GEN_DIR [OUT]\n");
    process.exit(2);
  }
  const { runClang } = await import(url.pathToFileURL(path.join(path.resolve(clangDir), "bundle.js")).href);
  const names = tarNames(fs.readFileSync(path.join(clangDir, "llvm-resources.tar")));
  // A standard header the library lacks (threads.h) is not there to read.
  const headers = [...STANDARD.filter((h) => names.includes(`include/${h}`) || names.includes(LIBRARY + h)),
                   ...names.filter((n) => n.startsWith(LIBRARY) && n.endsWith(".h"))
    .map((n) => n.slice(LIBRARY.length))];
  const read = new Set();
  await runClang(null, {}, { fetchProgress: () => {} });
  // What clang writes on standard output (or on both, asked for).
  const clang = async (args, source, both) => {
    const out = [];
    const err = [];
    const files = { trabajo: { "a.c": new TextEncoder().encode(source), out: {} } };
    const options = { stdout: (b) => b && out.push(Buffer.from(b)),
                      stderr: (b) => b && err.push(Buffer.from(b)) };
    try {
      await runClang(["clang", ...args], files, options);
    } catch (error) {
      if (typeof error.code !== "number") throw error;
    }
    return Buffer.concat(both ? [...out, ...err] : out).toString();
  };
  // The files -M lists for a source that includes these headers.
  const dependencies = async (standard, included) => {
    const said = await clang([standard, ...EMULATED, "-M", "/trabajo/a.c"],
                             included.map((h) => `#include <${h}>\n`).join(""));
    return said.replace(/\\\n/g, " ").split(/\s+/).filter((f) => f.startsWith("/usr/"))
      .map((f) => path.posix.normalize(f).slice("/usr/".length));
  };
  // Every header in one source; one that the error of another cut short (setjmp.h says
  // what it needs, and stops) is read again alone.
  for (const standard of ["-std=c17", "-std=c23"]) {
    const all = await dependencies(standard, headers);
    for (const file of all) read.add(file);
    for (const header of headers) {
      if (all.some((f) => f.endsWith(`/${header}`))) continue;
      for (const file of await dependencies(standard, [header])) read.add(file);
    }
  }
  // The link: its objects and archives, and each -lNAME found where -L says.
  const line = (await clang(["-###", "-std=c17", "/trabajo/a.c", "-lm", "-o", "/trabajo/out/a.wasm"],
                            "int main(void) { return 0; }\n", true))
    .split("\n").find((l) => l.includes('"wasm-ld"'));
  if (!line) throw new Error("clang -### gave no link line");
  const words = [...line.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  const folders = words.filter((w) => w.startsWith("-L")).map((w) => w.slice(2));
  for (const word of words) {
    if (/^\/usr\/.*\.(o|a)$/.test(word)) read.add(word.slice("/usr/".length));
    const library = /^-l(.+)$/.exec(word);
    if (library) {
      const found = folders.map((f) => `${f}/lib${library[1]}.a`.slice("/usr/".length))
        .find((n) => names.includes(n));
      if (!found) throw new Error(`the link's -l${library[1]} is not in the resources`);
      read.add(found);
    }
  }
  const missing = [...read].filter((n) => !names.includes(n));
  if (missing.length) throw new Error(`read but not in the resources: ${missing.join(" ")}`);
  const text = [...read].sort().join("\n") + "\n";
  if (process.argv[3]) fs.writeFileSync(process.argv[3], text);
  else process.stdout.write(text);
}

main().catch((error) => {
  process.stderr.write(`clang_reads: ${error.stack || error}\n`);
  process.exit(1);
});
