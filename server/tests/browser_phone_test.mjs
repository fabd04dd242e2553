// The page on a phone (390 x 844, touch): no view is wider than the screen
// and the header's controls are all on it; the terminal takes the full
// width; a game is played with the on-screen pad (the digits of the race
// and profession menus, the directions, wait) and the device's keyboard
// for the name, and every screen equals `vimba --replay --dump` of the
// server's recording, which holds exactly the keys tapped; the lobby's links
// are on the screen and open their games; Esc on the pad ends the game.
import {
  cells, difference, dumpScreens, fail, launchBrowser, recordingKeys, scratch, settle, startServer, stopServer,
} from './browser_harness.mjs';

const width = 390;
const server = await startServer(scratch('vimba-data'));
const browser = await launchBrowser({ viewport: { width, height: 844 }, hasTouch: true, isMobile: true });

// Nothing wider than the screen, and every visible control of the header on it.
async function fits(page, where) {
  const bad = await page.evaluate((w) => {
    if (document.documentElement.scrollWidth > w) return 'the page is ' + document.documentElement.scrollWidth + ' px wide';
    for (const e of document.querySelectorAll('header a, header button, header select')) {
      const r = e.getBoundingClientRect();
      if (r.width && (r.left < 0 || r.right > w)) return `${e.id || e.textContent} from ${r.left} to ${r.right}`;
    }
    return null;
  }, width);
  if (bad) fail(`${where}: ${bad}`);
}

async function onScreen(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  if (!box || box.x < 0 || box.x + box.width > width) fail(`${selector} is off the screen: ${JSON.stringify(box)}`);
}

try {
  const page = await browser.context.newPage();
  // Nothing the page asks for is missing (the icon among them).
  const missing = [];
  page.on('response', (r) => { if (r.status() === 404) missing.push(r.url()); });
  for (const [view, shown] of [['#/', '#lobby-empty'], ['#/hall', '#hall-status:not(:empty)'], ['#/login', '#login-form']]) {
    await page.goto(server.url + view);
    await page.waitForSelector(shown, { state: 'visible' });
    await fits(page, view);
  }

  await page.goto(server.url + '#/play');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  const game = await page.evaluate(() => window.vimbaPage.game);
  await settle(page);
  await fits(page, 'the game');
  if (!(await page.isVisible('#pad'))) fail('no pad on a touch screen');
  const grid = await page.locator('.xterm-screen').boundingBox();
  if (grid.width < width * 0.97 || grid.x < 0 || grid.x + grid.width > width + 0.5)
    fail(`the terminal is ${grid.width} px wide from ${grid.x}, the screen ${width}`);
  const size = await page.evaluate(() => [window.term.cols, window.term.rows]);
  if (size.join('x') !== '80x25') fail('the grid is ' + size.join('x'));

  const shown = [await cells(page)];
  const tapped = [];
  async function tap(selector, name) {
    const at = await page.evaluate(() => performance.now());
    await page.tap(selector);
    tapped.push(name);
    await settle(page, at);
    shown.push(await cells(page));
  }
  const digit = (d) => `#pad-digits button[data-keys="${d}"]`;
  const direction = (d) => `#pad-directions button[data-keys="${d}"]`;
  await tap(digit(1), '1');
  // The name through the device's keyboard, opened by the pad's last key.
  await page.tap('#pad-keyboard');
  for (const letter of 'Pia') {
    const at = await page.evaluate(() => performance.now());
    await page.keyboard.type(letter);
    tapped.push(letter);
    await settle(page, at);
    shown.push(await cells(page));
  }
  await tap('#pad button[data-key="Enter"]', 'Enter');
  await tap(digit(2), '2');
  await tap(digit(1), '1');
  for (const d of [6, 6, 2, 4, 8, 5]) await tap(direction(d), String(d));

  const recording = await (await fetch(server.url + 'api/games/' + game + '/recording')).text();
  if (recordingKeys(recording).join(' ') !== tapped.join(' '))
    fail(`the recording holds ${recordingKeys(recording).join(' ')}, tapped ${tapped.join(' ')}`);
  const expected = dumpScreens(recording);
  if (expected.length !== shown.length) fail(`${shown.length} screens shown, ${expected.length} dumped`);
  for (let k = 0; k < shown.length; k++) {
    const d = difference(shown[k], expected[k]);
    if (d) fail(`screen ${k} (after ${tapped[k - 1] || 'the start'}): ${d}`);
  }
  const moved = shown.slice(-7).map((s) => JSON.stringify(s)).filter((s, i, all) => i && s !== all[i - 1]);
  if (moved.length < 4) fail('the directions moved the player ' + moved.length + ' times');

  // The lobby in a second page: the live game's link is on the screen and opens it.
  const lobby = await browser.context.newPage();
  await lobby.goto(server.url + '#/');
  await lobby.waitForSelector(`#live-games tr[data-game="${game}"] a`);
  await fits(lobby, 'the lobby with a game');
  await onScreen(lobby, `#live-games tr[data-game="${game}"] a`);
  await lobby.tap(`#live-games tr[data-game="${game}"] a`);
  await lobby.waitForFunction(() => window.vimbaPage.role === 'player');
  await lobby.close();
  await page.bringToFront();
  await page.waitForFunction(() => document.getElementById('game-status').textContent.includes('another page'));

  await page.reload();
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  await settle(page);
  await page.tap('#pad button[data-key="Esc"]');
  await page.waitForFunction(() => window.vimbaPage.ended);
  const ended = await (await fetch(server.url + 'api/games/' + game + '/recording')).text();
  if (!recordingKeys(ended).includes('Esc')) fail('Esc on the pad reached no game: ' + ended);
  if (missing.length) fail('not found: ' + missing.join(' '));
  console.log(`ok: ${shown.length} screens played on the pad equal the dump; no view wider than ${width} px; ` +
              `the terminal ${Math.round(grid.width)} px wide; the lobby's link on the screen`);
} finally {
  await browser.close();
  await stopServer(server);
}
