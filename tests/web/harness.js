// What the browser test and the page's figures share: the built page served by Python's
// http.server on a free local port, and Debian's chromium driven by puppeteer-core.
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
    const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                     "--directory", pageDir],
                         { stdio: ["ignore", "pipe", "ignore"] });
    let said = "";
    server.on("error", reject);
    server.on("exit", (code) => reject(new Error(`http.server ended with status ${code}`)));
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

// The terminal's text as it is on the screen, one line per row.
function screenText(page) {
  return page.$eval(".xterm-rows", (rows) =>
    [...rows.children].map((row) => row.textContent.replace(/\u00a0/g, " ").trimEnd()).join("\n"));
}

// Waits until the screen holds the text, or matches the regular expression.
function waitForScreen(page, wanted, timeout = 15000) {
  const pattern = wanted instanceof RegExp ? wanted.source : null;
  return page.waitForFunction(
    (text, source) => {
      const rows = document.querySelector(".xterm-rows");
      if (!rows) return false;
      const screen = [...rows.children].map((row) => row.textContent.replace(/\u00a0/g, " "))
        .join("\n");
      return source === null ? screen.includes(text) : new RegExp(source).test(screen);
    },
    { timeout, polling: 20 },
    pattern === null ? wanted : "",
    pattern,
  );
}

function waitForStatus(page, text, timeout = 15000) {
  return page.waitForFunction(
    (wanted) => document.getElementById("status-text").textContent === wanted,
    { timeout, polling: 20 },
    text,
  );
}

module.exports = { ROOT, servePage, launchBrowser, screenText, waitForScreen, waitForStatus };
