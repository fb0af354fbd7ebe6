// What the page's browser tests share: the headless runner's pictures the
// page must match, and ways to open, drive and read the page in Debian's chromium.
// Environment: see browser_test.mjs.
// The web page in a real browser (Debian's chromium, through playwright-core):
// it must show what the headless runner shows, pixel for pixel, and keep time.
//
//   node browser_test.mjs
// Environment: VANTIMOR_WEB_DIR (the built page, default ../../build-web/site),
// VANTIMOR_WEB_TEST_PAGES (the test's own pages, default ../../build-web/test-pages),
// VANTIMOR_HEADLESS (a native vantimor-headless), VANTIMOR_SHARP_SCALE (the native
// sharp-scale of the test build), CHROMIUM (default: chromium on PATH),
// VANTIMOR_WEB_PICTURES (a folder to keep the page's pictures in, as PNG).
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

import { serveDirectory } from "../../web/serve.mjs";
import { crc32, decodePng, encodePng } from "./png.mjs";

export const here = path.dirname(fileURLToPath(import.meta.url));
export const pageDir = process.env.VANTIMOR_WEB_DIR ?? path.join(here, "../../build-web/site");
export const testPagesDir = process.env.VANTIMOR_WEB_TEST_PAGES ?? path.join(here, "../../build-web/test-pages");
export const headless = process.env.VANTIMOR_HEADLESS ?? path.join(here, "../../build/vantimor-headless");
export const sharpScaler = process.env.VANTIMOR_SHARP_SCALE ?? path.join(here, "../../build/sharp-scale");
export const picturesDir = process.env.VANTIMOR_WEB_PICTURES;
export const browserPath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();

export const standard16 = [
  "000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
  "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff",
];
// Every colour the cube can show in a 16-colour mode, at any angle: black,
// the faces' edges (1 to 6), the faces (9 to 14) and the outline (15). The
// dither's unlit pixels are attribute 8, which the mode's set-up makes black.
export const cubeColours16 = [0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15].map((a) => standard16[a]);
export const tickMs = (65536 / 1193182) * 1000;  // the PC clock's step

// How long a wait for a state of the page lasts before the test fails: long,
// so that a loaded machine passes; a page that never gets there still fails.
export const patienceMs = 120000;

// --- the headless runner: the pictures the page must match ---------------------

export const scratch = mkdtempSync(path.join(tmpdir(), "vantimor-web-test-"));
let runs = 0;

export function headlessRun(args, expectedStatus, dir) {
  const trace = path.join(dir, "trace.jsonl");
  const run = spawnSync(headless, [...args, "--frames", dir, "--trace", trace], { encoding: "utf8" });
  assert.equal(run.status, expectedStatus, `vantimor-headless ${args.join(" ")}: ${run.stderr}`);
  return readCaptures(dir, trace);
}

// Runs the demo headless with a key script (lines "TIME KEY").
export function runHeadless(keyLines, start = 0) {
  const dir = path.join(scratch, `run${++runs}`);
  mkdirSync(dir);
  const keys = path.join(dir, "keys.txt");
  writeFileSync(keys, keyLines.map((line) => `${line}\n`).join(""));
  return headlessRun(["run", "--keys", keys, "--start", String(start)], 0, dir);
}

// The same at the monitor's shape, `height` pixels high, in a look.
export function runHeadlessMonitor(keyLines, look, height) {
  const dir = path.join(scratch, `run${++runs}`);
  mkdirSync(dir);
  const keys = path.join(dir, "keys.txt");
  writeFileSync(keys, keyLines.map((line) => `${line}\n`).join(""));
  return headlessRun(["run", "--keys", keys, "--frames-shape", "monitor", "--animation-height", String(height),
    "--scaling", look], 0, dir);
}

// Replays display and console calls (trace lines) headless.
export function replayHeadless(calls, expectedStatus) {
  const dir = path.join(scratch, `run${++runs}`);
  mkdirSync(dir);
  const file = path.join(dir, "calls.jsonl");
  writeFileSync(file, calls.map((call) => `${JSON.stringify(call)}\n`).join(""));
  return headlessRun(["replay", file], expectedStatus, dir);
}

