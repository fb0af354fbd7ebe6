// The page's full-screen control, the page on a phone, its offline icons and
// the settings it keeps, in a real browser (Debian's chromium).
//
//   node page_phone_test.mjs   (helpers and environment: browser_common.mjs)
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { serveDirectory } from "../../web/serve.mjs";
import { assertNoErrors, launchBrowser, newContext, openPage, pageDir, pageState, scratch, tapKey, typeKeys, until }
  from "./browser_common.mjs";

const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };
const desktop = { viewport: { width: 960, height: 760 } };

// What the Full screen control says: its words and its pressed state.
const fullscreenControl = (page) => page.evaluate(() => {
  const button = document.getElementById("fullscreen");
  return { text: button.textContent, pressed: button.getAttribute("aria-pressed") };
});
const off = { text: "Full screen", pressed: "false" };
const on = { text: "Leave full screen", pressed: "true" };

async function waitForControl(page, expected) {
  await page.waitForFunction(({ text, pressed }) => {
    const button = document.getElementById("fullscreen");
    return button.textContent === text && button.getAttribute("aria-pressed") === pressed;
  }, expected);
}

// Where each control of the row lies, and whether its content fits in it.
const controlBoxes = (page) => page.evaluate(() => [...document.querySelectorAll("#controls button")]
  .filter((b) => !b.hidden)
  .map((b) => {
    const { x, y, width, height } = b.getBoundingClientRect();
    return { id: b.id, x, y, width, height, clipped: b.scrollWidth > b.clientWidth };
  }));

// One row, on the screen, no control over another, none cut short.
function assertOneRow(boxes, width) {
  const all = JSON.stringify(boxes);
  for (const box of boxes) {
    assert.ok(Math.abs(box.y - boxes[0].y) < 1, `not one row: ${all}`);
    assert.ok(box.x >= 0 && box.x + box.width <= width, `a control off the screen: ${all}`);
    assert.ok(box.width >= 32 && box.height >= 32, `a control too small to tap: ${all}`);
    assert.equal(box.clipped, false, `a control's content is cut: ${all}`);
  }
  const byX = [...boxes].sort((a, b) => a.x - b.x);
  byX.slice(1).forEach((box, i) => assert.ok(box.x >= byX[i].x + byX[i].width, `controls overlap: ${all}`));
}

const reloadAndRun = async (page, to) => {
  if (to) await page.goto(to);
  else await page.reload();
  await page.waitForFunction(() => window.vantimor?.running && window.vantimor.presents > 0);
};

let browser;
let server;
let url;

