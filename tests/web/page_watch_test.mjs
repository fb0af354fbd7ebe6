// Traces watched in the page: a session from the runner and one from the
// window run again on the page's PC, checked call for call, in the session's
// own time, opened by the Watch button, by a drop on the monitor and by
// ?trace= of the page's own site; a changed line named by its number,
// another site's address refused, pause and play.
//
//   node page_watch_test.mjs   (environment: see browser_test.mjs)
import assert from "node:assert/strict";
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { serveDirectory } from "../../web/serve.mjs";
import {
  here,
  pageDir,
  scratch,
  runHeadless,
  newContext,
  launchBrowser,
  openPage,
  pageState,
  until,
  downloadTraceFile,
  assertNoErrors,
} from "./browser_common.mjs";

// The page's files and the traces beside them, served together: ?trace= names
// a file of the page's own site.
const site = path.join(scratch, "site");
const elsewhere = path.join(scratch, "elsewhere");
const windowTrace = path.join(here, "../data/session_window.jsonl");

let browser;
let server;
let url;
let otherServer;
let otherUrl;

const watchState = (page) => page.evaluate(() => window.vantimor.watch ?? null);

// Waits for the watching to end; returns how, with the status line and the
// browser's time it took.
async function watchedToTheEnd(page) {
  await page.waitForFunction(() => window.vantimor.watch?.outcome);
  const watch = await watchState(page);
  return { ...watch, status: await page.locator("#status").textContent() };
}

async function expectNoDifference(page, name, errors) {
  const { outcome, status, time, retraces } = await watchedToTheEnd(page);
  assert.deepEqual(outcome, { kind: "end", exitStatus: 0 }, status);
  assert.equal(status, `Watched ${name} to its end: no difference (exit status 0).`);
  assert.ok((await pageState(page)).notices.includes(status), "no notice of the end");
  assert.ok(retraces > 0, "no retrace shown");
  assertNoErrors(errors);
  return { time, retraces };
}

// The browser's time (ms) while `act` runs.
async function timed(page, act) {
  const start = await page.evaluate(() => performance.now());
  const result = await act();
  return { result, ms: (await page.evaluate(() => performance.now())) - start };
}

function dropOn(page, file) {
  return page.evaluateHandle(([name, text]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], name, { type: "application/x-ndjson" }));
    return transfer;
  }, [path.basename(file), readFileSync(file, "utf8")])
    .then((dataTransfer) => page.dispatchEvent("#monitor", "drop", { dataTransfer }));
}

const lines = (file) => readFileSync(file, "utf8").split("\n").filter((line) => line);