// Each capture is labelled with the number of keys the program had read when
// it was taken.
export function readCaptures(dir, trace) {
  const captures = [];
  let keysRead = 0;
  for (const line of readFileSync(trace, "utf8").split("\n")) {
    if (!line) continue;
    const entry = JSON.parse(line);
    if (entry.capture) captures.push({ file: path.join(dir, entry.capture), keysRead });
    else if ((entry.op === "readKeyWait" || entry.op === "readKeyNow") && entry.result) ++keysRead;
  }
  const pictures = new Map();
  const picture = (capture) => {
    if (!pictures.has(capture.file)) pictures.set(capture.file, decodePng(readFileSync(capture.file)));
    return pictures.get(capture.file);
  };
  return { captures, picture, traceFile: trace };
}

// --- pictures ------------------------------------------------------------------

// The picture as a monitor of `area` device pixels shows it, by the hosts' own
// scaling (monitor/, natively), in a look (sharp by default).
export function sharpScaled(picture, area, look = "sharp") {
  const run = spawnSync(sharpScaler, [...[picture.width, picture.height, area.width, area.height].map(String), look],
    { input: picture.rgb, maxBuffer: 1 << 28 });
  assert.equal(run.status, 0, `sharp-scale: ${run.stderr}`);
  return { width: area.width, height: area.height, rgb: run.stdout };
}

export function samePicture(a, b) {
  return a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);
}

export function pixelsDiffering(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let n = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) ++n;
  }
  return n;
}

export function coloursOf(picture) {
  const colours = new Set();
  for (let i = 0; i < picture.rgb.length; i += 3) {
    colours.add(picture.rgb.subarray(i, i + 3).toString("hex"));
  }
  return colours;
}

export function rowBand(picture, firstRow, rows) {
  const stride = picture.width * 3;
  return picture.rgb.subarray(firstRow * stride, (firstRow + rows) * stride);
}

let savedPictures = 0;
export function keepPicture(picture, label) {
  if (!picturesDir) return;
  mkdirSync(picturesDir, { recursive: true });
  const name = `${String(++savedPictures).padStart(3, "0")}-${label.replace(/[^a-z0-9]+/gi, "-")}.png`;
  writeFileSync(path.join(picturesDir, name), encodePng(picture));
}

// --- the page --------------------------------------------------------------------

// A browser context whose waits last `patienceMs`.
export async function newContext(browser, options = {}) {
  const context = await browser.newContext(options);
  context.setDefaultTimeout(patienceMs);
  return context;
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: browserPath,
    // Chromium's sandbox refuses to run as root; everyone else keeps it.
    chromiumSandbox: process.getuid() !== 0,
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--no-first-run"],
  });
}

// A page of the demo, with every console error and page error kept.
export async function openPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => errors.push(`page error: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.vantimor?.running && window.vantimor.presents > 0);
  return { page, errors };
}

export const pageState = (page) => page.evaluate(() => ({ ...window.vantimor, now: performance.now() }));

// The files of a ZIP archive whose files are stored: Map name -> bytes.
export function unzip(archive) {
  const files = new Map();
  for (let at = 0; archive.readUInt32LE(at) === 0x04034b50;) {
    assert.equal(archive.readUInt16LE(at + 8), 0, "a file of the archive is compressed");
    const size = archive.readUInt32LE(at + 18), nameLength = archive.readUInt16LE(at + 26);
    const extra = archive.readUInt16LE(at + 28), start = at + 30 + nameLength + extra;
    const bytes = archive.subarray(start, start + size);
    assert.equal(crc32(bytes), archive.readUInt32LE(at + 14), "a file's CRC");
    files.set(archive.toString("utf8", at + 30, at + 30 + nameLength), bytes);
    at = start + size;
  }
  return files;
}

// The screenshot as the page offers it for download (F9 or the Screenshot
// button): one archive of the picture at the mode's own resolution and the
// monitor's picture, { name, picture, monitor, files }.
export async function screenshot(page, { button = false } = {}) {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    button ? page.locator("#screenshot").click() : page.keyboard.press("F9"),
  ]);
  const name = download.suggestedFilename();
  const files = unzip(readFileSync(await download.path()));
  const stem = name.replace(/\.zip$/, "");
  const picture = files.get(`${stem}.png`), monitor = files.get(`${stem}-monitor.png`);
  assert.ok(picture && monitor, `${name} holds ${[...files.keys()].join(", ")}`);
  return { name, picture: decodePng(picture), monitor: decodePng(monitor), files: [...files.keys()] };
}

export const shownPicture = async (page) => (await screenshot(page)).picture;

// What the canvas holds: the monitor in device pixels.
export async function canvasPicture(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const rgba = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array(canvas.width * canvas.height * 3);
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      rgb[i] = rgba[j];
      rgb[i + 1] = rgba[j + 1];
      rgb[i + 2] = rgba[j + 2];
    }
    let text = "";
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { width, height, rgb: Buffer.from(data, "base64") };
}

// Waits until `check` (async) holds.
export async function until(check, what) {
  const deadline = Date.now() + patienceMs;
  while (!(await check())) {
    assert.ok(Date.now() < deadline, `no ${what} after ${patienceMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The canvas's size in device pixels, once it has followed its box's.
export async function canvasArea(page) {
  await page.waitForFunction(() => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    return canvas.width === Math.round(box.width * devicePixelRatio) && canvas.height === Math.round(box.height * devicePixelRatio);
  });
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    return { width: canvas.width, height: canvas.height };
  });
}

