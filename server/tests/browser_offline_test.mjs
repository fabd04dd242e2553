// The page with no server and no network: served once by a plain static
// file server, it is kept by its service worker; then with that server gone
// and the network cut, the page opens from the worker and plays a game in
// this browser. Every cell of its terminal equals the screen that
// `vimba --replay --dump` makes of the recording the page kept; the tab
// closed and opened again goes on with the same picture; the downloaded
// recording is the kept one and replays to the same picture; of two kept
// games, the older one continues from the page's list and downloads too.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import {
  cells, difference, dumpScreens, fail, launchBrowser, press, recordingKeys, serveStatic, settle, stopStatic,
} from './browser_harness.mjs';

const site = process.env.VIMBA_WEB_SITE;
if (!existsSync(path.join(site, 'vimba-web.wasm'))) {
  console.log(`skipped: no page with the game's module in ${site} (scripts/build-web makes it)`);
  process.exit(77);
}

const golden = readFileSync(path.join(process.env.VIMBA_SOURCE, 'tests', 'golden', 'level-up.rec'), 'utf8');
const keys = recordingKeys(golden).slice(0, 14);

let server = await serveStatic(site);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchBrowser();
try {
  const first = await browser.context.newPage();
  await first.goto(url + '#/');
  // Ready once the worker is active, which is once it has kept every file.
  await first.evaluate(() => navigator.serviceWorker.ready);
  await first.close();
  await stopStatic(server);
  server = null;
  await browser.context.setOffline(true);

  const page = await browser.context.newPage();
  await page.goto(url + '#/offline');
  if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null))) fail('the page is not the worker\'s');
  await page.waitForFunction(() => window.vimbaOffline && window.vimbaOffline.recording().length > 0);
  await settle(page);
  for (const key of keys) await settle(page, await press(page, key));
  await page.evaluate(() => window.vimbaOffline.saved());
  const recording = await page.evaluate(() => window.vimbaOffline.recording());
  if (recordingKeys(recording).join(' ') !== keys.join(' ')) fail('the kept recording has other keys: ' + recording);
  const expected = dumpScreens(recording);
  const shown = await cells(page);
  let d = difference(shown, expected[keys.length]);
  if (d) fail('after the scripted game: ' + d);

  const download = page.waitForEvent('download');
  await page.click('#offline-download');
  const downloaded = readFileSync(await (await download).path(), 'utf8');
  if (downloaded !== recording) fail('the download is not the kept recording');
  d = difference(shown, dumpScreens(downloaded)[keys.length]);
  if (d) fail('the downloaded recording replays to another picture: ' + d);
  await page.close();

  const again = await browser.context.newPage();
  await again.goto(url + '#/offline');
  await again.waitForFunction(() => window.vimbaOffline && window.vimbaOffline.recording().length > 0);
  await settle(again);
  d = difference(await cells(again), expected[keys.length]);
  if (d) fail('the tab opened again: ' + d);
  const next = recordingKeys(golden)[keys.length];
  await settle(again, await press(again, next));
  await again.evaluate(() => window.vimbaOffline.saved());
  const onward = await again.evaluate(() => window.vimbaOffline.recording());
  if (recordingKeys(onward).join(' ') !== [...keys, next].join(' ')) fail('the game went on with other keys: ' + onward);
  d = difference(await cells(again), dumpScreens(onward)[keys.length + 1]);
  if (d) fail('one key on after opening again: ' + d);
  // A kept game goes on in its own language; a new one takes the page's.
  await again.evaluate(() => localStorage.setItem('vimba-language', 'en'));
  await again.close();
  const english = await browser.context.newPage();
  await english.goto(url + '#/offline');
  await english.waitForFunction(() => window.vimbaOffline && window.vimbaOffline.recording().length > 0);
  await settle(english);
  d = difference(await cells(english), dumpScreens(onward)[keys.length + 1]);
  if (d) fail('the Finnish game opened on an English page: ' + d);
  // Settled from the click on: the page's last output until then is the
  // old game's.
  let clicked = await english.evaluate(() => performance.now());
  await english.click('#offline-new');
  await english.waitForFunction((old) => window.vimbaOffline.recording() !== old, onward);
  await settle(english, clicked);
  const fresh = await english.evaluate(() => window.vimbaOffline.recording());
  d = difference(await cells(english), dumpScreens(fresh, 'en')[0]);
  if (d) fail('a new game on an English page: ' + d);
  // Both kept games are listed, newest first: the older one downloads as
  // its own recording and goes on from the list, in its own language.
  await english.evaluate(() => window.vimbaOffline.saved());
  await english.waitForFunction(() => document.querySelectorAll('#offline-games tbody tr').length === 2);
  const listed = await english.$$eval('#offline-games tbody tr', (rows) => rows.map((tr) => [tr.dataset.game,
    tr.cells[0].textContent]));
  if (listed.map(([, state]) => state).join() !== 'this game,kept') fail('the kept games: ' + JSON.stringify(listed));
  await english.click('#offline-kept summary');
  const older = `#offline-games tr[data-game="${listed[1][0]}"]`;
  const saved = english.waitForEvent('download');
  await english.click(`${older} a:text-is("download")`);
  if (readFileSync(await (await saved).path(), 'utf8') !== onward) fail('the older game downloads as another recording');
  clicked = await english.evaluate(() => performance.now());
  await english.click(`${older} a:text-is("continue")`);
  await english.waitForFunction((old) => window.vimbaOffline.recording() === old, onward);
  await settle(english, clicked);
  d = difference(await cells(english), dumpScreens(onward)[keys.length + 1]);
  if (d) fail('the older game continued from the list: ' + d);
  await english.close();
  console.log(`ok: the page opened from its worker offline; ${keys.length + 1} keys, 5 pictures equal the dumps`);
} finally {
  await browser.close();
  if (server) await stopStatic(server);
}
