// The page's side of the browser build: puts the content into the program's file system a pack at a time
// (web-pack-content.py made them), shows how far a pack has come, keeps the page still under a child's
// hand, and installs the service worker that keeps the game for offline use.
// The program's settings object: brumelka.js (loaded after this file) takes it up.
var Module = {};

(function () {
  "use strict";
  var bar = document.getElementById("bar");
  var splash = document.getElementById("splash");
  var problem = document.getElementById("problem");
  var canvas = document.getElementById("canvas");
  var ROOT = "/content";
  var PHONEME_PACKS_KEPT = 2;  // the file system is memory: the packs of older choices leave it

  var index = fetch("content/index.json").then(function (r) {
    if (!r.ok) throw new Error("index " + r.status);
    return r.json();
  });
  var packs = {};  // name -> {state: "loading" | "in" | "failed", bytes, got, used}
  var useCounter = 0;

  function showProgress() {
    var total = 0, got = 0, loading = false;
    Object.keys(packs).forEach(function (n) {
      var p = packs[n];
      if (p.state !== "loading" || !p.shown) return;
      loading = true;
      total += p.bytes;
      got += p.got;
    });
    bar.className = loading ? "on" : "";
    bar.style.width = loading && total ? Math.round(100 * got / total) + "%" : "0";
  }

  function fetchPack(name, info, shown) {
    var p = packs[name] = { state: "loading", bytes: info.bytes, got: 0, shown: shown, used: ++useCounter };
    showProgress();
    return fetch("content/" + info.file).then(function (r) {
      if (!r.ok) throw new Error(info.file + " " + r.status);
      var reader = r.body.getReader();
      var out = new Uint8Array(info.bytes);
      var at = 0;
      function pump() {
        return reader.read().then(function (part) {
          if (part.done) return out;
          if (at + part.value.length > out.length) throw new Error(info.file + " is longer than its index says");
          out.set(part.value, at);
          at += part.value.length;
          p.got = at;
          showProgress();
          return pump();
        });
      }
      return pump();
    });
  }

  function install(info, bytes) {
    var FS = Module.FS;
    info.files.forEach(function (f) {
      var path = ROOT + "/" + f[0];
      var dir = path.substring(0, path.lastIndexOf("/"));
      FS.mkdirTree(dir);
      FS.writeFile(path, bytes.subarray(f[1], f[1] + f[2]), { canOwn: true });
    });
  }

  function uninstall(info) {
    info.files.forEach(function (f) {
      try { Module.FS.unlink(ROOT + "/" + f[0]); } catch (e) {}
    });
  }

  function load(name, shown) {
    return index.then(function (idx) {
      var info = idx.packs[name];
      if (!info) return;
      return fetchPack(name, info, shown).then(function (bytes) {
        install(info, bytes);
        packs[name].state = "in";
        forgetOldPhonemes(idx, name);
        showProgress();
        if (Module._BrumelkaWake) Module._BrumelkaWake();
      });
    });
  }

  function forgetOldPhonemes(idx, current) {
    var phonemes = Object.keys(packs).filter(function (n) {
      return n !== "start" && n !== "menus" && packs[n].state === "in";
    });
    phonemes.sort(function (a, b) { return packs[b].used - packs[a].used; });
    phonemes.slice(PHONEME_PACKS_KEPT).forEach(function (n) {
      if (n === current) return;
      uninstall(idx.packs[n]);
      delete packs[n];
    });
  }

  function failed(name, err) {
    console.error("brumelka: content pack " + name + ": " + err);
    packs[name].state = "failed";
    showProgress();
    problem.textContent = "Nie udało się pobrać obrazków i nagrań. Sprawdź połączenie z internetem i dotknij ekranu, " +
      "żeby spróbować ponownie.";
    problem.style.display = "flex";
    problem.onclick = function () {
      problem.style.display = "none";
      delete packs[name];
      request(name, true);
    };
  }

  function request(name, shown) {
    var p = packs[name];
    if (p) {
      p.used = ++useCounter;
      if (p.state === "in") return Promise.resolve();
      if (p.state === "loading") { if (shown && !p.shown) { p.shown = true; showProgress(); } return p.promise; }
    }
    var promise = load(name, shown).catch(function (e) { failed(name, e); });
    if (packs[name]) packs[name].promise = promise;
    return promise;
  }

  Module.brumelkaContent = {
    request: function (name) { request(name, true); },
    // A pack the program asked for (or needs to start) is still on its way, or failed and waits for a retry.
    arriving: function () {
      return Object.keys(packs).some(function (n) { return packs[n].state !== "in"; });
    }
  };

  var params = new URLSearchParams(location.search);
  var args = [];
  // A developer's own machine may point the news at a local endpoint and fix the random boards.
  if (/^(localhost|127\.0\.0\.1|\[::1\])$/.test(location.hostname)) {
    if (params.get("endpoint")) args.push("--endpoint", params.get("endpoint"));
    if (params.get("seed")) args.push("--seed", params.get("seed"));
  }

  var startPack = index.then(function (idx) {
    return fetchPack("start", idx.packs.start, false).then(function (bytes) { return [idx.packs.start, bytes]; });
  });

  Module.canvas = canvas;
  Module.arguments = args;
  Module.print = function (t) { console.log(t); };
  Module.printErr = function (t) { console.warn(t); };
  Module.preRun = [function () {
    // The adult's settings and recordings live in the browser's storage (IndexedDB), asked to be kept
    // for good so that the browser does not clear them to make room; read in before the game starts.
    var FS = Module.FS, user = "/home/web_user/brumelka";
    try {
      FS.mkdirTree(user);
      FS.mount(FS.filesystems.IDBFS, {}, user);
      Module.addRunDependency("user-files");
      FS.syncfs(true, function (e) {
        if (e) console.warn("brumelka: the stored settings cannot be read: " + e);
        Module.removeRunDependency("user-files");
      });
    } catch (e) {
      console.warn("brumelka: no storage for the settings: " + e);
    }
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    Module.addRunDependency("content");
    startPack.then(function (got) {
      install(got[0], got[1]);
      packs.start.state = "in";
      Module.removeRunDependency("content");
      // The menus' pictures come while the start screen shows; the start button waits for them.
      request("menus", false);
    }).catch(function (e) {
      console.error("brumelka: " + e);
      problem.textContent = "Nie udało się wczytać gry. Sprawdź połączenie z internetem i odśwież stronę.";
      problem.style.display = "flex";
    });
  }];
  Module.onRuntimeInitialized = function () {
    splash.style.display = "none";
  };

  // The first tap asks for the whole screen, in landscape, where the browser allows it (only a tap may).
  function firstTap() {
    window.removeEventListener("pointerup", firstTap, true);
    var el = document.documentElement;
    if (document.fullscreenElement || !el.requestFullscreen || matchMedia("(display-mode: fullscreen)").matches) return;
    el.requestFullscreen({ navigationUI: "hide" }).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
    }).catch(function () {});
  }
  window.addEventListener("pointerup", firstTap, true);
  // A moving finger wakes the program's loop at once: Chromium holds back touchmove events for a page
  // whose only touchmove listener (SDL's) may cancel them, and a paused loop asks for no frame to let
  // them through.
  canvas.addEventListener("touchmove", function () {
    if (Module._BrumelkaWake) Module._BrumelkaWake();
  }, { passive: true });
  // No zoom or long-press menu anywhere on the page (touch-action keeps it from scrolling).
  ["gesturestart", "dblclick", "contextmenu"].forEach(function (t) {
    document.addEventListener(t, function (e) { e.preventDefault(); }, { passive: false });
  });

  window.brumelka = {
    // The headless driver's dump, with each object's rectangle on screen (CSS pixels) as `screen`.
    dump: function () {
      if (!Module._BrumelkaDump) return null;
      return JSON.parse(Module.UTF8ToString(Module._BrumelkaDump()));
    },
    ready: function () { return !!Module._BrumelkaDump && splash.style.display === "none"; },
    packs: function () {
      var out = {};
      Object.keys(packs).forEach(function (n) { out[n] = packs[n].state; });
      return out;
    }
  };

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    window.addEventListener("load", function () {
      navigator.serviceWorker.register("sw.js").then(function (reg) {
        // Once it keeps the game, it fetches the phonemes not played yet, so that the whole game works
        // offline; not on a connection that asks to save data.
        var saving = navigator.connection && navigator.connection.saveData;
        navigator.serviceWorker.ready.then(function (r) {
          if (!saving && r.active) r.active.postMessage("fill");
        });
        return reg;
      }).catch(function (e) { console.warn("brumelka: no offline copy: " + e); });
    });
  }
})();
