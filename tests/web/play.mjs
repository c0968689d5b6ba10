// The web build played in headless Chromium by touch, as a child would: from the start screen to every
// game's first board, one memory pair found, one phrases piece dragged onto its spot, the sound log showing
// the click and the games' clips, each screen compared with the desktop build's at the same size, and a
// reload with the network off that still reaches a game.
// With ENDPOINT_BINARY set (the messages endpoint), the news come from a local one through the browser's
// fetch, allowed by its CORS setting.
// A phone at 800 x 480 (twice the density) plays the phrases game too.
// Usage: node tests/web/play.mjs SITE_DIR DESKTOP_BINARY CONTENT_DIR [SHOTS_DIR]
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync, spawn } from "node:child_process";
import { serve, launch, open, dump, waitFor, find, centre, tap, tapAt, touch, drag } from "./browser.mjs";

const [site, desktop, content, shotsArg] = process.argv.slice(2);
if (!site || !desktop || !content) {
  console.error("usage: node tests/web/play.mjs SITE_DIR DESKTOP_BINARY CONTENT_DIR [SHOTS_DIR]");
  process.exit(2);
}
const shots = shotsArg || fs.mkdtempSync(path.join(os.tmpdir(), "brumelka-web-"));
fs.mkdirSync(shots, { recursive: true });
const W = 1280, H = 800;
// [button, key] of every game, read from the game's own table of games (each row's .key and .menuButton).
function gamesOfTable() {
  const header = fs.readFileSync(new URL("../../src/game/ContentRecords/Games.h", import.meta.url), "utf8");
  const field = (name) => [...header.matchAll(new RegExp(`\\.${name} = "([^"]*)"`, "g"))].map((m) => m[1]);
  const keys = field("key"), buttons = field("menuButton");
  assert.ok(keys.length > 0 && keys.length === buttons.length, "the table of games is read");
  return keys.map((key, i) => [buttons[i], key]);
}
const GAMES = gamesOfTable();
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The desktop build's screenshot of the same screen: the headless driver with the same steps.
function desktopShot(steps, file) {
  const script = path.join(shots, path.basename(file, ".png") + ".txt");
  fs.writeFileSync(script, ["frames 2", ...steps, "seconds 2.5", `screenshot ${file}`, "quit", ""].join("\n"));
  execFileSync(desktop, ["--headless", "--script", script, "--content", content, "--size", `${W}x${H}`],
    { stdio: "inherit" });
}

// The share of pixels that differ by more than a little, compared in the page (it decodes PNG); pixels inside
// the rectangles of `masked` ([x, y, w, h], CSS pixels) are left out.
async function difference(page, a, b, masked = []) {
  const urls = [a, b].map((f) => "data:image/png;base64," + fs.readFileSync(f).toString("base64"));
  return page.evaluate(async ([ua, ub, masked]) => {
    const load = async (u) => { const i = new Image(); i.src = u; await i.decode(); return i; };
    const [ia, ib] = [await load(ua), await load(ub)];
    if (ia.width !== ib.width || ia.height !== ib.height) return 1;
    const px = (img) => {
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const [pa, pb] = [px(ia), px(ib)];
    let off = 0, counted = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const x = (i / 4) % ia.width, y = Math.floor(i / 4 / ia.width);
      if (masked.some(([mx, my, mw, mh]) => x >= mx && x < mx + mw && y >= my && y < my + mh)) continue;
      counted++;
      const d = Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]);
      if (d > 48) off++;
    }
    return counted ? off / counted : 0;
  }, [...urls, masked]);
}

const compared = [];
// Screens whose board comes at random (the sentences come in a random order, and the two builds' random
// generators differ): what the board shows is left out of the comparison, the rest of the screen is not.
const RANDOM_PARTS = { zdania: ["imgTxt", "tiles"] };

async function compare(page, name, steps, limit = 0.1) {
  await sleep(2500);
  const web = path.join(shots, `web-${name}.png`);
  const desk = path.join(shots, `desktop-${name}.png`);
  await page.screenshot({ path: web });
  desktopShot(steps, desk);
  const d = await dump(page);
  const masked = (RANDOM_PARTS[name] || []).map((n) => find(d, n).screen);
  const diff = await difference(page, web, desk, masked);
  compared.push(`${name} ${(diff * 100).toFixed(2)} %`);
  assert.ok(diff <= limit, `${name}: ${(diff * 100).toFixed(1)} % of the pixels differ from the desktop build's`);
}

