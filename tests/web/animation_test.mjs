// The runner's animated WebP files in a real browser (Debian's chromium,
// through playwright-core): the browser's own decoder finds every frame that
// the file's chunks list, with their durations, and shows the last picture as
// the runner captured it. Its WebM videos play in a <video> element that
// reports their length as ffprobe reads it and decodes one frame for each
// change of the picture in the run's captures.
//
//   node animation_test.mjs
// Environment: VANTIMOR_HEADLESS (a native vantimor-headless), CHROMIUM
// (default: chromium on PATH); ffprobe on PATH for the videos.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

import { serveDirectory } from "../../web/serve.mjs";
import { decodePng } from "./png.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const headless = process.env.VANTIMOR_HEADLESS ?? path.join(here, "../../build/vantimor-headless");
const browserPath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();

// The frames' durations (milliseconds) as the file's ANMF chunks give them.
function chunkDurations(file) {
  assert.equal(file.toString("latin1", 0, 4), "RIFF");
  assert.equal(file.readUInt32LE(4), file.length - 8, "the RIFF size is the file's");
  assert.equal(file.toString("latin1", 8, 12), "WEBP");
  const durations = [];
  for (let at = 12; at < file.length;) {
    const type = file.toString("latin1", at, at + 4);
    const size = file.readUInt32LE(at + 4);
    if (type === "ANMF") durations.push(file.readUIntLE(at + 8 + 12, 3));
    at += 8 + size + (size & 1);
  }
  return durations;
}

// Every frame as the browser decodes it: its duration (ms) and, for the last,
// its pixels as RGB.
async function decodeInBrowser(page, url) {
  return page.evaluate(async (url) => {
    const data = new Uint8Array(await (await fetch(url)).arrayBuffer());
    const decoder = new ImageDecoder({ data, type: "image/webp" });
    await decoder.tracks.ready;
    await decoder.completed;
    const track = decoder.tracks.selectedTrack;
    const durations = [];
    let last = null;
    for (let i = 0; i < track.frameCount; ++i) {
      const { image } = await decoder.decode({ frameIndex: i });
      durations.push(image.duration / 1000);
      if (i === track.frameCount - 1) {
        const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
        const rgb = [];
        for (let p = 0; p < rgba.length; p += 4) rgb.push(rgba[p], rgba[p + 1], rgba[p + 2]);
        last = { width: canvas.width, height: canvas.height, rgb };
      }
      image.close();
    }
    decoder.close();
    return { animated: track.animated, durations, last };
  }, url);
}

describe("the runner's animated WebP in the browser", () => {
  let work, server, url, browser, page;

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), "vantimor-animation-"));
    ({ server, url } = await serveDirectory(work));
    browser = await chromium.launch({
      executablePath: browserPath,
      // Chromium's sandbox refuses to run as root; everyone else keeps it.
      chromiumSandbox: process.getuid() !== 0,
      args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--no-first-run"],
    });
    page = await browser.newPage();
    await page.goto(url);  // a page of this origin, so that fetch and ImageDecoder may be used
  });

  after(async () => {
    await browser?.close();
    server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  const cases = [
    { name: "mode 12 turning", keys: "0.1 7\n", until: "2", seconds: 2 },
    { name: "the menu past a frame's longest duration", keys: "16778 0\n", until: "16800", seconds: 16778 },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const name = c.name.replace(/\W+/g, "-");
      const keys = path.join(work, `${name}.keys`);
      const frames = path.join(work, `${name}-frames`);
      writeFileSync(keys, c.keys);
      execFileSync(headless, ["run", "--keys", keys, "--until", c.until, "--animation", path.join(work, `${name}.webp`),
        "--frames", frames, "--frames-shape", "monitor"]);
      const expected = chunkDurations(readFileSync(path.join(work, `${name}.webp`)));
      const shown = await decodeInBrowser(page, `${url}${name}.webp`);
      assert.ok(shown.animated);
      assert.deepEqual(shown.durations, expected);
      const total = expected.reduce((a, b) => a + b, 0) / 1000;
      // The run ends at the first retrace from its last moment on.
      assert.ok(total >= c.seconds - 0.01 && total <= c.seconds + 0.05, `${total} s for a run of ${c.seconds} s`);
      const captures = readdirSync(frames).sort();
      const lastCapture = decodePng(readFileSync(path.join(frames, captures[captures.length - 1])));
      assert.equal(shown.last.width, lastCapture.width);
      assert.equal(shown.last.height, lastCapture.height);
      assert.ok(Buffer.from(shown.last.rgb).equals(lastCapture.rgb), "the last frame differs from the last capture");
    });
  }
});

