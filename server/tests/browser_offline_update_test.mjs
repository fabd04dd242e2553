// An updated page replaces the one its service worker kept: page A served
// and kept, then page B (another title, another module) served and the tab
// reloaded shows B at once; B's worker keeps B's files, the module among
// them, which that reload never asked for, and deletes A's cache; with the
// server gone and the network cut, the page is B's and its game plays. The
// cache's name comes from the files alone: the build's and this test's
// stamp of the same files agree.
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fail, launchBrowser, scratch, serveStatic, stopStatic, untilInPage } from './browser_harness.mjs';

const site = process.env.VIMBA_WEB_SITE;
if (!existsSync(path.join(site, 'vimba-web.wasm'))) {
  console.log(`skipped: no page with the game's module in ${site} (scripts/build-web makes it)`);
  process.exit(77);
}
const web = path.join(process.env.VIMBA_SOURCE, 'server', 'web');
// As scripts/build-web and the server's build stamp the page's worker.
const stamp = (folder) => execFileSync(process.env.VIMBA_CMAKE || 'cmake',
  [`-DWORKER=${path.join(web, 'service-worker.js')}`, `-DFOLDER=${folder}`, '-P', path.join(web, 'worker_version.cmake')]);
const cacheOf = (folder) => readFileSync(path.join(folder, 'service-worker.js'), 'utf8').match(/const CACHE = '([^']+)'/)[1];

const a = scratch('vimba-page-a');
const b = scratch('vimba-page-b');
cpSync(site, a, { recursive: true });
cpSync(site, b, { recursive: true });
stamp(a);
if (cacheOf(a) !== cacheOf(site))
  fail(`the same files stamped ${cacheOf(a)}, the build ${cacheOf(site)} (is ${site} older than its sources?)`);
const index = path.join(b, 'index.html');
writeFileSync(index, readFileSync(index, 'utf8').replace('<title>vimba</title>', '<title>vimba B</title>'));
appendFileSync(path.join(b, 'vimba-web.js'), '\n// page B\n');
stamp(b);
if (cacheOf(a) === cacheOf(b)) fail('another page, the same cache: ' + cacheOf(b));

// Resolves once the page's origin has exactly the caches named, each filled
// (a worker's install fills its cache at once, or not at all).
const cachesAre = (page, wanted) => untilInPage(page, async (names) => {
  const now = (await caches.keys()).sort();
  if (JSON.stringify(now) !== JSON.stringify(names)) return false;
  for (const n of now) if (!(await (await caches.open(n)).keys()).length) return false;
  return true;
}, wanted, async (names) => `caches ${JSON.stringify(await caches.keys())}, not ${names}`);

let server = await serveStatic(a);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(url + '#/');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await cachesAre(page, [cacheOf(a)]);

  server.folder = b;
  await page.reload();
  if ((await page.title()) !== 'vimba B') fail('the reloaded page is ' + await page.title());
  await cachesAre(page, [cacheOf(b)]);
  await page.close();
  await stopStatic(server);
  server = null;
  await browser.context.setOffline(true);

  const offline = await browser.context.newPage();
  await offline.goto(url + '#/offline');
  if (!(await offline.evaluate(() => navigator.serviceWorker.controller !== null))) fail('the page is not the worker\'s');
  if ((await offline.title()) !== 'vimba B') fail('offline, the page is ' + await offline.title());
  const module = await offline.evaluate(async () => (await fetch('/vimba-web.js')).text());
  if (!module.endsWith('// page B\n')) fail('offline, the kept module is the old one: ' + module.slice(-60));
  await offline.waitForFunction(() => window.vimbaOffline && window.vimbaOffline.recording().length > 0);
  console.log(`ok: page A kept as ${cacheOf(a)}, page B shown on reload and kept as ${cacheOf(b)}, A's deleted; B plays offline`);
} finally {
  await browser.close();
  if (server) await stopStatic(server);
}
