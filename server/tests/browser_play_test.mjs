// A scripted game played in the page, watched by a second page that joins
// halfway: every screen the player's page shows, and every screen the
// spectator's shows, equals the screen `vimba --replay --dump` gives for the
// server's own recording of the game, cell for cell. The star blinks in the
// page (two pictures), and the tone of a wrong key reaches it.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  cells, difference, dumpScreens, fail, launchBrowser, press, recordingClock, recordingKeys, scratch, settle,
  sleep, startServer, stopServer,
} from './browser_harness.mjs';

const golden = readFileSync(path.join(process.env.VIMBA_SOURCE, 'tests', 'golden', 'victory.rec'), 'utf8');
// Up to the screen with the star: the victory itself holds a long tone.
const keys = recordingKeys(golden).slice(0, -2);
const server = await startServer(scratch('vimba-data'), ['--game-clock', recordingClock(golden)]);
const browser = await launchBrowser();
try {
  const player = await browser.context.newPage();
  await player.goto(server.url + '#/play');
  await player.waitForFunction(() => window.vimbaPage.role === 'player');
  const game = await player.evaluate(() => window.vimbaPage.game);
  await settle(player);
  // At the title the game has no character yet: the lobby names no race or
  // profession for it.
  const early = await browser.context.newPage();
  await early.goto(server.url + '#/');
  await early.waitForSelector(`#live-games tr[data-game="${game}"]`);
  const titleRow = await early.evaluate((id) => [...document.querySelectorAll(`#live-games tr[data-game="${id}"] td`)]
    .map((td) => [td.dataset.label, td.textContent]), game);
  const named = titleRow.filter(([label, text]) => (label === 'Race' || label === 'Profession') && text !== '');
  if (titleRow.length === 0 || named.length) fail('a game at its title listed as ' + JSON.stringify(titleRow));
  await early.close();
  await player.bringToFront();

  const shown = [await cells(player)];
  const watched = new Map();
  let spectator = null;
  for (let k = 0; k < keys.length; k++) {
    if (k === Math.floor(keys.length / 2)) {
      spectator = await browser.context.newPage();
      await spectator.goto(server.url + '#/watch/' + game);
      await spectator.waitForFunction(() => window.vimbaPage.role === 'spectator');
      await settle(spectator);
      watched.set(k, await cells(spectator));
    }
    await player.bringToFront();
    const pressed = await press(player, keys[k]);
    await settle(player, pressed);
    shown.push(await cells(player));
    if (spectator) {
      await settle(spectator);
      watched.set(k + 1, await cells(spectator));
    }

    // The star blinks on the last screen: two pictures of its cell within a
    // second.
    if (k === keys.length - 1) {
      const star = shown[k + 1].flat().findIndex((c) => c.blink && c.glyph === '*');
      if (star < 0) fail('no blinking star on the last screen');
      const box = await player.locator('.xterm-screen').boundingBox();
      const w = box.width / 80, h = box.height / 25;
      const clip = { x: box.x + (star % 80) * w, y: box.y + Math.floor(star / 80) * h, width: w, height: h };
      const pictures = new Set();
      for (let i = 0; i < 5; i++) {
        pictures.add((await player.screenshot({ clip })).toString('base64'));
        await sleep(250);
      }
      if (pictures.size < 2) fail('the star shows one picture only');
    }
  }

  const tones = await player.evaluate(() => window.vimbaPage.tones);
  if (!tones.some((t) => t.frequency > 0 && t.seconds > 0)) fail('no tone reached the page');
  const spectatorTones = await spectator.evaluate(() => window.vimbaPage.tones.length);

  const recording = await (await fetch(server.url + 'api/games/' + game + '/recording')).text();
  if (recordingKeys(recording).join(' ') !== keys.join(' ')) fail('the recording holds other keys: ' + recording);
  const expected = dumpScreens(recording);
  if (expected.length !== shown.length) fail(`${shown.length} screens shown, ${expected.length} dumped`);
  for (let k = 0; k < shown.length; k++) {
    const d = difference(shown[k], expected[k]);
    if (d) fail(`player's screen ${k}: ${d}` + '\n' + [-1, 0, 1].map((o) => `against ${k + o}: ${expected[k + o] && difference(shown[k], expected[k + o])}`).join('\n'));
  }
  for (const [k, screen] of watched) {
    const d = difference(screen, expected[k]);
    if (d) fail(`spectator's screen ${k}: ${d}`);
  }
  const lobby = await (await fetch(server.url + 'api/games')).json();
  const listed = lobby.live.find((g) => g.id === game);
  if (!listed || listed.spectators !== 1 || listed.name !== 'QZX') fail('listed as ' + JSON.stringify(lobby));
  console.log(`ok: ${shown.length} screens of the player and ${watched.size} of the spectator equal the dump; ` +
              `${tones.length} tone events at the player, ${spectatorTones} at the spectator`);
} finally {
  await browser.close();
  await stopServer(server);
}