// Waits until the canvas holds `expected` (a resize is shown at the host's
// next turn); returns what it holds.
export async function waitForCanvas(page, expected) {
  const deadline = Date.now() + patienceMs;
  for (;;) {
    const shown = await canvasPicture(page);
    if (samePicture(shown, expected)) return shown;
    assert.ok(Date.now() < deadline, `the canvas differs in ${pixelsDiffering(shown, expected)} pixels from the sharp scaling`);
    await page.waitForTimeout(50);
  }
}

// The session's trace as the page offers it (F8 or the Trace button), kept in
// a file of the scratch folder.
export async function downloadTraceFile(page, { button = false } = {}) {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    button ? page.locator("#trace").click() : page.keyboard.press("F8"),
  ]);
  assert.match(download.suggestedFilename(), /^vantimor-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.jsonl$/);
  const file = path.join(scratch, `download${++runs}-${download.suggestedFilename()}`);
  await download.saveAs(file);
  return file;
}

// The lines of such a trace, parsed.
export async function downloadedTrace(page, options) {
  const text = readFileSync(await downloadTraceFile(page, options), "utf8");
  assert.ok(text === "" || text.endsWith("\n"), "the trace ends in the middle of a line");
  return text.split("\n").filter((line) => line).map((line) => JSON.parse(line));
}

// Types keys and waits until the PC has taken them and acted: back at a wait
// for a key (the menu), or a few retraces later (the animation). `press` types
// one key (the keyboard's, or a tap on the keypad).
export async function typeKeys(page, keys, { menu = false, press = (key) => page.keyboard.press(key) } = {}) {
  const { keysTaken } = await pageState(page);
  for (const key of keys) await press(key);
  await page.waitForFunction((n) => window.vantimor.keysTaken >= n || !window.vantimor.running, keysTaken + keys.length);
  if (menu) {
    await page.waitForFunction(() => window.vantimor.waitingForKey || !window.vantimor.running);
  } else {
    const { retraces } = await pageState(page);
    await page.waitForFunction((n) => window.vantimor.retraces >= n || !window.vantimor.running, retraces + keys.length + 4);
  }
}

export const tapKey = (page) => (key) => page.locator(`#keypad button[data-key="${key}"]`).tap();

// What the page did over about `ms` of the browser's time; `elapsed` is the
// time that really passed between the two looks, which a busy machine makes
// longer.
export async function countOver(page, ms) {
  const first = await pageState(page);
  await page.waitForTimeout(ms);
  const last = await pageState(page);
  return {
    retraces: last.retraces - first.retraces,
    presents: last.presents - first.presents,
    elapsed: last.now - first.now,
  };
}

