// The web build's figures, in headless Chromium with the CPU slowed 4x and a throttled network, as a tablet
// on a home connection would see them: the start screen's first frame after navigation and the bytes
// (compressed) that came before it, a chosen phoneme's first game on a warm cache, and the page's CPU on a
// still screen beside an empty page's. Prints the figures; asserts no timing.
// Usage: node bench/web.mjs SITE_DIR [--quick]
import path from "node:path";
import { serve, launch, dump, waitFor, tap } from "../tests/web/browser.mjs";

const site = path.resolve(process.argv[2] || "build-web");
const quick = process.argv.includes("--quick");
const runs = quick ? 1 : 5, still = quick ? 2000 : 5000;
// 30 Mbit/s down, 10 up, 40 ms round trip: a home Wi-Fi or a good 4G cell.
const NETWORK = { offline: false, latency: 40, downloadThroughput: 30e6 / 8, uploadThroughput: 10e6 / 8 };
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function slowed(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", NETWORK);
  let bytes = 0, firstFrame = null;
  cdp.on("Network.loadingFinished", (e) => { if (firstFrame === null) bytes += e.encodedDataLength; });
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.brumelkaFirstFrame !== undefined, { timeout: 120000, polling: 20 });
  const ms = await page.evaluate(() => window.brumelkaFirstFrame);
  firstFrame = Date.now() - t0;
  return { page, cdp, ms, bytes };
}

// The page's main-thread busy time over ms, in percent of one core.
async function cpu(cdp, ms) {
  await cdp.send("Performance.enable");
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const a = await busy();
  await sleep(ms);
  return (100 * (await busy() - a)) / (ms / 1000);
}

const server = await serve(site);
const browser = await launch();
try {
  const starts = [], sizes = [], games = [], idles = [], floors = [];
  for (let i = 0; i < runs; i++) {
    // A first visit: a browser context of its own, with nothing kept.
    const context = await browser.createBrowserContext();
    const first = await slowed(context, server.url);
    starts.push(first.ms);
    sizes.push(first.bytes);
    // The service worker keeps the game; the next visit starts from it.
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    await sleep(500);
    await first.page.close();
    const warm = await slowed(context, server.url);
    const { page, cdp } = warm;
    await waitFor(page, (d) => d.scene === 0, "the start screen");
    await tap(page, cdp, "btnAppStart");
    await waitFor(page, (d) => d.scene === 1, "the main menu");
    await sleep(1000);
    idles.push(await cpu(cdp, still));
    await tap(page, cdp, "btnGloska3");
    await waitFor(page, (d) => d.scene === 2, "the phoneme menu");
    await sleep(400);
    const t = Date.now();
    await tap(page, cdp, "btnGameMemo");
    await waitFor(page, (d) => d.scene === 3 && d.sounds.length > 0, "the memory game", 60000);
    games.push(Date.now() - t - 400);
    await context.close();
    const empty = await browser.newPage();
    const ecdp = await empty.createCDPSession();
    await ecdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await empty.setContent("<!doctype html><canvas width=1280 height=800></canvas>");
    await sleep(500);
    floors.push(await cpu(ecdp, still));
    await empty.close();
  }
  const line = (name, v, unit, goal) => console.log(`web ${name.padEnd(34)} ${v.toFixed(unit === "MB" ? 2 : 1).padStart(8)} ${unit}   (goal ${goal})`);
  console.log(`web build, headless Chromium, CPU 4x slower, 30/10 Mbit/s, 40 ms; medians of ${runs}`);
  line("start screen after navigation", median(starts), "ms", "at most 3000 ms");
  line("transferred before it (compressed)", median(sizes) / 1e6, "MB", "at most 6 MB");
  line("first game of a phoneme, warm cache", median(games), "ms", "at most 2000 ms");
  line("CPU on a still screen", median(idles), "%", `near an empty page's ${median(floors).toFixed(1)} %`);
} finally {
  await browser.close();
  await server.close();
}
