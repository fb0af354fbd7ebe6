// The page's ways of sharing what it shows, in a real browser (Debian's
// chromium): a recording of the monitor as a WebM video, links that start the
// demo with keys (?keys=, ?keypad=), the Share control's address and its
// embedded form (?embed=1) in another page.
//
//   node page_share_test.mjs   (environment: see browser_test.mjs; ffprobe on PATH)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { serveDirectory } from "../../web/serve.mjs";
import {
  assertNoErrors,
  heldClock,
  keepPicture,
  launchBrowser,
  newContext,
  openPage,
  pageDir,
  pageState,
  pixelsDiffering,
  planHeldSession,
  samePicture,
  scratch,
  screenshot,
  typeKeys,
  waitForRetraces,
} from "./browser_common.mjs";

let browser;
let server;
let url;

// The moment `seconds` after the held clock's start, as the page's Date reads it.
const heldAt = (seconds) => heldClock.midnight + Math.round((heldClock.start + seconds) * 1000);

// A page opened at `address` with the clock held at `keysAt` while the link's
// keys go in (until the PC has taken `keys` of them), then at `shownAt`: its
// screenshot once the picture has had a few retraces to follow.
async function heldPageAt(context, address, { keys, keysAt, shownAt }) {
  await context.clock.setFixedTime(heldAt(keysAt));
  const opened = await openPage(context, address);
  await opened.page.waitForFunction((n) => window.vantimor.keysTaken >= n, keys);
  await context.clock.setFixedTime(heldAt(shownAt));
  await waitForRetraces(opened.page, 6);
  return { ...opened, shot: await screenshot(opened.page) };
}

const lastNotice = (page) => page.evaluate(() => window.vantimor.notices.at(-1));

