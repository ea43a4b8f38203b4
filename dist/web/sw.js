'use strict';
// The page's service worker: it keeps the edition's files in the browser, so
// that a second visit loads them from there (transferring almost nothing)
// and the game starts without a connection after the first visit.
//
// The build writes the version and the list of files (cmake/WebOffline.cmake:
// each file with its SHA-256; the version is a hash of them all and of this
// code). New files make a new version, so a new worker, which fetches them
// into a cache of its own name, checks each against its hash (a half-copied
// site fills no cache: the worker is not installed, its cache deleted, and
// the version in charge stays) and, once in charge, deletes the caches of
// older versions.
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
    try {
      await fill(cache);
    } catch (e) {
      await caches.delete(cacheName);
      throw e;
    }
  })());
});

// Each file of the list into the cache, as this version has it: what the
// page's own load left in the browser's cache is taken when it is this
// version's file; else it is fetched from the server.
async function fill(cache) {
  for (const [name, sha256] of files) {
    let response = null;
    for (const mode of ['force-cache', 'no-cache']) {
      const got = await fetch(new Request(name, { cache: mode }));
      const bytes = got.ok ? await got.clone().arrayBuffer() : null;
      if (bytes && hex(await crypto.subtle.digest('SHA-256', bytes)) === sha256) {
        response = got;
        break;
      }
    }
    if (!response) throw new Error(name + ' is not the file of version ' + version);
    await cache.put(name, response);
  }
}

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
