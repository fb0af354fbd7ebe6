// A small static file server for the built page, on the loopback interface only.
//   node web/serve.mjs DIR [PORT]    serves DIR and prints its URL (PORT 0: any free port)
// It answers only the page's kinds of file (by their extensions below), never a
// hidden one, only where the file really is inside DIR once every link on the
// way is followed, and only to a request of HTTP/1.0 or later. Text and code go
// compressed (Brotli, else gzip) to a client that accepts it. Usage errors exit
// with status 2, a port that cannot be had with 1. The browser test imports
// serveDirectory.
import http from "node:http";
import { readFile, realpath, stat } from "node:fs/promises";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { promisify } from "node:util";
import zlib from "node:zlib";

const contentTypes = new Map([
  [".html", "text/html; charset=utf-8"],
  [".css", "text/css; charset=utf-8"],
  [".js", "text/javascript; charset=utf-8"],
  [".mjs", "text/javascript; charset=utf-8"],
  [".wasm", "application/wasm"],
  [".png", "image/png"],
  [".svg", "image/svg+xml"],
  [".ico", "image/x-icon"],
  [".webp", "image/webp"],
  [".webm", "video/webm"],
  [".json", "application/json"],
  [".jsonl", "application/x-ndjson"],  // traces, for the page's ?trace=
  [".webmanifest", "application/manifest+json"],
]);

// The kinds worth compressing (PNG and WebP are compressed already), and the
// encodings in the order they are preferred.
const compressible = new Set([".html", ".css", ".js", ".mjs", ".wasm", ".svg", ".ico", ".json", ".jsonl", ".webmanifest"]);
const encoders = [
  ["br", promisify(zlib.brotliCompress)],
  ["gzip", (body) => promisify(zlib.gzip)(body, { level: 9 })],
];

// The encodings an Accept-Encoding header allows (those with a weight above 0).
function accepted(header = "") {
  const names = new Set();
  for (const part of header.split(",")) {
    const [name, ...parameters] = part.split(";").map((text) => text.trim().toLowerCase());
    const weight = parameters.find((p) => p.startsWith("q="));
    if (name && !(weight && Number(weight.slice(2)) <= 0)) names.add(name);
  }
  return names;
}

const inside = (root, file) => file.startsWith(root + path.sep);

// The file a URL names, where it really is, or null: outside the folder (as
// written or through a link), hidden, or of a kind that the page has not.
async function fileFor(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, "http://localhost").pathname);
  } catch {
    return null;
  }
  if (name.endsWith("/")) name += "index.html";
  const file = path.resolve(root, `.${name}`);
  if (!inside(root, file) || !contentTypes.has(path.extname(file))) return null;
  if (path.relative(root, file).split(path.sep).some((part) => part.startsWith("."))) return null;
  const real = await realpath(file).catch(() => null);
  return real && inside(root, real) && contentTypes.has(path.extname(real)) ? real : null;
}

// The body to send and its encoding, compressed once for each version of a file.
async function encoded(cache, file, body, modified, request) {
  if (!compressible.has(path.extname(file))) return { body };
  const allowed = accepted(request.headers["accept-encoding"]);
  const chosen = encoders.find(([name]) => allowed.has(name));
  if (!chosen) return { body };
  const [name, encode] = chosen;
  const key = `${name} ${file}`;
  const kept = cache.get(key);
  if (kept?.modified === modified) return { body: kept.body, encoding: name };
  const compressed = await encode(body);
  cache.set(key, { modified, body: compressed });
  return { body: compressed, encoding: name };
}

async function answer(root, cache, request, response) {
  // A request line without a version (HTTP/0.9) is no request of a browser's.
  if (request.httpVersionMajor < 1) {
    response.writeHead(400, { "Content-Type": "text/plain", Connection: "close" }).end("Bad request\n");
    return;
  }
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { Allow: "GET, HEAD" }).end();
    return;
  }
  const file = await fileFor(root, request.url);
  try {
    const about = file && (await stat(file));
    if (!about || !about.isFile()) throw new Error("not a file");
    const { body, encoding } = await encoded(cache, file, await readFile(file), `${about.mtimeMs} ${about.size}`, request);
    response.writeHead(200, {
      "Content-Type": contentTypes.get(path.extname(file)) ?? "application/octet-stream",
      "Content-Length": body.length,
      "Cache-Control": "no-store",
      ...(compressible.has(path.extname(file)) && { Vary: "Accept-Encoding" }),
      ...(encoding && { "Content-Encoding": encoding }),
    });
    response.end(request.method === "HEAD" ? undefined : body);
  } catch {
    response.writeHead(404, { "Content-Type": "text/plain" }).end("Not found\n");
  }
}

// Serves `dir` on 127.0.0.1; resolves to { server, url } once it listens.
export async function serveDirectory(dir, port = 0) {
  const root = await realpath(path.resolve(dir));
  const cache = new Map();
  const server = http.createServer((request, response) => {
    answer(root, cache, request, response).catch(() => response.destroy());
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", reject);
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

const usage = `usage: node serve.mjs DIR [PORT]
Serves the folder DIR on 127.0.0.1 at PORT (default 8000; 0: any free port) and prints its URL.`;

async function main(args) {
  if (args.includes("-h") || args.includes("--help")) {
    console.log(usage);
    return 0;
  }
  const [dir, portText = "8000"] = args;
  if (!dir || args.length > 2) {
    console.error(usage);
    return 2;
  }
  const port = /^[0-9]{1,5}$/.test(portText) ? Number(portText) : NaN;
  if (!(port <= 65535)) {
    console.error(`serve.mjs: the port must be a number from 0 to 65535, not '${portText}'`);
    return 2;
  }
  if (!(await stat(dir).catch(() => null))?.isDirectory()) {
    console.error(`serve.mjs: '${dir}' is not a folder`);
    return 2;
  }
  try {
    const { url } = await serveDirectory(dir, port);
    console.log(`vantimor is served at ${url} (Ctrl+C stops)`);
    return null;  // serving until stopped
  } catch (error) {
    const why = error.code === "EADDRINUSE" ? "the port is in use" : error.message;
    console.error(`serve.mjs: cannot serve on 127.0.0.1:${port}: ${why}`);
    return 1;
  }
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const status = await main(process.argv.slice(2));
  if (status !== null) process.exit(status);
}
