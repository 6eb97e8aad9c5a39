#!/usr/bin/env node
// The page's figures, measured in headless chromium (the benchmark prints them):
//   bytes    what the browser receives for the page plus one program, nothing cached
//            (program_bytes: the program's own NAME.js and NAME.wasm among them)
//   cold     milliseconds from clicking a program to its first prompt on the screen,
//            its code not yet loaded
//   warm     the same for a program whose code the page has already loaded
// Prints one JSON object. Medians of --runs runs.
//
//   node tests/web/figures.js --page build/web/share/ejercicios/web [--program noughts
//        --prompt "Elige una fila:"] [--runs 5]
"use strict";

const { parseArgs } = require("util");
const { servePage, launchBrowser } = require("./harness.js");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Clicks the program's link and times, inside the page, until the prompt is on the screen.
function timeToPrompt(page, program, prompt) {
  return page.evaluate((name, wanted) => new Promise((resolve) => {
    // Each run opens a new terminal: look for its rows each time.
    const shown = () => {
      const rows = document.querySelector(".xterm-rows");
      return rows !== null && rows.textContent.replace(/\u00a0/g, " ").includes(wanted);
    };
    const start = performance.now();
    // Polled: the terminal draws in animation frames, which a timer keeps coming.
    // The screen of an earlier run counts only once the new run has cleared it.
    let cleared = false;
    const poll = () => {
      if (cleared && shown()) resolve(performance.now() - start);
      else {
        cleared = cleared || !shown();
        setTimeout(poll, 1);
      }
    };
    document.querySelector(`a[data-name="${name}"]`).click();
    poll();
  }), program, prompt);
}

async function main() {
  const { values } = parseArgs({ options: {
    page: { type: "string" },
    program: { type: "string", default: "noughts" },
    prompt: { type: "string", default: "Elige una fila:" },
    runs: { type: "string", default: "5" },
  } });
  if (!values.page) {
    process.stderr.write("usage: figures.js --page PAGE_DIR [--program NAME --prompt TEXT] [--runs N]\n");
    process.exit(2);
  }
  const runs = Number(values.runs);
  const server = await servePage(values.page);
  const browser = await launchBrowser();
  const bytes = [];
  const programBytes = [];
  const cold = [];
  const warm = [];
  try {
    for (let run = 0; run < runs; run++) {
      const context = await browser.createBrowserContext(); // nothing cached
      const page = await context.newPage();
      await page.bringToFront(); // a page in the background draws nothing
      await page.setViewport({ width: 1280, height: 860 });
      await page.setCacheEnabled(false);
      // Files as the server sent them (it compresses nothing), the program's own apart.
      let received = 0;
      let forProgram = 0;
      const counted = [];
      page.on("requestfinished", (request) => counted.push((async () => {
        const size = (await request.response().buffer()).length;
        received += size;
        const file = new URL(request.url()).pathname;
        if (file === `/${values.program}.js` || file === `/${values.program}.wasm`) forProgram += size;
      })()));
      await page.goto(`${server.origin}/`, { waitUntil: "networkidle0" });
      await page.waitForSelector(`a[data-name="${values.program}"]`);
      cold.push(await timeToPrompt(page, values.program, values.prompt));
      // Back to the list without reloading the page: the program's code stays loaded.
      await page.evaluate(() => (location.hash = ""));
      warm.push(await timeToPrompt(page, values.program, values.prompt));
      await Promise.all(counted);
      bytes.push(received);
      programBytes.push(forProgram);
      await context.close();
    }
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(JSON.stringify({
    program: values.program,
    runs,
    bytes: median(bytes),
    program_bytes: median(programBytes),
    cold_ms: Number(median(cold).toFixed(1)),
    warm_ms: Number(median(warm).toFixed(1)),
  }));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
