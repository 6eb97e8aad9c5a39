#!/usr/bin/env node
// The page in a real browser (headless chromium), as learners meet it: every program's
// first screen on a phone, dialogues typed, pasted, typed ahead and edited, nothing lost
// to a stray key or to leaving, copying, the keyboard alone, what a screen reader gets,
// the contrast of every text, axe-core's rules, a phone's buttons and letters, a flood
// of output, the failures a browser can meet, offline after one visit, a new build, and
// no request leaving the page's origin.
//
//   node tests/web/browser.js --page build/web/share/ejercicios/web [--native RELEASE_BUILD]
//        [--screenshot FILE] [--only NAME-PART]
// (--native: the native command the teacher's page is compared with; build/release
// when not given.)
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { parseArgs } = require("util");
const { ROOT, servePage, launchBrowser, screenText, waitForScreen, waitForStatus, waitForState,
        bufferLines } = require("./harness.js");

const LAPTOP = { width: 1280, height: 860 };
const PHONE = { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const ENDED_0 = / ha terminado con estado 0\.$/;
const waitForText = (page, selector, wanted, timeout = 15000) =>
  page.waitForFunction((s, w) => document.querySelector(s).textContent === w, { timeout }, selector, wanted);

async function type(page, keys) {
  await page.focus("#screen .session:not([hidden]) textarea");
  for (const key of keys) {
    if (/^(Enter|Backspace|Escape|Tab|Arrow\w+|Home|End|Delete)$/.test(key)) await page.keyboard.press(key);
    else if (key.startsWith("Ctrl-")) {
      await page.keyboard.down("Control");
      await page.keyboard.press(key.slice(5));
      await page.keyboard.up("Control");
    } else await page.keyboard.type(key);
  }
}

// A paste as the browser delivers it to the terminal: one event with all the text.
async function paste(page, text) {
  await page.focus("#screen .session:not([hidden]) textarea");
  await page.$eval("#screen .session:not([hidden]) textarea", (area, pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    area.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true,
                                                     cancelable: true }));
  }, text);
}

// «Mi solución»: the editor of the exercise shown, and the engine's stand-in.
const EDITOR = ".editor:not([hidden]) .cm-content";
const STAND_IN = fs.readFileSync(path.join(__dirname, "solution_stand_in.js"), "utf8");

async function openSolution(page) {
  if (!(await page.$eval("#solution", (e) => e.open))) await page.click("#solution summary");
  await page.waitForSelector(EDITOR);
}

// The editor's text, its lines joined.
const editorText = (page) => page.$$eval(`${EDITOR} .cm-line`, (lines) =>
  lines.map((l) => l.textContent).join("\n"));

async function pressWith(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// The editor's whole text replaced by a paste, as the browser delivers one.
async function pasteInEditor(page, text) {
  await page.focus(EDITOR);
  await pressWith(page, "Control", "a");
  await page.$eval(EDITOR, (area, pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    area.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true,
                                                     cancelable: true }));
  }, text);
  await page.waitForFunction((s, t) => [...document.querySelectorAll(`${s} .cm-line`)]
    .map((l) => l.textContent).join("\n") === t, {}, EDITOR, text);
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Every server started here, stopped however this process ends: a check that fails
// mid-way leaves its own server running otherwise, holding the caller's output open.
const servers = new Set();
function tracked(server) {
  const stop = server.stop;
  server.stop = () => {
    servers.delete(server);
    stop();
  };
  servers.add(server);
  return server;
}
const serve = (pageDir) => servePage(pageDir).then(tracked);
process.on("exit", () => {
  for (const server of [...servers]) server.stop();
});
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) process.on(signal, () => process.exit(1));

// A static host that sends no header of its own (no isolation, no compressed copies):
// each file with its type, nothing more. In this process, so it ends with it.
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
                ".json": "application/json", ".wasm": "application/wasm", ".svg": "image/svg+xml",
                ".webmanifest": "application/manifest+json" };
function serveStatic(pageDir) {
  const root = path.resolve(pageDir);
  const server = http.createServer((request, response) => {
    let file = path.join(root, decodeURIComponent(new URL(request.url, "http://host").pathname));
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(tracked({
    origin: `http://127.0.0.1:${server.address().port}`,
    stop: () => {
      server.close();
      server.closeAllConnections();
    },
  }))));
}

// Once the page has answered every key typed so far: its answer is synchronous, or
// written to the terminal, whose writes are parsed in order.
const settled = (page) => page.evaluate(() =>
  new Promise((resolve) => window.exercisePage.terminal().write("", resolve)));

const state = (page) => page.$eval("#exercise", (e) => e.dataset.state);

// Records, from now on, every state the run on the screen enters (window.statesSeen).
const watchStates = (page) => page.evaluate(() => {
  window.statesSeen = [];
  const exercise = document.getElementById("exercise");
  new MutationObserver(() => window.statesSeen.push(exercise.dataset.state))
    .observe(exercise, { attributes: true, attributeFilter: ["data-state"] });
});

// Every text the status line shows from now on (window.statusesSeen).
const watchStatus = (page) => page.evaluate(() => {
  window.statusesSeen = [];
  const status = document.getElementById("status");
  new MutationObserver(() => window.statusesSeen.push(status.textContent))
    .observe(status, { childList: true, characterData: true, subtree: true });
});

// Waits until countup, counting up from -100000000, has written `lines` lines more than
// the screen shows now.
async function waitForCount(page, lines) {
  const last = async () => Math.max(...(await bufferLines(page)).map((l) => Number(l.text.trim()))
    .filter((n) => Number.isInteger(n) && n < 0));
  const from = await last();
  await page.waitForFunction((wanted) => {
    const buffer = window.exercisePage.terminal().buffer.active;
    for (let y = buffer.length - 1; y >= 0; y--) {
      const n = Number(buffer.getLine(y).translateToString(true).trim());
      if (Number.isInteger(n) && n < 0) return n >= wanted;
    }
    return false;
  }, { timeout: 60000, polling: 50 }, from + lines);
}

const text = (page, selector) => page.$eval(selector, (e) => e.textContent.trim());
const allText = async (page) => (await bufferLines(page)).map((l) => l.text).join("\n");

// A line as a terminal shows it: each tab goes on to the next column of eight.
function expandTabs(line) {
  let out = "";
  for (const c of line) out += c === "\t" ? " ".repeat(8 - (out.length % 8)) : c;
  return out;
}

// What each program shows before anything is typed, from the same build under Node.
function firstScreens(pageDir) {
  const list = JSON.parse(fs.readFileSync(path.join(pageDir, "programs.json"), "utf8")).programs;
  const runner = path.join(ROOT, "web", "run-node.js");
  return list.map((p) => ({
    name: p.name,
    // Its status does not matter here (cmdline without arguments ends at 1).
    screen: spawnSync("node", [runner, "--first-screen", pageDir, p.name]).stdout.toString("utf8"),
  }));
}

// Text whose contrast with what is behind it is under 4.5:1, as "ratio text" lines.
function lowContrast(page) {
  return page.evaluate(() => {
    const rgb = (value) => (value.match(/[\d.]+/g) || []).map(Number);
    const luminance = ([r, g, b]) => {
      const channel = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const background = (element) => {
      if (element.closest(".xterm")) {
        return rgb(getComputedStyle(element.closest(".xterm").querySelector(".xterm-viewport"))
          .backgroundColor);
      }
      for (let e = element; e; e = e.parentElement) {
        const color = rgb(getComputedStyle(e).backgroundColor);
        if (color.length === 3 || color[3] > 0) return color;
      }
      return [255, 255, 255];
    };
    const low = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!node.textContent.trim() || element.closest("noscript, .xterm-accessibility-tree, " +
                                                      ".live-region, .xterm-helper-textarea")) continue;
      if (element.getClientRects().length === 0) continue;
      const style = getComputedStyle(element);
      const color = rgb(style.color);
      if (style.visibility === "hidden" || (color.length === 4 && color[3] === 0)) continue;
      const [a, b] = [luminance(color), luminance(background(element))].sort((x, y) => y - x);
      const ratio = (a + 0.05) / (b + 0.05);
      if (ratio < 4.5) low.push(`${ratio.toFixed(2)} ${node.textContent.trim().slice(0, 40)}`);
    }
    return low;
  });
}

// Texts under 4.5:1 on the list, a finished program and an unknown name's answer.
async function contrastEverywhere(page, origin) {
  const low = [];
  await page.goto(`${origin}/`);
  await page.waitForSelector('a[data-name="noughts"]');
  low.push(...await lowContrast(page));
  await page.goto(`${origin}/#multiples`);
  await waitForState(page, "waiting");
  await type(page, ["7", "Enter"]);
  await waitForState(page, "ended");
  low.push(...await lowContrast(page));
  // «Mi solución» open, its editor's highlighted C on the theme's own paper.
  await page.evaluate(() => { document.getElementById("solution").open = true; });
  await page.waitForSelector("#editors .cm-content .tok-keyword, #editors .cm-content span");
  low.push(...await lowContrast(page));
  await page.goto(`${origin}/#multiplos`);
  // The answer whole, with the names it may mean (their links' colour too).
  await page.waitForFunction(() => /¿Quisiste decir .+\?$/.test(document.getElementById("unknown").textContent));
  low.push(...await lowContrast(page));
  return low;
}