// The frames a video of milliseconds has for the run's captures (the trace's
// capture lines give their times): a picture that differs from the one before
// begins a frame, or replaces the frame begun in that same millisecond.
function framesOfCaptures(traceFile, folder) {
  let frames = 0, before = null, changedIn = -1;
  for (const line of readFileSync(traceFile, "utf8").split("\n")) {
    if (!line.startsWith('{"capture"')) continue;
    const { capture, time } = JSON.parse(line);
    const picture = decodePng(readFileSync(path.join(folder, capture))).rgb;
    if (before?.equals(picture)) continue;
    const step = Math.floor(time * 1000 + 1e-6);
    if (step !== changedIn) ++frames;
    changedIn = step;
    before = picture;
  }
  return frames;
}

// The length (seconds) a <video> element reports once it has the video's head,
// whether it plays to its end, and how many frames it decoded by then. The
// count is the decoder's, dropped frames included: a loaded machine makes the
// renderer drop frames that come late (at 16 times the pace most of them),
// never the decoder, which needs every frame for the next. Should the count
// come after the end, it is waited for until it reaches `frames`.
async function videoInBrowser(page, url, frames) {
  return page.evaluate(async ({ url, frames }) => {
    const video = document.createElement("video");
    video.muted = true;
    video.src = url;
    document.body.append(video);
    await new Promise((resolve, reject) => {
      video.onloadedmetadata = resolve;
      video.onerror = () => reject(new Error(`the video does not load: ${video.error?.message}`));
    });
    const duration = video.duration;
    video.playbackRate = 16;
    await video.play();
    await new Promise((resolve, reject) => {
      video.onended = resolve;
      video.onerror = () => reject(new Error(`the video stops: ${video.error?.message}`));
    });
    const guard = Date.now() + 30000;  // only against a count that never comes
    while (video.getVideoPlaybackQuality().totalVideoFrames < frames && Date.now() < guard)
      await new Promise((resolve) => setTimeout(resolve, 10));
    const quality = video.getVideoPlaybackQuality();
    const result = { duration, width: video.videoWidth, height: video.videoHeight, ended: video.ended,
      decoded: quality.totalVideoFrames, dropped: quality.droppedVideoFrames };
    video.remove();
    return result;
  }, { url, frames });
}

describe("the runner's WebM video in the browser", () => {
  let work, server, url, browser, page;

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), "vantimor-video-"));
    ({ server, url } = await serveDirectory(work));
    browser = await chromium.launch({
      executablePath: browserPath,
      chromiumSandbox: process.getuid() !== 0,
      args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--no-first-run",
        "--autoplay-policy=no-user-gesture-required"],
    });
    page = await browser.newPage();
    await page.goto(url);
  });

  after(async () => {
    await browser?.close();
    server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("mode 12 turning, then the solid fill", async () => {
    const keys = path.join(work, "run.keys");
    writeFileSync(keys, "0.1 7\n1.0 f\n1.5 f\n");
    const file = path.join(work, "run.webm");
    const trace = path.join(work, "run.jsonl");
    const captures = path.join(work, "run-frames");
    execFileSync(headless, ["run", "--keys", keys, "--until", "3", "--animation", file, "--trace", trace,
      "--frames", captures, "--frames-shape", "monitor"]);
    const frames = framesOfCaptures(trace, captures);
    const probe = (entries) => execFileSync("ffprobe", ["-v", "error", ...entries,
      "-of", "default=noprint_wrappers=1:nokey=1", file]).toString();
    const probed = Number(probe(["-show_entries", "format=duration"]));
    const probedFrames = Number(probe(["-count_frames", "-show_entries", "stream=nb_read_frames"]));
    assert.ok(frames > 30, `${frames} changes of the picture in 3 s of mode 12`);
    assert.equal(probedFrames, frames, "ffprobe's frames against the captures' changes");
    const shown = await videoInBrowser(page, `${url}run.webm`, frames);
    assert.equal(shown.width, 640);
    assert.equal(shown.height, 480);
    assert.ok(Math.abs(shown.duration - probed) <= 0.01, `the browser says ${shown.duration} s, ffprobe ${probed} s`);
    assert.ok(shown.duration >= 3 && shown.duration <= 3.02, `${shown.duration} s for a run of 3 s`);
    assert.ok(shown.ended);
    assert.equal(shown.decoded, frames, `the browser decoded ${shown.decoded} frames (${shown.dropped} not shown)`);
  });
});