describe("sharing the page", () => {
  before(async () => {
    ({ server, url } = await serveDirectory(pageDir));
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    server?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  describe("links with keys, with the clock held", () => {
    // The keys go in at one held moment (the mode reads its start there), the
    // picture is taken at a later one, which the headless run passes through.
    const steps = [{ keys: ["7", "f", "f"], script: ["7", "f", "f"] }];
    const session = planHeldSession(steps);
    const [{ time: keysAt, pageTime: shownAt }] = steps;
    let context;

    before(async () => {
      context = await newContext(browser, { viewport: { width: 800, height: 640 }, timezoneId: heldClock.timezoneId,
        permissions: ["clipboard-read", "clipboard-write"] });
    });
    after(() => context.close());

    it("?keys=7,f,f shows the solid cube in mode 12 as the headless runner does for the same keys", async () => {
      const { page, errors, shot } = await heldPageAt(context, `${url}?keys=7,f,f`, { keys: 3, keysAt, shownAt });
      keepPicture(shot.picture, "link keys 7 f f");
      assert.equal(`${shot.picture.width}x${shot.picture.height}`, "640x480");
      const candidates = session.captures.filter((c) => c.keysRead === 3).map(session.picture);
      assert.ok(candidates.some((p) => samePicture(shot.picture, p)),
        `matches none of ${candidates.length} headless pictures (the closest differs in ${
          Math.min(...candidates.map((p) => pixelsDiffering(shot.picture, p)))} pixels)`);
      assert.equal((await pageState(page)).keysTaken, 3);
      assertNoErrors(errors);
      await page.close();
    });

    // The fill chosen before a return to the menu stays: the address carries
    // every key since the start, not only those since the menu.
    it("Share copies an address that, opened in a new page, shows the same picture in the same look", async () => {
      await context.clock.setFixedTime(heldAt(keysAt));
      const { page, errors } = await openPage(context, `${url}?keys=7,f,f`);
      await page.waitForFunction(() => window.vantimor.keysTaken >= 3);
      await typeKeys(page, ["Enter"], { menu: true });
      await typeKeys(page, ["x"], { menu: true });
      await typeKeys(page, ["7", "+", "+"]);
      await page.keyboard.press("F7");
      await page.waitForFunction(() => window.vantimor.look === "pixel");
      await context.clock.setFixedTime(heldAt(shownAt));
      await waitForRetraces(page, 6);
      const shared = await screenshot(page);
      await page.locator("#share").click();
      await page.waitForFunction(() => window.vantimor.notices.at(-1) === "address copied");
      const address = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(address, `${url}?keys=7,f,f,enter,x,7,+,+&scaling=pixel`);
      assert.equal(await page.locator("#share-link").inputValue(), address);
      assert.equal(await page.locator("#share-embed").inputValue(),
        `<iframe src="${address.replaceAll("&", "&amp;")}&amp;embed=1" width="640" height="480" allow="fullscreen" title="vantimor"></iframe>`);
      assertNoErrors(errors);
      await page.close();

      const again = await heldPageAt(context, address, { keys: 8, keysAt, shownAt });
      assert.equal((await pageState(again.page)).look, "pixel");
      assert.ok(samePicture(again.shot.picture, shared.picture),
        `the mode's picture differs in ${pixelsDiffering(again.shot.picture, shared.picture)} pixels`);
      assert.ok(samePicture(again.shot.monitor, shared.monitor),
        `the monitor's picture differs in ${pixelsDiffering(again.shot.monitor, shared.monitor)} pixels`);
      assertNoErrors(again.errors);
      await again.page.close();
    });
  });

  describe("bad parameters, the keypad, a refused clipboard", () => {
    let context;
    before(async () => {
      context = await newContext(browser, { viewport: { width: 800, height: 640 } });
    });
    after(() => context.close());

    const tooMany = Array(257).fill("x").join(",");
    const cases = [
      { query: "?colour=red&keypad=2", named: ["?colour= (no such setting)", "?keypad=2 (0 or 1)"] },
      { query: "?keys=7,bogus,f", named: ['?keys= ("bogus": no key typed on the page)'] },
      // The page's own keys are never the PC's, from a link no more than typed.
      { query: "?keys=f9,f10,code:0,code:300", named: ['"f9", "f10", "code:0", "code:300"'] },
      { query: `?keys=${tooMany}`, named: ["?keys= (257 keys, at most 256)"] },
      { query: "?embed=yes&keys=%ZZ", named: ["?embed=yes (0 or 1)", '?keys= ("?": no key'] },
    ];
    for (const { query, named } of cases) {
      it(`${query.slice(0, 40)}: ignored, with a notice and a warning that name it; the PC takes no key`, async () => {
        const page = await context.newPage();
        const warnings = [];
        page.on("console", (message) => message.type() === "warning" && warnings.push(message.text()));
        await page.goto(`${url}${query}`);
        await page.waitForFunction(() => window.vantimor?.waitingForKey);
        const notice = await page.evaluate(() => window.vantimor.notices.find((n) => n.startsWith("ignored: ")));
        for (const part of named) {
          assert.ok(notice?.includes(part), `the notice "${notice}" does not name ${part}`);
          assert.ok(warnings.some((w) => w.includes(part)), `no warning names ${part}`);
        }
        const state = await pageState(page);
        assert.equal(state.keysTaken, 0);
        assert.equal(state.waitingForKey, true, "the menu does not wait for a key");
        assert.equal(await page.locator("#keypad").isVisible(), false);
        await page.close();
      });
    }

    it("?keypad=1 shows the keypad on a desktop; keys given by their codes are typed", async () => {
      const { page, errors } = await openPage(context, `${url}?keypad=1&keys=code:120,x`);
      assert.equal(await page.locator("#keypad").isVisible(), true);
      await page.waitForFunction(() => window.vantimor.keysTaken === 2 && window.vantimor.waitingForKey);
      await page.locator("#share").click();
      assert.equal(await page.locator("#share-link").inputValue(), `${url}?keys=x,x&scaling=sharp`);
      assertNoErrors(errors);
      await page.close();
    });

    it("a link of more keys than the PC's buffer holds reaches the program whole", async () => {
      const { page, errors } = await openPage(context, `${url}?keys=${"x,".repeat(29)}7`);
      await page.waitForFunction(() => window.vantimor.keysTaken === 30);
      await waitForRetraces(page, 4);
      const { picture } = await screenshot(page);
      assert.equal(`${picture.width}x${picture.height}`, "640x480", "the last key, 7, was lost");
      assertNoErrors(errors);
      await page.close();
    });

    it("Share after more keys than a link carries: the address has the look alone, and the notice says so", async () => {
      const { page, errors } = await openPage(context, url);
      await page.keyboard.type("x".repeat(257));
      await page.waitForFunction(() => window.vantimor.keysTaken === 257 && window.vantimor.waitingForKey);
      await page.locator("#share").click();
      assert.equal(await page.locator("#share-link").inputValue(), `${url}?scaling=sharp`);
      await page.waitForFunction(() => / \(the look alone: more than 256 keys typed\)$/.test(window.vantimor.notices.at(-1)));
      assertNoErrors(errors);
      await page.close();
    });

    it("Share with the clipboard refused: the address stays in a box to copy from", async () => {
      const page = await context.newPage();
      await page.addInitScript(() => {
        navigator.clipboard.writeText = () => Promise.reject(new DOMException("refused", "NotAllowedError"));
      });
      await page.goto(`${url}?keys=3,code:44`);
      await page.waitForFunction(() => window.vantimor?.keysTaken === 2);
      await page.locator("#share").click();
      await page.waitForFunction(() => window.vantimor.notices.at(-1) === "copy the address from the box");
      assert.equal(await page.locator("#share-link").isVisible(), true);
      assert.equal(await page.locator("#share-link").inputValue(), `${url}?keys=3,code:44&scaling=sharp`);
      await page.locator("#share-panel button").click();
      assert.equal(await page.locator("#share-link").isVisible(), false);
      await page.close();
    });
  });

  describe("recording", () => {
    let context;
    let videos;
    let videoServer;
    let videoUrl;
    before(async () => {
      context = await newContext(browser, { viewport: { width: 800, height: 640 } });
      videos = path.join(scratch, "videos");
      mkdirSync(videos);
      ({ server: videoServer, url: videoUrl } = await serveDirectory(videos));
    });
    after(async () => {
      await context.close();
      videoServer?.close();
    });

    it("Record and F10 record the turning cube into a WebM, named as the window names it, that plays", async () => {
      const { page, errors } = await openPage(context, `${url}?keys=7`);
      await page.waitForFunction(() => window.vantimor.keysTaken === 1);
      const { keysTaken } = await pageState(page);
      await page.locator("#record").click();
      assert.equal((await pageState(page)).recording, true);
      assert.equal(await page.locator("#record").getAttribute("aria-pressed"), "true");
      await page.waitForFunction(() => /^Stop [1-9][0-9]* s$/.test(document.getElementById("record").textContent));
      const { presents } = await pageState(page);
      await page.waitForFunction((n) => window.vantimor.presents >= n, presents + 20);
      const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("F10")]);
      const name = download.suggestedFilename();
      assert.match(name, /^vantimor-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.webm$/);
      await page.waitForFunction((prefix) => window.vantimor.notices.at(-1)?.startsWith(prefix), `saved ${name} (`);
      const seconds = Number(/\(([0-9]+) s\)$/.exec(await lastNotice(page))[1]);
      assert.ok(seconds >= 1, `${seconds} s recorded`);
      const state = await pageState(page);
      assert.equal(state.recording, false);
      assert.equal(state.keysTaken, keysTaken, "the PC saw F10");
      assert.equal(await page.locator("#record").textContent(), "Record");
      const vp9 = await page.evaluate(() => MediaRecorder.isTypeSupported("video/webm;codecs=vp9"));
      const canvas = await page.evaluate(() => {
        const { width, height } = document.getElementById("screen");
        return { width, height };
      });
      await download.saveAs(path.join(videos, "recorded.webm"));
      assertNoErrors(errors);
      await page.close();

      // VP9 where the browser's recorder offers it.
      const file = path.join(videos, "recorded.webm");
      const probed = JSON.parse(execFileSync("ffprobe", ["-v", "error", "-show_entries", "stream=codec_name", "-of", "json",
        file], { encoding: "utf8" })).streams;
      assert.deepEqual(probed.map((s) => s.codec_name), [vp9 ? "vp9" : "vp8"]);

      // In a page of its own: the browser reads its size and length before it
      // plays, and plays it to the end.
      const player = await context.newPage();
      await player.setContent(`<video muted preload="auto" src="${videoUrl}recorded.webm"></video>`);
      const played = await player.evaluate(() => new Promise((resolve, reject) => {
        const video = document.querySelector("video");
        let known;
        video.onerror = () => reject(new Error(`the video cannot be played: ${video.error?.message}`));
        const metadata = () => {
          known = { duration: video.duration, width: video.videoWidth, height: video.videoHeight };
          video.play().catch(reject);
        };
        video.onended = () => resolve({ ...known, ended: video.ended });
        if (video.error) video.onerror();
        else if (video.readyState >= HTMLMediaElement.HAVE_METADATA) metadata();
        else video.onloadedmetadata = metadata;
      }));
      assert.ok(Number.isFinite(played.duration) && played.duration > 0, `a duration of ${played.duration} s`);
      assert.ok(Math.abs(played.duration - seconds) <= 1.5, `${played.duration} s long, ${seconds} s recorded`);
      assert.deepEqual({ width: played.width, height: played.height }, canvas);
      assert.equal(played.ended, true);
      await player.close();
    });
  });

  describe("embedded in another page", () => {
    let context;
    let host;
    let hostUrl;
    let page;
    let frame;
    const requested = [];
    before(async () => {
      // The site and a page that embeds it, on one server.
      const dir = path.join(scratch, "embedding");
      cpSync(pageDir, path.join(dir, "demo"), { recursive: true });
      writeFileSync(path.join(dir, "index.html"), `<!doctype html><title>a page around</title>
<input id="outside"><iframe src="demo/?embed=1" width="640" height="480" allow="fullscreen" title="vantimor"></iframe>`);
      ({ server: host, url: hostUrl } = await serveDirectory(dir));
      context = await newContext(browser, { viewport: { width: 900, height: 700 } });
      page = await context.newPage();
      page.on("request", (request) => requested.push(new URL(request.url()).pathname));
      await page.goto(hostUrl);
      await page.waitForFunction(() => document.querySelector("iframe").contentWindow.vantimor !== undefined);
      frame = page.frames().find((f) => f.url().includes("embed=1"));
    });
    after(async () => {
      await context.close();
      host?.close();
    });

    it("shows the monitor alone, and nothing runs or loads the program until a click on it", async () => {
      for (const part of ["#controls", "#keys", "#keypad"]) assert.equal(await frame.locator(part).isVisible(), false, part);
      assert.equal(await frame.locator("#start").isVisible(), true);
      const state = await frame.evaluate(() => ({ ...window.vantimor }));
      assert.equal(state.running, false);
      assert.equal(state.presents, 0);
      assert.ok(!requested.includes("/demo/vantimor.wasm"), "the program loaded before the click");
      await frame.locator("#start").click();
      await frame.waitForFunction(() => window.vantimor.running && window.vantimor.waitingForKey);
      assert.ok(requested.includes("/demo/vantimor.wasm"));
      assert.equal(await frame.locator("#start").isVisible(), false);
    });

    it("takes keys only while it has the focus; those of the page around never reach the PC", async () => {
      await page.keyboard.press("x");
      await frame.waitForFunction(() => window.vantimor.keysTaken === 1 && window.vantimor.waitingForKey);
      await page.locator("#outside").click();
      await page.keyboard.type("7f");
      assert.equal(await page.locator("#outside").inputValue(), "7f");
      await frame.locator("#screen").click();
      await page.keyboard.press("x");
      await frame.waitForFunction(() => window.vantimor.keysTaken >= 2 && window.vantimor.waitingForKey);
      assert.equal((await frame.evaluate(() => window.vantimor.keysTaken)), 2, "a key of the page around reached the PC");
      // Shift+Tab leaves the picture for the page around.
      await page.keyboard.press("Shift+Tab");
      await page.waitForFunction(() => document.activeElement?.id === "outside");
    });

    it("goes full screen only when asked, by a double-click, and back", async () => {
      assert.equal(await frame.evaluate(() => document.fullscreenElement), null);
      await frame.locator("#screen").dblclick();
      await frame.waitForFunction(() => document.fullscreenElement?.id === "player");
      await frame.locator("#screen").dblclick();
      await frame.waitForFunction(() => document.fullscreenElement === null);
    });

    it("offers to start again when the program has ended", async () => {
      await frame.locator("#screen").click();
      await page.keyboard.press("Escape");
      await frame.waitForFunction(() => window.vantimor.exitStatus === 0);
      await frame.locator("#start").click();
      await frame.waitForFunction(() => window.vantimor.running && window.vantimor.waitingForKey);
    });
  });
});
