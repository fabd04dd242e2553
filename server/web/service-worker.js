// Keeps the page's files, the game's module among them, so the page opens
// and plays with no network (and with no server). Each file is fetched from
// the network first, so a page that can reach its server is always the
// current one; the kept copy answers when the network cannot.
'use strict';

const CACHE = 'vimba-page';
const FILES = ['./', 'index.html', 'page.css', 'router.js', 'language.js', 'page.js', 'players.js', 'offline.js',
  'pad.js', 'manifest.webmanifest', 'icon.svg', 'favicon.ico', 'xterm/xterm.js', 'xterm/xterm.css', 'xterm/addon-fit.js', 'vimba-web.js', 'vimba-web.wasm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

const kept = new Set(FILES.map((f) => new URL(f, self.registration.scope).href));

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  url.hash = '';
  if (event.request.method !== 'GET' || !kept.has(url.href)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const answer = await fetch(event.request);
      if (answer.ok) await cache.put(url.href, answer.clone());
      return answer;
    } catch (e) {
      const copy = await cache.match(url.href);
      if (copy) return copy;
      throw e;
    }
  })());
});
