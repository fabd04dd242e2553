// The README's pictures of the server's page, taken with headless Chromium:
// at 1280 x 800 the list of games (one live, one paused by Esc) and a game in
// play; the same game on a tablet (768 x 1024) and a phone (390 x 844), with
// the touch pad, and the phone's list of games.
//   VIMBA_BUILD=$PWD/build/release VIMBA_SOURCE=. node server/tests/screenshots.mjs doc
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser, press, recordingClock, recordingKeys, scratch, settle, startServer, stopServer } from './browser_harness.mjs';

const out = process.argv[2] || 'doc';
const golden = readFileSync(path.join(process.env.VIMBA_SOURCE, 'tests', 'golden', 'victory.rec'), 'utf8');
const keys = recordingKeys(golden).slice(0, -2);
const server = await startServer(scratch('vimba-data'), ['--game-clock', recordingClock(golden)]);
// English dates around a Finnish game.
const english = { locale: 'en-GB' };
const touch = { ...english, hasTouch: true, isMobile: true };
const desktop = await launchBrowser({ viewport: { width: 1280, height: 800 }, ...english });
const tablet = await launchBrowser({ viewport: { width: 768, height: 1024 }, ...touch });
const phone = await launchBrowser({ viewport: { width: 390, height: 844 }, ...touch });
try {
  for (const b of [desktop, tablet, phone]) await b.context.addInitScript(() => localStorage.setItem('vimba-language', 'fi'));
  const page = await desktop.context.newPage();
  async function play(script) {
    await page.goto(server.url + '#/play');
    await page.waitForFunction(() => window.vimbaPage.role === 'player');
    await settle(page);
    for (const key of script) await settle(page, await press(page, key));
  }
  await play(['1', 'L', 'e', 'o', 'Enter', '2', '1', '6', '6', 'Esc']);
  await play(keys);
  await page.screenshot({ path: path.join(out, 'server-game.png') });
  const game = await page.evaluate(() => window.vimbaPage.game);
  const token = await page.evaluate((id) => localStorage.getItem('vimba-token-' + id), game);

  // The tablet and the phone take the game over in turn, with its token.
  for (const [browser, name] of [[tablet, 'server-tablet.png'], [phone, 'server-phone.png']]) {
    const other = await browser.context.newPage();
    await other.goto(server.url + '#/');
    await other.evaluate(([id, t]) => localStorage.setItem('vimba-token-' + id, t), [game, token]);
    await other.goto(server.url + '#/game/' + game);
    await other.waitForFunction(() => window.vimbaPage.role === 'player');
    await settle(other);
    await other.screenshot({ path: path.join(out, name) });
  }
  const lobby = await desktop.context.newPage();
  await lobby.goto(server.url + '#/');
  await lobby.waitForSelector('#live-games tbody tr');
  await lobby.waitForSelector('#resumable-games tbody tr');
  await lobby.screenshot({ path: path.join(out, 'server-lobby.png') });
  const phoneLobby = await phone.context.newPage();
  await phoneLobby.goto(server.url + '#/');
  await phoneLobby.waitForSelector('#resumable-games tbody tr');
  await phoneLobby.screenshot({ path: path.join(out, 'server-phone-lobby.png') });
} finally {
  await desktop.close();
  await tablet.close();
  await phone.close();
  await stopServer(server);
}
