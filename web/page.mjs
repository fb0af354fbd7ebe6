// The page around the emulated PC: its canvas is the monitor, its keyboard
// events (and the keypad's taps) the PC's keys. The C++ host (web_host.cpp)
// calls the `page` bridge.
import createVantimor from "./vantimor.js";
import { browserKeepsKey, hostRequestFor, leavesThePicture, pcKeyFor } from "./keys.mjs";
import { addressWith, embedSnippet, maxLinkKeys, readAddress, shareAddress } from "./links.mjs";
import { noticesShown, showNotice } from "./notice.mjs";
import { canvasRecorder } from "./record.mjs";

const canvas = document.getElementById("screen");
// Opaque, and desynchronized: each picture goes to the screen straight from
// the canvas, without a frame of the whole page (a third of the page's CPU).
const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
const player = document.getElementById("player");
const statusLine = document.getElementById("status");
const restartButton = document.getElementById("restart");
const fullscreenButton = document.getElementById("fullscreen");
const keypad = document.getElementById("keypad");
const keypadToggle = document.getElementById("keypad-toggle");
const lookButton = document.getElementById("look");

// What the page is doing, for anyone who watches it (the browser test does).
const state = {
  running: false,        // a program runs and takes keys
  waitingForKey: false,  // it waits for a key
  exitStatus: null,      // how the last run ended
  keysTaken: 0,          // keys the PC has taken from the page
  retraces: 0,
  retraceTimes: [],      // when the pacing set the last ones due (performance.now())
  presents: 0,           // pictures put on the canvas
  downloads: 0,          // files offered
  look: null,            // the monitor's look in force, by name
  lookRefused: null,     // the word of the address's ?scaling= that names no look
  notices: noticesShown, // the last notices shown over the monitor
  recording: false,      // the Record control or F10 records the canvas
};
window.vantimor = state;

const keptRetraceTimes = 64;
const maxQueuedKeys = 64;  // the PC takes them at its next wait; it keeps 15
const keyQueue = [];
const requests = [];       // the host's requests: 1 screenshot, 2 trace, 3 the next look
const requestCodes = { screenshot: 1, trace: 2, look: 3, stop: 4 };
// What the address asks for; the keys typed since the program started, which
// bring a new page's program to the same mode and settings.
const link = readAddress(location.search);
const linkKeys = [...link.keys];
const keysTyped = [];
if (link.problems.length) {
  const text = `ignored: ${link.problems.join(", ")}`;
  console.warn(text);
  showNotice(text);
}
let restartAsked = false;
let wakeHost = null;
let watcher = null;  // while a trace is watched (watch.mjs), the page's events are its
let holding = null;  // called once the program has stopped for one
let area = { width: 0, height: 0 };  // the canvas in device pixels

// The C++ host waits for anything that happens on the page.
function wake() {
  if (watcher) return watcher.wake();
  if (!wakeHost) return;
  const resume = wakeHost;
  wakeHost = null;
  resume();
}

let shownAt = null;  // where the picture was put last

function present(buffer, address, at, changed, area) {
  if (canvas.width !== area.width || canvas.height !== area.height) {
    canvas.width = area.width;  // and black, an opaque canvas's start
    canvas.height = area.height;
  } else if (!shownAt || shownAt.x !== at.x || shownAt.y !== at.y || shownAt.width !== at.width || shownAt.height !== at.height) {
    context.fillStyle = "#000";  // a picture of another place: black around it again
    context.fillRect(0, 0, area.width, area.height);
  }
  shownAt = at;
  const picture = new ImageData(new Uint8ClampedArray(buffer, address, at.width * at.height * 4), at.width, at.height);
  context.putImageData(picture, at.x, at.y, changed.x, changed.y, changed.width, changed.height);
  ++state.presents;
}