describe("traces watched in the page", () => {
  // Mode 7 for a few seconds, f, back to the menu, quit: calls of every kind.
  const runner = runHeadless(["0.3 3", "1.5 f", "2.5 enter", "3 0"]);
  const longRun = runHeadless(["0.2 7", "8 esc", "8.5 0"]);

  before(async () => {
    cpSync(pageDir, site, { recursive: true });
    cpSync(runner.traceFile, path.join(site, "runner.jsonl"));
    mkdirSync(elsewhere);
    cpSync(runner.traceFile, path.join(elsewhere, "runner.jsonl"));
    ({ server, url } = await serveDirectory(site));
    ({ server: otherServer, url: otherUrl } = await serveDirectory(elsewhere));
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    server?.close();
    otherServer?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  it("a runner's trace by the Watch button: to its end with no difference, at the session's pace; then the demo again, and its trace", async () => {
    const context = await newContext(browser, { viewport: { width: 800, height: 700 } });
    try {
      const { page, errors } = await openPage(context, url);
      const chooser = page.waitForEvent("filechooser");
      await page.locator("#watch").click();
      await (await chooser).setFiles(runner.traceFile);
      const { result, ms } = await timed(page, () => expectNoDifference(page, "trace.jsonl", errors));
      // Never faster than the session went: its last retrace came `time` s
      // after its start by the rerun's clock, which counts the retraces (the
      // cube turned from 0.3 s to 2.5 s) and not the waits in the menu.
      assert.ok(result.time > 2.1, `the session's time reached only ${result.time} s`);
      assert.ok(ms >= result.time * 1000 - 200, `${result.time} s of session watched in ${ms} ms`);
      // The demo again, on its own PC; its own trace, downloaded while the
      // cube turns, watched in turn.
      await page.locator("#restart").click();
      await page.waitForFunction(() => window.vantimor.running && window.vantimor.waitingForKey);
      const { presents } = await pageState(page);
      await page.keyboard.press("3");
      await page.waitForFunction((n) => window.vantimor.presents > n + 20, presents);
      const pageTrace = await downloadTraceFile(page);
      await page.setInputFiles("#watch-file", pageTrace);
      await page.waitForFunction(() => window.vantimor.watch.outcome === null);
      await expectNoDifference(page, path.basename(pageTrace), errors);
    } finally {
      await context.close();
    }
  });

  it("a window's trace dropped on the monitor: to its end with no difference", async () => {
    const context = await newContext(browser, { viewport: { width: 800, height: 700 } });
    try {
      const { page, errors } = await openPage(context, url);
      await dropOn(page, windowTrace);
      const { time } = await expectNoDifference(page, "session_window.jsonl", errors);
      // The window's own times: its last retrace came 1.09 s after its start.
      const recorded = lines(windowTrace).map((l) => JSON.parse(l)).filter((l) => l.time !== undefined);
      assert.equal(time, recorded.at(-1).time);
    } finally {
      await context.close();
    }
  });

  it("?trace= of the page's own site: to its end with no difference; of another site: refused", async () => {
    const context = await newContext(browser, { viewport: { width: 800, height: 700 } });
    try {
      const page = await context.newPage();
      const errors = [];
      page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
      page.on("pageerror", (e) => errors.push(e.message));
      await page.goto(`${url}?trace=runner.jsonl`);
      await expectNoDifference(page, "runner.jsonl", errors);

      const other = `${otherUrl}runner.jsonl`;
      await page.goto(`${url}?trace=${encodeURIComponent(other)}`);
      const refusal = `?trace= must name a trace on this page's own site, not ${other}: not watched.`;
      await page.waitForFunction((text) => window.vantimor.notices?.includes(text), refusal);
      assert.equal(await page.locator("#status").textContent(), refusal);
      // The demo goes on as if nothing had been asked.
      await page.waitForFunction(() => window.vantimor.running && window.vantimor.presents > 0);
      assert.equal((await watchState(page)).retraces, 0);
      assert.equal((await watchState(page)).outcome, null);
      // A missing file of its own site is no trace.
      await page.goto(`${url}?trace=missing.jsonl`);
      const { outcome, status } = await watchedToTheEnd(page);
      assert.equal(outcome.kind, "refused");
      assert.match(status, /^missing\.jsonl:1: cannot be read \(404 Not Found\)$/);
    } finally {
      await context.close();
    }
  });

  it("a changed line: the watching stops there and names its number", async () => {
    const trace = lines(runner.traceFile);
    // A drawLine well into the cube's turning.
    const changed = trace.findIndex((l, i) => i > trace.length / 2 && JSON.parse(l).op === "drawLine");
    assert.ok(changed > 0, "the trace has no drawLine");
    const call = JSON.parse(trace[changed]);
    call.args[0] += 0.5;
    trace[changed] = JSON.stringify(call);
    const tampered = path.join(scratch, "tampered.jsonl");
    writeFileSync(tampered, trace.map((l) => `${l}\n`).join(""));

    const context = await newContext(browser, { viewport: { width: 800, height: 700 } });
    try {
      const { page, errors } = await openPage(context, url);
      await page.setInputFiles("#watch-file", tampered);
      const { outcome, status } = await watchedToTheEnd(page);
      assert.equal(outcome.kind, "difference", status);
      assert.equal(outcome.line, changed + 1);
      assert.ok(status.startsWith(`tampered.jsonl:${changed + 1}: the trace holds `), status);
      assert.ok((await pageState(page)).notices.includes(status), "no notice of the difference");
      assertNoErrors(errors);
    } finally {
      await context.close();
    }
  });

  it("a file that is no trace: refused where the runner's reader refuses it, by its line", async () => {
    const trace = lines(runner.traceFile);
    const withLine = (at, line) => [...trace.slice(0, at - 1), line, ...trace.slice(at - 1)].map((l) => `${l}\n`).join("");
    const cases = [
      { name: "nul.jsonl", text: withLine(3, '{"op":"clearScreen"}\u0000'), line: 3, message: /^not valid JSON: a NUL byte at byte 21$/ },
      { name: "long.jsonl", text: withLine(2, `{"op":"printLine","args":["${"x".repeat(70000)}"]}`), line: 2,
        message: /^longer than 65536 bytes: no trace writes such a line$/ },
      { name: "empty.jsonl", text: "", line: 0, message: /^the trace is empty$/ },
      { name: "cut.jsonl", text: trace.slice(0, -1).map((l) => `${l}\n`).join(""), line: trace.length - 1,
        message: /^the trace ends without its exit line$/ },
    ];
    const context = await newContext(browser, { viewport: { width: 800, height: 700 } });
    try {
      const { page, errors } = await openPage(context, url);
      for (const c of cases) {
        await page.setInputFiles("#watch-file", { name: c.name, mimeType: "application/x-ndjson", buffer: Buffer.from(c.text) });
        await page.waitForFunction((name) => window.vantimor.watch?.name === name && window.vantimor.watch.outcome, c.name);
        const { outcome } = await watchState(page);
        assert.equal(outcome.kind, "refused", c.name);
        assert.equal(outcome.line, c.line, c.name);
        assert.match(outcome.message, c.message, c.name);
        const where = c.line ? `:${c.line}` : "";
        assert.equal(await page.locator("#status").textContent(), `${c.name}${where}: ${outcome.message}`);
      }
      assertNoErrors(errors);
    } finally {
      await context.close();
    }
  });

  it("pause holds the session where it is; play goes on, to the end with no difference; another trace replaces it; Start again leaves it", async () => {
    const context = await newContext(browser, { viewport: { width: 800, height: 700 } });
    try {
      const { page, errors } = await openPage(context, url);
      await page.setInputFiles("#watch-file", longRun.traceFile);
      await page.waitForFunction(() => window.vantimor.watch?.retraces > 20);
      await page.locator("#pause").click();
      assert.equal(await page.locator("#pause").textContent(), "Play");
      assert.ok((await watchState(page)).paused);
      // A screenshot asked after the pause is served after it: the host has
      // taken the pause once the download comes.
      await Promise.all([page.waitForEvent("download"), page.keyboard.press("F9")]);
      const held = await watchState(page);
      const since = await page.evaluate(() => performance.now());
      // A second of the browser's time, in which the session would have shown 70 retraces.
      await until(async () => (await page.evaluate(() => performance.now())) - since > 1000, "a second passing");
      const still = await watchState(page);
      assert.equal(still.retraces, held.retraces, "retraces shown while paused");
      assert.equal(still.time, held.time, "the session's time moved while paused");
      assert.ok(still.watching && still.outcome === null);

      await page.locator("#pause").click();
      assert.equal(await page.locator("#pause").textContent(), "Pause");
      await page.waitForFunction((n) => window.vantimor.watch.retraces > n + 10, held.retraces);
      await expectNoDifference(page, "trace.jsonl", errors);

      // Another trace opened while one is watched (and paused): that one stops
      // without a word, the new one is watched to its end.
      await page.setInputFiles("#watch-file", longRun.traceFile);
      await page.waitForFunction(() => window.vantimor.watch?.retraces > 20);
      await page.locator("#pause").click();
      await dropOn(page, windowTrace);
      await expectNoDifference(page, "session_window.jsonl", errors);
      assert.equal(await page.locator("#pause").textContent(), "Pause");

      // Start again while a trace is watched: the demo, and no more of the trace.
      await page.setInputFiles("#watch-file", longRun.traceFile);
      await page.waitForFunction(() => window.vantimor.watch?.retraces > 20);
      await page.locator("#restart").click();
      await page.waitForFunction(() => window.vantimor.running && window.vantimor.waitingForKey);
      const left = await watchState(page);
      assert.ok(!left.watching && left.outcome === null, JSON.stringify(left));
      assert.ok(await page.locator("#pause").isHidden());
      const { presents } = await pageState(page);
      await page.keyboard.press("3");
      await page.waitForFunction((n) => window.vantimor.presents > n + 20, presents);
      assert.equal((await watchState(page)).retraces, left.retraces, "the trace went on under the demo");
      assertNoErrors(errors);
    } finally {
      await context.close();
    }
  });
});
