// Watching a trace on the page, loaded only when one is opened (page.mjs):
// the watching build of the program (vantimor-watch.js) runs the session
// again, checked call for call, and reads the trace's bytes from here as it
// needs them, a piece at a time, so that a long trace never lies in memory
// whole.
import createWatch from "./vantimor-watch.js";
import { showNotice } from "./notice.mjs";

const requestCodes = { screenshot: 1, look: 3, stop: 4, pause: 5, play: 6 };

// What the watching does, for anyone who watches the page (the browser tests do).
const state = {
  name: null,        // the trace's, as its messages name it
  watching: false,   // a session is being watched
  paused: false,
  retraces: 0,       // retraces shown of this session
  time: 0,           // its time at the last of them, seconds since its start
  outcome: null,     // { kind: "end" | "difference" | "refused", line, exitStatus, message }
};

let hooks = null;    // page.mjs's
const statusLine = document.getElementById("status");
const restartButton = document.getElementById("restart");
let module = null;
let wakeHost = null;
let timer = 0;
let pending = null;  // a trace opened, not yet taken by the program
let current = null;  // the one it reads
const requests = [];
let pauseButton = null;

function wake() {
  clearTimeout(timer);
  const resume = wakeHost;
  wakeHost = null;
  resume?.();
}

function ask(request) {
  if (!(request in requestCodes)) return;
  requests.push(requestCodes[request]);
  wake();
}

// The page's events come here while a trace is watched, or after.
const watcher = {
  wake,
  ask,
  stop() {
    endRead(current);
    ask("stop");
    state.watching = false;
    pauseButton.hidden = true;
  },
};

function endRead(trace) {
  if (!trace || trace.stopped) return;
  trace.stopped = true;
  trace.reader?.cancel().catch(() => {});
}

// A trace from a file, or from an address of this page's own site only: a
// link from anywhere may carry ?trace=, and the page must not become a way
// to read another site's files.
function traceOf(source) {
  if (typeof source !== "string") return { name: source.name, open: async () => source.stream() };
  let address;
  try {
    address = new URL(source, location.href);
  } catch {
    address = null;
  }
  if (address?.origin !== location.origin) {
    tell(`?trace= must name a trace on this page's own site, not ${source}: not watched.`);
    return null;
  }
  const name = decodeURIComponent(address.pathname.split("/").pop()) || address.pathname;
  return {
    name,
    async open() {
      // Redirects to another site are refused as well.
      const response = await fetch(address, { mode: "same-origin", credentials: "same-origin" });
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
      return response.body;
    },
  };
}

function tell(text) {
  statusLine.textContent = text;
  showNotice(text);
}

function showPaused(paused) {
  state.paused = paused;
  pauseButton.textContent = paused ? "Play" : "Pause";
  pauseButton.setAttribute("aria-pressed", String(paused));
}

function makePauseButton() {
  const button = document.createElement("button");
  button.type = "button";
  button.id = "pause";
  button.hidden = true;
  restartButton.after(button);
  button.addEventListener("click", () => {
    showPaused(!state.paused);
    ask(state.paused ? "pause" : "play");
  });
  return button;
}

const bridge = {
  traceOpened: () => (pending ? 1 : 0),
  takeTrace() {
    if (!pending) return 0;
    current = pending;
    pending = null;
    requests.length = 0;  // the last session's
    Object.assign(state, { name: current.name, watching: true, paused: false, retraces: 0, time: 0, outcome: null });
    showPaused(false);
    pauseButton.hidden = false;
    restartButton.hidden = false;  // the demo again, at any moment
    statusLine.textContent = `Watching ${current.name}…`;
    return 1;
  },
  // The next piece of the trace, at most `size` bytes; empty at its end, null
  // when it cannot be read.
  async readTrace(size) {
    const trace = current;
    try {
      trace.reader ??= (await trace.open()).getReader();
      while (!trace.piece?.length) {
        const { done, value } = await trace.reader.read();
        if (done) return new Uint8Array(0);
        trace.piece = value;
      }
    } catch (error) {
      trace.error = error.message;
      return null;
    }
    const bytes = trace.piece.subarray(0, size);
    trace.piece = trace.piece.subarray(bytes.length);
    return bytes;
  },
  takeRequest: () => requests.shift() ?? 0,
  nextEvent: () => new Promise((resolve) => { wakeHost = resolve; }),
  waitUntil(due) {
    return new Promise((resolve) => {
      wakeHost = resolve;
      if (due < Infinity) timer = setTimeout(wake, due - performance.now());
    });
  },
  watchRetraced(time) {
    ++state.retraces;
    state.time = time;
  },
  watchEnded(kind, value, message) {
    const trace = current;
    endRead(trace);
    if (trace.stopped && !state.watching) return;  // stopped by the page: nothing to tell
    state.watching = false;
    pauseButton.hidden = true;
    restartButton.hidden = false;
    if (kind === "end") {
      state.outcome = { kind, exitStatus: value };
      tell(`Watched ${trace.name} to its end: no difference (exit status ${value}).`);
      return;
    }
    const why = trace.error ? ` (${trace.error})` : "";
    state.outcome = { kind, line: value, message: message + why };
    tell(`${trace.name}${value ? `:${value}` : ""}: ${message}${why}`);
  },
  reportError: (line) => console.error(line),
};

function fail(message) {
  state.watching = false;
  tell(`Watching stopped: ${message}`);
  console.error(message);
}

// Watches the trace of `source` (a File, or an address), after any watched before.
export async function watchTrace(source, pageHooks) {
  hooks = pageHooks;
  window.vantimor.watch = state;
  pauseButton ??= makePauseButton();
  const trace = traceOf(source);
  if (!trace) return;
  if (state.watching) {
    endRead(current);
    state.watching = false;
    ask("stop");
  }
  pending = trace;
  await hooks.hold(watcher);
  module ??= createWatch({
    page: { ...hooks.page, ...bridge },
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onAbort: (what) => fail(String(what)),
  }).catch((error) => fail(`the watching could not start (${error})`));
  wake();
}