const checks = {
  // The board and the first prompt are there before anything is typed; a row typed
  // with a slip corrected by Backspace counts as the corrected row; a win ends at 0.
  async "noughts: the board, then a game to a win"(page, { origin, screenshot }) {
    await page.goto(`${origin}/#noughts`);
    await waitForScreen(page, "<< Columna");
    await waitForScreen(page, "Elige una fila:");
    await type(page, ["7", "Backspace", "0", "Enter", "0", "Enter"]); // X at 0 0
    await waitForScreen(page, "Turno jugador 2");
    for (const move of ["1 0", "0 1", "1 1"]) {
      const [row, column] = move.split(" ");
      await type(page, [row, "Enter", column, "Enter"]);
    }
    // Player 1's third turn: the game in progress, as the screenshot shows it.
    await waitForScreen(page, /1 {2}\|\s+O\s+O\s+-[^]*Turno jugador 1[^]*Elige una fila:\s*$/);
    if (screenshot) await page.screenshot({ path: screenshot });
    await type(page, ["0", "Enter", "2", "Enter"]);
    await waitForScreen(page, "GANADOR JUGADOR 1");
    await waitForStatus(page, ENDED_0);
    check(!(await screenText(page)).includes("7"), "the erased 7 is still on the screen");
  },

  async "a text that is not a number gets the retry message"(page, { origin }) {
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await type(page, ["siete", "Enter"]);
    await waitForScreen(page, "No es un número válido, vuelve a intentarlo:");
  },

  async "Ctrl-D at the start of a line ends totalizer with status 0"(page, { origin }) {
    await page.goto(`${origin}/#totalizer`);
    await waitForState(page, "waiting");
    await type(page, ["5", "Enter", "Ctrl-d"]);
    await waitForStatus(page, ENDED_0);
    await waitForScreen(page, "[Terminado");
    // At a terminal the end of input gets one newline first, on a line of its own here.
    const screen = await screenText(page);
    check(/^5\n\n\[Terminado con estado 0/.test(screen), `not one newline at the end:\n${screen}`);
  },

  // Editing a line as at a terminal: Tab then Backspace leaves no blanks, Left and
  // Home move within the line, Up brings back the line before; the program gets what
  // the screen shows.
  async "editing a line: Tab and Backspace, Left, Home, Up"(page, { origin }) {
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await type(page, ["0", "Tab", "Backspace", "ArrowLeft", "7", "End", "x", "Backspace", "Enter"]);
    await waitForScreen(page, "70 * 10 = 700");
    check(/Indica el número de la tabla: *\n70\n/.test(await screenText(page)),
          `the typed line is not shown as read:\n${await screenText(page)}`);
    await page.goto(`${origin}/#noughts`);
    await waitForState(page, "waiting");
    await type(page, ["1", "Enter"]);
    await waitForScreen(page, "Elige una columna:");
    await type(page, ["ArrowUp", "Home", "ArrowRight", "Enter"]);
    await waitForScreen(page, /Elige una columna: 1\s+[^]*Turno jugador 2/);
  },

  async "three answers pasted at once into sorter are read one by one"(page, { origin }) {
    await page.goto(`${origin}/#sorter`);
    await waitForScreen(page, "Introduce los valores del array:");
    await paste(page, "5\n3\n1\n");
    await type(page, ["4", "Enter", "2", "Enter"]);
    await waitForScreen(page, "Y el vector ordenado sería:");
    await waitForStatus(page, ENDED_0);
    const sorted = (await screenText(page)).split("Y el vector ordenado sería:")[1];
    check(/1\D+2\D+3\D+4\D+5/.test(sorted), `not sorted on the screen: ${sorted}`);
  },

  async "cmdline takes its arguments from the field, the run before stays above"(page, { origin }) {
    await page.goto(`${origin}/#cmdline`);
    await waitForStatus(page, "cmdline ha terminado con estado 1.");
    await page.type("#argument-text", "3 4");
    await page.click("#arguments button");
    await waitForScreen(page, "La suma es 7");
    await waitForStatus(page, ENDED_0);
    check((await allText(page)).includes("Terminado con estado 1"), "the first run is gone");
  },

  // Nothing a learner did is lost: a stray Intro after the end does nothing, R starts
  // again below a separator, and the results stay above it.
  async "after the end, Intro keeps the results; R starts again below them"(page, { origin }) {
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await type(page, ["7", "Enter"]);
    await waitForState(page, "ended");
    await settled(page); // the end's line drawn
    const before = await allText(page);
    await type(page, ["Enter"]);
    await settled(page);
    await type(page, ["Enter"]);
    await settled(page);
    // The screen is drawn a frame after the terminal has taken the writes: wait for it.
    await waitForScreen(page, "7 * 10 = 70").catch(() => check(false, "Intro took the table away"));
    check(await allText(page) === before, "Intro after the end wrote on the terminal");
    check(await state(page) === "ended", `after Intro the run is ${await state(page)}`);
    await type(page, ["r"]);
    await waitForState(page, "waiting");
    const lines = await allText(page);
    check(/7 \* 10 = 70[^]*multiples, otra vez[^]*Indica el número de la tabla:\s*$/.test(lines),
          `not the old run, a separator, the new run:\n${lines}`);
  },

  async "Ctrl-C stops a program, shown as ^C; the button starts it again below"(page, { origin }) {
    await page.goto(`${origin}/#countup`);
    await waitForState(page, "waiting");
    await type(page, ["12", "Ctrl-c"]);
    await waitForScreen(page, "12^C");
    await waitForStatus(page, "countup se ha detenido con Ctrl+C.");
    await page.click("#again");
    await waitForState(page, "waiting");
    check(/12\^C[^]*otra vez[^]*hasta 100:\s*$/.test(await allText(page)),
          "the stopped run is not above the new one");
  },

  // Keys typed while the program's code is still on its way arrive, echoed: its .wasm
  // is held back until they are typed.
  async "typed while the program loads, the answer arrives"(page, { origin }) {
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    let release;
    const held = new Promise((resolve) => (release = resolve));
    page.on("request", (request) => {
      if (request.url().endsWith("/multiples.wasm")) held.then(() => request.continue());
      else request.continue();
    });
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "loading");
    await type(page, ["7", "Enter"]);
    await waitForScreen(page, "7");
    release();
    await waitForScreen(page, "7 * 10 = 70");
    await waitForStatus(page, ENDED_0);
  },

  // Another program, then back: the game is where it was, still waiting for its move.
  async "leaving for another program and coming back keeps the run"(page, { origin }) {
    await page.goto(`${origin}/#noughts`);
    await waitForState(page, "waiting");
    await type(page, ["1", "Enter"]);
    await waitForScreen(page, "Elige una columna:");
    await page.click('a[data-name="multiples"]');
    await waitForState(page, "waiting");
    await waitForScreen(page, "Indica el número de la tabla:");
    await page.goBack();
    await waitForScreen(page, /Elige una fila: 1\s+Elige una columna:/);
    await waitForState(page, "waiting");
    await type(page, ["1", "Enter"]);
    await waitForScreen(page, "Turno jugador 2");
  },

  // With text selected Ctrl-C copies it and the program goes on; the button copies the
  // whole run.
  async "copying: Ctrl-C with a selection, and the button"(page, { origin, context }) {
    await context.overridePermissions(origin, ["clipboard-read", "clipboard-write",
                                               "clipboard-sanitized-write"]);
    await page.goto(`${origin}/#noughts`);
    await waitForState(page, "waiting");
    await page.evaluate(() => window.addEventListener("copy", (event) => {
      window.copied = event.clipboardData.getData("text/plain");
    }));
    const box = await page.$eval("#screen .session:not([hidden]) .xterm-screen", (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y };
    });
    await page.mouse.move(box.x + 2, box.y + 4);
    await page.mouse.down();
    await page.mouse.move(box.x + 380, box.y + 60, { steps: 5 });
    await page.mouse.up();
    const selected = await page.evaluate(() => window.exercisePage.terminal().getSelection());
    check(selected.includes("Columna"), `the drag selected ${JSON.stringify(selected)}`);
    await page.keyboard.down("Control");
    await page.keyboard.press("c", { commands: ["copy"] });
    await page.keyboard.up("Control");
    check(await page.evaluate(() => window.copied) === selected, "Ctrl-C did not copy the selection");
    await settled(page);
    check(await state(page) === "waiting" && !(await allText(page)).includes("^C"),
          "Ctrl-C with a selection stopped the program");

    await page.click("#copy");
    await page.waitForFunction(() => /^Salida copiada/.test(document.getElementById("copied").textContent));
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    check(/<< Columna[^]*Turno jugador 1\n -+\n Elige una fila: ?\n$/.test(copied),
          `the button copied ${JSON.stringify(copied)}`);
  },

  // Tab runs list, the statement's example, arguments, terminal, controls; Esc then Tab
  // leaves the terminal; each focused thing shows it; the skip link goes to the terminal.
  async "the keyboard alone: skip link, Tab order, Esc then Tab"(page, { origin }) {
    await page.goto(`${origin}/#cmdline`);
    await waitForState(page, "ended");
    const where = () => page.evaluate(() => {
      const e = document.activeElement;
      const shows = e.matches(":focus-visible") && getComputedStyle(e).outlineStyle !== "none";
      const screen = document.getElementById("screen");
      if (screen.contains(e)) {
        return { place: "terminal", shows: getComputedStyle(screen).outlineStyle !== "none" };
      }
      if (e.closest("#programs")) return { place: "list", shows };
      if (e.closest("#statement")) return { place: "statement", shows };
      if (e.closest("#arguments")) return { place: "arguments", shows };
      if (e.closest("#controls")) return { place: "controls", shows };
      return { place: e.id || e.className || e.tagName, shows };
    });
    await page.focus("header h1 a");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    check(await page.evaluate(() => document.activeElement.id) === "skip", "the skip link is not first");
    check((await where()).shows, "the skip link does not show its focus");
    await page.keyboard.press("Enter");
    check((await where()).place === "terminal", "the skip link does not go to the terminal");

    await page.focus('a[data-name="cmdline"]');
    const order = [];
    for (let i = 0; i < 20 && order[order.length - 1] !== "controls"; i++) {
      const at = await where();
      check(at.shows, `focus on ${at.place} is not visible`);
      if (order[order.length - 1] !== at.place) order.push(at.place);
      if (at.place === "terminal") {
        await page.keyboard.press("Tab");
        check((await where()).place === "terminal", "Tab alone left the terminal");
        await page.keyboard.press("Escape");
      }
      await page.keyboard.press("Tab");
    }
    order.push((await where()).place);
    const wanted = ["list", "to-list", "statement", "arguments", "terminal", "controls"];
    check(JSON.stringify([...new Set(order)]) === JSON.stringify(wanted),
          `Tab went ${order.join(" → ")}`);
    await page.focus("#again");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    const back = await where();
    check(back.place === "terminal", `Shift+Tab from the first control goes to ${back.place}`);
  },

  // What a screen reader reads: the prompt is in the accessibility tree, the input is
  // labelled in Spanish and the status says what the program waits for.
  async "a screen reader gets the prompt, a Spanish label and the status"(page, { origin }) {
    await page.goto(`${origin}/#noughts`);
    await waitForState(page, "waiting");
    await waitForStatus(page, "noughts espera lo que escribas: «Elige una fila:»");
    const tree = JSON.stringify(await page.accessibility.snapshot({ interestingOnly: false }));
    check(tree.includes("Elige una fila:"), "the prompt is not in the accessibility tree");
    const label = await page.$eval("#screen .session:not([hidden]) textarea", (e) => e.getAttribute("aria-label"));
    check(/^Entrada del terminal/.test(label), `the terminal's input is labelled ${label}`);
    await type(page, ["x", "Enter"]);
    await waitForScreen(page, "No es un número válido");
  },

  // The status says what the program does, to a screen reader too: running while it
  // writes, and the question it waits on, its last line when its prompt ends a line, and
  // never what was typed after it.
  async "the status tells the truth: running, and the question asked"(page, { origin, screens }) {
    check(await page.goto(`${origin}/`).then(() => page.$eval("#status", (e) => e.getAttribute("role"))) === "status",
          "the status line is not a status to a screen reader");
    const faults = [];
    for (const name of ["reckoner", "oddeven", "countup", "countloop", "totalizer", "zerostop",
                        "multiples", "greeter"]) {
      const lines = screens.find((s) => s.name === name).screen.split("\n").filter((l) => l.trim());
      // A program that asks nothing before it reads (totalizer) is said to wait.
      const wanted = `${name} espera lo que escribas` +
        (lines.length > 0 ? `: «${lines[lines.length - 1].trim()}»` : ".");
      await page.evaluate((n) => (location.hash = n), name);
      await waitForState(page, "waiting");
      const status = await text(page, "#status");
      if (status !== wanted) faults.push(`${name}: «${status}», not «${wanted}»`);
    }
    check(faults.length === 0, faults.join("\n"));
    await page.evaluate(() => (location.hash = "noughts"));
    await waitForState(page, "waiting");
    await watchStates(page);
    // The 2 handed over without a newline: noughts reads it, then waits for the rest.
    await type(page, ["2", "Ctrl-d"]);
    await page.waitForFunction(() => window.statesSeen.includes("running") &&
                               document.getElementById("exercise").dataset.state === "waiting");
    check(await text(page, "#status") === "noughts espera lo que escribas: «Elige una fila:»",
          `after a 2 and Ctrl-D the status reads ${await text(page, "#status")}`);
    await page.evaluate(() => (location.hash = "countup"));
    await waitForState(page, "waiting");
    await type(page, ["-100000000", "Enter"]);
    await waitForScreen(page, "-99");
    await waitForStatus(page, "countup está en marcha.");
    await watchStatus(page);
    await waitForCount(page, 10000);
    const statuses = await page.evaluate(() => window.statusesSeen);
    check(await text(page, "#status") === "countup está en marcha." &&
          statuses.every((s) => s === "countup está en marcha."),
          `while countup writes the status reads ${JSON.stringify(statuses)}`);
    await type(page, ["Ctrl-c"]);
    await waitForStatus(page, "countup se ha detenido con Ctrl+C.");
  },

  // axe-core finds nothing on the list, a running program and a finished one, on a
  // laptop and on a phone, in the light theme and the dark.
  async "axe-core: no violation on the list, a running and a finished program"(page, { origin }) {
    const axe = path.join(ROOT, "web", "node_modules", "axe-core", "axe.min.js");
    const faults = [];
    const audit = async (where) => {
      await page.addScriptTag({ path: axe });
      const found = await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
      faults.push(...found.map((f) => `${where}: ${f}`));
    };
    for (const [viewport, scheme] of [[LAPTOP, "light"], [PHONE, "light"], [PHONE, "dark"]]) {
      const device = `${viewport === PHONE ? "phone" : "laptop"}, ${scheme}`;
      await page.setViewport(viewport);
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      await page.goto(`${origin}/`);
      await page.waitForSelector('a[data-name="noughts"]');
      await audit(`${device}, the list`);
      await page.goto(`${origin}/#multiples`);
      await waitForState(page, "waiting");
      await audit(`${device}, running`);
      await type(page, ["7", "Enter"]);
      await waitForState(page, "ended");
      await audit(`${device}, finished`);
    }
    check(faults.length === 0, faults.join("\n"));
  },

  // The skip link says where it goes; from an exercise one early link goes back to the
  // list, to the exercise shown.
  async "the skip link says where it goes; one link back to the list"(page, { origin }) {
    await page.goto(`${origin}/`);
    await page.waitForSelector('a[data-name="noughts"]');
    check(await text(page, "#skip") === "Saltar a la lista de ejercicios", `the skip link says ${await text(page, "#skip")}`);
    await page.focus("#skip");
    await page.keyboard.press("Enter");
    check(await page.evaluate(() => document.activeElement.closest("#programs") !== null),
          "the skip link does not go to the list");
    for (const viewport of [LAPTOP, PHONE]) {
      await page.setViewport(viewport);
      await page.goto(`${origin}/#multiples`);
      await waitForState(page, "waiting");
      check(await text(page, "#skip") === "Saltar al terminal", "on an exercise the skip link is not the terminal's");
      // From the terminal: Esc, then Shift+Tab reaches the link before anything else.
      await type(page, ["Escape"]);
      let tabs = 0;
      while (tabs < 6 && !(await page.evaluate(() => document.activeElement.id === "to-list"))) {
        await pressWith(page, "Shift", "Tab");
        tabs++;
      }
      check(tabs < 6, "the link back to the list is not near the terminal");
      await page.keyboard.press("Enter");
      const at = await page.evaluate(() => ({ name: document.activeElement.dataset.name,
                                              open: document.getElementById("list").open }));
      check(at.name === "multiples" && at.open, `back to the list lands on ${JSON.stringify(at)}`);
    }
  },

  async "every text has a contrast of 4.5:1 at least, in the light and the dark theme"(page, { origin }) {
    for (const scheme of ["light", "dark"]) {
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      const low = await contrastEverywhere(page, origin);
      check(low.length === 0, `${scheme}, under 4.5:1: ${low.join("; ")}`);
      const paper = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
      check((scheme === "dark") === (paper !== "rgb(246, 248, 250)"), `the ${scheme} theme's paper is ${paper}`);
      await page.goto(`${origin}/#multiples`);
      await page.evaluate(() => { document.getElementById("solution").open = true; });
      await page.waitForSelector("#editors .cm-editor");
      const editor = await page.$eval("#editors .cm-editor", (e) => getComputedStyle(e).backgroundColor);
      check((scheme === "dark") === (editor === "rgb(13, 17, 23)"), `the ${scheme} theme's editor is ${editor}`);
    }
  },

  // A program of arguments keeps them in the address; «Copiar el enlace» copies it, and
  // the link opens the program running with them.
  async "cmdline's arguments in the link, and Copiar el enlace"(page, { origin, context, browser }) {
    await context.overridePermissions(origin, ["clipboard-read", "clipboard-write",
                                               "clipboard-sanitized-write"]);
    await page.goto(`${origin}/#cmdline`);
    await waitForState(page, "ended");
    await page.type("#argument-text", "3 4");
    await page.click("#arguments button");
    await waitForScreen(page, "La suma es 7");
    check(await page.evaluate(() => location.hash) === "#cmdline?argumentos=3+4",
          `the address is ${await page.evaluate(() => location.hash)}`);
    await page.click("#copy-link");
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Enlace copiado.");
    const link = await page.evaluate(() => navigator.clipboard.readText());
    check(link === `${origin}/#cmdline?argumentos=3+4`, `copied ${link}`);
    const other = await (await browser.createBrowserContext()).newPage();
    await other.goto(link);
    await waitForScreen(other, "La suma es 7");
    check(await other.$eval("#argument-text", (e) => e.value) === "3 4", "the field does not hold the link's arguments");
    await other.close();
  },

  // On a phone the list has a filter: by name or words of the description, accents and
  // capitals aside, its count said; nothing found is said too.
  async "a phone: the filter over the list"(page, { origin }) {
    await page.setViewport(PHONE);
    await page.goto(`${origin}/`);
    await page.waitForSelector('a[data-name="noughts"]');
    const visible = () => page.$$eval("#programs a", (links) =>
      links.filter((a) => a.offsetParent !== null).map((a) => a.dataset.name));
    const all = (await visible()).length;
    const description = await text(page, 'a[data-name="noughts"] span');
    const word = description.split(/\s+/).sort((a, b) => b.length - a.length)[0];
    await page.type("#filter", "NOUG");
    check(JSON.stringify(await visible()) === '["noughts"]', `NOUG leaves ${await visible()}`);
    check(await text(page, "#filtered") === "1 ejercicio.", `the count reads ${await text(page, "#filtered")}`);
    await page.$eval("#filter", (e) => (e.value = ""));
    await page.type("#filter", word.toUpperCase().normalize("NFD").replace(/\p{M}/gu, ""));
    check((await visible()).includes("noughts"), `${word} without accents does not find noughts`);
    await page.$eval("#filter", (e) => (e.value = ""));
    await page.type("#filter", "zzzz");
    check((await visible()).length === 0 && await text(page, "#filtered") === "Ningún ejercicio lo tiene.",
          "nothing found is not said");
    check(await page.$$eval("#programs h2", (hs) => hs.every((h) => h.offsetParent === null)),
          "a group with nothing left still shows");
    await page.$eval("#filter", (e) => (e.value = ""));
    await page.type("#filter", " ");
    check((await visible()).length === all, "an empty filter does not show the whole list");
  },


  // On a phone every program's first screen is the one it writes, no row wrapped; the
  // page never scrolls sideways, the cinema hall scrolls inside the terminal.
  async "a phone: every first screen whole, no row wrapped"(page, { origin, screens }) {
    await page.setViewport(PHONE);
    await page.goto(`${origin}/`);
    await page.waitForSelector('a[data-name="noughts"]');
    const faults = [];
    for (const { name, screen } of screens) {
      await page.evaluate((n) => (location.hash = n), name);
      await page.waitForFunction((n) => document.getElementById("title").textContent === n, {}, name);
      await waitForState(page, ["waiting", "ended"]);
      let lines = await bufferLines(page);
      const wrapped = lines.findIndex((l) => l.wrapped);
      if (wrapped >= 0) faults.push(`${name}: row ${wrapped} wraps`);
      const end = lines.findIndex((l) => /^\[(Terminado|Detenido)/.test(l.text));
      lines = (end >= 0 ? lines.slice(0, end) : lines).map((l) => l.text.trimEnd());
      while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
      const wanted = screen.split("\n").map((l) => expandTabs(l).trimEnd());
      while (wanted.length > 0 && wanted[wanted.length - 1] === "") wanted.pop();
      if (lines.join("\n") !== wanted.join("\n")) {
        faults.push(`${name}: the screen is\n${lines.join("\n")}\n  not\n${wanted.join("\n")}`);
      }
      const font = await page.evaluate(() => window.exercisePage.terminal().options.fontSize);
      if (font < 12) faults.push(`${name}: a ${font} px font`);
      const widths = await page.evaluate(() => ({ page: document.documentElement.scrollWidth,
                                                   screen: innerWidth }));
      if (widths.page > widths.screen) faults.push(`${name}: the page is ${widths.page}px wide`);
    }
    check(faults.length === 0, faults.join("\n"));
    await page.evaluate(() => (location.hash = "boxoffice"));
    await waitForState(page, "waiting");
    const hall = await page.$eval("#screen", (e) => ({ inside: e.scrollWidth, box: e.clientWidth }));
    check(hall.inside > hall.box, "the cinema hall does not scroll inside the terminal");
    // Scrolled to either end, the hall's first and last columns are within the box.
    const ends = await page.$eval("#screen", (e) => [0, e.scrollWidth].map((left) => {
      e.scrollLeft = left;
      const box = e.getBoundingClientRect();
      const rows = e.querySelector(".session:not([hidden]) .xterm-screen").getBoundingClientRect();
      return left === 0 ? rows.left >= box.left : rows.right <= box.right;
    }));
    check(ends[0] && ends[1], `scrolled sideways the hall is cut: ${ends}`);
  },

  // The end-of-run line on a phone's narrow terminal breaks between words, never within
  // one; «A+» makes the letters bigger, and the size chosen stays after a reload.
  async "a phone: the end-of-run line whole, a font size that stays"(page, { origin }) {
    await page.setViewport(PHONE);
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await type(page, ["7", "Enter"]);
    await waitForState(page, "ended");
    await waitForScreen(page, "empezar]");
    const lines = await bufferLines(page);
    const first = lines.findIndex((l) => l.text.startsWith("[Terminado"));
    const rows = lines.slice(first).filter((l) => l.text.trim());
    const words = "[Terminado con estado 0 · R: volver a empezar]";
    check(rows.map((l) => l.text.trim()).join(" ") === words && rows.every((l) => !l.wrapped),
          `the end-of-run line is ${JSON.stringify(rows)}`);
    const size = () => page.evaluate(() => window.exercisePage.terminal().options.fontSize);
    const before = await size();
    await page.click("#larger");
    await page.click("#larger");
    check(await size() === before + 2, `A+ twice went from ${before} to ${await size()} px`);
    check(await text(page, "#font-size") === `${before + 2} px`, "the size chosen is not said");
    await page.reload();
    await waitForState(page, "waiting");
    check(await size() === before + 2, `after a reload the letters are ${await size()} px`);
    await page.click("#smaller");
    check(await size() === before + 1, "A− does not make them smaller");
  },

  // The virtual keyboard takes the lower half: the header gives way, the prompt stays.
  async "a phone's keyboard opens: the prompt stays in view"(page, { origin }) {
    await page.setViewport(PHONE);
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    check(await page.$eval("#touch", (e) => !e.hidden), "no hint to tap the terminal");
    await page.focus("#screen .session:not([hidden]) textarea");
    await page.setViewport({ ...PHONE, height: 380 });
    await page.waitForFunction(() => document.body.classList.contains("keyboard"));
    const cursor = () => {
      const row = document.querySelector("#screen .session:not([hidden]) .xterm-cursor");
      const r = (row || document.querySelector("#screen .session:not([hidden]) .xterm-rows"))
        .getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, height: visualViewport.height };
    };
    // Once the layout has given way to the keyboard, the prompt is in view.
    await page.waitForFunction(`(({ top, bottom, height }) => top >= 0 && bottom <= height)((${cursor})())`)
      .catch(async () => {
        const at = await page.evaluate(cursor);
        check(false, `the prompt is at ${at.top}-${at.bottom}px of ${at.height}px`);
      });
  },

  // A phone's keyboard has no Ctrl: «Fin de la entrada» and «Detener» are buttons while
  // a program runs, kept in view with the status above the keyboard, and tapping them
  // leaves the keyboard open (the terminal keeps the focus).
  async "a phone: Fin de la entrada and Detener, in view above the keyboard"(page, { origin }) {
    await page.setViewport(PHONE);
    await page.goto(`${origin}/#parking`);
    await waitForState(page, "waiting");
    await page.focus("#screen .session:not([hidden]) textarea");
    await page.setViewport({ ...PHONE, height: 380 });
    await page.waitForFunction(() => document.body.classList.contains("keyboard"));
    const inView = () => {
      const within = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return r.height > 0 && r.top >= 0 && r.bottom <= visualViewport.height;
      };
      const terminal = window.exercisePage.terminal();
      const buffer = terminal.buffer.active;
      const seen = { status: within("status"), stop: within("interrupt"), end: within("end-input"),
                     // rows left empty under the prompt while lines above it are out of view
                     below: buffer.baseY > 0 ? terminal.rows - 1 - buffer.cursorY : 0 };
      return seen.status && seen.stop && seen.end && seen.below <= 1 ? null : seen;
    };
    // Once the layout has given way to the keyboard.
    await page.waitForFunction(`(${inView})() === null`)
      .catch(async () => check(false, `with the keyboard open: ${JSON.stringify(await page.evaluate(inView))}`));

    await page.evaluate(() => (location.hash = "totalizer"));
    await waitForState(page, "waiting");
    await type(page, ["5", "Enter"]);
    await page.tap("#end-input");
    await waitForStatus(page, ENDED_0);
    check(await page.$eval("#end-input", (e) => e.hidden), "«Fin de la entrada» stays after the end");

    await page.evaluate(() => (location.hash = "countup"));
    await waitForState(page, "waiting");
    await type(page, ["-100000000", "Enter"]);
    await waitForScreen(page, "-99");
    await page.tap("#interrupt");
    await waitForStatus(page, "countup se ha detenido.");
    check(await page.evaluate(() => document.getElementById("screen").contains(document.activeElement)),
          "tapping a button took the focus from the terminal");
  },

  // countup from -100000000 writes 100 million lines: the page answers meanwhile and
  // Ctrl-C stops it at once.
  async "a flood of output: the page answers, Ctrl-C stops it"(page, { origin, context }) {
    await context.overridePermissions(origin, ["clipboard-read", "clipboard-write",
                                               "clipboard-sanitized-write"]);
    await page.goto(`${origin}/#countup`);
    await waitForState(page, "waiting");
    await type(page, ["-100000000", "Enter"]);
    await waitForScreen(page, "-99");
    await waitForCount(page, 10000);
    check(await state(page) === "running", "the flood ended");
    // The page answers a click while the flood goes on.
    await page.click("#copy");
    await page.waitForFunction(() => document.getElementById("copied").textContent !== "");
    check(await state(page) === "running", "the flood ended before the click was answered");
    await type(page, ["Ctrl-c"]);
    await waitForStatus(page, "countup se ha detenido con Ctrl+C.");
    // Nothing is drawn after the end's line: the stopped run's writes are dropped.
    await settled(page);
    const ended = (await allText(page)).trimEnd();
    check(/\^C\s*\n\[Detenido[^\n]*\]$/.test(ended), `no ^C and end line last:\n${ended.slice(-400)}`);
    await settled(page);
    check((await allText(page)).trimEnd() === ended, "the output goes on after Ctrl-C");
  },

  async "failures a browser can meet are said in Spanish"(page, { origin, browser, pageDir }) {
    const notice = (p) => p.waitForFunction(() => !document.getElementById("notice").hidden)
      .then(() => text(p, "#notice"));
    const fresh = async (prepare) => {
      const other = await (await browser.createBrowserContext()).newPage();
      await prepare(other);
      return other;
    };
    let p = await fresh((o) => o.evaluateOnNewDocument(() => delete window.WebAssembly));
    await p.goto(`${origin}/#noughts`);
    check(/no puede ejecutar WebAssembly/.test(await notice(p)), "no message without WebAssembly");
    check((await lowContrast(p)).length === 0, "the message's contrast is under 4.5:1");
    p = await fresh((o) => o.evaluateOnNewDocument(() => delete window.IntersectionObserver));
    await p.goto(`${origin}/`);
    check(/demasiado antiguo/.test(await notice(p)), "no message for an old browser");
    p = await fresh((o) => o.setJavaScriptEnabled(false));
    await p.goto(`${origin}/`);
    check(/necesita JavaScript/.test(await p.$eval("body", (b) => b.innerText)),
          "no message without JavaScript");
    p = await fresh(() => {});
    await p.goto(`file://${path.resolve(pageDir)}/index.html#noughts`);
    check(/servidor web/.test(await notice(p)), "no message when opened as a file");

    // A program whose code does not arrive: said, and a second try works.
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    let refuse = true;
    page.on("request", (request) => {
      if (refuse && request.url().endsWith("/noughts.wasm")) request.abort();
      else request.continue();
    });
    await page.goto(`${origin}/#noughts`);
    await waitForState(page, "unloaded");
    check(/^No se pudo cargar noughts\. Comprueba la conexión/.test(await text(page, "#status")),
          "no Spanish message for a program that cannot load");
    check(await text(page, "#again") === "Volver a intentarlo", "no button to try again");
    refuse = false;
    await page.click("#again");
    await waitForState(page, "waiting");

    // Names in the address: another capitalisation opens the program, a slip is answered.
    await page.goto(`${origin}/#Noughts`);
    await page.waitForFunction(() => location.hash === "#noughts");
    await page.goto(`${origin}/#nougths`);
    await page.waitForSelector("#unknown:not([hidden])");
    // The names it may mean come once the launcher's rule has loaded.
    await waitForText(page, "#unknown", "No hay ningún ejercicio llamado «nougths». ¿Quisiste decir noughts?")
      .catch(async () => check(false, `the unknown name is answered ${await text(page, "#unknown")}`));
  },

  // A mistyped name in the address gets what `ejercicios NAME` suggests: one table of
  // typos for both (tests/launcher/typos.json), the launcher's own rule built for the page.
  async "a mistyped name gets the launcher's suggestions, every row of its table"(page, { origin }) {
    const typos = JSON.parse(fs.readFileSync(path.join(ROOT, "tests", "launcher", "typos.json"), "utf8"));
    await page.goto(`${origin}/#`);
    await page.waitForSelector("#programs a");
    const names = await page.$$eval("#programs a", (links) => links.map((a) => a.dataset.name));
    for (const { typed, suggested } of typos) {
      if (names.includes(typed.toLowerCase())) continue; // another capitalisation opens it
      const said = suggested.length === 0 ? " Elige uno de la lista." : ` ¿Quisiste decir ${
        suggested.length === 1 ? suggested[0] : `${suggested.slice(0, -1).join(", ")} o ${suggested.at(-1)}`}?`;
      const wanted = `No hay ningún ejercicio llamado «${typed}».${said}`;
      await page.evaluate((t) => (location.hash = `#${t}`), typed);
      await page.waitForFunction((w) => document.getElementById("unknown").textContent === w,
                                 { timeout: 15000 }, wanted)
        .catch(async () => check(false, `#${typed} is answered «${await text(page, "#unknown")}», not «${wanted}»`));
    }
  },

  // Before the first prompt the page fetches itself and the program, nothing else: the
  // statement, the editor (its panel left open) and the service worker come after it.
  async "nothing but the page and the program before the first prompt"(page, { origin }) {
    await page.evaluateOnNewDocument(() => {
      localStorage.setItem("ejercicios.solucion-abierta", "1");
      new MutationObserver((changes, observer) => {
        if (document.getElementById("exercise")?.dataset.state !== "waiting") return;
        observer.disconnect();
        window.fetchedBefore = performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname);
      }).observe(document, { attributes: true, subtree: true, attributeFilter: ["data-state"] });
    });
    await page.goto(`${origin}/#noughts`);
    await page.waitForFunction(() => window.fetchedBefore !== undefined);
    const page_ = ["/xterm.js", "/ejercicios.js", "/ejercicios.css", "/programs.json", "/noughts.js", "/noughts.wasm",
                   "/icon.svg", "/manifest.webmanifest"];
    const other = (await page.evaluate(() => window.fetchedBefore)).filter((file) => !page_.includes(file));
    check(other.length === 0, `fetched before the first prompt: ${other.join(", ")}`);
    // After it: the statement, the editor of the panel left open, the service worker.
    await page.waitForSelector("#statement-text h3");
    await page.waitForSelector(EDITOR);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 15000 });
  },

  // The build's compressed copies go out as such, with each file's own type.
  async "files arrive compressed, with their types"(page, { origin }) {
    const headers = new Map();
    page.on("response", (response) => headers.set(new URL(response.url()).pathname, response.headers()));
    await page.goto(`${origin}/#noughts`);
    await waitForState(page, "waiting");
    const wanted = { "/": "text/html", "/xterm.js": "text/javascript", "/ejercicios.js": "text/javascript",
                     "/ejercicios.css": "text/css", "/programs.json": "application/json",
                     "/noughts.js": "text/javascript", "/noughts.wasm": "application/wasm" };
    for (const [file, type] of Object.entries(wanted)) {
      const got = headers.get(file) || {};
      check(got["content-encoding"] === "br", `${file} arrives as ${got["content-encoding"]}`);
      check((got["content-type"] || "").startsWith(type), `${file} arrives as ${got["content-type"]}`);
    }
  },

  // ---- The statement and «Mi solución» (the engine is tests/web/solution_stand_in.js) ----

  // Beside the terminal on a laptop, from the program's docs page; folded above it on a
  // phone, with «Mi solución» folded too; another exercise gets its own.
  async "the statement: beside the terminal, folded above it on a phone"(page, { origin }) {
    const statementHas = (text) => page.waitForFunction(
      (t) => document.getElementById("statement-text").textContent.includes(t), {}, text);
    const layout = () => page.evaluate(() => {
      const box = document.getElementById("statement");
      const r = box.getBoundingClientRect();
      const screen = document.getElementById("screen").getBoundingClientRect();
      return { open: box.open, beside: r.right <= screen.left && r.top < screen.bottom,
               above: r.bottom <= screen.top, summary: box.querySelector("summary").offsetHeight > 0,
               solution: document.getElementById("solution").open,
               typed: box.querySelector("pre b")?.textContent,
               heading: box.querySelector("h3")?.textContent,
               wide: document.documentElement.scrollWidth > innerWidth };
    });
    await page.goto(`${origin}/#multiples`);
    await statementHas("TABLA DEL 7");
    let at = await layout();
    check(at.open && at.beside && !at.summary, `on a laptop the statement is ${JSON.stringify(at)}`);
    check(at.typed === "7" && at.heading === "Cómo lee lo que escribes",
          `the statement is not the docs page's: ${JSON.stringify(at)}`);
    // More dialogues as the page has them: no command the page cannot run.
    const more = await page.$eval("#statement-text", (e) => e.textContent);
    check(!more.includes("ejercicios ejemplo") && more.includes("Más ejemplos: escribe otras respuestas en el terminal"),
          `the statement sends to another place for more dialogues: ${more.slice(-200)}`);
    await page.click('a[data-name="noughts"]');
    await statementHas("GANADOR");
    await page.setViewport(PHONE);
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await statementHas("TABLA DEL 7");
    at = await layout();
    check(!at.open && at.summary && at.above && !at.solution && !at.wide,
          `on a phone the panels are ${JSON.stringify(at)}`);
    await page.click("#statement summary");
    check(await page.$eval("#statement", (e) => e.open), "the folded statement does not open");
  },

  // The editor arrives with the panel, from the skeleton; what is typed is there after a
  // reload at once (saved on pagehide), each exercise with its own draft.
  // Python typed top to bottom: a line after one without «;» keeps the indentation of
  // the one before it (C's rules would indent it, which Python takes for an error).
  async "Mi solución in Python: each line as typed, none indented by C's rules"(page, { origin }) {
    await page.goto(`${origin}/#greeter`);
    await waitForState(page, "waiting");
    await openSolution(page);
    await page.select("#language", "Python");
    await page.waitForFunction(() => document.getElementById("open-file").textContent.endsWith(".py"));
    await page.focus(EDITOR);
    await pressWith(page, "Control", "Home");
    await page.keyboard.type('n = input("¿Nombre? ")\nprint("Hola", n)\n');
    const text = await editorText(page);
    check(text.startsWith('n = input("¿Nombre? ")\nprint("Hola", n)\n'), `the editor holds ${JSON.stringify(text)}`);
  },

  async "Mi solución: the editor loads with the panel, a draft survives a reload"(page, { origin }) {
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    check(await page.evaluate(() => window.SolutionEditor === undefined),
          "the editor was loaded before «Mi solución» was opened");
    await openSolution(page);
    const skeleton = await editorText(page);
    check(/^#include <stdio\.h>\n[^]*int main\(void\) \{/.test(skeleton), `the editor starts with ${skeleton}`);
    await page.focus(EDITOR);
    await pressWith(page, "Control", "End");
    await page.keyboard.type("// mi borrador");
    await page.reload();
    await page.waitForSelector(EDITOR); // the panel opens again by itself
    check((await editorText(page)).includes("// mi borrador"), "the draft was lost in the reload");
    await page.click('a[data-name="noughts"]');
    await page.waitForFunction(() => document.getElementById("title").textContent === "noughts");
    await page.waitForSelector(EDITOR);
    check(!(await editorText(page)).includes("mi borrador"), "noughts got multiples' draft");
    await page.goBack();
    await page.waitForFunction((s) => document.querySelector(s)?.textContent.includes("mi borrador"),
                               {}, EDITOR);
  },

  // «Abrir un fichero .c» through the file input, «Guardar» through the File System
  // Access API where there is one and as a download where there is none.
  async "Mi solución: open a .c file, save it"(page, { origin }) {
    await page.evaluateOnNewDocument(() => {
      window.showOpenFilePicker = undefined;
      window.showSaveFilePicker = async ({ suggestedName }) => ({
        name: suggestedName,
        createWritable: async () => ({ write: async (text) => (window.saved = { suggestedName, text }),
                                       close: async () => {} }),
      });
    });
    const source = "#include <stdio.h>\n\nint main(void) {\n    puts(\"abierto\");\n}\n";
    const file = path.join(fs.mkdtempSync(path.join(require("os").tmpdir(), "solucion-")), "mia.c");
    fs.writeFileSync(file, source);
    await page.goto(`${origin}/#multiples`);
    await openSolution(page);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open-file")]);
    await chooser.accept([file]);
    await page.waitForFunction((s) => document.querySelector(s).textContent.includes("abierto"), {}, EDITOR);
    check(await editorText(page) === source, `opened as ${await editorText(page)}`);
    await page.click("#save-file");
    await page.waitForFunction(() => window.saved);
    const saved = await page.evaluate(() => window.saved);
    check(saved.suggestedName === "multiples.c" && saved.text === source, `saved ${JSON.stringify(saved)}`);
    await page.evaluate(() => {
      window.showSaveFilePicker = undefined;
      HTMLAnchorElement.prototype.click = function () {
        fetch(this.href).then((r) => r.text()).then((text) => (window.downloaded = { name: this.download, text }));
      };
    });
    await page.click("#save-file");
    await page.waitForFunction(() => window.downloaded);
    const downloaded = await page.evaluate(() => window.downloaded);
    check(downloaded.name === "multiples.c" && downloaded.text === source,
          `downloaded ${JSON.stringify(downloaded)}`);
    fs.rmSync(path.dirname(file), { recursive: true });
  },

  // The summary opens the panel from the keyboard; Tab reaches the editor, indents in it,
  // and Escape then Tab leaves it for «Compilar»; its label and its search are Spanish.
  async "Mi solución by the keyboard alone: reached, Tab indents, Esc then Tab leaves"(page, { origin }) {
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await page.focus("#solution summary");
    await page.keyboard.press("Enter");
    await page.waitForSelector(EDITOR);
    const inEditor = () => page.evaluate((s) => document.activeElement === document.querySelector(s), EDITOR);
    for (let i = 0; i < 8 && !(await inEditor()); i++) await page.keyboard.press("Tab");
    check(await inEditor(), "Tab does not reach the editor");
    check(await page.$eval(EDITOR, (e) => e.getAttribute("aria-label")) === "Tu solución de multiples, en C",
          "the editor is not labelled in Spanish");
    const before = await editorText(page);
    await page.keyboard.press("Tab");
    check(await inEditor() && (await editorText(page)) !== before, "Tab in the editor does not indent");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Tab");
    check(await page.evaluate(() => document.activeElement.id) === "compile",
          "Escape then Tab does not leave the editor for «Compilar»");
    await page.focus(EDITOR);
    await pressWith(page, "Control", "f");
    await page.waitForSelector(".cm-search input[aria-label='Buscar']");
  },

  // Each button through the engine: the compiler's errors listed with caret and hint,
  // each moving the cursor to its line; a run in the terminal, as the reference's, and
  // stopped; a check with the extra cases and random dialogues, its verdict said.
  async "Mi solución: Compilar, Ejecutar, Detener and Comprobar go through the engine"(page, { origin }) {
    await page.evaluateOnNewDocument(STAND_IN);
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await openSolution(page);
    await pasteInEditor(page, "#include <stdio.h>\nint main(void) {\n  int n;\n  ERROR;\n}");
    await page.click("#compile");
    await page.waitForFunction(() => document.getElementById("progress-text").textContent ===
                               "Cargando el compilador: 5,0 MB de 20,0 MB");
    await page.waitForFunction(() => /^No compila: 1 error\./.test(document.getElementById("solution-status").textContent));
    const item = await page.$eval("#diagnostics li", (li) => ({
      link: li.querySelector("button").textContent, code: li.querySelector("pre").textContent,
      hint: li.querySelector(".hint").textContent }));
    check(item.link === "Línea 4, columna 5: error: no se conoce «ERROR»" &&
          item.code === "  ERROR;\n    ^" && item.hint === "¿falta declararla?",
          `the error is listed as ${JSON.stringify(item)}`);
    await page.click("#diagnostics li button");
    check(await page.$eval(".editor:not([hidden]) .cm-activeLine", (e) => e.textContent) === "  ERROR;",
          "the error's link does not move the cursor to its line");

    await pasteInEditor(page, "#include <stdio.h>\nint main(void) {\n  int AVISO;\n}");
    await page.click("#run");
    await waitForStatus(page, "Tu programa espera lo que escribas: «Hola desde tu programa. Escribe algo:»");
    check(await page.$eval("#stop", (e) => !e.hidden), "no «Detener» while the program runs");
    await type(page, ["hola", "Enter"]);
    await waitForScreen(page, "Has escrito: hola");
    await waitForStatus(page, "Tu programa ha terminado con estado 0.");
    check(/Indica el número de la tabla:[^]*──── tu programa ────[^]*Hola desde tu programa/
      .test(await allText(page)), "the reference's run is not above the learner's");
    check(await text(page, "#diagnostics li button") === "Línea 3, columna 1: aviso: variable sin usar",
          "the warning is not listed");
    await page.click("#run");
    await waitForState(page, "waiting");
    await page.click("#stop");
    await waitForStatus(page, "Tu programa se ha detenido.");
    const calls = await page.evaluate(() => window.standIn.calls.map((c) => c.call));
    // The first compile is the page's own, of the skeleton, as the panel opened: the
    // engine loads while the learner writes.
    check(JSON.stringify(calls) === JSON.stringify(["compile", "compile", "compile", "run", "run", "stop"]),
          `the engine was called ${calls.join(", ")} (a second run compiles nothing)`);
    const warm = await page.evaluate(() => window.standIn.calls[0].source);
    check(warm.startsWith("#include <stdio.h>\n\nint main(void) {"), `the first compile was of ${warm}`);

    await page.click("#check-all");
    await page.$eval("#check-random", (e) => (e.value = "5"));
    await page.type("#check-seed", "42");
    await page.click("#check");
    await page.waitForFunction(() => document.getElementById("verdict").textContent ===
                               "multiples: falla 1 de 3 diálogos.");
    check((await text(page, "#report")).includes("esperaba «70»"), "the report is not shown");
    const checked = await page.evaluate(() => window.standIn.calls.find((c) => c.call === "check"));
    check(checked.programName === "multiples" && checked.all === true && checked.random === 5 &&
          checked.seed === 42 && checked.source.includes("AVISO"), `checked with ${JSON.stringify(checked)}`);
    check(await text(page, "#offline-ready") === "Listo para usar sin conexión.", "not said ready offline");
    check((await lowContrast(page)).length === 0, `under 4.5:1 in the panel: ${await lowContrast(page)}`);
  },

  // The page's own engine, end to end: clang in a worker, the learner's program in the
  // terminal, and the learners' checker in Pyodide, with the native checker's verdicts
  // and hints (tests/web/engine_equal.py holds the two equal on every fixture).
  async "Mi solución with the page's engine: a hint, runs in the terminal, a check"(page, { pageDir, trust }) {
    // A server of its own, stopped at the end to show the page works without one.
    const server = await serve(pageDir);
    const origin = server.origin;
    trust(origin);
    const solution = fs.readFileSync(path.join(ROOT, "tests", "learners", "c", "sorter.c"), "utf8");
    const without = solution.replace('scanf("%d", &valores[i]);', 'scanf("%d", valores[i]);');
    check(without !== solution, "the fixture changed: no scanf to take the & from");
    await page.bringToFront(); // a page in the background draws nothing, nor loads
    await page.goto(`${origin}/#sorter`);
    await waitForState(page, "waiting");
    await page.evaluate(() => {
      window.progressTexts = [];
      new MutationObserver(() => window.progressTexts.push(document.getElementById("progress-text").textContent))
        .observe(document.getElementById("progress-text"), { childList: true, characterData: true, subtree: true });
    });
    await openSolution(page);
    // The engine loads as the panel opens, told in the bytes that come (compressed, as
    // the server sends them) of all it loads, from the first one, to its end.
    await page.waitForFunction(() => window.progressTexts.length > 0 &&
                               document.getElementById("progress-box").hidden, { timeout: 120000 });
    const sizes = JSON.parse(fs.readFileSync(path.join(pageDir, "engine", "sizes.json"), "utf8"));
    const megabytes = (bytes) => (bytes / 1e6).toLocaleString("es", { minimumFractionDigits: 1, maximumFractionDigits: 1 });
    const total = megabytes(Object.values(sizes).reduce((n, s) => n + s.br, 0));
    const told = (await page.evaluate(() => window.progressTexts)).map((t) =>
      /^Cargando el compilador: (\d+,\d) MB de (\d+,\d) MB$/.exec(t));
    const figure = (m) => Number(m[1].replace(",", "."));
    check(told.every((m) => m && m[2] === total), `the loading is told as ${told.map((m) => m && m[0])}, not of ${total} MB`);
    check(told[0] && figure(told[0]) < 1 && told.every((m, i) => i === 0 || figure(m) >= figure(told[i - 1])) &&
          figure(told.at(-1)) >= figure([0, total]) * 0.99, `the loading is told as ${told.map((m) => m[1])} MB`);
    await pasteInEditor(page, without);
    await page.click("#compile");
    await page.waitForFunction(() => document.querySelector("#diagnostics li .hint"), { timeout: 120000 });
    const hint = await text(page, "#diagnostics li .hint");
    check(/&/.test(hint), `the missing & is hinted as ${hint}`);

    await pasteInEditor(page, solution);
    await page.click("#run");
    // Each value typed once its prompt shows, as a learner types them.
    for (const [k, value] of ["5", "4", "3", "2", "1"].entries()) {
      await waitForStatus(page, "Tu programa espera lo que escribas: «Introduce los valores del array:»",
                          k ? 15000 : 60000);
      await type(page, [value, "Enter"]);
      await waitForScreen(page, `Introduce los valores del array: ${value}`);
    }
    await waitForStatus(page, "Tu programa ha terminado con estado 0.");
    await waitForScreen(page, /Y el vector ordenado sería:\s*\nLos valores del array son 1\s*\n/);

    // A crash in «Ejecutar» says its signal with the checker's hint; a loop that neither
    // reads nor writes is stopped after a dialogue's time, and told so.
    await pasteInEditor(page, "#include <stdio.h>\n\nint main(void) {\n    int *p = NULL;\n" +
                              "    printf(\"Antes\\n\");\n    *p = 1;\n    return 0;\n}\n");
    await page.click("#run");
    await waitForStatus(page, "Tu programa ha terminado por la señal SIGSEGV (violación de segmento: " +
                              "¿un índice fuera del vector o una dirección sin «&» en scanf?).", 60000);
    await waitForScreen(page, /Antes\s*\n\[Terminado por la señal SIGSEGV · R: volver a empezar\]/);
    await pasteInEditor(page, "int main(void) {\n    for (;;) {\n    }\n}\n");
    await page.click("#run");
    await waitForStatus(page, "Tu programa lleva 2 s sin leer ni escribir y se ha detenido: " +
                              "¿repite un bucle sin fin?", 60000);
    await waitForScreen(page, /\[Detenido tras 2 s sin leer ni escribir · R: volver a\s*empezar\]/);
    await pasteInEditor(page, solution);

    await page.click("#check");
    await page.waitForFunction(() => /diálogos? como se esperaba/.test(document.getElementById("verdict").textContent),
                               { timeout: 120000 });
    check(/aislado en un Web Worker/.test(await text(page, "#report")), "the report does not say how runs are isolated");
    await pasteInEditor(page, solution.replace("valores[j] > valores[j + 1]", "valores[j] < valores[j + 1]"));
    await page.click("#check");
    await page.waitForFunction(() => /^sorter: fallan? \d+ de \d+ diálogos\.$/.test(
      document.getElementById("verdict").textContent), { timeout: 60000 });
    check(/Se esperaba:[^]*Tu programa escribe:/.test(await text(page, "#report")),
          "the first difference is not shown as the native report shows it");
    // Drawn from the checker's own data: the values typed, the first difference in the
    // sorted list (1 expected, 5 written).
    const drawn = await page.evaluate(() => ({
      typed: [...document.querySelectorAll(".report-view .side:first-child .typed")].map((b) => b.textContent),
      marks: [...document.querySelectorAll(".report-view .dialogue:first-child mark")].map((m) => m.textContent) }));
    check(JSON.stringify(drawn.typed) === JSON.stringify(["5", "4", "3", "2", "1"].map((v) => `tecleado: ${v}\n`)) &&
          JSON.stringify(drawn.marks) === '["[primer carácter distinto: «1»] 1","[primer carácter distinto: «5»] 5"]',
          `the failing dialogue is drawn as ${JSON.stringify(drawn)}`);

    // Kept for offline use once loaded: with the server gone, a reload still checks (the
    // draft is still there).
    await page.waitForFunction(() => document.getElementById("offline-ready").textContent ===
                               "Listo para usar sin conexión.", { timeout: 120000 });
    server.stop();
    await page.reload();
    await openSolution(page);
    await page.click("#check");
    await page.waitForFunction(() => /^sorter: fallan? \d+ de \d+ diálogos\.$/.test(
      document.getElementById("verdict").textContent), { timeout: 120000 });
  },

  // The teacher's page, end to end with the page's own engine: Moodle's zip and its
  // worksheet chosen, the class graded with its progress told, each row opening its
  // report, «Detener» ending a second check, and the three downloads the same files as
  // the native command writes (tests/web/moodle_class.py compares them).
  async "the teacher's page grades a Moodle class as the command line does"(page, { origin, native }) {
    const dir = fs.mkdtempSync(path.join(require("os").tmpdir(), "clase-"));
    const fixture = path.join(ROOT, "tests", "web", "moodle_class.py");
    const python = (...args) => {
      const r = spawnSync("python3", [fixture, dir, ...args], { encoding: "utf8" });
      check(r.status === 0, `moodle_class.py ${args.join(" ")}: ${r.stdout}${r.stderr}`);
    };
    python("--native", native);
    try {
      await page.goto(`${origin}/`);
      await page.waitForSelector('a[data-name="sorter"]');
      await page.click("#to-teacher");
      await page.waitForSelector("#teacher:not([hidden])");
      check(await page.$eval("#welcome", (e) => e.hidden), "the list's welcome stays beside the teacher's page");
      check(/Nada sale de tu ordenador/.test(await text(page, "#teacher")), "the page does not say nothing leaves it");
      await page.waitForSelector('#teacher-program option[value="sorter"]');
      await page.select("#teacher-program", "sorter");
      const input = await page.$("#teacher-files");
      await input.uploadFile(path.join(dir, "entregas.zip"), path.join(dir, "hoja.csv"));
      await page.waitForFunction(() => document.querySelectorAll("#teacher-given li").length === 2);
      const given = await text(page, "#teacher-given");
      check(/entregas\.zip: las entregas de Moodle[^]*hoja\.csv: la hoja de calificaciones/.test(given),
            `the class given reads ${given}`);
      await page.evaluate(() => {
        window.seen = [];
        new MutationObserver(() => window.seen.push(document.getElementById("teacher-progress-text").textContent))
          .observe(document.getElementById("teacher-progress-text"), { childList: true, characterData: true,
                                                                        subtree: true });
      });
      await page.click("#teacher-check");
      await page.waitForSelector("#teacher-results:not([hidden])", { timeout: 180000 });
      const seen = await page.evaluate(() => window.seen);
      // The command line's progress line: the compiles, then the submissions whose dialogues run.
      check(seen.some((line) => /^Compilando: \d de 5\b/.test(line)) &&
            seen.some((line) => /^Comprobando: 4 de 4 entregas, 12 de 12 diálogos/.test(line)),
            `the progress told: ${seen}`);
      const rows = await page.$$eval("#teacher-table tbody tr", (trs) =>
        trs.map((tr) => [...tr.children].map((c) => c.textContent)));
      const byName = Object.fromEntries(rows.map((r) => [r[0], r]));
      check(rows.length === 6 && byName["Ana López"][2] === "3/3" && byName["Ana López"][3] === "10" &&
            byName["Carla Ruiz"][2] === "2/3" && /— negativos \(ejercicio\)$/.test(byName["Carla Ruiz"][4]) &&
            byName["Dani Mora"][1] === "no" && /no se puede comprobar/.test(byName["Eva Gil"][4]),
            `the table reads ${JSON.stringify(rows)}`);
      check(/^sorter: 6 entregas; pasan 3/.test(await text(page, "#teacher-summary")), "no summary under the table");
      check(/Eva Gil queda sin calificar/.test(await text(page, "#teacher-notes")), "the ungraded student is not told");
      await page.$$eval("#teacher-table tbody button", (bs) => bs.find((b) => b.textContent === "Dani Mora").click());
      await page.waitForSelector("#teacher-report-box:not([hidden])");
      check(/Dani Mora no compila[^]*b\.c:1:/.test(await text(page, "#teacher-report")),
            `Dani's report reads ${await text(page, "#teacher-report")}`);

      // The downloads, each written where the comparison looks for it.
      await page.evaluate(() => {
        window.downloads = {};
        HTMLAnchorElement.prototype.click = function () {
          const name = this.download;
          fetch(this.href).then((r) => r.arrayBuffer()).then((b) => (window.downloads[name] = [...new Uint8Array(b)]));
        };
      });
      const wanted = { "Descargar la hoja calificada": ["hoja-calificada.csv", "calificada.csv"],
                       "Descargar la retroalimentación (ZIP)": ["retroalimentacion.zip", "retroalimentacion.zip"],
                       "Descargar la hoja": ["notas-sorter.csv", "hoja.csv"] };
      const buttons = await page.$$eval("#teacher-downloads button", (bs) => bs.map((b) => b.textContent));
      check(JSON.stringify(buttons) === JSON.stringify(Object.keys(wanted)), `the downloads are ${buttons}`);
      fs.mkdirSync(path.join(dir, "page"));
      for (const [k, [name, as]] of Object.values(wanted).entries()) {
        await page.click(`#teacher-downloads button:nth-child(${k + 1})`);
        await page.waitForFunction((n) => window.downloads[n], {}, name);
        fs.writeFileSync(path.join(dir, "page", as), Buffer.from(await page.evaluate((n) => window.downloads[n], name)));
      }
      python("--compare");

      // «Detener» ends a check under way (the engine kept from the first); the next one
      // starts afresh and gets to the end.
      await page.click("#teacher-check");
      await page.waitForSelector("#teacher-stop:not([hidden])");
      await page.waitForFunction(() => /Comprobando|Compilando/.test(
        document.getElementById("teacher-progress-text").textContent), { timeout: 120000 });
      await page.click("#teacher-stop");
      await waitForText(page, "#teacher-status", "Detenida: la clase no se ha comprobado.");
      check(await page.$eval("#teacher-results", (e) => e.hidden), "a stopped check shows results");
      check(!(await page.$eval("#teacher-check", (e) => e.disabled)), "«Comprobar la clase» stays disabled");
      await page.click("#teacher-check");
      await page.waitForSelector("#teacher-results:not([hidden])", { timeout: 180000 });
      check(await page.$$eval("#teacher-table tbody tr", (trs) => trs.length) === 6, "the check after «Detener»");

      // What cannot be Moodle's is told in Spanish before anything runs, the class given kept.
      for (const [files, told] of [[["entregas.zip", "hoja-ajena.csv"], /no es una hoja de calificaciones de Moodle/],
                                   [["bomba.zip", "hoja.csv"], /se desempaqueta en más de 16 MiB/]]) {
        await page.click("#teacher-clear");
        await page.waitForFunction(() => document.querySelectorAll("#teacher-given li").length === 0);
        await input.uploadFile(...files.map((n) => path.join(dir, n)));
        await page.waitForFunction(() => document.querySelectorAll("#teacher-given li").length === 2);
        await page.click("#teacher-check");
        await page.waitForSelector("#teacher-problem:not([hidden])", { timeout: 120000 });
        const said = await text(page, "#teacher-problem");
        check(told.test(said) && !said.includes("Traceback"), `${files} is told as ${said}`);
        check(await page.$$eval("#teacher-given li", (items) => items.length) === 2, `${files}: the class given is lost`);
        check(await page.$eval("#teacher-results", (e) => e.hidden), `${files}: results shown`);
      }
      // A zip that is not Moodle's: its sources are the class (none from outside its folder).
      await page.click("#teacher-clear");
      await input.uploadFile(path.join(dir, "fuentes.zip"));
      await page.waitForFunction(() => document.querySelectorAll("#teacher-given li").length === 1);
      await page.click("#teacher-check");
      await page.waitForSelector("#teacher-results:not([hidden])", { timeout: 180000 });
      const names = await page.$$eval("#teacher-table tbody th", (ths) => ths.map((th) => th.textContent));
      check(JSON.stringify(names) === '["ana","bruno/main"]', `the zip's class is ${names}`);
      check(/no es la descarga de las entregas de Moodle: sus 2 programas fuente son la clase/.test(
        await text(page, "#teacher-notes")), "the zip is not said to be no Moodle's");
      check(JSON.stringify(await page.$$eval("#teacher-downloads button", (bs) => bs.map((b) => b.textContent))) ===
            '["Descargar los informes (ZIP)","Descargar la hoja"]', "the downloads of a class that is not Moodle's");
      // The folder Moodle's zip unpacks to, chosen as a folder: the same class.
      await page.click("#teacher-clear");
      await (await page.$("#teacher-folder")).uploadFile(path.join(dir, "carpeta", "entregas"));
      await input.uploadFile(path.join(dir, "hoja.csv"));
      await page.waitForFunction(() => /entregas: la carpeta de las entregas de Moodle/.test(
        document.getElementById("teacher-given").textContent) &&
        document.querySelectorAll("#teacher-given li").length === 2);
      await page.click("#teacher-check");
      await page.waitForSelector("#teacher-results:not([hidden])", { timeout: 180000 });
      const again = await page.$$eval("#teacher-table tbody tr", (trs) =>
        trs.map((tr) => [...tr.children].map((c) => c.textContent)));
      check(JSON.stringify(again) === JSON.stringify(rows), `from its folder the class reads ${JSON.stringify(again)}`);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },

  async "Mi solución: a device that cannot compile is told why, with no buttons"(page, { origin }) {
    await page.evaluateOnNewDocument(STAND_IN);
    await page.evaluateOnNewDocument(() => {
      window.standIn.unsupported = "Este dispositivo no puede compilar: usa un ordenador.";
    });
    await page.goto(`${origin}/#multiples`);
    await openSolution(page);
    await page.waitForSelector("#solution-unsupported:not([hidden])");
    check(await text(page, "#solution-unsupported") === "Este dispositivo no puede compilar: usa un ordenador.",
          "the engine's reason is not shown");
    check(await page.$eval("#compile", (e) => e.offsetParent === null), "the buttons are still there");
  },

  // Without «Mi solución» the page and noughts stay light: the editor is not loaded.
  async "the page without the panel stays within 120 KiB"(page, { origin }) {
    let bytes = 0;
    const paths = [];
    page.on("response", (response) => {
      paths.push(new URL(response.url()).pathname);
      bytes += Number(response.headers()["content-length"] || 0);
    });
    await page.goto(`${origin}/#noughts`);
    await waitForState(page, "waiting");
    // The last of what a first visit does: the statement shown, the service worker
    // answering for the page, noughts kept by it (the list marks it).
    await page.waitForSelector("#statement-text h3");
    await page.waitForFunction(() => navigator.serviceWorker.controller &&
                               document.querySelector('a[data-name="noughts"] .offline'), { timeout: 15000 });
    check(!paths.includes("/editor.js"), "the page loaded the editor");
    check(bytes <= 120 * 1024, `the page and noughts weigh ${(bytes / 1024).toFixed(1)} KiB`);
  },

  // A static host that sends no isolation header (nor anything else of its own): the
  // service worker adds them, the page loads once more to be served by it, and then
  // «Mi solución» has shared memory, its engine usable.
  async "a static host without isolation headers: Mi solución has shared memory"(page, { pageDir, trust }) {
    const host = await serveStatic(pageDir);
    trust(host.origin);
    try {
      await page.goto(`${host.origin}/#multiples`);
      await waitForState(page, "waiting");
      check(!(await page.evaluate(() => window.crossOriginIsolated)), "the static host isolates the page itself");
      // Opening «Mi solución» asks for the engine: the page loads again, served by its worker.
      await Promise.all([page.waitForNavigation({ timeout: 60000 }), page.click("#solution summary")]);
      await waitForState(page, "waiting");
      await page.waitForFunction(() => window.Solution, { timeout: 60000 });
      const seen = await page.evaluate(() => ({
        isolated: window.crossOriginIsolated, shared: typeof SharedArrayBuffer === "function",
        controlled: Boolean(navigator.serviceWorker.controller), unsupported: window.Solution.supported() }));
      check(seen.isolated && seen.shared && seen.controlled && seen.unsupported === null,
            `behind a static host, after its worker took over: ${JSON.stringify(seen)}`);
      await page.waitForSelector(EDITOR);
      check(await page.$eval("#solution-unsupported", (e) => e.hidden), "«Mi solución» says it cannot compile here");
    } finally {
      host.stop();
    }
  },

  // Builds served as web/serve.py serves them: the second arrives at the first reload,
  // whole; while a run has been typed into, the page says a new version is there and
  // «Recargar» brings it; offline after both updates, a program used only under the
  // first build still starts (each new build's cache takes the programs the old one kept).
  async "a new build arrives at the first reload, or Hay una versión nueva; offline after it"(page, { pageDir, trust }) {
    const dir = fs.mkdtempSync(path.join(require("os").tmpdir(), "ejercicios-builds-"));
    for (const name of fs.readdirSync(pageDir)) {
      fs.symlinkSync(path.resolve(pageDir, name), path.join(dir, name));
    }
    // A build of its own: its version in sw.js, its name in index.html, with no
    // compressed copies left of the old ones, and dated later than the one before (a
    // server answers 304 to a file of the same second).
    let builds = 0;
    const build = (label) => {
      const date = Date.now() / 1000 + 10 * ++builds;
      for (const file of ["sw.js", "index.html"]) {
        for (const suffix of ["", ".br", ".gz"]) fs.rmSync(path.join(dir, file + suffix), { force: true });
        let text = fs.readFileSync(path.join(pageDir, file), "utf8");
        if (file === "sw.js") text = text.replace(/const VERSION = "[^"]*"/, `const VERSION = "${label}"`);
        else text = text.replace("<head>", `<head>\n  <meta name="build" content="${label}">`);
        fs.writeFileSync(path.join(dir, file), text);
        fs.utimesSync(path.join(dir, file), date, date);
      }
    };
    const shown = () => page.evaluate(() => document.querySelector('meta[name="build"]')?.content);
    const worker = () => page.evaluate(async () => {
      const names = await caches.keys();
      return navigator.serviceWorker.controller ? names : null;
    });
    build("uno");
    const server = await serve(dir);
    trust(server.origin);
    try {
      await page.goto(`${server.origin}/#noughts`);
      await waitForState(page, "waiting");
      await page.waitForFunction(async () => navigator.serviceWorker.controller &&
                                 Boolean(await caches.match("noughts.wasm")), { timeout: 15000, polling: 100 });
      await page.goto(`${server.origin}/#multiples`);
      await waitForState(page, "waiting");
      build("dos");
      await page.reload();
      await page.waitForFunction(() => document.querySelector('meta[name="build"]')?.content === "dos" &&
                                 navigator.serviceWorker.controller, { timeout: 15000 });
      await waitForState(page, "waiting");
      check(JSON.stringify(await worker()) === JSON.stringify(["ejercicios-dos"]),
            `after the first reload the caches are ${await worker()}`);

      await type(page, ["7"]);
      build("tres");
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await page.waitForSelector("#update:not([hidden])", { timeout: 15000 });
      check((await text(page, "#update")).replace(/\s+/g, " ") === "Hay una versión nueva · Recargar",
            "the offer reads otherwise");
      check(await shown() === "dos", "the page changed with a run typed into");
      await Promise.all([page.waitForNavigation(), page.click("#reload")]);
      await page.waitForFunction(() => document.querySelector('meta[name="build"]')?.content === "tres",
                                 { timeout: 15000 });
      await waitForState(page, "waiting");

      server.stop();
      await page.goto(`${server.origin}/#noughts`);
      await page.reload();
      await waitForState(page, ["waiting", "unloaded"]);
      check(await state(page) === "waiting", `offline after the updates noughts is ${await state(page)}: ` +
            `${JSON.stringify(await page.evaluate(async () => Promise.all((await caches.keys()).map(async (name) =>
              [name, (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname)
                .filter((p) => p.startsWith("/noughts"))]))))}`);
      await waitForScreen(page, "Elige una fila:");
    } finally {
      server.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },

  // After one visit the service worker keeps the page and noughts: offline, it starts,
  // and the list says so.
  async "offline after one visit: a reload still starts noughts"(page, { origin }) {
    await page.goto(`${origin}/#noughts`);
    await waitForState(page, "waiting");
    await page.waitForFunction(async () => {
      if (!navigator.serviceWorker.controller) return false;
      const names = await caches.keys();
      for (const name of names) {
        if (await (await caches.open(name)).match("noughts.wasm")) return true;
      }
      return false;
    }, { timeout: 15000, polling: 100 });
    // The list marks noughts, and only it, as working offline.
    const marked = () => page.$$eval("#programs a", (links) =>
      links.filter((a) => a.querySelector(".offline")).map((a) => a.dataset.name));
    await page.waitForFunction(() => document.querySelector('a[data-name="noughts"] .offline'),
                               { timeout: 15000 });
    check(JSON.stringify(await marked()) === '["noughts"]', `marked offline: ${await marked()}`);
    await page.setOfflineMode(true);
    await page.reload();
    await waitForState(page, "waiting");
    await waitForScreen(page, "Elige una fila:");
    await page.waitForFunction(() => document.querySelector('a[data-name="noughts"] .offline'));
    check(await text(page, 'a[data-name="noughts"] .offline') === "sin conexión", "the mark reads otherwise");
    check(JSON.stringify(await marked()) === '["noughts"]', `offline, marked: ${await marked()}`);
  },

  // A beginner types top to bottom, each closing character where it goes and no indent
  // of their own: what they typed is what is there, four blanks a level, no stray «}».
  async "Mi solución: what a beginner types is what is there, four blanks a level"(page, { origin }) {
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await openSolution(page);
    const rows = {
      "a whole program": [
        "#include <stdio.h>",
        "int main(void) {",
        "    int v[3] = {1, 2, 3};",
        "    char c = 'x';",
        "    for (int i = 0; i < 3; i++) {",
        '        printf("%d %c\\n", v[i] * 2, c);',
        "    }",
        "    return 0;",
        "}"],
      "an if and its else": [
        "if (n > 0) {",
        '    printf("positivo\\n");',
        "} else {",
        '    printf("(cero o menos)\\n");',
        "}"],
    };
    const faults = [];
    for (const [name, lines] of Object.entries(rows)) {
      await page.focus(EDITOR);
      await pressWith(page, "Control", "a");
      await page.keyboard.press("Backspace");
      for (const [k, line] of lines.entries()) {
        if (k > 0) await page.keyboard.press("Enter");
        await page.keyboard.type(line.trimStart());
      }
      const typed = await editorText(page);
      if (typed !== lines.join("\n")) faults.push(`${name}: typed\n${lines.join("\n")}\n  got\n${typed}`);
    }
    check(faults.length === 0, faults.join("\n"));
  },

  // «Compilar» and «Comprobar» keep the focus while they work (Enter pressed on them);
  // a compile error takes away the result of a check made before it; on a phone the
  // report's long lines wrap.
  async "Mi solución: the buttons keep the focus, an error clears the old result, the report wraps"(page, { origin }) {
    await page.evaluateOnNewDocument(STAND_IN);
    await page.setViewport(PHONE);
    await page.goto(`${origin}/#multiples`);
    await waitForState(page, "waiting");
    await openSolution(page);
    const focused = () => page.evaluate(() => document.activeElement.id);
    await page.focus("#check");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("verdict").textContent ===
                               "multiples: falla 1 de 3 diálogos.");
    check(await focused() === "check", `after «Comprobar» the focus is on «${await focused()}»`);
    const report = await page.$eval("#report", (e) => ({ inside: e.scrollWidth, box: e.clientWidth }));
    check(report.inside <= report.box, `the report scrolls sideways on a phone: ${JSON.stringify(report)}`);
    await pasteInEditor(page, "#include <stdio.h>\nint main(void) {\n  ERROR;\n}");
    await page.focus("#compile");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => /^No compila/.test(document.getElementById("solution-status").textContent));
    check(await focused() === "compile", `after «Compilar» the focus is on «${await focused()}»`);
    const old = await page.evaluate(() => ({ box: !document.getElementById("report-box").hidden,
                                             verdict: document.getElementById("verdict").textContent }));
    check(!old.box && old.verdict === "", `the old check's result stays: ${JSON.stringify(old)}`);
  },

  // A failing dialogue drawn: what was expected and what the program wrote side by side
  // on a laptop and one above the other on a phone, neither cut at its box's edge, the
  // typed line marked, the first difference in colour and named for a screen reader, the
  // hint under them, axe-core and the contrast (both themes) clean; «Ver como texto» shows the
  // command's text as it is, and goes back.
  async "Mi solución: a failing dialogue side by side, stacked on a phone, its text one click away"(page, { origin }) {
    await page.evaluateOnNewDocument(STAND_IN);
    const axe = path.join(ROOT, "web", "node_modules", "axe-core", "axe.min.js");
    const faults = [];
    for (const [viewport, scheme] of [[LAPTOP, "light"], [PHONE, "light"], [LAPTOP, "dark"]]) {
      const on = `${viewport === PHONE ? "phone" : "laptop"}, ${scheme}`;
      await page.setViewport(viewport);
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      await page.goto(`${origin}/#multiples`);
      await waitForState(page, "waiting");
      await openSolution(page);
      await pasteInEditor(page, "#include <stdio.h>\nint main(void) {\n  int DIALOGO;\n}");
      await page.click("#check");
      await page.waitForSelector(".report-view .dialogue");
      const seen = await page.evaluate(() => {
        const box = (e) => e.getBoundingClientRect();
        const [expected, written] = [...document.querySelectorAll(".report-view .side")];
        const mark = written.querySelector("mark.first-difference");
        const reader = mark.querySelector(".for-readers");
        const pre = written.querySelector("pre");
        return {
          captions: [expected, written].map((s) => s.querySelector("figcaption").textContent),
          beside: box(expected).right <= box(written).left && box(expected).top === box(written).top,
          above: box(expected).bottom <= box(written).top,
          cut: [...document.querySelectorAll(".report-view pre")].some((p) => p.scrollWidth > p.clientWidth),
          typed: [...expected.querySelectorAll(".typed")].map((b) => b.textContent),
          marks: [expected, written].map((s) => s.querySelector("mark.first-difference").textContent),
          coloured: getComputedStyle(mark).backgroundColor !== getComputedStyle(pre).backgroundColor,
          read: getComputedStyle(reader).display !== "none" && box(reader).width <= 1,
          hint: document.querySelector(".report-view .dialogue-hint").textContent,
          hintUnder: box(document.querySelector(".report-view .dialogue-hint")).top >= box(written).bottom,
          also: document.querySelector(".report-view .also").textContent,
          text: document.getElementById("report").hidden,
        };
      });
      const wanted = viewport === PHONE ? seen.above && !seen.beside : seen.beside;
      if (!wanted || seen.cut) faults.push(`${on}: the sides are not laid out so: ${JSON.stringify(seen)}`);
      if (JSON.stringify(seen.captions) !== '["Se esperaba","Tu programa escribe"]' ||
          JSON.stringify(seen.typed) !== '["tecleado: 7\\n"]' ||
          JSON.stringify(seen.marks) !== '["[primer carácter distinto: «7»] 7","[primer carácter distinto: «6»] 6"]' ||
          !seen.coloured || !seen.read || !seen.hintUnder || !seen.text ||
          seen.hint !== "Pista: Los números no son los esperados: ¿multiplicas hasta 10?" ||
          seen.also !== "Igual falla ocho (ejercicio).") {
        faults.push(`${on}: the dialogue is drawn as ${JSON.stringify(seen)}`);
      }
      await page.addScriptTag({ path: axe });
      const found = await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
      faults.push(...found.map((f) => `${on}: ${f}`), ...(await lowContrast(page)).map((l) => `${on}: under 4.5:1: ${l}`));
    }
    check(faults.length === 0, faults.join("\n"));
    await page.click(".report-as-text");
    await page.waitForFunction(() => !document.getElementById("report").hidden);
    const asText = await page.evaluate(() => ({
      text: document.getElementById("report").textContent, wanted: window.standIn.text,
      view: document.querySelector(".report-view").hidden,
      button: document.querySelector(".report-as-text").textContent,
      expanded: document.querySelector(".report-as-text").getAttribute("aria-expanded") }));
    check(asText.text === asText.wanted && asText.view && asText.button === "Ver los diálogos" &&
          asText.expanded === "true", `«Ver como texto» shows ${JSON.stringify(asText)}`);
    await page.click(".report-as-text");
    await page.waitForFunction(() => document.getElementById("report").hidden &&
                               !document.querySelector(".report-view").hidden);
  },

  // axe-core finds nothing in «Mi solución» open, the editor's text wider than its box,
  // its messages and a report shown, on a laptop and on a phone.
  async "axe-core: no violation in Mi solución, with messages and a report"(page, { origin }) {
    await page.evaluateOnNewDocument(STAND_IN);
    const axe = path.join(ROOT, "web", "node_modules", "axe-core", "axe.min.js");
    const faults = [];
    for (const viewport of [LAPTOP, PHONE]) {
      await page.setViewport(viewport);
      await page.goto(`${origin}/#multiples`);
      await waitForState(page, "waiting");
      await openSolution(page);
      const long = `  printf("${"una línea más ancha que el editor ".repeat(4)}\\n");`;
      await pasteInEditor(page, `#include <stdio.h>\nint main(void) {\n${`${long}\n`.repeat(40)}  ERROR;\n}`);
      await page.click("#compile");
      await page.waitForFunction(() => /^No compila/.test(document.getElementById("solution-status").textContent));
      await page.click("#check");
      await page.waitForFunction(() => document.getElementById("verdict").textContent !== "");
      await page.addScriptTag({ path: axe });
      const found = await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
      faults.push(...found.map((f) => `${viewport === PHONE ? "phone" : "laptop"}: ${f}`));
    }
    check(faults.length === 0, faults.join("\n"));
  },

  // On a phone, while countup writes line after line, its last line and «Detener» and
  // «Fin de la entrada» are in view: the keyboard closed (360×740) and open, the layout
  // viewport resized to 360×420 before the page knew a taller one.
  async "a phone: a program writing fast keeps its last line and its buttons in view"(_, { origin, context }) {
    const faults = [];
    for (const height of [PHONE.height, 420]) {
      const page = await context.newPage(); // each size from the page's start
      page.on("dialog", (dialog) => dialog.accept());
      await page.setViewport({ ...PHONE, height });
      await page.goto(`${origin}/#countup`);
      await waitForState(page, "waiting");
      await type(page, ["-100000000", "Enter"]);
      await waitForScreen(page, "-99");
      await waitForState(page, "running");
      const seen = await page.evaluate(() => {
        const inView = (e) => {
          const r = e.getBoundingClientRect();
          return r.height > 0 && r.top >= 0 && r.bottom <= visualViewport.height;
        };
        const rows = document.querySelector("#screen .session:not([hidden]) .xterm-rows");
        const buffer = window.exercisePage.terminal().buffer.active;
        return { stop: inView(document.getElementById("interrupt")),
                 end: inView(document.getElementById("end-input")),
                 cursorRow: inView(rows.children[buffer.cursorY]),
                 atBottom: buffer.viewportY === buffer.baseY };
      });
      if (!(seen.stop && seen.end && seen.cursorRow && seen.atBottom)) faults.push(`at 360×${height}: ${JSON.stringify(seen)}`);
      await page.close();
    }
    check(faults.length === 0, faults.join("\n"));
  },

  // The page's clang tells its column as GCC does (characters, a tab to the next
  // multiple of 8), and a click on the message puts the cursor on what it points at; its
  // common errors get a Spanish line; a case falling into the next has its caret on that
  // case.
  async "Mi solución with the page's engine: GCC's columns, Spanish lines for clang's errors"(page, { origin }) {
    await page.goto(`${origin}/#greeter`);
    await waitForState(page, ["waiting", "ended"]);
    await openSolution(page);
    const program = (body) => `#include <stdio.h>\nint main(void) {\n${body}\n    return 0;\n}\n`;
    // GCC's column of the first error, from its JSON (of a file: what it reads from its
    // standard input it counts in bytes, having no line to look at).
    const gccColumn = (source) => {
      const folder = fs.mkdtempSync(path.join(require("os").tmpdir(), "ejercicios-gcc-"));
      fs.writeFileSync(path.join(folder, "a.c"), source);
      const r = spawnSync("gcc", ["-fdiagnostics-format=json", "-fsyntax-only", path.join(folder, "a.c")],
                          { encoding: "utf8" });
      fs.rmSync(folder, { recursive: true, force: true });
      return JSON.parse(r.stderr)[0].locations[0].caret.column;
    };
    const rows = [
      { name: "an undeclared name after accents", body: '    printf("¿Cuántos años tienes? %d\\n", edad);',
        gcc: true, word: "edad", hint: /^«edad» no está declarada/ },
      { name: "an undeclared name after a tab", body: "\tint n = 1;\tn = ñandú;",
        gcc: true, word: "ñandú", hint: /^«ñandú» no está declarada/ },
      { name: "a missing ;", body: "    int n = 3\n    n++;", hint: /^falta un «;»/ },
      { name: "iostream", body: "", head: "#include <iostream>\n", hint: /es de C\+\+[^]*ejercicios comprobar/ },
      { name: "a stray }", body: "    n++;\n}\n}", head: "int n;\n", hint: /^sobra esta «}»/ },
      { name: "a case falling into the next", warning: true,
        body: "    int n = 1;\n    switch (n) {\n    case 1:\n        n++;\n    case 2:\n        n--;\n        break;\n    }",
        code: "    case 2:\n    ^", hint: /falta un «break»/ },
    ];
    const faults = [];
    for (const row of rows) {
      const source = (row.head || "") + program(row.body);
      await pasteInEditor(page, source);
      await page.$eval("#diagnostics", (list) => (list.textContent = "")); // the last compile's
      await page.click("#compile");
      await page.waitForFunction((warning) => /^(No compila|Compilado)/.test(document.getElementById("solution-status").textContent) &&
                                 document.querySelector(`#diagnostics li.${warning ? "warning" : "error"} .hint`),
                                 { timeout: 120000 }, Boolean(row.warning));
      const item = await page.$eval(`#diagnostics li.${row.warning ? "warning" : "error"}`, (li) => ({
        link: li.querySelector("button").textContent, code: li.querySelector("pre").textContent,
        hint: li.querySelector(".hint").textContent }));
      if (!row.hint.test(item.hint)) faults.push(`${row.name}: the hint is ${item.hint}`);
      if (row.code && item.code !== row.code) faults.push(`${row.name}: the caret is\n${item.code}`);
      if (row.gcc) {
        const column = gccColumn(source);
        if (!item.link.includes(`, columna ${column}:`)) faults.push(`${row.name}: «${item.link}», GCC's column ${column}`);
        await page.click(`#diagnostics li.error button`);
        await page.keyboard.type("@");
        const line = await page.$eval(".editor:not([hidden]) .cm-activeLine", (e) => e.textContent);
        if (!line.includes(`@${row.word}`)) faults.push(`${row.name}: the click lands in ${line}`);
      }
      await page.waitForFunction(() => document.getElementById("solution-status").textContent !== "Compilando…");
    }
    check(faults.length === 0, faults.join("\n"));
  },
};

