// The slow line of the page's figures (shapedProxy): every response comes through it
// whole and in order, however late its event loop runs.  node --test tests/web/
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const crypto = require("crypto");
const http = require("http");
const { shapedProxy } = require("./harness.js");

// A server that writes each body in small writes, a turn of the event loop apart (as a
// file goes out in reads), with no length given: chunked, so a byte out of place fails
// the parse and a cut one the end.
function serveBodies(bodies) {
  const server = http.createServer((request, response) => {
    const body = bodies[Number(request.url.slice(1))];
    let at = 0;
    const more = () => {
      if (at >= body.length) return response.end();
      response.write(body.subarray(at, at + 7000));
      at += 7000;
      setImmediate(more);
    };
    more();
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, { agent: false }, (response) => {
      const parts = [];
      response.on("data", (part) => parts.push(part));
      response.on("end", () => resolve(Buffer.concat(parts)));
      response.on("error", reject);
    }).on("error", reject);
  });
}

const cases = [
  { name: "one large body", sizes: [300000] },
  { name: "bodies fetched at once share the line", sizes: [120000, 5000, 60000, 1, 40000] },
  { name: "an empty body", sizes: [0] },
];

for (const { name, sizes } of cases) {
  test(name, async () => {
    const bodies = sizes.map((size) => crypto.randomBytes(size));
    const server = await serveBodies(bodies);
    const line = await shapedProxy(`http://127.0.0.1:${server.address().port}`,
                                   { bitsPerSecond: 50e6, latencyMs: 10 });
    // The proxy's event loop late now and then, as on a busy machine.
    const busy = setInterval(() => {
      const until = Date.now() + 5 + Math.random() * 20;
      while (Date.now() < until);
    }, 3);
    try {
      for (let round = 0; round < 3; round++) {
        const got = await Promise.all(bodies.map((body, i) => get(`${line.origin}/${i}`)));
        got.forEach((body, i) => assert.ok(body.equals(bodies[i]),
                                           `body ${i} (${bodies[i].length} bytes): ${body.length} came`));
      }
    } finally {
      clearInterval(busy);
      line.stop();
      server.close();
    }
  });
}
