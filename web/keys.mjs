// The page's keys as the PC's keyboard gives them: a character code, or code 0
// and a scan code for the keys that have no character.

// The PC's keys without a character: [script name, browser name, code, scan].
// The build writes them from the PC's key table.
import { namedKeys } from "./pc_keys.mjs";

// By the browser's names of their key presses: [code, scan].
const pcKeys = new Map(namedKeys.filter(([, browser]) => browser).map(([, browser, code, scan]) => [browser, [code, scan]]));

// Keys that reach the PC but keep their meaning for the browser too:
// reload, full screen, developer tools.
const browserKeys = new Set(["F5", "F11", "F12"]);

// { code, scan } for a keydown event, or null when the PC has no such key or
// the key belongs to the browser (shortcuts with Ctrl, Alt or Meta).
export function pcKeyFor(event) {
  const altGraph = event.getModifierState?.("AltGraph") ?? false;
  if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
  const key = event.key;
  if (pcKeys.has(key)) {
    const [code, scan] = pcKeys.get(key);
    return { code, scan };
  }
  if (key.length === 1 && key.charCodeAt(0) <= 255) return { code: key.charCodeAt(0), scan: 0 };
  return null;
}

// Whether the browser should still act on a key that went to the PC.
export function browserKeepsKey(event) {
  return browserKeys.has(event.key);
}

// The page's own keys, which the PC never sees: F9 offers a screenshot (as the
// window's F9 saves one), F8 the session's trace, F7 the monitor's next look
// (as the window's F7), F10 starts and stops a recording (as the window's F10).
const hostKeys = new Map(Object.entries({ F10: "record", F9: "screenshot", F8: "trace", F7: "look" }));

export function hostRequestFor(event) {
  if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return null;
  return hostKeys.get(event.key) ?? null;
}

// Shift+Tab leaves the picture for the page's buttons: the PC's Tab is Tab
// alone, and it reads no Shift+Tab.
export function leavesThePicture(event) {
  return event.key === "Tab" && event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey;
}

// A key by its key script's name (`f`, `+`, `enter`, `f1`, `code:233`), or
// null. Only keys that a person can type on the page: none of the page's own
// keys, and of the other codes only those of printable characters.
export function keyNamed(name) {
  const row = namedKeys.find(([script]) => script === name);
  const code = row ? row[2] : name.length === 1 ? name.charCodeAt(0) : Number(/^code:(\d{1,3})$/.exec(name)?.[1]);
  const key = { code, scan: row ? row[3] : 0 };
  return typeable(key) ? key : null;
}

function typeable({ code, scan }) {
  if (scan === 0 && ((code >= 32 && code <= 126) || (code >= 160 && code <= 255))) return true;
  return namedKeys.some(([, browser, c, s]) => browser && !hostKeys.has(browser) && c === code && s === scan);
}

// The key script's name of a key: a comma, which separates the names of a
// list, goes by its code.
export function nameOfKey({ code, scan }) {
  const row = namedKeys.find(([, , c, s]) => c === code && s === scan);
  if (row) return row[0];
  return code > 32 && code < 127 && code !== 44 ? String.fromCharCode(code) : `code:${code}`;
}