describe("the page's full screen and the page on phones", () => {
  before(async () => {
    ({ server, url } = await serveDirectory(pageDir));
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    server?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  it("the Full screen control says whether full screen is on, also when the browser leaves it", async () => {
    const context = await newContext(browser, desktop);
    try {
      const { page, errors } = await openPage(context, url);
      assert.deepEqual(await fullscreenControl(page), off);
      await page.locator("#fullscreen").click();
      await page.waitForFunction(() => document.fullscreenElement?.id === "player");
      await waitForControl(page, on);
      await page.locator("#fullscreen").click();
      await page.waitForFunction(() => document.fullscreenElement === null);
      await waitForControl(page, off);
      // Left by the browser (Esc held, a change of tab), not by the control.
      await page.locator("#fullscreen").click();
      await waitForControl(page, on);
      await page.evaluate(() => document.exitFullscreen());
      await waitForControl(page, off);
      assert.equal(await page.evaluate(() => document.fullscreenElement), null);
      assertNoErrors(errors);
    } finally {
      await context.close();
    }
  });

  // A browser without the interface (an iPhone's), and one where the page may
  // not use it (a frame without the right).
  const withoutFullscreen = [
    { label: "no requestFullscreen", script: () => { delete Element.prototype.requestFullscreen; } },
    { label: "full screen not enabled", script: () => {
      Object.defineProperty(Document.prototype, "fullscreenEnabled", { get: () => false });
    } },
  ];
  for (const { label, script } of withoutFullscreen) {
    it(`${label}: the control fills the viewport with the player, and again leaves it`, async () => {
      const context = await newContext(browser, phone);
      try {
        await context.addInitScript(script);
        const { page, errors } = await openPage(context, url);
        // The page scrolled down a little, as a phone's page may be: the fill is the viewport's, not the page's.
        await page.evaluate(() => { document.body.style.height = "200vh"; scrollTo(0, 300); });
        await page.locator("#fullscreen").tap();
        await waitForControl(page, on);
        const filled = await page.evaluate(() => {
          const player = document.getElementById("player");
          const { x, y, width, height } = player.getBoundingClientRect();
          const corners = [[1, 1], [innerWidth - 2, 1], [1, innerHeight - 2], [innerWidth - 2, innerHeight - 2]];
          return { x, y, width, height, scrolled: scrollY > 0, fullscreen: document.fullscreenElement !== null,
            above: corners.every(([cx, cy]) => player.contains(document.elementFromPoint(cx, cy))) };
        });
        assert.deepEqual(filled, { x: 0, y: 0, width: 390, height: 844, scrolled: true, fullscreen: false, above: true });
        assert.equal(await page.evaluate(() => document.activeElement?.id), "screen");
        // The keys still reach the PC from the filled player.
        await typeKeys(page, ["x"], { menu: true, press: tapKey(page) });
        await page.locator("#fullscreen").tap();
        await waitForControl(page, off);
        assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("player")).position), "static");
        assertNoErrors(errors);
      } finally {
        await context.close();
      }
    });
  }

  describe("on a phone upright", () => {
    let context;
    let page;
    let errors;

    before(async () => {
      context = await newContext(browser, phone);
      ({ page, errors } = await openPage(context, url));
      await page.waitForFunction(() => window.vantimor.waitingForKey);
    });
    after(() => context.close());

    it("the key guide speaks of taps, the keypad and the buttons, not of the keyboard's keys", async () => {
      const guide = await page.locator("#keys").innerText();
      assert.match(guide, /Tap the keypad's keys/);
      assert.doesNotMatch(guide, /Shift|Tab|F7|F8|F9|F10/);
      const named = await page.evaluate(() => [...document.querySelectorAll("#controls [data-symbol]")]
        .map((b) => `${b.dataset.symbol} ${b.getAttribute("aria-label").split(":")[0].toLowerCase()}`));
      assert.ok(named.length >= 6, named.join(", "));
      for (const name of named) assert.ok(guide.includes(name), `the guide leaves out ${name}: ${guide}`);
    });

    it("the monitor takes the full width, high enough for a 4:3 picture across it", async () => {
      const monitor = await page.locator("#monitor").boundingBox();
      const canvas = await page.locator("#screen").boundingBox();
      assert.equal(monitor.x, 0);
      assert.equal(monitor.width, 390);
      assert.deepEqual(canvas, monitor);
      assert.ok(monitor.height >= (390 * 3) / 4, `the monitor is ${monitor.height} high`);
    });

    it("the controls are one row, each with its full name; at the end the status line takes a row above", async () => {
      assertOneRow(await controlBoxes(page), 390);
      const names = await page.evaluate(() => [...document.querySelectorAll("#controls [data-symbol]")]
        .map((b) => [b.getAttribute("aria-label"), b.title]));
      for (const [label, title] of names) assert.ok(label && title.startsWith(label.split(":")[0]), `${label} / ${title}`);
      // The row's nine controls: Record, Share and Watch written as the row
      // asks, where the page has none of them yet.
      await page.evaluate(() => {
        for (const [id, symbol, name] of [["record", "●", "Record"], ["share", "↗", "Share"], ["watch", "▶", "Watch"]]) {
          if (document.getElementById(id)) continue;
          document.getElementById("controls").insertAdjacentHTML("beforeend",
            `<button type="button" id="${id}" data-symbol="${symbol}" aria-label="${name}" title="${name}">${name}</button>`);
        }
      });
      await typeKeys(page, ["0"], { menu: true, press: tapKey(page) });
      await page.waitForFunction(() => window.vantimor.exitStatus !== null);
      const boxes = await controlBoxes(page);
      assert.equal(boxes.length, 9, boxes.map((b) => b.id).join(", "));
      assertOneRow(boxes, 390);
      const status = await page.locator("#status").boundingBox();
      assert.ok(status.height > 0 && status.y + status.height <= boxes[0].y, `status ${JSON.stringify(status)}`);
      await page.locator("#restart").tap();
      await page.waitForFunction(() => window.vantimor.running && window.vantimor.waitingForKey);
      assert.equal((await page.locator("#status").boundingBox()), null, "an empty status line keeps its row");
      assertNoErrors(errors);
    });
  });

  it("on a desktop the key guide speaks of the keyboard's keys, not of taps", async () => {
    const context = await newContext(browser, desktop);
    try {
      const { page } = await openPage(context, url);
      const guide = await page.locator("#keys").innerText();
      assert.match(guide, /Shift\s*\+\s*Tab leaves the picture, F7 look, F9 screenshot, F8 trace/);
      assert.doesNotMatch(guide, /Tap|Buttons:/);
    } finally {
      await context.close();
    }
  });

  it("every file the manifest names is kept offline: installable, and not an error on the console", async () => {
    // A server of its own, stopped after the first visit.
    let own = await serveDirectory(pageDir);
    const context = await newContext(browser, desktop);
    try {
      const { page, errors } = await openPage(context, own.url);
      await until(() => page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration?.active?.state === "activated" && navigator.serviceWorker.controller !== null;
      }), "the offline copy");
      await new Promise((resolve) => {
        own.server.close(resolve);
        own.server.closeAllConnections();
      });
      own = null;
      await reloadAndRun(page);
      const manifest = JSON.parse(readFileSync(path.join(pageDir, "manifest.webmanifest"), "utf8"));
      assert.ok(manifest.icons.length >= 2);
      const linked = await page.evaluate(() => [...document.querySelectorAll("link[rel~=icon], link[rel=apple-touch-icon]")]
        .map((l) => l.getAttribute("href")));
      const icons = [...manifest.icons.map((i) => ({ src: i.src, sizes: i.sizes })), ...linked.map((src) => ({ src }))];
      for (const { src, sizes } of icons) {
        const size = await page.evaluate(async (src) => {
          const response = await fetch(src);
          if (!response.ok) return `${response.status}`;
          const picture = await createImageBitmap(await response.blob());
          return `${picture.width}x${picture.height}`;
        }, src).catch((error) => error.message);
        if (sizes) assert.equal(size, sizes, src);
        else assert.match(size, /^[0-9]+x[0-9]+$/, src);
      }
      // The browser reads the manifest's icons itself to judge the page installable.
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      const found = installabilityErrors.map((e) => e.errorId).filter((id) => id !== "in-incognito");
      assert.deepEqual(found, [], "the page cannot be installed offline");
      assertNoErrors(errors);
    } finally {
      await context.close();
      if (own) own.server.close();
    }
  });

  describe("what the page remembers", () => {
    it("the look and the keypad after a reload and a new visit; ?scaling= wins over the stored look", async () => {
      const context = await newContext(browser, desktop);
      try {
        const { page, errors } = await openPage(context, url);
        assert.equal((await pageState(page)).look, "sharp");
        await page.locator("#look").click();
        await page.waitForFunction(() => window.vantimor.look !== "sharp");
        const { look } = await pageState(page);
        await page.locator("#keypad-toggle").click();
        assert.equal(await page.locator("#keypad").isVisible(), true);
        for (const to of [undefined, url]) {
          await reloadAndRun(page, to);
          assert.equal((await pageState(page)).look, look, `after ${to ? "a new visit" : "a reload"}`);
          assert.equal(await page.locator("#look").textContent(), `Look: ${look}`);
          assert.equal(await page.locator("#keypad").isVisible(), true);
          assert.equal(await page.locator("#keypad-toggle").getAttribute("aria-pressed"), "true");
        }
        await reloadAndRun(page, `${url}?scaling=sharp`);
        assert.equal((await pageState(page)).look, "sharp");
        // And the look shown is the one kept.
        await reloadAndRun(page, url);
        assert.equal((await pageState(page)).look, "sharp");
        assertNoErrors(errors);
      } finally {
        await context.close();
      }
    });

    it("a stored word that names no look is passed over quietly", async () => {
      const context = await newContext(browser, desktop);
      try {
        const { page, errors } = await openPage(context, url);
        const warnings = [];
        page.on("console", (message) => { if (message.type() === "warning") warnings.push(message.text()); });
        await page.evaluate(() => localStorage.setItem("vantimor-look", "blurry"));
        await reloadAndRun(page, url);
        const state = await pageState(page);
        assert.deepEqual({ look: state.look, refused: state.lookRefused, notices: state.notices }, { look: "sharp", refused: null, notices: [] });
        assert.equal(await page.locator("#status").textContent(), "");
        assert.deepEqual(warnings, []);
        assert.equal(await page.evaluate(() => localStorage.getItem("vantimor-look")), "sharp");
        assertNoErrors(errors);
      } finally {
        await context.close();
      }
    });

    it("on a phone, the keypad put away stays away", async () => {
      const context = await newContext(browser, phone);
      try {
        const { page, errors } = await openPage(context, url);
        assert.equal(await page.locator("#keypad").isVisible(), true);
        await page.locator("#keypad-toggle").tap();
        assert.equal(await page.locator("#keypad").isVisible(), false);
        await reloadAndRun(page);
        assert.equal(await page.locator("#keypad").isVisible(), false);
        assert.equal(await page.locator("#keypad-toggle").getAttribute("aria-pressed"), "false");
        assertNoErrors(errors);
      } finally {
        await context.close();
      }
    });

    it("where storage throws, the page still runs and its controls work", async () => {
      const context = await newContext(browser, desktop);
      try {
        await context.addInitScript(() => {
          Object.defineProperty(window, "localStorage", { get() { throw new DOMException("blocked", "SecurityError"); } });
        });
        const { page, errors } = await openPage(context, url);
        await page.locator("#look").click();
        await page.waitForFunction(() => window.vantimor.look !== "sharp");
        await page.locator("#keypad-toggle").click();
        assert.equal(await page.locator("#keypad").isVisible(), true);
        await typeKeys(page, ["x"], { menu: true });
        await reloadAndRun(page, url);
        assert.equal((await pageState(page)).look, "sharp");
        assertNoErrors(errors);
      } finally {
        await context.close();
      }
    });
  });
});
