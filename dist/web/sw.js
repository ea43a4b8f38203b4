'use strict';
// The page's service worker: it keeps the edition's files in the browser, so
// that a second visit loads them from there (transferring almost nothing)
// and the game starts without a connection after the first visit.
//
// The build writes the version and the list of files (cmake/WebOffline.cmake:
// each file with its SHA-256; the version is a hash of them all). New files
// make a new version, so a new worker, which fetches them into a cache of
// its own name, checks each against its hash (a half-copied site never
// fills a cache) and, once in charge, deletes the caches of older versions.
// It waits while a page of the old version may still load files from the
// old cache; the page tells it when it has all it needs (page.js).
const version = '@VERSION@';
const files = @FILES@;
const prefix = 'vysadek-';
const cacheName = prefix + version;
const names = new Set(files.map(([name]) => name));

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    for (const [name, sha256] of files) {
      // What the page's own load left in the browser's cache is taken when
      // it is this version's file; else it is fetched from the server.
      let response;
      for (const mode of ['force-cache', 'no-cache']) {
        response = await fetch(new Request(name, { cache: mode }));
        if (response.ok &&
            hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer())) === sha256) break;
        response = null;
      }
      if (!response) throw new Error(name + ' is not the file of version ' + version);
      await cache.put(name, response);
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(prefix) && name !== cacheName) await caches.delete(name);
  })());
});

// The edition's own files come from the cache; the page itself at any
// address of its folder ("./", "index.html", with or without a query).
// Anything else goes to the network as without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!names.has(name) || (url.search && name !== 'index.html')) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    return (await cache.match(name)) || fetch(request);
  })());
});
