// What the browser test and the page's figures share: the built page served by
// web/serve.py (compressed, as a real server sends it) on a free local port, a slow
// line in front of it, and Debian's chromium driven by puppeteer-core.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");

const ROOT = path.join(__dirname, "..", "..");
const puppeteer = require(path.join(ROOT, "web", "node_modules", "puppeteer-core"));

// Serves pageDir; gives { origin, stop }.
function servePage(pageDir) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(ROOT, "web", "serve.py"), "--port", "0", "--with-parent", pageDir],
                         { stdio: ["ignore", "pipe", "inherit"] });
    let said = "";
    server.on("error", reject);
    server.on("exit", (code) => reject(new Error(`serve.py ended with status ${code}`)));
    server.stdout.on("data", (data) => {
      said += data;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({ origin: `http://127.0.0.1:${port[1]}`, stop: () => server.kill() });
    });
  });
}

// A line of bitsPerSecond each way with latencyMs of delay each way, at the socket: a
// proxy in front of origin whose every connection shares the line, so that the page,
// its workers and its service worker are all slowed alike (the browser's own network
// emulation slows the page alone). Gives { origin, stop }.
function shapedProxy(origin, { bitsPerSecond, latencyMs }) {
  const target = new URL(origin);
  const PIECE = 4096; // bytes sent at a time: the line's pace, not the writer's
  // One direction of the line: each piece waits for the line to be free, takes its time
  // on it, then the delay; a connection's end comes with its last piece. What the line
  // carries is one queue, delivered in the order it came by one timer: a timer for each
  // piece, each set from a late event loop's clock, could fire out of order and mix a
  // response's bytes or cut it short.
  const line = () => {
    let free = 0;
    let queue = []; // { to, piece (null: the end), due }, in the order they came
    let next = 0; // the first not delivered
    let timer = null;
    const deliver = () => {
      timer = null;
      for (; next < queue.length && queue[next].due <= Date.now(); next++) {
        const { to, piece } = queue[next];
        if (to.destroyed) continue;
        if (piece) to.write(piece);
        else to.end();
      }
      if (next === queue.length) {
        queue = [];
        next = 0;
      } else {
        timer = setTimeout(deliver, queue[next].due - Date.now());
      }
    };
    const send = (to, piece, due) => {
      queue.push({ to, piece, due });
      if (timer === null) timer = setTimeout(deliver, due - Date.now());
    };
    return (from, to) => {
      let last = 0;
      from.on("data", (chunk) => {
        for (let at = 0; at < chunk.length; at += PIECE) {
          const piece = chunk.subarray(at, at + PIECE);
          free = Math.max(free, Date.now()) + (piece.length * 8 * 1000) / bitsPerSecond;
          last = free + latencyMs;
          send(to, piece, last);
        }
      });
      from.on("end", () => send(to, null, Math.max(last, Date.now())));
    };
  };
  const down = line();
  const up = line();
  const sockets = new Set();
  const server = net.createServer((client) => {
    const upstream = net.connect(Number(target.port), target.hostname);
    sockets.add(client).add(upstream);
    for (const socket of [client, upstream]) {
      socket.setNoDelay(true);
      socket.on("error", () => {
        client.destroy();
        upstream.destroy();
      });
    }
    up(client, upstream);
    down(upstream, client);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    origin: `http://127.0.0.1:${server.address().port}`,
    stop: () => {
      server.close();
      for (const socket of sockets) socket.destroy();
    },
  })));
}

async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ejercicios-chromium-"));
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    pipe: true, // spoken to over a pipe: it ends when this process does, however that ends
    args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

const ROWS = "#screen .session:not([hidden]) .xterm-rows"; // the terminal on the screen

// The terminal's text as it is on the screen, one line per row.
function screenText(page) {
  return page.$eval(ROWS, (rows) =>
    [...rows.children].map((row) => row.textContent.replace(/\u00a0/g, " ").trimEnd()).join("\n"));
}

// Waits until the screen holds the text, or matches the regular expression.
function waitForScreen(page, wanted, timeout = 15000) {
  const pattern = wanted instanceof RegExp ? wanted.source : null;
  return page.waitForFunction(
    (selector, text, source) => {
      const rows = document.querySelector(selector);
      if (!rows) return false;
      const screen = [...rows.children].map((row) => row.textContent.replace(/\u00a0/g, " "))
        .join("\n");
      return source === null ? screen.includes(text) : new RegExp(source).test(screen);
    },
    { timeout, polling: 20 },
    ROWS,
    pattern === null ? wanted : "",
    pattern,
  );
}

// Waits until the status line holds the text, or matches the regular expression.
function waitForStatus(page, wanted, timeout = 15000) {
  const pattern = wanted instanceof RegExp ? wanted.source : null;
  return page.waitForFunction(
    (text, source) => {
      const status = document.getElementById("status").textContent;
      return source === null ? status === text : new RegExp(source).test(status);
    },
    { timeout, polling: 20 },
    pattern === null ? wanted : "",
    pattern,
  );
}

// Waits until the run on the screen is in one of the states: loading, running, waiting
// (for what is typed), ended, unloaded (its code could not be loaded).
function waitForState(page, states, timeout = 15000) {
  return page.waitForFunction(
    (wanted) => wanted.includes(document.getElementById("exercise").dataset.state),
    { timeout, polling: 20 },
    [].concat(states),
  );
}

// Every line of the terminal's buffer, scrollback included: { text, wrapped }.
function bufferLines(page) {
  return page.evaluate(() => {
    const buffer = window.exercisePage.terminal().buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; y++) {
      const line = buffer.getLine(y);
      lines.push({ text: line.translateToString(true), wrapped: line.isWrapped });
    }
    return lines;
  });
}

module.exports = { ROOT, servePage, shapedProxy, launchBrowser, screenText, waitForScreen, waitForStatus,
                   waitForState, bufferLines };