const server = await serve(path.resolve(site));
const browser = await launch();
let endpoint = null;
try {
  if (process.env.ENDPOINT_BINARY) {
    // The news first, from a local endpoint that allows this page's origin.
    const bin = process.env.ENDPOINT_BINARY;
    const db = path.join(shots, "messages.db");
    fs.rmSync(db, { force: true });
    execFileSync(bin, ["add", "--db", db, "--app", "Brumelka", "--title", "Nowe ćwiczenia", "--text",
      "Głoska Ś ma nowe zdania.", "--link", "https://example.org/", "--label", "Więcej"]);
    const origin = server.url.replace(/\/$/, "");
    endpoint = spawn(bin, ["serve", "--db", db, "--http", "--port", "0", "--host", "127.0.0.1", "--allow-origin", origin],
      { stdio: ["ignore", "ignore", "pipe"] });
    const url = await new Promise((ok, fail) => {
      let text = "";
      endpoint.stderr.on("data", (b) => {
        text += b;
        const m = /listening on (\S+)/.exec(text);
        if (m) ok(m[1]);
      });
      endpoint.on("exit", () => fail(new Error("the endpoint ended: " + text)));
    });
    const news = await open(browser, server.url + "?endpoint=" + encodeURIComponent(url));
    const shown = await waitFor(news.page, (x) => x.objects.some((o) => o.activeInHierarchy && o.text &&
      o.text.text.includes("Głoska Ś ma nowe zdania.")), "the news panel");
    assert.deepEqual(shown.faults, [], "no fault with the news");
    await news.page.close();
  }

  let { page, cdp } = await open(browser, server.url);
  let d = await dump(page);
  assert.equal(d.scene, 0, "the start screen comes first");
  assert.ok(!d.objects.some((o) => o.name === "btnCloseApp" && o.activeInHierarchy), "a web page shows no quit button");
  await compare(page, "start", [], 0.15);

  await tap(page, cdp, "btnAppStart");
  d = await waitFor(page, (x) => x.scene === 1, "the main menu");
  assert.ok(d.sounds.some((s) => s.clip === "snd/click.ogg"), "the start button clicks");
  await compare(page, "main-menu", ["tap btnAppStart"]);

  await tap(page, cdp, "btnGloska0");
  await waitFor(page, (x) => x.scene === 2, "the phoneme menu");
  await compare(page, "phoneme-menu", ["tap btnAppStart", "tap btnGloska0"]);

  for (const [button, game] of GAMES) {
    await tap(page, cdp, button);
    d = await waitFor(page, (x) => x.scene > 2, `the ${game} game`, 40000);
    d = await waitFor(page, (x) => x.sounds.some((s) => s.clip === `snd/games/${game}_nazwa.ogg`),
      `the ${game} game's name`);
    assert.deepEqual(d.faults, [], `no fault in the ${game} game`);
    if (game !== "zwroty") await compare(page, game, ["tap btnAppStart", "tap btnGloska0", `tap ${button}`]);
    if (game === "memo") {
      // One pair, found as a child would: turn tiles over and remember what they showed.
      const seen = new Map();
      let found = false;
      const tiles = () => dump(page).then((x) => x.objects.filter((o) => o.name === "btnPrefab" && o.activeInHierarchy));
      const n = (await tiles()).length;
      assert.ok(n >= 8, "the first memory board has its tiles");
      const faceOf = async (i) => {
        await sleep(700);
        return (await tiles())[i].image.sprite;
      };
      const pairsFound = async () => {
        const all = await tiles();
        return all.filter((t) => t.image.sprite !== "ui/tile_back.png").length;
      };
      for (let i = 0; i < n && !found; i++) {
        if ([...seen.values()].includes(i)) continue;
        await tapAt(cdp, centre((await tiles())[i]));
        const a = await faceOf(i);
        let j = seen.has(a) ? seen.get(a) : -1;
        if (j < 0) {
          seen.set(a, i);
          j = i + 1;
          await tapAt(cdp, centre((await tiles())[j]));
          const b = await faceOf(j);
          if (b === a) found = true;
          else if (!seen.has(b)) seen.set(b, j);
          else {
            await sleep(1300);
            const k = seen.get(b);
            await tapAt(cdp, centre((await tiles())[j]));
            await faceOf(j);
            await tapAt(cdp, centre((await tiles())[k]));
            await faceOf(k);
            found = true;
          }
          if (!found) { await sleep(1300); i = j; }
        } else {
          await tapAt(cdp, centre((await tiles())[j]));
          await faceOf(j);
          found = true;
        }
      }
      await sleep(300);
      d = await dump(page);
      assert.ok(d.sounds.some((s) => s.clip === "snd/match.ogg"), "a pair found plays the match sound");
      assert.ok((await pairsFound()) >= 2, "the pair stays face up");
    }
    if (game === "zwroty") {
      d = await dump(page);
      // After the board has popped in and the task has been said, as a child would start.
      await sleep(2000);
      d = await dump(page);
      const piece = find(d, "piece1"), spot = find(d, "spot1");
      await drag(cdp, centre(piece), centre(spot));
      await sleep(500);
      d = await dump(page);
      const placed = find(d, "piece1");
      const s = find(d, "spot1");
      assert.ok(Math.hypot(placed.position[0] - s.position[0], placed.position[1] - s.position[1]) < 50,
        "the first answer dragged by a finger stays on the first spot");
    }
    await tap(page, cdp, "btnGloskaMainMenu");
    await waitFor(page, (x) => x.scene === 2, "the phoneme menu again");
  }

  // A phone in landscape, at twice the density: a game reached and a piece dragged by a finger there too.
  {
    const phone = await open(browser, server.url, { width: 800, height: 480, density: 2 });
    const p = phone.page, c = phone.cdp;
    await tap(p, c, "btnAppStart");
    await waitFor(p, (x) => x.scene === 1, "the main menu on a phone");
    await tap(p, c, "btnGloska0");
    await waitFor(p, (x) => x.scene === 2, "the phoneme menu on a phone");
    await tap(p, c, "btnGameZwroty");
    await waitFor(p, (x) => x.scene > 2, "the phrases game on a phone");
    await sleep(2500);
    const before = await dump(p);
    await drag(c, centre(find(before, "piece1")), centre(find(before, "spot1")));
    await sleep(500);
    const after = await dump(p);
    const piece = find(after, "piece1"), spot = find(after, "spot1");
    assert.ok(Math.hypot(piece.position[0] - spot.position[0], piece.position[1] - spot.position[1]) < 50,
      "on a phone the first answer dragged by a finger stays on the first spot");
    assert.deepEqual(await p.evaluate(() => [canvas.width, canvas.height]), [1600, 960], "every pixel of the phone is drawn");
    await p.close();
  }

  // The adult's settings are kept in the browser's storage: written now, read by the next start.
  await page.evaluate(() => new Promise((done, fail) => {
    const FS = Module.FS, dir = "/home/web_user/brumelka/config";
    FS.mkdirTree(dir);
    FS.writeFile(dir + "/settings.json", JSON.stringify({ gloski: ["Ś", "SZ"] }));
    // And one recording of her own, which the corner exports and imports below.
    const voice = "/home/web_user/brumelka/data/voice/snd";
    FS.mkdirTree(voice);
    FS.writeFile(voice + "/click.ogg", FS.readFile("/content/snd/click.ogg"));
    FS.syncfs(false, (e) => (e ? fail(e) : done()));
  }));

  // Offline: the server goes away; the kept copy starts and reaches a game of the phoneme played.
  await waitFor(page, () => true, "");
  await page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(500);
  await server.close();
  await page.reload();
  await page.waitForFunction(() => window.brumelka && window.brumelka.ready() && window.brumelka.dump(), { timeout: 30000 });
  await tap(page, cdp, "btnAppStart");
  d = await waitFor(page, (x) => x.scene === 1, "the main menu offline");
  assert.deepEqual(d.objects.filter((o) => /^btnGloska\d+$/.test(o.name) && o.activeInHierarchy).map((o) => o.name),
    ["btnGloska0", "btnGloska8"], "the phonemes chosen before the reload are the ones shown");
  await tap(page, cdp, "btnGloska0");
  await waitFor(page, (x) => x.scene === 2, "the phoneme menu offline");
  await tap(page, cdp, "btnGameSlowa");
  d = await waitFor(page, (x) => x.scene > 2, "a game offline");
  assert.deepEqual(d.faults, [], "no fault offline");

  // The adult's corner by touch: the gate held 3 s, its sum answered; her recordings exported as a download
  // and imported back through the file picker.
  {
    await page.reload();
    await page.waitForFunction(() => window.brumelka && window.brumelka.ready() && window.brumelka.dump(), { timeout: 30000 });
    await sleep(500);
    const gate = centre(find(await dump(page), "btnKacik"));
    await touch(cdp, "touchStart", gate);
    await sleep(3300);
    await touch(cdp, "touchEnd", gate);
    d = await waitFor(page, (x) => find(x, "panelGate").activeInHierarchy, "the gate's question");
    const [a, b] = find(d, "txtGateQuestion").text.text.match(/\d+/g).map(Number);
    for (const digit of String(a + b)) await tap(page, cdp, "btnGateKey" + digit);
    await waitFor(page, (x) => x.scene === 8, "the adult's corner");
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "brumelka-download-"));
    const browserCdp = await browser.target().createCDPSession();
    await browserCdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await tap(page, cdp, "btnExport");
    const exported = path.join(downloads, "brumelka-nagrania.glos");
    for (let i = 0; i < 100 && !fs.existsSync(exported); i++) await sleep(100);
    const bytes = fs.readFileSync(exported);
    assert.ok(bytes.subarray(0, 30).toString("latin1").startsWith("BRUMELKA-GLOS 1\nsnd/click.ogg\n"), "the export holds her recording");
    await page.evaluate(() => Module.FS.unlink("/home/web_user/brumelka/data/voice/snd/click.ogg"));
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), tap(page, cdp, "btnImport")]);
    await chooser.accept([exported]);
    d = await waitFor(page, (x) => find(x, "txtMessage").text.text.startsWith("Wczytano"), "the import");
    assert.equal(find(d, "txtMessage").text.text, "Wczytano 1 nagranie.");
    assert.ok(await page.evaluate(() => !!Module.FS.analyzePath("/home/web_user/brumelka/data/voice/snd/click.ogg").exists),
      "the imported recording is in the browser's storage");
  }
  console.log("web play: every screen reached by touch, at 1280x800 and on a phone, online and offline; the adult's corner through its gate, her recordings exported and imported; against the desktop build: " + compared.join(", "));
} finally {
  if (endpoint) endpoint.kill();
  await browser.close();
  await server.close().catch(() => {});
}
