// Figures of the game in the page (not a test): the time from loading the
// page to the game's first picture, the time from a key to its frame on the
// page's terminal, and memory, for the game played in the browser beside the
// same for a game on the server, measured side by side in one run in
// Debian's Chromium. Medians of ROUNDS page loads and of every key.
//   VIMBA_BUILD=build/release VIMBA_SOURCE=. node bench/web_page_figures.mjs [ROUNDS]
import { readFileSync } from 'node:fs';
import {
  launchBrowser, press, scratch, settle, startServer, stopServer,
} from '../server/tests/browser_harness.mjs';

const rounds = Number(process.argv[2] || 5);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
// A name typed letter by letter: each letter is echoed, one frame a key.
const letters = [...'Kirjailijatar'];

async function round(browser, url, view) {
  const first = await browser.context.newPage();
  await first.goto(url + '#/');
  await first.evaluate(() => new Promise((resolve) => { indexedDB.deleteDatabase('vimba-offline').onsuccess = resolve; }));
  await first.close();
  const page = await browser.context.newPage();
  await page.goto(url + view);
  await page.waitForFunction(() => window.vimbaPage.lastOutput > 0, null, { timeout: 30000 });
  // From the start of the page's navigation.
  const toTitle = await page.evaluate(() => window.vimbaPage.lastOutput);
  await settle(page);
  await settle(page, await press(page, '1'));
  const latencies = [];
  for (const letter of letters) {
    const at = await press(page, letter);
    await page.waitForFunction((t) => window.vimbaPage.lastOutput > t, at);
    latencies.push(await page.evaluate((t) => window.vimbaPage.lastOutput - t, at));
  }
  const memory = await page.evaluate(() => (window.vimbaOffline ? window.vimbaOffline.memoryBytes() : 0));
  await page.close();
  return { toTitle, latencies, memory };
}

function gameRss(serverPid) {
  // The server's one child is the game.
  const children = readFileSync(`/proc/${serverPid}/task/${serverPid}/children`, 'utf8').trim().split(/\s+/);
  return children.filter(Boolean).map((pid) => {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) * 1024;
  });
}

const server = await startServer(scratch('vimba-data'));
const browser = await launchBrowser();
try {
  const figures = { browser: [], server: [] };
  const rss = [];
  for (let i = 0; i < rounds; i++) {
    figures.browser.push(await round(browser, server.url, '#/offline/new'));
    figures.server.push(await round(browser, server.url, '#/play'));
  }
  // One more server game, left open, for its process's memory.
  const page = await browser.context.newPage();
  await page.goto(server.url + '#/play');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  await settle(page);
  rss.push(...gameRss(server.child.pid));  // the games of every round, still idle
  for (const [name, runs] of Object.entries(figures)) {
    console.log(`${name}: page load to the first picture ${median(runs.map((r) => r.toTitle)).toFixed(0)} ms, ` +
                `key to frame ${median(runs.flatMap((r) => r.latencies)).toFixed(1)} ms median of ` +
                `${runs.flatMap((r) => r.latencies).length} keys` +
                (name === 'browser' ? `, module memory ${median(runs.map((r) => r.memory)) / 1024} KiB` : ''));
  }
  console.log(`server: a game process's resident memory ${(median(rss) / 1024).toFixed(0)} KiB (median of ${rss.length})`);
} finally {
  await browser.close();
  await stopServer(server);
}
