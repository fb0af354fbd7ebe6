// The page's keys as the PC's keyboard gives them: a character code, or code 0
// and a scan code for the keys that have no character.

const characterKeys = new Map([["Escape", 27], ["Enter", 13], ["Tab", 9], ["Backspace", 8]]);

const extendedKeys = new Map([
  ["ArrowUp", 72], ["ArrowDown", 80], ["ArrowLeft", 75], ["ArrowRight", 77],
  ["Home", 71], ["End", 79], ["PageUp", 73], ["PageDown", 81], ["Insert", 82], ["Delete", 83],
  ["F1", 59], ["F2", 60], ["F3", 61], ["F4", 62], ["F5", 63],
  ["F6", 64], ["F7", 65], ["F8", 66], ["F9", 67], ["F10", 68],
  ["F11", 133], ["F12", 134],
]);

// Keys that reach the PC but keep their meaning for the browser too:
// reload, full screen, developer tools.
const browserKeys = new Set(["F5", "F11", "F12"]);

// { code, scan } for a keydown event, or null when the PC has no such key or
// the key belongs to the browser (shortcuts with Ctrl, Alt or Meta).
export function pcKeyFor(event) {
  const altGraph = event.getModifierState?.("AltGraph") ?? false;
  if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
  const key = event.key;
  if (characterKeys.has(key)) return { code: characterKeys.get(key), scan: 0 };
  if (extendedKeys.has(key)) return { code: 0, scan: extendedKeys.get(key) };
  if (key.length === 1 && key.charCodeAt(0) <= 255) return { code: key.charCodeAt(0), scan: 0 };
  return null;
}

// Whether the browser should still act on a key that went to the PC.
export function browserKeepsKey(event) {
  return browserKeys.has(event.key);
}
