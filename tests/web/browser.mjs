// What the browser tests and the web benchmark share: a static server for the built site, headless
// Chromium through puppeteer-core, and touches as a finger makes them (CDP touch events, no mouse).
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { execFileSync } from "node:child_process";
import puppeteer from "puppeteer-core";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png",
  ".pack": "application/octet-stream", ".svg": "image/svg+xml",
};

// Serves dir on 127.0.0.1 (a free port); gzip where the browser asks for it, as a production server would.
// `sent` counts the bytes that went out.
export async function serve(dir) {
  const stats = { sent: 0, requests: [] };
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.join(dir, path.normalize(rel).replace(/^(\.\.[/\\])+/, ""));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" };
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      body = zlib.gzipSync(body, { level: 6 });
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    stats.sent += body.length;
    stats.requests.push(rel);
    res.writeHead(200, headers);
    res.end(body);
  });
  const sockets = new Set();
  server.on("connection", (s) => { sockets.add(s); s.on("close", () => sockets.delete(s)); });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stats,
    close: () => new Promise((ok) => { for (const s of sockets) s.destroy(); server.close(ok); }),
  };
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

export async function launch() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required",
    "--mute-audio"];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args,
    userDataDir: fs.mkdtempSync("/tmp/brumelka-chromium-") });
}

export async function open(browser, url, { width = 1280, height = 800, density = 1 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: density, hasTouch: true, isMobile: true });
  const cdp = await page.createCDPSession();
  // (CDP's touches are not cancelable, and SDL asks to cancel each: Chromium says so every time.)
  page.on("console", (m) => {
    if (m.type() === "error" && !/^Ignored attempt to cancel/.test(m.text())) console.log("  page: " + m.text());
  });
  await page.goto(url);
  await page.waitForFunction(() => window.brumelka && window.brumelka.ready() && window.brumelka.dump(), { timeout: 60000 });
  return { page, cdp };
}

export const dump = (page) => page.evaluate(() => window.brumelka.dump());

export async function waitFor(page, test, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const d = await dump(page);
    if (test(d)) return d;
    if (Date.now() > end) throw new Error("timed out waiting for " + what + " (scene " + d.scene + ")");
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

export function find(d, name, k = 0) {
  const all = d.objects.filter((o) => o.activeInHierarchy && (o.name === name || o.path === name));
  if (!all[k]) throw new Error("no active object named " + name);
  return all[k];
}

export function centre(o) {
  const [x, y, w, h] = o.screen;
  return { x: x + w / 2, y: y + h / 2 };
}

export async function touch(cdp, type, p) {
  await cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: type === "touchEnd" ? [] : [{ x: p.x, y: p.y, id: 1, radiusX: 8, radiusY: 8, force: 1 }],
  });
}

export async function tapAt(cdp, p) {
  await touch(cdp, "touchStart", p);
  await new Promise((ok) => setTimeout(ok, 60));
  await touch(cdp, "touchEnd", p);
}

// A tap on the named object once the screen has settled (a new screen ignores touches for 0.3 s).
export async function tap(page, cdp, name, k = 0) {
  await new Promise((ok) => setTimeout(ok, 400));
  const d = await dump(page);
  await tapAt(cdp, centre(find(d, name, k)));
}

export async function drag(cdp, from, to, steps = 12) {
  await touch(cdp, "touchStart", from);
  // A finger rests a moment on what it picks up.
  await new Promise((ok) => setTimeout(ok, 120));
  for (let i = 1; i <= steps; i++) {
    await new Promise((ok) => setTimeout(ok, 30));
    await touch(cdp, "touchMove", { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps });
  }
  await new Promise((ok) => setTimeout(ok, 60));
  await touch(cdp, "touchEnd", to);
}