// The canvas's size in device pixels, so that each of the picture's pixels is
// one of the screen's. The browser's own count is exact where the box lies
// between pixels; where it disagrees with the ratio (an emulated screen) the
// ratio wins.
new ResizeObserver(([entry]) => {
  const box = entry.contentBoxSize[0];
  const scaled = { width: Math.round(box.inlineSize * devicePixelRatio), height: Math.round(box.blockSize * devicePixelRatio) };
  const device = entry.devicePixelContentBoxSize?.[0];
  const exact = device && Math.abs(device.inlineSize - scaled.width) <= 1 && Math.abs(device.blockSize - scaled.height) <= 1;
  area = exact ? { width: device.inlineSize, height: device.blockSize } : scaled;
  wake();
}).observe(canvas);

// The local time as the window names its pictures: 2026-12-31-173012.
function timeStamp(d = new Date()) {
  const two = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
}

function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  ++state.downloads;
}

function pngOf({ rgba, width, height }) {
  const picture = document.createElement("canvas");
  picture.width = width;
  picture.height = height;
  picture.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
  return new Promise((resolve, reject) => picture.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("no PNG"))), "image/png"));
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// Files stored (PNGs gain nothing from deflating again) in one ZIP archive,
// so that one download brings them all: [{ name, bytes }].
function zipOf(files, when) {
  const time = (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1);
  const date = ((when.getFullYear() - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate();
  const header = (size, fields) => {
    const view = new DataView(new ArrayBuffer(size));
    for (const [at, bytes, value] of fields) {
      if (bytes === 2) view.setUint16(at, value, true);
      else view.setUint32(at, value, true);
    }
    return view;
  };
  const parts = [], directory = [];
  let offset = 0;
  for (const { name, bytes } of files) {
    const nameBytes = new TextEncoder().encode(name), crc = crc32(bytes);
    const common = [[10, 2, time], [12, 2, date], [14, 4, crc], [18, 4, bytes.length], [22, 4, bytes.length], [26, 2, nameBytes.length]];
    parts.push(header(30, [[0, 4, 0x04034b50], [4, 2, 20], ...common]), nameBytes, bytes);
    const shifted = common.map(([at, n, value]) => [at + 2, n, value]);
    directory.push(header(46, [[0, 4, 0x02014b50], [4, 2, 20], [6, 2, 20], ...shifted, [42, 4, offset]]), nameBytes);
    offset += 30 + nameBytes.length + bytes.length;
  }
  const size = directory.reduce((sum, part) => sum + part.byteLength, 0);
  const end = header(22, [[0, 4, 0x06054b50], [8, 2, files.length], [10, 2, files.length], [12, 4, size], [16, 4, offset]]);
  return new Blob([...parts, ...directory, end], { type: "application/zip" });
}

// The mode's picture and the monitor's, as the window's F9 names them, in one download.
async function offerScreenshot(mode, monitor) {
  const when = new Date();
  const stem = `vantimor-${timeStamp(when)}`;
  const [modePng, monitorPng] = await Promise.all([pngOf(mode), pngOf(monitor)]);
  const files = [
    { name: `${stem}.png`, bytes: new Uint8Array(await modePng.arrayBuffer()) },
    { name: `${stem}-monitor.png`, bytes: new Uint8Array(await monitorPng.arrayBuffer()) },
  ];
  download(zipOf(files, when), `${stem}.zip`);
  showNotice(`saved ${stem}.zip`);
}

// What the page keeps between visits (the look, the keypad); where the
// browser keeps nothing (a private window, storage blocked) it does without.
function stored(name) {
  try { return localStorage.getItem(`vantimor-${name}`); } catch { return null; }
}
function store(name, value) {
  try { localStorage.setItem(`vantimor-${name}`, value); } catch {}
}

// The address's ?scaling=, kept as the look changes; else the last look here.
const addressLook = new URLSearchParams(location.search).get("scaling");
const storedLook = stored("look");

function showLook(name) {
  if (state.look !== null && state.look !== name) showNotice(`look: ${name} (F7: the next)`);
  state.look = name;
  store("look", name);
  lookButton.textContent = `Look: ${name}`;
  lookButton.setAttribute("aria-label", lookButton.textContent);
  const current = new URLSearchParams(location.search).get("scaling");
  if (current === name || (current === null && name === "sharp")) return;
  history.replaceState(history.state, "", addressWith({ scaling: name }));
}

// The session's trace, gzipped as it comes, in pieces: each offer ends the
// piece being written, and the file offered is the pieces unpacked, then the
// lines that end a session stopped there (none after the program's end).
const trace = { pieces: [], writer: null, piece: null };

function traceWriter() {
  if (!trace.writer) {
    const stream = new CompressionStream("gzip");
    trace.writer = stream.writable.getWriter();
    trace.piece = new Response(stream.readable).blob();
  }
  return trace.writer;
}

async function offerTrace(ending) {
  const name = `vantimor-${timeStamp()}.jsonl`;
  if (trace.writer) {
    trace.writer.close();
    trace.pieces.push(trace.piece);  // in order, though later pieces may be done first
    trace.writer = null;
  }
  const pieces = await Promise.all(trace.pieces);
  const unpacked = await Promise.all(pieces.map((p) => new Response(p.stream().pipeThrough(new DecompressionStream("gzip"))).blob()));
  download(new Blob([...unpacked, ending], { type: "application/x-ndjson" }), name);
  showNotice(`saved ${name}`);
}

const page = {
  present,
  offerScreenshot(mode, monitor) {
    offerScreenshot(mode, monitor).catch((error) => {
      console.error(`The screenshot could not be offered: ${error.message}`);
      showNotice("no screenshot saved");
    });
  },
  lookAsked: () => state.look ?? addressLook ?? storedLook ?? "",
  lookShown: showLook,
  lookRefused(word, names) {
    if (word !== addressLook) return;  // a stored word of another build: sharp, quietly
    state.lookRefused = word;
    statusLine.textContent = `?scaling=${word} names no look (${names}): the monitor is sharp.`;
    console.warn(statusLine.textContent);
    showNotice(statusLine.textContent);
  },
  offerTrace(ending) {
    offerTrace(ending).catch((error) => {
      console.error(`The trace could not be offered: ${error.message}`);
      showNotice("no trace saved");
    });
  },
  beginTrace() {
    if (trace.writer) {
      trace.piece.catch(() => {});  // given up
      trace.writer.abort().catch(() => {});
    }
    trace.pieces = [];
    trace.writer = null;
  },
  appendTrace(bytes) { traceWriter().write(bytes); },
  monitorArea: () => area,
  retraced(due) {
    typeLinkKey();
    ++state.retraces;
    state.retraceTimes.push(due);
    if (state.retraceTimes.length > keptRetraceTimes) state.retraceTimes.shift();
  },
  takeKey() {
    const key = keyQueue.shift();
    if (!key) return -1;
    ++state.keysTaken;
    return key.code | (key.scan << 8);
  },
  takeRequest: () => requests.shift() ?? 0,
  nextEvent() {
    state.waitingForKey = state.running;
    return new Promise((resolve) => {
      wakeHost = () => {
        state.waitingForKey = false;
        resolve();
      };
      if (state.running) typeLinkKey();
    });
  },
  reportError(line) { console.error(line); },
  ended(exitStatus) {
    state.running = false;
    state.exitStatus = exitStatus;
    if (holding) {
      requests.length = 0;  // a stop the program ended before taking would end nothing
      return holding();
    }
    statusLine.textContent = `The program has ended (exit status ${exitStatus}).`;
    restartButton.hidden = false;
    restartButton.focus();
    if (link.embed) offerStart("Start again", () => restartButton.click());
  },
  takeRestart() {
    const asked = restartAsked;
    if (asked) startRunning();
    restartAsked = false;
    return asked;
  },
};

function startRunning() {
  keyQueue.length = 0;
  keysTyped.length = 0;
  state.exitStatus = null;
  state.running = true;
  statusLine.textContent = "";
  canvas.focus();
}

// Keys typed and keys tapped reach the PC the same way.
function typeKey(key) {
  if (!state.running) return;
  if (keyQueue.length < maxQueuedKeys) {
    keyQueue.push(key);
    if (keysTyped.length <= maxLinkKeys) keysTyped.push(key);  // one more: too many for a link
  }
  wake();
}

// A link's keys, one at each turn of the host (at a retrace, or when the
// program waits for a key), so that the PC's buffer of 15 never overflows.
function typeLinkKey() {
  if (linkKeys.length) typeKey(linkKeys.shift());
}

function ask(request) {
  if (request === "record") {
    try {
      recorder.toggle();
    } catch (error) {  // a browser without MediaRecorder, or one that refuses the canvas
      console.warn(`cannot record: ${error.message}`);
      showNotice("cannot record in this browser");
    }
    state.recording = recorder.recording;
    return;
  }
  if (watcher) return watcher.ask(request);
  requests.push(requestCodes[request]);
  wake();
}

// Keys belong to the PC while the picture has the focus (or nothing has it);
// on a button they are the button's.
function keysGoToThePc() {
  const focused = document.activeElement;
  return !focused || focused === canvas || focused === document.body;
}

window.addEventListener("keydown", (event) => {
  const request = hostRequestFor(event);
  if (request) {
    event.preventDefault();
    if (!event.repeat) ask(request);
    return;
  }
  if (!state.running || !keysGoToThePc()) return;
  if (leavesThePicture(event)) {
    if (link.embed) return;  // to the page around
    event.preventDefault();
    fullscreenButton.focus();
    return;
  }
  const key = pcKeyFor(event);
  if (!key) return;
  // Tab and the arrows would otherwise move the focus, Space scroll the page.
  if (!browserKeepsKey(event)) event.preventDefault();
  typeKey(key);
});

// After a click on one of the page's buttons the keys go on to the PC.
function backToThePicture() {
  if (state.running) canvas.focus({ preventScroll: true });
}

for (const button of keypad.querySelectorAll("button[data-key]")) {
  const key = pcKeyFor({ key: button.dataset.key });
  button.addEventListener("click", () => {
    typeKey(key);
    backToThePicture();
  });
}

function showKeypad(shown) {
  keypad.hidden = !shown;
  keypadToggle.setAttribute("aria-pressed", String(shown));
}

// Without a keyboard (touch first) the keypad is there from the start, unless
// the address says or it was put away here before; embedded, only when it asks for it.
const touchFirst = matchMedia("(pointer: coarse)").matches && !matchMedia("(any-pointer: fine)").matches;
const storedKeypad = stored("keypad");
showKeypad(link.keypad ?? (storedKeypad ? storedKeypad === "shown" : touchFirst && !link.embed));
keypadToggle.addEventListener("click", () => {
  showKeypad(keypad.hidden);
  store("keypad", keypad.hidden ? "hidden" : "shown");
  backToThePicture();
});

restartButton.addEventListener("click", () => {
  if (state.running) return;
  restartButton.hidden = true;
  watcher?.stop();
  watcher = null;
  restartAsked = true;
  wake();
});

// In full screen a short Esc stays the PC's key where the browser lets the page
// keep it (Chromium: holding Esc leaves full screen).
function enterFullscreen() {
  player.requestFullscreen?.().then(
    () => navigator.keyboard?.lock?.(["Escape"]).catch(() => {}),
    (error) => console.warn(`No full screen: ${error.message}`));
}

function showFullscreen(on) {
  fullscreenButton.textContent = on ? "Leave full screen" : "Full screen";
  fullscreenButton.setAttribute("aria-pressed", on);
}

// Where the page may not have full screen (an iPhone, a frame without the
// right) the player fills the viewport instead.
const fullscreenReal = document.fullscreenEnabled && player.requestFullscreen;
document.addEventListener("fullscreenchange", () => showFullscreen(document.fullscreenElement === player));
fullscreenButton.addEventListener("click", () => {
  if (!fullscreenReal) showFullscreen(player.classList.toggle("filled"));
  else if (document.fullscreenElement) document.exitFullscreen();
  else enterFullscreen();
  backToThePicture();
});

// The touch guide names the buttons by the symbols that a narrow row shows.
document.getElementById("buttons-guide").textContent = `Buttons: ${[...document.querySelectorAll("#controls [data-symbol]")]
  .map((b) => `${b.dataset.symbol} ${b.getAttribute("aria-label").split(":")[0].toLowerCase()}`).join(", ")}.`;

for (const request of ["screenshot", "trace", "look", "record"]) {
  document.getElementById(request).addEventListener("click", () => {
    ask(request);
    backToThePicture();
  });
}

// The recording, named for when it began, as the window names its own.
const recordButton = document.getElementById("record");
const recorder = canvasRecorder(canvas, {
  shown(seconds) {
    const on = seconds !== null;
    recordButton.textContent = on ? `Stop ${seconds} s` : "Record";
    recordButton.setAttribute("aria-label", recordButton.textContent);
    recordButton.setAttribute("aria-pressed", String(on));
    if (on && (link.embed || seconds === 0)) showNotice(`recording ${seconds} s (F10 stops)`);
  },
  saved(blob, seconds, began) {
    const name = `vantimor-${timeStamp(began)}.webm`;
    download(blob, name);
    showNotice(`saved ${name} (${Math.round(seconds)} s)`);
  },
});

// Share: the address of a page that starts where this one is, copied, and
// shown with its embedded form for copying by hand.
const sharePanel = document.getElementById("share-panel");
document.getElementById("share").addEventListener("click", () => {
  const tooMany = keysTyped.length > maxLinkKeys;
  const keys = tooMany ? [] : keysTyped;
  const address = shareAddress(keys, state.look);
  document.getElementById("share-link").value = address;
  document.getElementById("share-embed").value = embedSnippet(shareAddress(keys, state.look, true));
  sharePanel.show();
  const more = tooMany ? ` (the look alone: more than ${maxLinkKeys} keys typed)` : "";
  navigator.clipboard.writeText(address).then(
    () => showNotice(`address copied${more}`),
    () => showNotice(`copy the address from the box${more}`));
});
for (const field of sharePanel.querySelectorAll("input")) field.addEventListener("focus", () => field.select());
sharePanel.addEventListener("close", backToThePicture);

// A trace opened by the Watch button, dropped on the monitor or named by
// ?trace= is watched by watch.mjs, loaded only then. `hold` ends the demo's
// program, its host left asleep until Start again.
const hooks = {
  page,
  hold: (w) => new Promise((resolve) => {
    holding = () => {
      holding = null;
      watcher = w;
      resolve();
    };
    if (state.exitStatus === null) ask("stop");  // running, or about to
    else holding();
  }),
};

function watchTrace(source) {
  if (source) import("./watch.mjs").then((m) => m.watchTrace(source, hooks), (error) => showNotice(String(error)));
}

const watchFile = document.getElementById("watch-file");
document.getElementById("watch").addEventListener("click", () => watchFile.click());
watchFile.addEventListener("change", () => {
  watchTrace(watchFile.files[0]);
  watchFile.value = "";
});
const monitor = document.getElementById("monitor");
monitor.addEventListener("dragover", (event) => event.preventDefault());
monitor.addEventListener("drop", (event) => {
  event.preventDefault();
  watchTrace(event.dataTransfer.files[0]);
});
watchTrace(new URLSearchParams(location.search).get("trace"));

function fail(message) {
  state.running = false;
  statusLine.textContent = `The PC stopped: ${message}`;
  console.error(message);
}

// Offline and installable: the service worker keeps the page for the next
// visit (from the start, which an embedded page puts off).
function startThePc() {
  navigator.serviceWorker?.register("service-worker.js").catch((error) => console.warn(`No offline copy: ${error.message}`));
  createVantimor({
    page,
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onRuntimeInitialized: startRunning,
    onAbort: (what) => fail(String(what)),
  }).catch((error) => fail(`the page could not start (${error})`));
}

// Embedded, the page is the monitor alone, and its PC starts (and its
// program loads) only when asked, by a click or tap on it; a double-click
// goes full screen and back.
const startButton = document.getElementById("start");
function offerStart(label, started) {
  startButton.textContent = label;
  startButton.hidden = false;
  startButton.onclick = () => {
    startButton.hidden = true;
    started();
  };
}

if (link.embed) {
  document.body.classList.add("embedded");
  canvas.addEventListener("dblclick", () => fullscreenButton.click());
  offerStart("Click to start", startThePc);
} else {
  startThePc();
}
