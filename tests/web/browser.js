#!/usr/bin/env node
// The page in a real browser (headless chromium): programs chosen by address, played
// through the terminal's keyboard, paste and control keys, on a laptop and a phone
// screen, with no request leaving the page's origin.
//
//   node tests/web/browser.js --page build/web/share/ejercicios/web [--screenshot FILE]
"use strict";

const { parseArgs } = require("util");
const { servePage, launchBrowser, screenText, waitForScreen, waitForStatus } =
  require("./harness.js");

const ENDED_0 = "El programa ha terminado con estado 0.";
const LAPTOP = { width: 1280, height: 860 };
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

async function type(page, keys) {
  await page.focus(".xterm-helper-textarea");
  for (const key of keys) {
    if (key === "Enter" || key === "Backspace") await page.keyboard.press(key);
    else if (key.startsWith("Ctrl-")) {
      await page.keyboard.down("Control");
      await page.keyboard.press(key.slice(5));
      await page.keyboard.up("Control");
    } else await page.keyboard.type(key);
  }
}

// A paste as the browser delivers it to the terminal: one event with all the text.
async function paste(page, text) {
  await page.focus(".xterm-helper-textarea");
  await page.$eval(".xterm-helper-textarea", (area, pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    area.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true,
                                                     cancelable: true }));
  }, text);
}

function check(condition, message) {
  if (!condition) throw new Error(message);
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
    await page.waitForFunction(() => document.querySelector(".xterm-rows").textContent.trim(),
                               { timeout: 15000, polling: 20 });
    await type(page, ["siete", "Enter"]);
    await waitForScreen(page, "No es un número válido, vuelve a intentarlo:");
  },

  async "Ctrl-D at the start of a line ends totalizer with status 0"(page, { origin }) {
    await page.goto(`${origin}/#totalizer`);
    await waitForStatus(page, "totalizer está en marcha.");
    await type(page, ["5", "Enter", "Ctrl-d"]);
    await waitForStatus(page, ENDED_0);
    await waitForScreen(page, "[Terminado");
    // At a terminal the end of input gets one newline first, on a line of its own here.
    const screen = await screenText(page);
    check(/^5\n\n\[Terminado con estado 0/.test(screen), `not one newline at the end:\n${screen}`);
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

  async "cmdline takes its arguments from the field"(page, { origin }) {
    await page.goto(`${origin}/#cmdline`);
    await waitForStatus(page, "El programa ha terminado con estado 1.");
    await page.type("#argument-text", "3 4");
    await page.click("#arguments button");
    await waitForScreen(page, "La suma es 7");
    await waitForStatus(page, ENDED_0);
  },

  async "Ctrl-C stops a program, shown as ^C; it starts again"(page, { origin }) {
    await page.goto(`${origin}/#countup`);
    await waitForStatus(page, "countup está en marcha.");
    await type(page, ["12", "Ctrl-c"]);
    await waitForScreen(page, "12^C");
    await waitForStatus(page, "Programa detenido con Ctrl-C.");
    await page.click("#again");
    await waitForStatus(page, "countup está en marcha.");
    check(!(await screenText(page)).includes("^C"), "the terminal was not cleared for the new run");
  },

  // On a phone the page never scrolls sideways; the terminal fits its width, except the
  // cinema hall, which keeps its 82 columns and scrolls inside the terminal.
  async "a phone screen: the terminal fits, the cinema hall scrolls sideways"(page, { origin }) {
    await page.setViewport(PHONE);
    await page.goto(`${origin}/#noughts`);
    await waitForScreen(page, "Elige una fila:");
    const fits = await page.evaluate(() => {
      const screen = document.getElementById("screen");
      return { page: document.documentElement.scrollWidth, width: innerWidth,
               screen: screen.scrollWidth, box: screen.clientWidth };
    });
    check(fits.page <= fits.width, `the page is ${fits.page}px wide on a ${fits.width}px screen`);
    check(fits.screen <= fits.box, "the terminal is wider than its box on a phone");
    await page.goto(`${origin}/#boxoffice`);
    await page.waitForFunction(() => document.querySelector(".xterm-rows").textContent.trim(),
                               { timeout: 15000, polling: 20 });
    const hall = await page.evaluate(() => {
      const screen = document.getElementById("screen");
      return { page: document.documentElement.scrollWidth, width: innerWidth,
               screen: screen.scrollWidth, box: screen.clientWidth };
    });
    check(hall.page <= hall.width, "the cinema hall widened the page");
    check(hall.screen > hall.box, "the cinema hall does not scroll inside the terminal");
  },
};

async function main() {
  const { values } = parseArgs({ options: { page: { type: "string" }, screenshot: { type: "string" } } });
  if (!values.page) {
    process.stderr.write("usage: browser.js --page PAGE_DIR [--screenshot FILE]\n");
    process.exit(2);
  }
  const server = await servePage(values.page);
  const browser = await launchBrowser();
  const foreign = [];
  let passed = 0;
  let failed = 0;
  try {
    for (const [name, run] of Object.entries(checks)) {
      const page = await browser.newPage();
      await page.setViewport(LAPTOP);
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      page.on("request", (request) => {
        if (!request.url().startsWith(`${server.origin}/`)) foreign.push(request.url());
      });
      try {
        await run(page, { origin: server.origin, screenshot: values.screenshot });
        check(errors.length === 0, `errors on the page: ${errors.join("; ")}`);
        passed++;
        console.log(`ok ${name}`);
      } catch (error) {
        failed++;
        console.log(`FAIL ${name}: ${error.message}`);
        console.log((await screenText(page).catch(() => "")).replace(/^/gm, "    "));
      }
      await page.close();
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
