// The web page in a real browser (Debian's chromium, through playwright-core):
// it must show what the headless runner shows, pixel for pixel, and keep time.
//
//   node browser_test.mjs   (helpers: browser_common.mjs)
// Environment: VANTIMOR_WEB_DIR (the built page, default ../../build-web/site),
// VANTIMOR_WEB_TEST_PAGES (the test's own pages, default ../../build-web/test-pages),
// VANTIMOR_HEADLESS (a native vantimor-headless), VANTIMOR_SHARP_SCALE (the native
// sharp-scale of the test build), CHROMIUM (default: chromium on PATH),
// VANTIMOR_WEB_PICTURES (a folder to keep the page's pictures in, as PNG).
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { serveDirectory } from "../../web/serve.mjs";
import {
  here,
  pageDir,
  testPagesDir,
  headless,
  sharpScaler,
  cubeColours16,
  patienceMs,
  scratch,
  runHeadless,
  runHeadlessMonitor,
  replayHeadless,
  sharpScaled,
  samePicture,
  pixelsDiffering,
  coloursOf,
  rowBand,
  keepPicture,
  newContext,
  launchBrowser,
  openPage,
  pageState,
  screenshot,
  shownPicture,
  until,
  canvasArea,
  waitForCanvas,
  downloadTraceFile,
  downloadedTrace,
  typeKeys,
  tapKey,
  countOver,
  expectRate,
  waitForRetraces,
  assertNoErrors,
  heldClock,
  planHeldSession,
  playHeldStep,
} from "./browser_common.mjs";

// --- the tests ---------------------------------------------------------------------

let browser;
let server;
let url;