async function main() {
  const { values } = parseArgs({ options: { page: { type: "string" }, screenshot: { type: "string" },
                                            only: { type: "string" }, native: { type: "string" } } });
  if (!values.page) {
    process.stderr.write("usage: browser.js --page PAGE_DIR [--native RELEASE_BUILD_DIR] [--screenshot FILE] " +
                         "[--only NAME-PART]\n");
    process.exit(2);
  }
  const screens = firstScreens(values.page);
  const server = await serve(values.page);
  const browser = await launchBrowser();
  const foreign = [];
  const origins = [server.origin];
  let passed = 0;
  let failed = 0;
  try {
    for (const [name, run] of Object.entries(checks)) {
      if (values.only && !name.includes(values.only)) continue;
      const context = await browser.createBrowserContext(); // its own service worker
      const page = await context.newPage();
      await page.setViewport(LAPTOP);
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      page.on("dialog", (dialog) => dialog.accept());
      page.on("request", (request) => {
        const url = request.url();
        // A download's blob is the page's; a check may serve the page on an origin of its own.
        const own = origins.flatMap((o) => [`${o}/`, `blob:${o}/`]).concat(["file:"]);
        if (!own.some((start) => url.startsWith(start))) foreign.push(url);
      });
      try {
        await run(page, { origin: server.origin, screenshot: values.screenshot, screens, context,
                          browser, pageDir: values.page, trust: (origin) => origins.push(origin),
                          native: path.resolve(values.native || path.join(ROOT, "build", "release")) });
        check(errors.length === 0, `errors on the page: ${errors.join("; ")}`);
        passed++;
        console.log(`ok ${name}`);
      } catch (error) {
        failed++;
        console.log(`FAIL ${name}: ${error.message}`);
        console.log((await screenText(page).catch(() => "")).replace(/^/gm, "    "));
      }
      await context.close();
    }
    if (foreign.length > 0) {
      failed++;
      console.log(`FAIL requests outside the page's origin: ${foreign.join(" ")}`);
    } else {
      passed++;
      console.log("ok no request left the page's origin");
    }
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
