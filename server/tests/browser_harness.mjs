// What the browser tests share: a server of their own on a free loopback
// port with a fresh data folder, Debian's Chromium driven by playwright-core
// (no browser download), the page's terminal read cell by cell, and the
// screens of `vimba --replay FILE --dump DIR` read back for comparison.
// However a test ends (a failure, an exception, a signal) its servers are
// killed and its folders removed; a server also ends with the test's
// process when that is killed outright.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const build = process.env.VIMBA_BUILD;        // the build tree (build/release)
export const vimba = path.join(build, 'game', 'vimba');
const server = path.join(build, 'server', 'vimba-server');
const require = createRequire(path.join(build, 'server', 'npm', 'package.json'));
const { chromium } = require('playwright-core');

// What this test made, undone as its process exits.
const made = { servers: new Set(), folders: new Set() };
process.on('exit', () => {
  for (const child of made.servers) if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  for (const folder of made.folders) rmSync(folder, { recursive: true, force: true, maxRetries: 5 });
});
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, () => process.exit(1));

export function scratch(name) {
  const folder = mkdtempSync(path.join(tmpdir(), name + '-'));
  made.folders.add(folder);
  return folder;
}

// Thrown, so that the test's own `finally` closes what it opened.
export function fail(message) {
  throw new Error('FAIL: ' + message);
}

// How long a wait for what the page should show may take before the test
// gives up: only a net against a hang, far beyond what a loaded machine takes.
export const patienceMs = 60000;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts a server; resolves with its address once it listens. setpriv has
// the kernel kill it when this process ends.
export function startServer(data, extra = []) {
  const child = spawn('setpriv', ['--pdeathsig', 'KILL', '--', server, '--listen', '127.0.0.1:0', '--data', data, ...extra],
                      { stdio: ['ignore', 'ignore', 'pipe'] });
  made.servers.add(child);
  child.on('exit', () => made.servers.delete(child));
  return new Promise((resolve, reject) => {
    let said = '';
    child.stderr.on('data', (chunk) => {
      said += chunk;
      const m = said.match(/listening on (http:\/\/[0-9.:]+\/)/);
      if (m) resolve({ child, url: m[1], ended: new Promise((r) => child.on('exit', r)) });
    });
    child.on('exit', (code) => reject(new Error('server ended with ' + code + ': ' + said)));
  });
}

export async function stopServer(s) {
  if (s.child.exitCode === null && s.child.signalCode === null) s.child.kill('SIGTERM');
  await s.ended;
}

// Resolves once `predicate`, run and awaited in the page, gives true; else
// fails, saying what `describe` (run in the page too) finds. Playwright's
// waitForFunction would take the promise an async predicate gives for true.
export async function untilInPage(page, predicate, arg, describe) {
  for (const start = Date.now(); ; await sleep(100)) {
    if (await page.evaluate(predicate, arg)) return;
    if (Date.now() - start > patienceMs) fail(await page.evaluate(describe, arg));
  }
}

// A plain static file server for the page's files in `folder`, on a free
// loopback port; its `folder` may be changed to serve another page.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };
export function serveStatic(folder) {
  const server = createServer((request, answer) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(server.folder, name === '/' ? 'index.html' : path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(server.folder) || !existsSync(file)) {
      answer.writeHead(404).end();
      return;
    }
    answer.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    answer.end(readFileSync(file));
  });
  server.folder = folder;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
export function stopStatic(server) {
  server.closeAllConnections();
  return new Promise((resolve) => server.close(resolve));
}

// A browser of Finnish settings (the page's game in Finnish, as the dumps
// are), unless `options` say otherwise: another locale, a viewport, touch.
export async function launchBrowser(options = {}) {
  const profile = scratch('vimba-chromium');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.VIMBA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1100, height: 720 },
    locale: 'fi-FI',
    ...options,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  context.setDefaultTimeout(patienceMs);
  return { context, close: async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); } };
}

// Every cell of window.term as PC colours: glyph, foreground, background, blink.
export async function cells(page) {
  return page.evaluate(() => {
    const pc = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15];
    const buffer = window.term.buffer.active;
    const cell = buffer.getNullCell();
    const rows = [];
    for (let y = 0; y < window.term.rows; y++) {
      const line = buffer.getLine(buffer.baseY + y);
      const row = [];
      for (let x = 0; x < window.term.cols; x++) {
        line.getCell(x, cell);
        row.push({
          glyph: cell.getChars() || ' ',
          fg: cell.isFgDefault() ? 7 : cell.isFgPalette() ? pc[cell.getFgColor()] : -1,
          bg: cell.isBgDefault() ? 0 : cell.isBgPalette() ? pc[cell.getBgColor()] : -1,
          blink: cell.isBlink() !== 0,
        });
      }
      rows.push(row);
    }
    return rows;
  });
}

