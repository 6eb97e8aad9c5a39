#!/usr/bin/env node
// The page's figures, measured in headless chromium (the benchmark prints them). Each
// load is a fresh browser profile: nothing cached, no service worker yet.
//   load       bytes the browser receives, compressed as web/serve.py sends them, for
//              the page plus one program (program_bytes: its NAME.js and NAME.wasm among
//              them), and milliseconds from opening /#NAME to its first prompt on the
//              screen; medians of --runs loads
//   programs   the same time to the first prompt for every program: median and maximum
//   throttled  the first load of /#NAME on a school connection (1.5 Mbit/s, 150 ms each
//              way) with a four times slower processor
//   flood      countup from -100000000 for --flood-seconds: the tab's JavaScript heap and
//              the lines drawn per second, then how long Ctrl-C takes to stop it
//   engine     the page's C engine on --solution, driven as the page drives it
//              (window.Solution on /#NAME, NAME the file's name, in a fresh profile): the
//              first compile (clang and Pyodide fetched from the page), the first full
//              check (every case, as --todo), then --runs warm compiles and full checks
//              (medians); and the bytes received for it, compressed, up to the first
//              check's end (the service worker's fetches, which the page's are served by)
//   phone      the first load of /#NAME on a slow phone's line, shaped at the socket
//              (1.5 Mbit/s, 75 ms each way: every fetch slowed, the service worker's
//              too) with a four times slower processor: milliseconds to the first
//              prompt, and the files fetched before it
//   writing    a learner on a 10 Mbit/s line (20 ms each way, at the socket) who opens
//              «Mi solución» on /#NAME of --solution and writes it for --writing-seconds,
//              then presses «Compilar»: milliseconds from the press to the compile's
//              answer, and the bytes that came down the line by then
// Prints one JSON object (engine, phone and writing only when asked for).
//
//   node tests/web/figures.js --page build/web/share/ejercicios/web
//        [--figures load,programs,throttled,flood,engine] [--program noughts] [--runs 5]
//        [--flood-seconds 10] [--solution tests/learners/c/sorter.c] [--writing-seconds 60]
"use strict";

const fs = require("fs");
const path = require("path");
const { parseArgs } = require("util");
const { servePage, shapedProxy, launchBrowser } = require("./harness.js");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const round = (value) => Number(value.toFixed(1));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const SCHOOL = { download: 1.5e6 / 8, upload: 1.5e6 / 8, latency: 150 };
const PHONE = { bitsPerSecond: 1.5e6, latencyMs: 75 };
const HOME = { bitsPerSecond: 10e6, latencyMs: 20 };

// The moment, after the page's start, when the run on the screen first waits for what
// is typed (or ends), once that screen is painted.
const WATCH_FIRST_PROMPT = () => {
  new MutationObserver((changes, observer) => {
    const state = document.getElementById("exercise")?.dataset.state;
    if (state !== "waiting" && state !== "ended") return;
    observer.disconnect();
    requestAnimationFrame(() => (window.firstPromptAt = performance.now()));
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ["data-state"] });
};

// Tells counted(path, bytes) of each response a CDP session's target receives from the
// network, compressed as it came; one its service worker answered is counted where the
// service worker fetched it (its own session), not here.
async function countReceived(client, counted) {
  await client.send("Network.enable");
  const files = new Map(); // request id: path, of what came from the network
  client.on("Network.responseReceived", (event) => {
    if (!event.response.fromServiceWorker) files.set(event.requestId, new URL(event.response.url).pathname);
  });
  client.on("Network.loadingFinished", (event) => {
    if (files.has(event.requestId)) counted(files.get(event.requestId), event.encodedDataLength);
  });
}

// Opens /#NAME in a fresh profile; gives { ms, bytes, programBytes }.
async function load(browser, origin, name, prepare) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.bringToFront(); // a page in the background draws nothing
    await page.setViewport({ width: 1280, height: 860 });
    if (prepare) await prepare(page);
    let bytes = 0;
    let programBytes = 0;
    await countReceived(await page.createCDPSession(), (file, received) => {
      bytes += received;
      if (file === `/${name}.js` || file === `/${name}.wasm`) programBytes += received;
    });
    await page.evaluateOnNewDocument(WATCH_FIRST_PROMPT);
    await page.goto(`${origin}/#${name}`);
    await page.waitForFunction(() => window.firstPromptAt !== undefined,
                               { timeout: 60000, polling: 10 });
    const ms = await page.evaluate(() => window.firstPromptAt);
    await page.waitForNetworkIdle({ idleTime: 300 });
    return { ms, bytes, programBytes };
  } finally {
    await context.close();
  }
}

