// Key-to-frame latency of the terminal client beside the page's, against
// the same server on loopback, one after the other, KEYS keys each at human
// speed: from the key entering the client (the byte written to the client's
// terminal; the page's keydown) to the first bytes of the frame it brings
// (the client writing to its terminal; the page's terminal having parsed
// them). Prints JSON with the medians and the 99th percentiles.
//   node latency.mjs BUILD URL [KEYS]
import { createRequire } from 'node:module';
import path from 'node:path';
import pty from 'node-pty';

const [build, url, keysText = '200'] = process.argv.slice(2);
const keys = Number(keysText);
const require = createRequire(path.join(build, 'server', 'npm', 'package.json'));
const { chromium } = require('playwright-core');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const quantile = (a, q) => a.slice().sort((x, y) => x - y)[Math.min(a.length - 1, Math.floor(q * a.length))];
const moves = ['4', '6', '8', '2'];

async function terminalClient() {
  const client = pty.spawn(path.join(build, 'server', 'vimba-client'), ['--play', url],
    { name: 'xterm-256color', cols: 80, rows: 24, env: { ...process.env, COLORTERM: '' } });
  let seen = '';
  let pending = null;
  const samples = [];
  client.onData((d) => {
    seen += d;
    if (pending !== null) { samples.push(performance.now() - pending); pending = null; }
  });
  const waitFor = async (text) => { for (let i = 0; i < 200 && !seen.includes(text); i++) await sleep(25); seen = ''; };
  await waitFor('1=');
  client.write('1');
  await waitFor('NIMI');
  for (const k of ['L', 'e', 'o', '\r', '2', '1']) { client.write(k); await sleep(150); }
  for (let k = 0; k < keys; k++) {
    pending = performance.now();
    client.write(moves[k % moves.length]);
    await sleep(150 + Math.random() * 100);
  }
  client.kill('SIGHUP');
  return samples;
}

async function page() {
  const browser = await chromium.launch({ executablePath: process.env.VIMBA_CHROMIUM || '/usr/bin/chromium',
    headless: true, args: ['--headless', '--disable-gpu', '--no-first-run'] });
  const tab = await browser.newPage();
  await tab.goto(url + '#/play');
  await tab.waitForFunction(() => window.vimbaPage && window.vimbaPage.role === 'player');
  await tab.evaluate(() => {
    window.latency = { pending: null, samples: [] };
    document.addEventListener('keydown', () => { window.latency.pending = performance.now(); }, true);
    window.term.onWriteParsed(() => {
      const l = window.latency;
      if (l.pending !== null) { l.samples.push(performance.now() - l.pending); l.pending = null; }
    });
  });
  await tab.click('#terminal');
  for (const k of ['1', 'L', 'e', 'o', 'Enter', '2', '1']) { await tab.keyboard.press(k); await sleep(150); }
  await tab.evaluate(() => { window.latency.samples = []; });
  for (let k = 0; k < keys; k++) {
    await tab.keyboard.press(moves[k % moves.length]);
    await sleep(150 + Math.random() * 100);
  }
  const samples = await tab.evaluate(() => window.latency.samples);
  await browser.close();
  return samples;
}

const ms = (x) => Math.round(x * 100) / 100;
const client = await terminalClient();
const browser = await page();
console.log(JSON.stringify({
  keys,
  terminalClient: { frames: client.length, p50: ms(quantile(client, 0.5)), p99: ms(quantile(client, 0.99)) },
  page: { frames: browser.length, p50: ms(quantile(browser, 0.5)), p99: ms(quantile(browser, 0.99)) },
}));
process.exit(0);