// Waits until the game waits for a key, as far as the page can tell: no
// output for `quietMs` after the last tone it was sent has ended (the game
// goes on only when a tone is over).
export async function settle(page, since = 0, quietMs = 150, limitMs = patienceMs) {
  const start = Date.now();
  // The answer to a key: some output after it. A key may draw nothing, so
  // this wait ends in a while; long enough that a loaded machine's answer
  // is never taken for none.
  await page.waitForFunction((t) => window.vimbaPage.lastOutput > t, since, { timeout: 5000 }).catch(() => {});
  for (;;) {
    const idle = await page.evaluate(() => {
      let busyUntil = 0;
      for (const t of window.vimbaPage.tones) busyUntil = Math.max(busyUntil, t.at) + t.seconds * 1000;
      const now = performance.now();
      return Math.min(now - window.vimbaPage.lastOutput, now - busyUntil);
    });
    if (idle >= quietMs) return;
    if (Date.now() - start > limitMs) fail('the page never settled');
    await sleep(Math.max(10, Math.min(100, quietMs - idle + 5)));
  }
}

// The screens of a recording as `vimba --lang L --replay FILE --dump DIR`
// writes them: per row the glyphs, foreground and background in hex, blink marks.
// `language`: the game's ("fi" or "en").
export function dumpScreens(recordingText, language = 'fi') {
  const dir = scratch('vimba-dump');
  const file = path.join(dir, 'game.rec');
  writeFileSync(file, recordingText);
  execFileSync(vimba, ['--lang', language, '--replay', file, '--dump', path.join(dir, 'screens')]);
  const names = readdirSync(path.join(dir, 'screens')).sort();
  const screens = names.map((n) => parseDump(readFileSync(path.join(dir, 'screens', n), 'utf8')));
  rmSync(dir, { recursive: true, force: true });
  return screens;
}

function parseDump(text) {
  const lines = text.split('\n');
  const rows = [];
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const glyphs = [...lines[i].slice(3, -1)];
    const [, fg, bg, blink] = lines[i + 1].split('|');
    rows.push(glyphs.map((glyph, x) => ({ glyph, fg: parseInt(fg[x], 16), bg: parseInt(bg[x], 16), blink: blink[x] !== '.' })));
  }
  return rows;
}

const blank = (glyph) => glyph === ' ' || glyph === '\u00a0' || glyph === '';

// The first cell where the terminal does not show the screen as the eye
// sees it: background and blink everywhere, glyph and foreground where the
// cell is not blank. A screen of 40 columns is drawn two terminal columns a
// cell. Nothing when they agree.
export function difference(shown, expected) {
  for (let y = 0; y < expected.length; y++) {
    const wide = expected[y].length * 2 === shown[y].length;
    for (let x = 0; x < expected[y].length; x++) {
      const want = expected[y][x];
      const got = shown[y][wide ? 2 * x : x];
      const where = `row ${y + 1} column ${x + 1}`;
      if (got.bg !== want.bg) return `${where}: background ${got.bg}, expected ${want.bg}`;
      if (got.blink !== want.blink) return `${where}: blink ${got.blink}, expected ${want.blink}`;
      if (blank(want.glyph)) {
        if (!blank(got.glyph)) return `${where}: "${got.glyph}", expected a blank`;
        continue;
      }
      if (got.glyph !== want.glyph) return `${where}: "${got.glyph}", expected "${want.glyph}"`;
      if (got.fg !== want.fg) return `${where}: foreground ${got.fg}, expected ${want.fg}`;
      if (wide && (shown[y][2 * x + 1].bg !== want.bg)) return `${where}: right half's background`;
    }
  }
  return null;
}

// The keys of a recording by name.
export function recordingKeys(text) {
  const lines = text.split('\n').slice(2).filter((l) => l.length);
  return lines.flatMap((l) => l.split(' '));
}

export function recordingClock(text) { return text.split('\n')[1].split(' ')[1]; }

// A recorded key's name as the browser's keyboard presses it.
const named = { Enter: 'Enter', Esc: 'Escape', Space: ' ', Backspace: 'Backspace', Tab: 'Tab', Up: 'ArrowUp',
  Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End', PageUp: 'PageUp',
  PageDown: 'PageDown', Insert: 'Insert', Delete: 'Delete', F1: 'F1' };
export async function press(page, key) {
  const at = await page.evaluate(() => performance.now());
  await pressOnly(page, key);
  return at;
}
async function pressOnly(page, key) {
  if (named[key]) await page.keyboard.press(named[key]);
  else if ([...key].length === 1) await page.keyboard.type(key);
  else fail('no way to press ' + key);
}