// The page keeps the mode's rate: never more retraces than its period allows
// (a late one may be made up at once) nor more new pictures than the clock's
// ticks, and its pacing sets most retraces one period apart (its own record,
// not when a busy machine let it run). Fewer retraces than the time allows
// are a busy machine's doing, not the page's, and are not judged.
export async function expectRate(page, refreshHz) {
  const periodMs = 1000 / refreshHz;
  const { retraces, presents, elapsed } = await countOver(page, 2000);
  assert.ok(retraces > 0 && retraces <= elapsed / periodMs + 4, `${retraces} retraces in ${elapsed} ms`);
  assert.ok(presents > 0 && presents <= elapsed / tickMs + 3, `${presents} new pictures in ${elapsed} ms`);
  const period = await typicalRetracePeriod(page);
  assert.ok(Math.abs(period - periodMs) < 0.001, `retraces set ${period} ms apart`);
}

// Waits for the retraces to go `n` further, however long a busy machine takes.
export async function waitForRetraces(page, n) {
  const { retraces } = await pageState(page);
  await page.waitForFunction((want) => window.vantimor.retraces >= want, retraces + n);
}

// The median time between the moments the page's pacing set for its last
// retraces, in ms: a stall now and then (which starts the pacing afresh)
// moves it little, a wrong rate a lot.
export async function typicalRetracePeriod(page) {
  const times = await page.evaluate(() => window.vantimor.retraceTimes);
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  return gaps[Math.floor(gaps.length / 2)];
}

export function assertNoErrors(errors) {
  assert.deepEqual(errors, [], "the page logged errors");
}

// --- sessions with the page's clock held ----------------------------------------------

// The PC's clock is the local time of day: in a zone five and a half hours off
// UTC, a page that read UTC would see other clock ticks.
export const heldClock = {
  timezoneId: "Asia/Kolkata",
  midnight: Date.UTC(2024, 0, 15) - 5.5 * 3600 * 1000,  // local midnight there
  start: 36000,  // 10:00 in the morning
};
export const midTick = (t) => (Math.floor(t / (tickMs / 1000)) + 0.5) * (tickMs / 1000);

// Each step { keys, script, label, menu | entry | end, size } gets its time on
// the held clock; the headless runner types the same keys at those times.
export function planHeldSession(steps) {
  const { start } = heldClock;
  let keysSoFar = 0;
  steps.forEach((step, i) => {
    step.time = midTick(start + 1 + i * 0.5) - start;  // mid-tick: both sides read the same tick
    step.pageTime = step.entry || step.menu ? step.time : midTick(start + step.time + 0.25) - start;
    keysSoFar += step.keys.length;
    step.keysRead = keysSoFar;
  });
  return runHeadless(steps.flatMap((s) => s.script.map((k) => `${s.time.toFixed(6)} ${k}`)), start);
}

// Sets the clock, types the step's keys and checks that the page shows one of
// the headless pictures of that stretch.
export async function playHeldStep(page, session, step, errors, { press } = {}) {
  const { midnight, start } = heldClock;
  await page.clock.setFixedTime(midnight + Math.round((start + step.pageTime) * 1000));
  await typeKeys(page, step.keys, { menu: step.menu || step.end, press });
  if (step.end) {
    await page.waitForFunction(() => window.vantimor.exitStatus !== null);
    assert.equal(await page.locator("#status").textContent(), "The program has ended (exit status 0).");
    assertNoErrors(errors);
    return;
  }
  const shown = await shownPicture(page);
  keepPicture(shown, step.label);
  if (step.size) assert.equal(`${shown.width}x${shown.height}`, step.size);
  const candidates = session.captures.filter((c) => c.keysRead === step.keysRead).map(session.picture);
  assert.ok(candidates.length > 0, "the headless runner has no pictures of this stretch");
  if (!candidates.some((p) => samePicture(shown, p))) {
    const closest = Math.min(...candidates.map((p) => pixelsDiffering(shown, p)));
    assert.fail(`matches none of ${candidates.length} headless pictures (the closest differs in ${closest} pixels)`);
  }
  // The canvas, changed only where the picture did, shows it as the hosts scale it.
  await waitForCanvas(page, sharpScaled(shown, await canvasArea(page)));
  if (!step.menu) {
    // The clock stands still, so the picture does too: nothing new to present.
    const { presents } = await pageState(page);
    await waitForRetraces(page, 6);
    assert.equal((await pageState(page)).presents, presents, "a picture was presented that had not changed");
  }
  assertNoErrors(errors);
}

