// Keeps the game for offline use: the program and the start and menu content when installed, every other
// content pack once fetched (and all of them when the page asks to fill). Cache first: the pack names
// carry their content's hash, and a new build comes with a new version of this file.
var VERSION = "brumelka-@VERSION@";
var SHELL = @SHELL@;

self.addEventListener("install", function (e) {
  e.waitUntil(caches.open(VERSION).then(function (c) { return c.addAll(SHELL); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf("brumelka-") === 0 && k !== VERSION; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

function fromCacheOrNetwork(req) {
  return caches.open(VERSION).then(function (cache) {
    return cache.match(req, { ignoreSearch: true }).then(function (hit) {
      if (hit) return hit;
      return fetch(req).then(function (resp) {
        if (resp.ok && resp.type === "basic") cache.put(req, resp.clone());
        return resp;
      });
    });
  });
}

self.addEventListener("fetch", function (e) {
  var req = e.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  if (req.mode === "navigate") {
    // The page itself: the network when there is one (so a new version is seen), else the kept copy.
    e.respondWith(fetch(req).catch(function () {
      return caches.open(VERSION).then(function (c) { return c.match("./"); });
    }));
    return;
  }
  e.respondWith(fromCacheOrNetwork(req));
});

function fill() {
  return fetch("content/index.json").then(function (r) { return r.json(); }).then(function (idx) {
    var names = Object.keys(idx.packs);
    return names.reduce(function (chain, n) {
      return chain.then(function () {
        return fromCacheOrNetwork(new Request("content/" + idx.packs[n].file)).then(function (r) { return r.arrayBuffer(); })
          .catch(function () {});
      });
    }, Promise.resolve());
  }).catch(function () {});
}

self.addEventListener("message", function (e) {
  if (e.data === "fill") e.waitUntil(fill());
});
