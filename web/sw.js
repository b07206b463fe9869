// The service worker: keeps one build of the game, whole, so that a second visit loads with no
// network. scripts/web-package.py writes the build's version and the SHA-256 of every file below.
//
// A new build installs into a cache of its own, each file checked against its hash (a server
// caught between two builds fails the install, which is tried again on the next visit, rather
// than keeping a mix). The page a build serves is never given another build's files: the new
// worker waits while a page of the old one runs, and the page lets it take over only once the
// game has everything it loads (page.js), or the next visit finds it active. Taking over removes
// every older build's cache. The save is not here but in IndexedDB, which no build touches.
"use strict";

var kBuild = /*@BUILD@*/;
var kPrefix = "lanehop-";
var kCache = kPrefix + kBuild.version;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function (b) { return b.toString(16).padStart(2, "0"); }).join("");
}

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) {
    return Promise.all(Object.keys(kBuild.files).map(function (name) {
      return fetch(new Request(name, { cache: "no-cache" })).then(function (response) {
        if (!response.ok) throw new Error(name + ": HTTP " + response.status);
        return response.clone().arrayBuffer().then(function (bytes) {
          return crypto.subtle.digest("SHA-256", bytes);
        }).then(function (digest) {
          if (hex(digest) !== kBuild.files[name]) throw new Error(name + " is not this build's (another build on the server)");
          return cache.put(name, response);
        });
      });
    })).catch(function (error) {
      // Nothing half-kept: the next visit tries again.
      return caches.delete(kCache).then(function () { throw error; });
    });
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (key) {
      return key.indexOf(kPrefix) === 0 && key !== kCache;
    }).map(function (key) { return caches.delete(key); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("message", function (event) {
  if (event.data === "take-over") self.skipWaiting();
});

// This build's files from its cache, the page itself for any address of it (its options are in
// the query string); anything else from the network.
self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.slice(scope.pathname.length);
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (!Object.prototype.hasOwnProperty.call(kBuild.files, name)) return;
  event.respondWith(caches.open(kCache).then(function (cache) {
    return cache.match(name).then(function (hit) { return hit || fetch(request); });
  }));
});