// One suite, so that its parts run one after the other.
describe("the web page", () => {
  before(async () => {
    ({ server, url } = await serveDirectory(pageDir));
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    server?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  describe("the page on the browser's own clock", () => {
    let page;
    let errors;
    let context;
    const menu = runHeadless(["0.5 x"]);

    before(async () => {
      context = await newContext(browser, { viewport: { width: 960, height: 760 } });
      ({ page, errors } = await openPage(context, url));
    });
    after(() => context.close());

    it("loads without errors and shows the menu exactly as the headless runner", async () => {
      await page.waitForFunction(() => window.vantimor.waitingForKey);
      const shown = await shownPicture(page);
      keepPicture(shown, "menu");
      const expected = menu.picture(menu.captures[0]);
      assert.equal(`${shown.width}x${shown.height}`, "720x400");
      assert.ok(samePicture(shown, expected), `the menu differs in ${pixelsDiffering(shown, expected)} pixels`);
      assertNoErrors(errors);
    });

    it("shows the version as the programs' --version does", async () => {
      const version = execFileSync(headless, ["--version"], { encoding: "utf8" }).trim().split(" ")[1];
      assert.equal(await page.locator("#version").textContent(), `vantimor ${version}`);
    });

    it("shows the menu sharp at any size: a whole multiple, then smoothed to 4:3, in device pixels", async () => {
      const expected = menu.picture(menu.captures[0]);
      // 1000 x 700 is no whole multiple of the menu's 720 x 400: CSS scaling
      // alone would make strokes of one and of two pixels.
      for (const viewport of [{ width: 1000, height: 700 }, { width: 700, height: 900 }]) {
        await page.setViewportSize(viewport);
        const area = await canvasArea(page);
        assert.ok(area.width <= viewport.width && area.height < viewport.height, `canvas ${area.width} x ${area.height}`);
        const shown = await waitForCanvas(page, sharpScaled(expected, area));
        keepPicture(shown, `menu at ${viewport.width}x${viewport.height}`);
      }
      await page.setViewportSize({ width: 960, height: 760 });
    });

    it("shows a key guide; the keypad only when asked for on a desktop", async () => {
      assert.match(await page.locator("#keys").textContent(), /Shift\s*\+\s*Tab leaves the picture/);
      assert.equal(await page.locator("#keypad").isVisible(), false);
      await page.locator("#keypad-toggle").click();
      assert.equal(await page.locator("#keypad").isVisible(), true);
      assert.equal(await page.evaluate(() => document.activeElement?.id), "screen");
      await page.locator("#keypad-toggle").click();
      assert.equal(await page.locator("#keypad").isVisible(), false);
    });

    it("'x' changes the aspect line as the headless runner does", async () => {
      const before = await shownPicture(page);
      await typeKeys(page, ["x"], { menu: true });
      const shown = await shownPicture(page);
      keepPicture(shown, "menu 4-3");
      // Row 2 of the text (pixel rows 16 to 31) holds the aspect line.
      assert.ok(!rowBand(shown, 16, 16).equals(rowBand(before, 16, 16)), "row 2 did not change");
      const expected = menu.picture(menu.captures[1]);
      assert.ok(samePicture(shown, expected), `the menu after "x" differs in ${pixelsDiffering(shown, expected)} pixels`);
    });

    it("'7' turns the cube in mode 12's colours at the mode's refresh rate", async () => {
      await typeKeys(page, ["7"]);
      const first = await shownPicture(page);
      assert.equal(`${first.width}x${first.height}`, "640x480");
      // 59.94 Hz; the picture changes with the clock's ticks, 18.2 a second.
      await expectRate(page, 59.94);
      // The cube turns until it shows three faces (black and at least three
      // colours), and no picture on the way has a colour it cannot have.
      const deadline = Date.now() + patienceMs;
      for (;;) {
        const shown = await shownPicture(page);
        const colours = [...coloursOf(shown)];
        assert.deepEqual(colours.filter((c) => !cubeColours16.includes(c)), [], "colours that mode 12 never shows");
        if (colours.length >= 4) {
          keepPicture(shown, "mode 12");
          break;
        }
        assert.ok(Date.now() < deadline, `only ${colours} on the screen for ${patienceMs} ms`);
      }
    });

    it("after a pause, picks up the retrace schedule again without a burst of frames", async () => {
      await page.evaluate(() => {
        const start = performance.now();
        while (performance.now() - start < 1000) {
          // the page is busy: no timer runs, as in a tab that the browser held back
        }
      });
      // A burst would make up the 60 retraces of the pause at once.
      const { retraces, elapsed } = await countOver(page, 500);
      assert.ok(retraces <= elapsed / (1000 / 59.94) + 10, `${retraces} retraces in the ${elapsed} ms after a 1 s pause`);
    });

    it("'3' switches straight to mode 7, at 70 Hz", async () => {
      await typeKeys(page, ["3"]);
      const shown = await shownPicture(page);
      assert.equal(`${shown.width}x${shown.height}`, "320x200");
      await expectRate(page, 70.086);
    });

    it("the full screen button shows the whole player, the picture at 4:3, and the keys still reach the PC", async () => {
      await page.locator("#fullscreen").click();
      await page.waitForFunction(() => document.fullscreenElement !== null);
      assert.equal(await page.evaluate(() => document.fullscreenElement.id), "player");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "screen");
      assert.equal(await page.locator("#fullscreen").isVisible(), true);
      const { keysTaken } = await pageState(page);
      await typeKeys(page, ["f"]);
      assert.equal((await pageState(page)).keysTaken, keysTaken + 1);
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => document.fullscreenElement === null);
    });

    it("F9 and F8 are the page's: the PC never sees them", async () => {
      const { keysTaken } = await pageState(page);
      const { name, picture, monitor, files } = await screenshot(page);
      assert.match(name, /^vantimor-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.zip$/);
      const stem = name.replace(/\.zip$/, "");
      assert.deepEqual(files, [`${stem}.png`, `${stem}-monitor.png`]);
      assert.equal(`${picture.width}x${picture.height}`, "320x200");
      assert.equal(`${monitor.width}x${monitor.height}`, "1600x1200");
      const trace = await downloadedTrace(page);
      assert.ok(trace.length > 0);
      await waitForRetraces(page, 4);
      assert.equal((await pageState(page)).keysTaken, keysTaken);
    });

    it("Shift+Tab leaves the picture for the buttons without a key for the PC; a click brings the keys back", async () => {
      const { keysTaken } = await pageState(page);
      await page.keyboard.press("Shift+Tab");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "fullscreen");
      // On a button the keys are the button's and the page's.
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "screenshot");
      await page.keyboard.press("x");
      await waitForRetraces(page, 4);
      assert.equal((await pageState(page)).keysTaken, keysTaken);
      await page.locator("#screen").click();
      await typeKeys(page, ["f"]);
      assert.equal((await pageState(page)).keysTaken, keysTaken + 1);
    });

    it("Tab and the arrows stay with the PC: the browser neither moves the focus nor acts on them", async () => {
      await page.evaluate(() => {
        window.keptFromBrowser = [];
        window.addEventListener("keydown", (event) => window.keptFromBrowser.push([event.key, event.defaultPrevented]));
      });
      const { keysTaken } = await pageState(page);
      await typeKeys(page, ["Tab", "ArrowDown", "ArrowRight"]);
      assert.equal((await pageState(page)).keysTaken, keysTaken + 3);
      assert.equal(await page.evaluate(() => document.activeElement?.id), "screen");
      assert.deepEqual(await page.evaluate(() => window.keptFromBrowser),
        [["Tab", true], ["ArrowDown", true], ["ArrowRight", true]]);
    });

    it("shortcuts with Ctrl, Alt or Meta stay the browser's: the PC gets no key and the page holds none back", async () => {
      const shortcuts = [["Control+a", "a"], ["Control+c", "c"], ["Alt+d", "d"], ["Meta+k", "k"], ["Control+Shift+Tab", "Tab"]];
      const { keysTaken } = await pageState(page);
      for (const [shortcut, key] of shortcuts) {
        await page.evaluate(() => { window.keptFromBrowser = []; });
        await page.keyboard.press(shortcut);
        assert.deepEqual(await page.evaluate((k) => window.keptFromBrowser.filter(([name]) => name === k), key),
          [[key, false]], shortcut);
      }
      await waitForRetraces(page, 4);
      assert.equal((await pageState(page)).keysTaken, keysTaken);
      assert.equal(await page.evaluate(() => document.activeElement?.id), "screen");
    });

    it("Enter goes back to the menu, which waits; Esc there ends the program", async () => {
      await typeKeys(page, ["Enter"], { menu: true });
      const shown = await shownPicture(page);
      assert.equal(`${shown.width}x${shown.height}`, "720x400");
      assert.equal((await pageState(page)).running, true);
      await typeKeys(page, ["Escape"], { menu: true });
      await page.waitForFunction(() => window.vantimor.exitStatus !== null);
      assert.equal(await page.locator("#status").textContent(), "The program has ended (exit status 0).");
      assert.equal(await page.locator("#restart").isVisible(), true);
      assertNoErrors(errors);
    });

    it("maps the browser's keys as the PC's keyboard gives them", async () => {
      // The program has ended, so these keys go nowhere; only their mapping is watched.
      await page.evaluate(async () => {
        const { pcKeyFor } = await import("./keys.mjs");
        window.mappedKeys = [];
        window.addEventListener("keydown", (event) => window.mappedKeys.push(pcKeyFor(event)));
      });
      const character = (code) => ({ code, scan: 0 });
      const extended = (scan) => ({ code: 0, scan });
      const cases = [
        ["a", character(97)], ["Shift+A", character(65)], ["+", character(43)], ["Space", character(32)],
        ["Enter", character(13)], ["Tab", character(9)], ["Backspace", character(8)], ["Escape", character(27)],
        ["ArrowUp", extended(72)], ["ArrowDown", extended(80)], ["ArrowLeft", extended(75)], ["ArrowRight", extended(77)],
        ["Home", extended(71)], ["End", extended(79)], ["PageUp", extended(73)], ["PageDown", extended(81)],
        ["Insert", extended(82)], ["Delete", extended(83)], ["F1", extended(59)], ["F10", extended(68)],
        ["F11", extended(133)], ["F12", extended(134)],
        ["Control+a", null], ["Alt+x", null], ["Shift", null], ["CapsLock", null],
      ];
      for (const [key, expected] of cases) {
        await page.evaluate(() => { window.mappedKeys = []; });
        await page.keyboard.press(key);
        // With modifiers held, the key itself comes last.
        const mapped = await page.evaluate(() => window.mappedKeys.at(-1));
        assert.deepEqual(mapped, expected, `the key ${key}`);
      }
      // Keys beyond this keyboard's layout, as other layouts send them.
      const foreign = [
        [{ key: "é" }, character(233)],
        [{ key: "€" }, null],
        [{ key: "@", ctrlKey: true, altKey: true, modifierAltGraph: true }, character(64)],
      ];
      for (const [init, expected] of foreign) {
        const mapped = await page.evaluate((init) => {
          window.mappedKeys = [];
          window.dispatchEvent(new KeyboardEvent("keydown", init));
          return window.mappedKeys.at(-1);
        }, init);
        assert.deepEqual(mapped, expected, `the key ${JSON.stringify(init)}`);
      }
    });

    it("starts again on a fresh PC, and Esc in the animation ends it by way of the menu", async () => {
      await page.locator("#restart").click();
      await page.waitForFunction(() => window.vantimor.running && window.vantimor.waitingForKey);
      const shown = await shownPicture(page);
      assert.ok(samePicture(shown, menu.picture(menu.captures[0])), "the new menu is not the first menu");
      assert.equal(await page.locator("#restart").isVisible(), false);
      await typeKeys(page, ["1"]);
      assert.equal((await shownPicture(page)).width, 320);
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => window.vantimor.exitStatus !== null);
      assert.equal(await page.locator("#status").textContent(), "The program has ended (exit status 0).");
      assertNoErrors(errors);
    });
  });

  describe("the monitor's looks", () => {
    let context;
    const looks = spawnSync(sharpScaler, ["--help"], { encoding: "utf8" }).stdout.match(/\[([a-z|]+)\]/)[1].split("|");
    const menuIn = new Map(looks.map((look) => [look, runHeadlessMonitor(["0.5 x"], look, 1200)]));
    const menu = runHeadless(["0.5 x"]);
    const menuPicture = () => menu.picture(menu.captures[0]);

    before(async () => {
      context = await newContext(browser, { viewport: { width: 900, height: 760 } });
    });
    after(() => context.close());

    // The canvas shows the menu in the look, and the screenshot's monitor
    // picture is the headless runner's of that look at 1600 x 1200.
    async function expectMenuIn(page, look) {
      await page.waitForFunction((name) => window.vantimor.look === name, look);
      await waitForCanvas(page, sharpScaled(menuPicture(), await canvasArea(page), look));
      const { name, picture, monitor } = await screenshot(page);
      await page.waitForFunction((notice) => window.vantimor.notices.at(-1) === notice, `saved ${name}`);
      assert.ok(samePicture(picture, menuPicture()), "the screenshot is not the menu");
      const expected = menuIn.get(look).picture(menuIn.get(look).captures[0]);
      assert.ok(samePicture(monitor, expected),
        `the monitor picture in the look ${look} differs from the headless one in ${pixelsDiffering(monitor, expected)} pixels`);
      assert.equal(new URL(page.url()).searchParams.get("scaling") ?? "sharp", look);
    }

    for (const look of ["pixel", "crt", "sharp"]) {
      it(`?scaling=${look} in the address shows that look`, async () => {
        const { page, errors } = await openPage(context, `${url}?scaling=${look}`);
        await page.waitForFunction(() => window.vantimor.waitingForKey);
        await expectMenuIn(page, look);
        assert.equal(await page.locator("#look").textContent(), `Look: ${look}`);
        assertNoErrors(errors);
        await page.close();
      });
    }

    it("the Look button and F7 cycle the looks, which the PC never sees", async () => {
      const { page, errors } = await openPage(context, url);
      await page.waitForFunction(() => window.vantimor.waitingForKey);
      const { keysTaken } = await pageState(page);
      await expectMenuIn(page, "sharp");
      for (const [i, look] of [...looks.slice(1), looks[0]].entries()) {
        if (i % 2 === 0) await page.locator("#look").click();
        else await page.keyboard.press("F7");
        // The notice is the page's, over the canvas: the canvas holds the look's picture alone.
        await page.waitForFunction((notice) => window.vantimor.notices.includes(notice), `look: ${look} (F7: the next)`);
        await expectMenuIn(page, look);
      }
      assert.equal((await pageState(page)).keysTaken, keysTaken);
      await page.waitForFunction(() => document.getElementById("notice").hidden);
      assertNoErrors(errors);
      await page.close();
    });

    it("another word in ?scaling= falls back to sharp and says so", async () => {
      const page = await context.newPage();
      const warnings = [];
      page.on("console", (message) => warnings.push(message.text()));
      await page.goto(`${url}?scaling=blurry`);
      await page.waitForFunction(() => window.vantimor?.waitingForKey);
      assert.equal(await pageState(page).then((s) => s.lookRefused), "blurry");
      const status = await page.locator("#status").textContent();
      assert.match(status, /blurry names no look/);
      for (const look of looks) assert.ok(status.includes(look), `"${status}" does not name ${look}`);
      await expectMenuIn(page, "sharp");
      assert.ok(warnings.some((w) => w.includes("blurry")), "nothing said on the console");
      assert.ok((await pageState(page)).notices.includes(status), "no notice over the monitor");
      await page.close();
    });
  });

  describe("full screen without dead ends", () => {
    let context;
    let page;
    let errors;
    const menu = runHeadless([]);

    before(async () => {
      context = await newContext(browser, { viewport: { width: 960, height: 760 } });
      ({ page, errors } = await openPage(context, url));
      await page.waitForFunction(() => window.vantimor.waitingForKey);
    });
    after(() => context.close());

    // Ends the program with `keys` in full screen, then starts it again with Enter.
    async function endAndStartAgain(keys) {
      await page.locator("#fullscreen").click();
      await page.waitForFunction(() => document.fullscreenElement?.id === "player");
      for (const key of keys) await typeKeys(page, [key]);
      await page.waitForFunction(() => window.vantimor.exitStatus !== null);
      assert.equal(await page.evaluate(() => document.fullscreenElement?.id), "player");
      assert.equal(await page.locator("#status").textContent(), "The program has ended (exit status 0).");
      assert.equal(await page.locator("#restart").isVisible(), true);
      const inFullScreen = await page.evaluate(() => ["status", "restart"].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return document.fullscreenElement.contains(document.getElementById(id)) && box.bottom <= innerHeight && box.height > 0;
      }));
      assert.deepEqual(inFullScreen, [true, true], "the end message and its button are not both in full screen");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "restart");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => window.vantimor.running && window.vantimor.waitingForKey);
      assert.ok(samePicture(await shownPicture(page), menu.picture(menu.captures[0])), "not the menu of a fresh start");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "screen");
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => document.fullscreenElement === null);
    }

    it("'0' in the menu: the end message and 'Start again' show in full screen, and Enter starts again", async () => {
      await endAndStartAgain(["0"]);
    });

    it("Esc goes to the program in full screen: Esc in the animation ends it there, and Enter starts again", async () => {
      await endAndStartAgain(["1", "Escape"]);
      assertNoErrors(errors);
    });
  });

  describe("a session's trace, downloaded and run again headless", () => {
    // The keys of the session, typed on the browser's own clock; `menu` where
    // the program then waits in the menu, `download` where the trace is
    // downloaded on the way.
    const session = [["x", { menu: true, download: true }], ["3"], ["f"], ["+", { download: true }],
      ["Enter", { menu: true }], ["7"], ["0"]];
    let context;
    let page;
    let errors;

    before(async () => {
      context = await newContext(browser, { viewport: { width: 960, height: 760 } });
      ({ page, errors } = await openPage(context, url));
      await page.waitForFunction(() => window.vantimor.waitingForKey);
    });
    after(() => context.close());

    const rerun = (file) => spawnSync(headless, ["rerun", file], { encoding: "utf8" });
    const keysReadIn = (lines) => lines.map((l) => JSON.parse(l))
      .filter((l) => (l.op === "readKeyWait" || l.op === "readKeyNow") && l.result).length;

    it("menu, x, 3, f, +, Enter, 7, 0: vantimor-headless rerun of its traces exits 0; of a changed copy, 1", async () => {
      const downloads = [];
      for (const [key, { menu = false, download = false } = {}] of session) {
        await typeKeys(page, [key], { menu });
        if (download) downloads.push(await downloadTraceFile(page, { button: downloads.length > 0 }));
      }
      await page.waitForFunction(() => window.vantimor.exitStatus !== null);
      assert.equal(await page.locator("#status").textContent(), "The program has ended (exit status 0).");
      const file = await downloadTraceFile(page);
      const lines = readFileSync(file, "utf8").split("\n").filter((line) => line);
      assert.equal(keysReadIn(lines), session.length, "keys read in the trace");
      // Downloaded while the menu waited, while the cube turned, and at the end.
      for (const [i, f] of [...downloads, file].entries()) {
        const again = rerun(f);
        assert.equal(again.status, 0, `vantimor-headless rerun of download ${i + 1}: ${again.stderr}`);
      }
      assert.deepEqual(downloads.map((f) => keysReadIn(readFileSync(f, "utf8").split("\n").filter((l) => l))), [1, 4]);

      // One call's argument changed: the rerun must find it.
      const changed = lines.findIndex((l) => JSON.parse(l).op === "drawLine");
      assert.ok(changed >= 0, "the trace has no drawLine");
      const call = JSON.parse(lines[changed]);
      call.args[0] += 1;
      lines[changed] = JSON.stringify(call);
      const tampered = path.join(scratch, "tampered.jsonl");
      writeFileSync(tampered, lines.map((l) => `${l}\n`).join(""));
      const refused = rerun(tampered);
      assert.equal(refused.status, 1, `vantimor-headless rerun of the changed trace: ${refused.stderr}`);
      assert.match(refused.stderr, new RegExp(`\\b${changed + 1}\\b`), "the message names the changed line");
      assertNoErrors(errors);
    });
  });

  describe("a high-density screen", () => {
    it("draws in device pixels: twice the CSS size at a device pixel ratio of 2", async () => {
      const context = await newContext(browser, { viewport: { width: 1000, height: 700 }, deviceScaleFactor: 2 });
      try {
        const { page, errors } = await openPage(context, url);
        await page.waitForFunction(() => window.vantimor.waitingForKey);
        const box = await page.locator("#screen").boundingBox();
        const area = await canvasArea(page);
        assert.equal(area.width, Math.round(box.width * 2));
        assert.equal(area.height, Math.round(box.height * 2));
        const menu = runHeadless([]);
        await waitForCanvas(page, sharpScaled(menu.picture(menu.captures[0]), area));
        assertNoErrors(errors);
      } finally {
        await context.close();
      }
    });

    // Large enough for the crt look's scanlines: the WebAssembly draws every look as the
    // native build does, at sizes other than the screenshots' 1600 x 1200.
    for (const [width, height, ratio] of [[1000, 760, 2], [900, 700, 2.5]]) {
      it(`draws the pixel and crt looks as the native build does, ${width} x ${height} at a ratio of ${ratio}`, async () => {
        const context = await newContext(browser, { viewport: { width, height }, deviceScaleFactor: ratio });
        try {
          const menu = runHeadless([]);
          for (const look of ["crt", "pixel"]) {
            const { page, errors } = await openPage(context, `${url}?scaling=${look}`);
            await page.waitForFunction(() => window.vantimor.waitingForKey);
            const area = await canvasArea(page);
            assert.ok(area.height >= 1200, `the canvas is ${area.height} high`);
            await waitForCanvas(page, sharpScaled(menu.picture(menu.captures[0]), area, look));
            assertNoErrors(errors);
            await page.close();
          }
        } finally {
          await context.close();
        }
      });
    }
  });

  describe("offline, and a new build", () => {
    // A copy of the page on a server of its own, which the test stops and
    // starts again on the same port, and whose files it changes as a build does.
    const copyDir = path.join(scratch, "page-copy");
    let copyServer;
    let copyUrl;
    let context;
    let page;
    const menu = runHeadless([]);

    const startCopyServer = async (port = 0) => {
      ({ server: copyServer, url: copyUrl } = await serveDirectory(copyDir, port));
    };
    const stopCopyServer = () => new Promise((resolve) => {
      copyServer.close(resolve);
      copyServer.closeAllConnections();
    });
    const offlineCopyReady = () => until(() => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration?.active?.state === "activated" && navigator.serviceWorker.controller !== null;
    }), "the offline copy");
    const reloadAndRun = async () => {
      await page.reload();
      await page.waitForFunction(() => window.vantimor?.running && window.vantimor.waitingForKey);
    };

    before(async () => {
      mkdirSync(copyDir);
      for (const f of readdirSync(pageDir)) {
        if (statSync(path.join(pageDir, f)).isFile()) copyFileSync(path.join(pageDir, f), path.join(copyDir, f));
      }
      await startCopyServer();
      context = await newContext(browser, { viewport: { width: 960, height: 760 } });
      ({ page } = await openPage(context, copyUrl));
      await offlineCopyReady();
    });
    after(async () => {
      await context.close();
      await stopCopyServer();
    });

    it("with the server stopped after a first visit, a reload still runs the demo", async () => {
      const port = copyServer.address().port;
      await stopCopyServer();
      await reloadAndRun();
      assert.ok(samePicture(await shownPicture(page), menu.picture(menu.captures[0])), "the offline page shows another menu");
      await typeKeys(page, ["7"]);
      assert.equal((await shownPicture(page)).width, 640);
      await startCopyServer(port);
    });

    it("after a rebuild the page runs the new build, online and then offline", async () => {
      // What a build of another version leaves: a changed page, and its service worker written again.
      const index = path.join(copyDir, "index.html");
      writeFileSync(index, readFileSync(index, "utf8").replace(/vantimor ([0-9.]+)</, "vantimor $1+rebuilt<"));
      const worker = readFileSync(path.join(copyDir, "service-worker.js"), "utf8");
      const files = JSON.parse(worker.match(/const files = (\[.*\]);/)[1]).map((f) => (f === "./" ? "index.html" : f));
      execFileSync("cmake", [`-DDIR=${copyDir}`, `-DTEMPLATE=${path.join(here, "../../web/service-worker.js.in")}`,
        `-DFILES=${files.join(";")}`, "-P", path.join(here, "../../web/service_worker.cmake")]);
      assert.notEqual(readFileSync(path.join(copyDir, "service-worker.js"), "utf8"), worker, "the service worker is the same");
      await reloadAndRun();
      assert.match(await page.locator("#version").textContent(), /\+rebuilt$/);
      // The new build's copy replaces the old one.
      const newCache = `vantimor-${readFileSync(path.join(copyDir, "service-worker.js"), "utf8").match(/vantimor-([0-9a-f]+)/)[1]}`;
      await until(() => page.evaluate(() => caches.keys()).then((names) => names.length === 1 && names[0] === newCache),
        "the new build's offline copy");
      const port = copyServer.address().port;
      await stopCopyServer();
      await reloadAndRun();
      assert.match(await page.locator("#version").textContent(), /\+rebuilt$/);
      await startCopyServer(port);
    });
  });

  // With the page's clock held still, every picture depends only on the keys and
  // on the clock tick: it must be one of the headless runner's pictures of the
  // same stretch of the same session.
  describe("the page with the clock held, against the headless runner", () => {
    const modes = [
      { key: "1", size: "320x200" }, { key: "2", size: "640x200" }, { key: "3", size: "320x200" },
      { key: "4", size: "640x200" }, { key: "5", size: "640x350" }, { key: "6", size: "640x480" },
      { key: "7", size: "640x480" },
    ];
    // Each step: keys for the page, the same for the script, what it shows.
    const steps = [];
    const aspects = ["4:3", "16:9", "OFF", "1:1"];
    modes.forEach((mode, i) => {
      steps.push({ keys: ["x"], script: ["x"], label: `menu, aspect ${aspects[i % 4]}`, menu: true });
      steps.push({ keys: [mode.key], script: [mode.key], label: `mode key ${mode.key}`, entry: true, size: mode.size });
      for (const fill of ["outlines", "solid", "dithered"]) {
        steps.push({ keys: ["f"], script: ["f"], label: `key ${mode.key}, ${fill}`, size: mode.size });
      }
      steps.push({ keys: ["+", "+", "+"], script: ["+", "+", "+"], label: `key ${mode.key}, zoomed in`, size: mode.size });
      steps.push({ keys: ["Enter"], script: ["enter"], label: "back to the menu", menu: true });
    });
    steps.push({ keys: ["Escape"], script: ["esc"], label: "the end", end: true });

    const session = planHeldSession(steps);
    let traceMidway;
    let traceAtTheEnd;

    let context;
    let page;
    let errors;

    before(async () => {
      context = await newContext(browser, { viewport: { width: 800, height: 640 }, timezoneId: heldClock.timezoneId });
      await context.clock.setFixedTime(heldClock.midnight + heldClock.start * 1000);
      ({ page, errors } = await openPage(context, url));
      await page.waitForFunction(() => window.vantimor.waitingForKey);
    });
    after(() => context.close());

    for (const step of steps) {
      it(`${step.label}: one of the headless pictures`, async () => {
        await playHeldStep(page, session, step, errors);
        if (step.label === "mode key 4") traceMidway = await downloadedTrace(page);
        if (step.end) traceAtTheEnd = await downloadedTrace(page, { button: true });
      });
    }

    it("its trace, replayed headless, draws the same, reads the same pixels and ends as the page did", async () => {
      assert.deepEqual(traceAtTheEnd.at(-1), { exit: 0 });
      // Offered midway, while the cube turned, the trace was all of the
      // session so far, ended as a session stopped at that retrace.
      const soFar = traceMidway.slice(0, -1);
      assert.deepEqual(traceMidway.at(-1), { exit: 0 });
      assert.equal(soFar.at(-1).op, "waitVerticalRetrace");
      assert.ok(soFar.length < traceAtTheEnd.length);
      assert.deepEqual(traceAtTheEnd.slice(0, soFar.length), soFar);
      const typed = traceAtTheEnd.filter((l) => (l.op === "readKeyWait" || l.op === "readKeyNow") && l.result);
      assert.equal(typed.length, steps.at(-1).keysRead);
      const replayable = new Set(["setDisplayMode", "setPages", "clearScreen", "setPaletteEntry", "setWorldWindow",
        "setPixel", "readPixel", "drawLine", "drawLineTo", "fillBox", "floodFill", "tileFill", "waitVerticalRetrace",
        "setTextSize", "setTextColor", "moveCursor", "printLine", "printNumber", "printNumberLine", "endProgram"]);
      const calls = traceAtTheEnd.filter((l) => replayable.has(l.op));
      const replay = replayHeadless(calls, 0);
      const replayed = readFileSync(replay.traceFile, "utf8").split("\n").filter((l) => l).map((l) => JSON.parse(l))
        .filter((l) => l.op);
      assert.equal(replayed.length, calls.length);
      calls.forEach((call, i) => assert.deepEqual(replayed[i], call, `call ${i + 1} of the page's trace`));
      const last = replay.picture(replay.captures.at(-1));
      assert.ok(samePicture(last, await shownPicture(page)), "the replay ends on another picture than the page");
    });
  });

  describe("on a phone: the keypad", () => {
    const steps = [
      { keys: ["3"], script: ["3"], label: "mode key 3", entry: true, size: "320x200" },
      { keys: ["f"], script: ["f"], label: "outlines", size: "320x200" },
      { keys: ["+"], script: ["+"], label: "zoomed in", size: "320x200" },
      { keys: ["Enter"], script: ["enter"], label: "back to the menu", menu: true },
      { keys: ["0"], script: ["0"], label: "the end", end: true },
    ];
    const session = planHeldSession(steps);
    let context;
    let page;
    let errors;

    before(async () => {
      context = await newContext(browser, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
        timezoneId: heldClock.timezoneId });
      await context.clock.setFixedTime(heldClock.midnight + heldClock.start * 1000);
      ({ page, errors } = await openPage(context, url));
      await page.waitForFunction(() => window.vantimor.waitingForKey);
    });
    after(() => context.close());

    // The keypad on the screen and clear of the monitor (under it upright,
    // beside it on its side), every key big enough for a thumb.
    async function expectKeypadClear({ beside }) {
      assert.equal(await page.locator("#keypad").isVisible(), true);
      const monitor = await page.locator("#monitor").boundingBox();
      const keypad = await page.locator("#keypad").boundingBox();
      const { width, height } = page.viewportSize();
      const boxes = `monitor ${JSON.stringify(monitor)}, keypad ${JSON.stringify(keypad)}`;
      const clear = beside ? keypad.x >= monitor.x + monitor.width : keypad.y >= monitor.y + monitor.height;
      assert.ok(monitor.height >= 200 && clear, boxes);
      for (const key of await page.locator("#keypad button").all()) {
        const box = await key.boundingBox();
        assert.ok(box.width >= 44 && box.height >= 44, `a key of ${box.width} x ${box.height}`);
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height,
          `a key off the screen: ${JSON.stringify(box)}`);
      }
    }

    const expectSharpMonitor = async () => waitForCanvas(page, sharpScaled(await shownPicture(page), await canvasArea(page)));

    it("shows the keypad under the monitor, never over it, with keys big enough for a thumb", async () => {
      await expectKeypadClear({ beside: false });
    });

    it("turned on its side and back: the keypad beside the monitor, the picture sharp at each size", async () => {
      await page.setViewportSize({ width: 844, height: 390 });
      await expectKeypadClear({ beside: true });
      await expectSharpMonitor();
      await page.setViewportSize({ width: 390, height: 844 });
      await expectKeypadClear({ beside: false });
      await expectSharpMonitor();
    });

    for (const step of steps) {
      it(`a tap on ${step.keys[0]}: ${step.label}, one of the headless pictures`, async () => {
        await playHeldStep(page, session, step, errors, { press: tapKey(page) });
      });
    }
  });

  describe("a program that fails at once (the test page faulting/)", () => {
    // Served from a folder of the test's own pages, beside the site.
    let testServer;
    let testUrl;
    before(async () => {
      ({ server: testServer, url: testUrl } = await serveDirectory(testPagesDir));
    });
    after(() => testServer?.close());
    // What tests/web/faulting_program.cpp does.
    const failing = replayHeadless([
      { op: "printLine", args: ["Asking for mode 5"] },
      { op: "setDisplayMode", args: [5] },
    ], 1);

    it("shows the fatal error report on the canvas and in the console, waits for a key, ends with status 1", async () => {
      const context = await newContext(browser, );
      try {
        const { page, errors } = await openPage(context, `${testUrl}faulting/`);
        await page.waitForFunction(() => window.vantimor.waitingForKey);
        const shown = await shownPicture(page);
        keepPicture(shown, "fatal error report");
        const expected = failing.picture(failing.captures[0]);
        assert.ok(samePicture(shown, expected), `the report differs in ${pixelsDiffering(shown, expected)} pixels`);
        assert.equal(errors.length, 1, errors.join("\n"));
        assert.match(errors[0], /^console: Illegal function call in module VANTIMOR at address [0-9A-F]{4}:[0-9A-F]{4}$/);
        assert.equal(await page.locator("#status").textContent(), "");
        // Offered while the report waits, the trace ends as the program's end then writes it.
        const whileReported = await downloadedTrace(page);
        assert.deepEqual(whileReported.slice(-2), [{ fatal: "Illegal function call" }, { exit: 1 }]);
        await page.keyboard.press("a");
        await page.waitForFunction(() => window.vantimor.exitStatus !== null);
        assert.equal(await page.locator("#status").textContent(), "The program has ended (exit status 1).");
        assert.deepEqual(await downloadedTrace(page), whileReported);
      } finally {
        await context.close();
      }
    });
  });
});
