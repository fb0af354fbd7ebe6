// The page around the emulated PC: its canvas is the monitor, its keyboard
// events the PC's keys. The C++ host (web_host.cpp) calls the `page` bridge.
import createVantimor from "./vantimor.js";
import { browserKeepsKey, pcKeyFor } from "./keys.mjs";

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const monitor = document.getElementById("monitor");
const statusLine = document.getElementById("status");
const restartButton = document.getElementById("restart");
const fullscreenButton = document.getElementById("fullscreen");

// What the page is doing, for anyone who watches it (the browser test does).
const state = {
  running: false,        // a program runs and takes keys
  waitingForKey: false,  // it waits for a key
  exitStatus: null,      // how the last run ended
  keysTaken: 0,          // keys the PC has taken from the page
  retraces: 0,
  retraceTimes: [],      // performance.now() of the last ones
  presents: 0,           // pictures put on the canvas
};
window.vantimor = state;

const keptRetraceTimes = 64;
const maxQueuedKeys = 64;  // the PC takes them at its next wait; it keeps 15
const keyQueue = [];
let wakeOnKey = null;
let wakeOnRestart = null;
let picture = null;

function showPicture(rgb, width, height) {
  if (canvas.width !== width || canvas.height !== height || !picture) {
    canvas.width = width;
    canvas.height = height;
    picture = context.createImageData(width, height);
  }
  const rgba = picture.data;
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    rgba[j] = rgb[i];
    rgba[j + 1] = rgb[i + 1];
    rgba[j + 2] = rgb[i + 2];
    rgba[j + 3] = 255;
  }
  context.putImageData(picture, 0, 0);
  ++state.presents;
}

const page = {
  present: showPicture,
  retraced() {
    ++state.retraces;
    state.retraceTimes.push(performance.now());
    if (state.retraceTimes.length > keptRetraceTimes) state.retraceTimes.shift();
  },
  takeKey() {
    const key = keyQueue.shift();
    if (!key) return -1;
    ++state.keysTaken;
    return key.code | (key.scan << 8);
  },
  nextKeyEvent() {
    state.waitingForKey = true;
    return new Promise((resolve) => {
      wakeOnKey = () => {
        state.waitingForKey = false;
        resolve();
      };
    });
  },
  reportError(line) { console.error(line); },
  ended(exitStatus) {
    state.running = false;
    state.exitStatus = exitStatus;
    statusLine.textContent = `The program has ended (exit status ${exitStatus}).`;
    restartButton.hidden = false;
    restartButton.focus();
  },
  restartRequested() {
    return new Promise((resolve) => { wakeOnRestart = resolve; });
  },
};

function startRunning() {
  keyQueue.length = 0;
  state.exitStatus = null;
  state.running = true;
  statusLine.textContent = "";
  canvas.focus();
}

window.addEventListener("keydown", (event) => {
  if (!state.running) return;
  const key = pcKeyFor(event);
  if (!key) return;
  // Tab and the arrows would otherwise move the focus, Space scroll the page.
  if (!browserKeepsKey(event)) event.preventDefault();
  if (keyQueue.length < maxQueuedKeys) keyQueue.push(key);
  if (wakeOnKey) {
    const wake = wakeOnKey;
    wakeOnKey = null;
    wake();
  }
});

restartButton.addEventListener("click", () => {
  if (!wakeOnRestart) return;
  restartButton.hidden = true;
  restartButton.blur();
  startRunning();
  const restart = wakeOnRestart;
  wakeOnRestart = null;
  restart();
});

// In full screen a short Esc stays the PC's key where the browser lets the page
// keep it (Chromium: holding Esc leaves full screen).
function enterFullscreen() {
  monitor.requestFullscreen?.().then(
    () => navigator.keyboard?.lock?.(["Escape"]).catch(() => {}),
    (error) => console.warn(`No full screen: ${error.message}`));
}

fullscreenButton.addEventListener("click", () => {
  fullscreenButton.blur();
  if (document.fullscreenElement) document.exitFullscreen();
  else enterFullscreen();
  canvas.focus();
});

function fail(message) {
  state.running = false;
  statusLine.textContent = `The PC stopped: ${message}`;
  console.error(message);
}

createVantimor({
  page,
  print: (line) => console.log(line),
  printErr: (line) => console.error(line),
  onRuntimeInitialized: startRunning,
  onAbort: (what) => fail(String(what)),
}).catch((error) => fail(`the page could not start (${error})`));
