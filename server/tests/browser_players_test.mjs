// Players in the page: register, the session cookie out of the page's
// reach, the daily game paused by Esc, listed in My games, continued and
// ended by its player, a second browser logged in to the same account continuing a
// game the first left, cell for cell, and a logout that ends the session.
import { cells, difference, fail, launchBrowser, press, scratch, settle, startServer, stopServer } from './browser_harness.mjs';

const data = scratch('vimba-data');
const server = await startServer(data);
const first = await launchBrowser();
const second = await launchBrowser();
const password = 'kalakukko-42';

async function logIn(page, button) {
  await page.goto(server.url + '#/login');
  await page.fill('#login-name', 'Alice');
  await page.fill('#login-password', password);
  await page.click(button);
  // The page goes to My games once it knows the account and its games.
  await page.waitForFunction(() => document.getElementById('account-name').textContent === 'Alice' &&
                             location.hash === '#/mine');
}

async function play(page, keys) {
  await settle(page);
  for (const key of keys) await settle(page, await press(page, key));
}

try {
  const page = await first.context.newPage();
  await logIn(page, '#register-submit');
  if ((await page.evaluate(() => document.cookie)).includes('vimba_session'))
    fail('the session cookie is readable by the page');
  const cookie = (await first.context.cookies()).find((c) => c.name === 'vimba_session');
  if (!cookie || !cookie.httpOnly || cookie.sameSite !== 'Strict') fail('cookie flags: ' + JSON.stringify(cookie));

  // The daily game: paused (Esc), then in My games, unranked; asked for
  // again it continues; ended by its player, the day's run is spent.
  await page.click('#daily-game');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  const daily = await page.evaluate(() => window.vimbaPage.game);
  await play(page, ['1', 'L', 'e', 'o', 'Enter', '2', '1', '5', 'Esc']);
  await page.waitForFunction(() => window.vimbaPage.ended && window.vimbaPage.ended.state === 'resumable');
  if ((await page.textContent('body')).includes('--resume')) fail('the page shows the game\'s own end line');
  await page.goto(server.url + '#/mine');
  await page.waitForFunction(() => document.querySelector('#my-game-list tbody tr'));
  const mine = await page.textContent('#my-game-list tbody');
  if (!mine.includes('daily')) fail('my games: ' + mine);
  const hall = await page.evaluate(async () => (await (await fetch('/api/hall?board=daily')).json()).entries.length);
  if (hall !== 0) fail('a paused daily run is ranked');
  await page.click('#daily-game');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  if ((await page.evaluate(() => window.vimbaPage.game)) !== daily) fail('the daily run did not continue');
  const ended = await page.evaluate((game) => new Promise((resolve) => {
    const ws = new WebSocket('ws://' + location.host + '/ws');
    ws.onopen = () => ws.send(JSON.stringify({ type: 'end', game }));
    ws.onmessage = (m) => { ws.close(); resolve(JSON.parse(m.data)); };
  }), daily);
  if (ended.type !== 'ended' || ended.outcome !== 'ended') fail('end this run: ' + JSON.stringify(ended));
  await page.waitForFunction(() => window.vimbaPage.ended && window.vimbaPage.ended.state === 'finished');
  await page.click('#daily-game');
  await page.waitForFunction(() => document.getElementById('game-status').textContent.includes('daily game'));

  // A free game left in the first browser goes on in the second.
  await page.goto(server.url + '#/play');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  const game = await page.evaluate(() => window.vimbaPage.game);
  await play(page, ['1', 'K', 'i', 'r', 'a', 'Enter', '3', '4', '6']);
  const left = await cells(page);
  await page.close();
  const other = await second.context.newPage();
  await logIn(other, '#login-submit');
  await other.goto(server.url + '#/game/' + game);
  await other.waitForFunction(() => window.vimbaPage.role === 'player');
  await settle(other);
  const d = difference(await cells(other), left);
  if (d) fail('the game in the second browser: ' + d);
  await play(other, ['2']);

  await other.click('#logout');
  await other.waitForFunction(() => document.getElementById('login-link').hidden === false);
  const me = await other.evaluate(async () => (await fetch('/api/me')).status);
  if (me !== 401) fail('after logout /api/me answered ' + me);
  console.log('ok: register, cookie flags, the daily game paused, listed, continued and ended, a second run refused, a game continued in another browser, logout');
} finally {
  await first.close();
  await second.close();
  await stopServer(server);
}
