// web/compact.cjs: comments and indentation go, nothing else changes.
//   NODE_PATH=/usr/share/nodejs node --test compact_test.mjs
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import path from "node:path";
import { describe, it } from "node:test";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const tool = path.join(here, "../../web/compact.cjs");
const { compact } = createRequire(import.meta.url)(tool);

describe("compact", () => {
  const cases = [
    ["comments and indentation", "// a\nfunction f() {\n  /* b */ return 1; // c\n}\n", "function f() {\nreturn 1;\n}\n"],
    ["a string with comment marks", 'const s = "x // y /* z */";\n', 'const s = "x // y /* z */";\n'],
    ["a regular expression with comment marks", "const r = /\\/\\*x\\/\\//g; // r\n", "const r = /\\/\\*x\\/\\//g;\n"],
    ["a template: its text kept, a comment in its expression gone",
      "const t = `a // b\n\n    c ${d /* e */ + 1} f`;\n", "const t = `a // b\n\n    c ${d + 1} f`;\n"],
    ["a newline in a comment still ends the statement", "x\n/* c\n */++y\n", "x\n++y\n"],
    ["a return before a comment's newline", "function g() { return /* c\n */ 1 }\n", "function g() { return\n1 }\n"],
    ["tokens that must not run together", "a = b - -c; d = e + +f;\n", "a = b - -c; d = e + +f;\n"],
  ];
  for (const [what, source, expected] of cases) {
    it(what, () => assert.equal(compact(source), expected));
  }

  it("refuses a module that does not parse", () => {
    assert.throws(() => compact("let = ;\n"));
  });

  it("has --help, and refuses other usage with status 2", () => {
    const run = (...args) => spawnSync(process.execPath, [tool, ...args], { encoding: "utf8" });
    assert.equal(run("--help").status, 0);
    const wrong = run("only-one");
    assert.equal(wrong.status, 2);
    assert.match(wrong.stderr, /usage: node compact\.cjs IN OUT/);
  });
});
