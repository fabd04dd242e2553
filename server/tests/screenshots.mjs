// The README's pictures of the server's page, taken with headless Chromium:
// the list of games (one finished, one live) and a game in play.
//   VIMBA_BUILD=build/release VIMBA_SOURCE=. node server/tests/screenshots.mjs doc
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser, press, recordingClock, recordingKeys, scratch, settle, startServer, stopServer } from './browser_harness.mjs';

const out = process.argv[2] || 'doc';
const golden = readFileSync(path.join(process.env.VIMBA_SOURCE, 'tests', 'golden', 'victory.rec'), 'utf8');
const keys = recordingKeys(golden).slice(0, -2);
const server = await startServer(scratch('vimba-data'), ['--game-clock', recordingClock(golden)]);
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  async function play(script) {
    await page.goto(server.url + '#/play');
    await page.waitForFunction(() => window.vimbaPage.role === 'player');
    await settle(page);
    for (const key of script) await settle(page, await press(page, key));
  }
  await play(['1', 'L', 'e', 'o', 'Enter', '2', '1', '6', '6', 'Esc']);
  await play(keys);
  await page.screenshot({ path: path.join(out, 'server-game.png') });
  const lobby = await browser.context.newPage();
  await lobby.goto(server.url + '#/');
  await lobby.waitForSelector('#live-games tbody tr');
  await lobby.waitForSelector('#finished-games tbody tr');
  await lobby.screenshot({ path: path.join(out, 'server-lobby.png') });
} finally {
  await browser.close();
  await stopServer(server);
}