async function flood(browser, origin, seconds) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.bringToFront();
    await page.setViewport({ width: 1280, height: 860 });
    await page.goto(`${origin}/#countup`);
    await page.waitForFunction(() => document.getElementById("exercise").dataset.state === "waiting");
    const heap = async () => (await page.metrics()).JSHeapUsedSize;
    const client = await page.createCDPSession();
    await client.send("HeapProfiler.collectGarbage");
    const before = await heap();
    await page.focus("#screen .session:not([hidden]) textarea");
    await page.keyboard.type("-100000000");
    await page.keyboard.press("Enter");
    const started = Date.now();
    let largest = 0;
    while (Date.now() - started < seconds * 1000) {
      await sleep(500);
      largest = Math.max(largest, await heap());
    }
    // The last number on the screen says how far the count has come.
    const reached = await page.evaluate(() => {
      const terminal = window.exercisePage.terminal();
      const buffer = terminal.buffer.active;
      for (let y = buffer.baseY + buffer.cursorY; y >= 0; y--) {
        const text = buffer.getLine(y).translateToString(true).trim();
        if (/^-?\d+$/.test(text)) return Number(text);
      }
      return null;
    });
    const elapsed = (Date.now() - started) / 1000;
    const pressed = Date.now();
    await page.keyboard.down("Control");
    await page.keyboard.press("c");
    await page.keyboard.up("Control");
    await page.waitForFunction(() => document.getElementById("exercise").dataset.state === "ended",
                               { polling: 10 });
    const stopMs = Date.now() - pressed;
    await client.send("HeapProfiler.collectGarbage");
    return {
      seconds: round(elapsed),
      heap_before_mb: round(before / 2 ** 20),
      heap_largest_mb: round(largest / 2 ** 20),
      heap_after_mb: round((await heap()) / 2 ** 20),
      lines_per_second: reached === null ? null : Math.round((reached + 100000000) / elapsed),
      stop_ms: stopMs,
    };
  } finally {
    await context.close();
  }
}

// The engine's figures for a learner's C file (see the heading).
async function engine(browser, origin, solution, runs) {
  const name = path.basename(solution, ".c");
  const source = fs.readFileSync(solution, "utf8");
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.bringToFront();
    await page.goto(`${origin}/#${name}`);
    await page.waitForFunction(() => document.getElementById("exercise")?.dataset.state === "waiting");
    await page.waitForNetworkIdle({ idleTime: 300 });
    // From here on: what the page, its workers and its service worker receive.
    let bytes = 0;
    const count = (file, received) => (bytes += received);
    await countReceived(await page.createCDPSession(), count);
    const worker = await browser.waitForTarget((t) => t.type() === "service_worker" &&
                                               t.browserContext() === context);
    await countReceived(await worker.createCDPSession(), count);
    const workers = [];
    page.on("workercreated", (w) => workers.push(countReceived(w.client, count)));
    // One compile or full check, timed on the page.
    const timed = (call) => page.evaluate(async (call, name, source) => {
      const started = performance.now();
      const result = call === "compile" ? await window.Solution.compile(source)
                                        : await window.Solution.check(name, source, { all: true });
      const ms = performance.now() - started;
      if (call === "compile") return { ms, compiled: result.compiled, errors: result.errors };
      const lines = result.text.split("\n").filter((line) => line.trim());
      return { ms, status: result.status, verdict: lines[lines.length - 1] };
    }, call, name, source);
    const firstCompile = await timed("compile");
    if (!firstCompile.compiled) throw new Error(`${solution} does not compile: ${firstCompile.errors}`);
    const bytesCompile = bytes;
    const firstCheck = await timed("check");
    await Promise.all(workers);
    const bytesFirstUse = bytes;
    const compiles = [];
    const checks = [];
    for (let run = 0; run < runs; run++) {
      compiles.push((await timed("compile")).ms);
      const check = await timed("check");
      if (check.verdict !== firstCheck.verdict) throw new Error(`the checks disagree: ${check.verdict}`);
      checks.push(check.ms);
    }
    return {
      program: name,
      runs,
      first_compile_ms: round(firstCompile.ms),
      first_check_ms: round(firstCheck.ms),
      compile_ms: round(median(compiles)),
      check_ms: round(median(checks)),
      status: firstCheck.status,
      verdict: firstCheck.verdict,
      bytes_first_compile: bytesCompile,
      bytes_first_use: bytesFirstUse,
      bytes_after: bytes - bytesFirstUse,
    };
  } finally {
    await context.close();
  }
}

// The first load on a phone's line (see the heading): { ms, before }.
async function phone(browser, origin, name) {
  const line = await shapedProxy(origin, PHONE);
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.bringToFront();
    await page.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true });
    await page.emulateCPUThrottling(4);
    await page.evaluateOnNewDocument(WATCH_FIRST_PROMPT);
    await page.goto(`${line.origin}/#${name}`);
    await page.waitForFunction(() => window.firstPromptAt !== undefined, { timeout: 60000, polling: 10 });
    // What the page had asked for by then (its service worker is not there yet: it
    // would only fetch what the page asks, or the page again).
    const { ms, before } = await page.evaluate(() => ({
      ms: window.firstPromptAt,
      before: performance.getEntriesByType("resource").filter((e) => e.startTime <= window.firstPromptAt)
        .map((e) => new URL(e.name).pathname),
    }));
    return { ms: round(ms), before: ["/", ...new Set(before)] };
  } finally {
    await context.close();
    line.stop();
  }
}

