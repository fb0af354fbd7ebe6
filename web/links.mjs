// The page's address: what a link asks for at the start (?keys=, ?keypad=,
// ?embed=, ?scaling=), and the address that brings a new page to where this
// one is: the keys typed since the program started, and the look.
import { keyNamed, nameOfKey } from "./keys.mjs";

// ?scaling= is the C++ host's to check.
const settings = new Set(["keys", "keypad", "embed", "scaling", "trace"]);
const switches = new Map([["0", false], ["1", true]]);
// Typed one at a time, a link's keys take a moment; and the address stays short.
export const maxLinkKeys = 256;

// The address's parameters as written: `+` is a key here, not a space.
function rawParameters(search) {
  return search.slice(1).split("&").filter((part) => part).map((part) => {
    const at = part.indexOf("=");
    return at < 0 ? [part, ""] : [part.slice(0, at), part.slice(at + 1)];
  });
}

function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

function keysOf(value, problems) {
  const names = value.split(",").map(decoded);
  if (names.length > maxLinkKeys) {
    problems.push(`?keys= (${names.length} keys, at most ${maxLinkKeys})`);
    return [];
  }
  const unknown = names.filter((name) => name === null || !keyNamed(name));
  if (unknown.length === 0) return names.map(keyNamed);
  problems.push(`?keys= (${unknown.map((name) => `"${name ?? "?"}"`).join(", ")}: no key typed on the page)`);
  return [];
}

// What the address asks for: { keys, keypad (null: not said), embed,
// problems (each parameter ignored, named) }.
export function readAddress(search) {
  const asked = { keys: [], keypad: null, embed: false, problems: [] };
  for (const [rawName, value] of rawParameters(search)) {
    const name = decoded(rawName);
    const on = switches.get(decoded(value));
    if (!settings.has(name)) asked.problems.push(`?${name ?? rawName}= (no such setting)`);
    else if (name === "keys") asked.keys = keysOf(value, asked.problems);
    else if (name === "scaling") continue;
    else if (on === undefined) asked.problems.push(`?${name}=${decoded(value) ?? value} (0 or 1)`);
    else asked[name] = on;
  }
  return asked;
}

// A key's name in an address: readable where the address allows it.
const inAddress = (name) => encodeURIComponent(name).replace(/%2B/g, "+").replace(/%3A/g, ":");

// The page's address with some settings changed, the others as written.
export function addressWith(changes) {
  const kept = rawParameters(location.search).filter(([name]) => !(decoded(name) in changes));
  const all = [...kept, ...Object.entries(changes).map(([name, value]) => [name, encodeURIComponent(value)])];
  return `${location.pathname}?${all.map(([name, value]) => `${name}=${value}`).join("&")}${location.hash}`;
}

// The address of a page that starts as this one is now: the same keys typed
// (the program's settings and its mode follow from them alone) and the look.
export function shareAddress(keys, look, embed = false) {
  const parts = [];
  if (keys.length > 0) parts.push(`keys=${keys.map((key) => inAddress(nameOfKey(key))).join(",")}`);
  parts.push(`scaling=${look}`);
  if (embed) parts.push("embed=1");
  return `${location.origin}${location.pathname}?${parts.join("&")}`;
}

// The snippet that embeds the page at `address` in another.
export function embedSnippet(address) {
  return `<iframe src="${address.replace(/&/g, "&amp;")}" width="640" height="480" allow="fullscreen" title="vantimor"></iframe>`;
}
