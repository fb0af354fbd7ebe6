// Writes a JavaScript module without its comments and indentation, for the
// page's weight: what lies between two of acorn's tokens (spaces, comments)
// becomes one newline where it held one (so that no statement runs into the
// next), else one space. Strings, templates and regular expressions are
// tokens and stay as they are.
//   node compact.cjs IN OUT
"use strict";
const fs = require("node:fs");
const acorn = require("acorn");

const tokensOf = (source) => [...acorn.tokenizer(source, { ecmaVersion: "latest", sourceType: "module" })];

function compact(source) {
  let out = "";
  let at = 0;
  for (const token of tokensOf(source)) {
    const between = source.slice(at, token.start);
    if (between) out += /[\n\r\u2028\u2029]/.test(between) ? "\n" : " ";
    out += source.slice(token.start, token.end);
    at = token.end;
  }
  out = `${out.replace(/^\n/, "")}\n`;
  // The same tokens, read again: nothing ran together.
  const texts = (text) => tokensOf(text).map((t) => `${t.type.label} ${text.slice(t.start, t.end)}`);
  const [before, after] = [texts(source), texts(out)];
  if (before.length !== after.length || before.some((t, i) => t !== after[i])) {
    throw new Error("compacting changed the module's tokens");
  }
  acorn.parse(out, { ecmaVersion: "latest", sourceType: "module" });
  return out;
}

if (require.main === module) {
  if (process.argv.length !== 4 || process.argv[2] === "--help") {
    console.error("usage: node compact.cjs IN OUT  (a JavaScript module without its comments and indentation)");
    process.exit(process.argv[2] === "--help" ? 0 : 2);
  }
  const [input, output] = process.argv.slice(2);
  fs.writeFileSync(output, compact(fs.readFileSync(input, "utf8")));
}

module.exports = { compact };
