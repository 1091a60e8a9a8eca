// The web game offline: the whole build is kept in the browser's cache on the first visit and the
// game starts from it with no network. The version below changes with every build, so a new build
// makes a new worker, which keeps the new files and takes over for the next start.
'use strict';
const VERSION = '@NUMERGE_WEB_VERSION@';
const CACHE = 'numerge-' + VERSION;
const FILES = ['./', 'index.html', 'numerge-page.js', 'numerge.js', 'numerge.wasm', 'numerge.data',
  'manifest.webmanifest', 'icons/numerge-128.png', 'icons/numerge-256.png', 'icons/numerge-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith('numerge-') && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
