// Keeps the page's files, the game's module among them, so the page opens
// and plays with no network (and with no server). Each file is fetched from
// the network first, so a page that can reach its server is always the
// current one; the kept copy answers when the network cannot. The build
// names the cache after the page's files, so a changed page brings a new
// worker, which keeps every new file at once (the module too, which a page
// that only reloads never asks for) and deletes the old cache. Only a
// worker's install fills its cache, so a cache never mixes two pages.
'use strict';

const CACHE = 'vimba-page-@PAGE_VERSION@';
const FILES = ['./', 'index.html', 'page.css', 'router.js', 'language.js', 'page.js', 'players.js', 'offline.js',
  'pad.js', 'manifest.webmanifest', 'icon.svg', 'favicon.ico', 'xterm/xterm.js', 'xterm/xterm.css', 'xterm/addon-fit.js', 'vimba-web.js', 'vimba-web.wasm'];

self.addEventListener('install', (event) => {
  // Fetched past the browser's own cache, so the new cache holds the new files.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('vimba-page') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

const kept = new Set(FILES.map((f) => new URL(f, self.registration.scope).href));

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  url.hash = '';
  if (event.request.method !== 'GET' || !kept.has(url.href)) return;
  event.respondWith((async () => {
    try {
      // Asked of the server itself, not of the browser's own cache, which
      // may still hold an older page's file.
      return await fetch(event.request.mode === 'navigate' ? url.href : event.request, { cache: 'no-cache' });
    } catch (e) {
      const copy = await caches.match(url.href, { cacheName: CACHE });
      if (copy) return copy;
      throw e;
    }
  })());
});
