// What the browser test and the page's figures share: the built page served by
// web/serve.py (compressed, as a real server sends it) on a free local port, and
// Debian's chromium driven by puppeteer-core.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const ROOT = path.join(__dirname, "..", "..");
const puppeteer = require(path.join(ROOT, "web", "node_modules", "puppeteer-core"));

// Serves pageDir; gives { origin, stop }.
function servePage(pageDir) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(ROOT, "web", "serve.py"), "--port", "0", pageDir],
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

async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ejercicios-chromium-"));
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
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

module.exports = { ROOT, servePage, launchBrowser, screenText, waitForScreen, waitForStatus,
                   waitForState, bufferLines };