// The learner who writes, then compiles (see the heading): { ms, bytes, status }.
async function writing(browser, origin, solution, seconds) {
  const name = path.basename(solution, ".c");
  const source = fs.readFileSync(solution, "utf8");
  const line = await shapedProxy(origin, HOME);
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.bringToFront();
    await page.setViewport({ width: 1280, height: 860 });
    let bytes = 0;
    await countReceived(await page.createCDPSession(), (file, received) => (bytes += received));
    await page.goto(`${line.origin}/#${name}`);
    await page.waitForFunction(() => document.getElementById("exercise")?.dataset.state === "waiting");
    await page.click("#solution summary");
    await page.waitForSelector(".editor:not([hidden]) .cm-content");
    // The source written evenly over the time, a line more each step, each step the
    // text so far put in as a paste (so that the editor's own indentation and closing
    // braces add nothing: the text is the source as it is).
    const lines = source.split("\n");
    const started = Date.now();
    for (let i = 1; i <= lines.length; i++) {
      await page.focus(".editor:not([hidden]) .cm-content");
      await page.keyboard.down("Control");
      await page.keyboard.press("a");
      await page.keyboard.up("Control");
      await page.$eval(".editor:not([hidden]) .cm-content", (area, pasted) => {
        const data = new DataTransfer();
        data.setData("text/plain", pasted);
        area.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
      }, lines.slice(0, i).join("\n"));
      await sleep(Math.max(0, started + (i * seconds * 1000) / lines.length - Date.now()));
    }
    const pressed = await page.evaluate(() => {
      const at = performance.now();
      document.getElementById("compile").click();
      return at;
    });
    await page.waitForFunction(() => /^(Compilado|No compila)/.test(document.getElementById("solution-status").textContent),
                               { timeout: 600000, polling: 50 });
    const answered = await page.evaluate(() => performance.now());
    return { ms: round(answered - pressed), status: await page.$eval("#solution-status", (e) => e.textContent),
             seconds, bytes };
  } finally {
    await context.close();
    line.stop();
  }
}

async function main() {
  const { values } = parseArgs({ options: {
    page: { type: "string" },
    figures: { type: "string", default: "load,programs,throttled,flood" },
    program: { type: "string", default: "noughts" },
    runs: { type: "string", default: "5" },
    "flood-seconds": { type: "string", default: "10" },
    "writing-seconds": { type: "string", default: "60" },
    solution: { type: "string", default: path.join(__dirname, "..", "learners", "c", "sorter.c") },
  } });
  if (!values.page) {
    process.stderr.write("usage: figures.js --page PAGE_DIR [--figures load,programs,throttled,flood,engine] " +
                         "[--program NAME] [--runs N] [--flood-seconds S] [--solution FILE.c]\n");
    process.exit(2);
  }
  const wanted = new Set(values.figures.split(","));
  const runs = Number(values.runs);
  const server = await servePage(values.page);
  const browser = await launchBrowser();
  const result = { program: values.program };
  try {
    if (wanted.has("load")) {
      const loads = [];
      for (let run = 0; run < runs; run++) loads.push(await load(browser, server.origin, values.program));
      Object.assign(result, {
        runs,
        bytes: median(loads.map((l) => l.bytes)),
        program_bytes: median(loads.map((l) => l.programBytes)),
        first_prompt_ms: round(median(loads.map((l) => l.ms))),
      });
    }
    if (wanted.has("programs")) {
      const list = JSON.parse(fs.readFileSync(path.join(values.page, "programs.json"), "utf8"));
      const times = [];
      for (const { name } of list.programs) {
        times.push({ name, ms: (await load(browser, server.origin, name)).ms });
      }
      const slowest = times.reduce((a, b) => (b.ms > a.ms ? b : a));
      result.programs = { count: times.length, median_ms: round(median(times.map((t) => t.ms))),
                          max_ms: round(slowest.ms), slowest: slowest.name };
    }
    if (wanted.has("throttled")) {
      const throttled = await load(browser, server.origin, values.program, async (page) => {
        await page.emulateNetworkConditions(SCHOOL);
        await page.emulateCPUThrottling(4);
      });
      result.throttled = { first_prompt_ms: round(throttled.ms), bytes: throttled.bytes };
    }
    if (wanted.has("flood")) {
      result.flood = await flood(browser, server.origin, Number(values["flood-seconds"]));
    }
    if (wanted.has("engine")) {
      result.engine = await engine(browser, server.origin, values.solution, runs);
    }
    if (wanted.has("phone")) {
      result.phone = await phone(browser, server.origin, values.program);
    }
    if (wanted.has("writing")) {
      result.writing = await writing(browser, server.origin, values.solution, Number(values["writing-seconds"]));
    }
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(JSON.stringify(result));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
