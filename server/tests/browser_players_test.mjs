// Players in the page: register, the session cookie out of the page's
// reach, the daily game paused by Esc ("paused - continue / the lobby"),
// listed in My games, continued and ended by its player with the page's
// "End this run" (asked first), offered first by the lobby and My games
// while paused, replayed with the replay's keys and refused
// to a stranger with the server's reason, a live game's figures in My games, a second browser
// logged in to the same account continuing a game the first left, cell for
// cell, and a logout that ends the session.
import {
  cells, difference, dumpScreens, fail, launchBrowser, press, scratch, settle, startServer, stopServer, untilInPage,
} from './browser_harness.mjs';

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

// The lobby's first list is the player's own games to continue, and `id`
// is its first, with a link that continues it.
async function firstToContinue(page, id) {
  await page.waitForFunction((game) => {
    const first = [...document.querySelectorAll('#lobby table')].find((t) => !t.hidden);
    const row = first && first.querySelector('tbody tr');
    return row && first.id === 'your-games' && row.dataset.game === game;
  }, id, { timeout: 10000 }).catch(async () => fail('the lobby does not offer ' + id + ' first: ' +
    await page.textContent('#lobby')));
  const link = await page.$eval('#your-games tbody tr a', (a) => [a.textContent, a.getAttribute('href')]);
  if (link[0] !== 'continue' || link[1] !== '#/game/' + id) fail('the lobby\'s link: ' + link);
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
  if (!(await page.isVisible('#paused')) || !(await page.isVisible('#end-run'))) fail('no "paused - continue / the lobby"');
  // The lobby offers it first, although it lists a daily game for
  // everyone only once its day is over.
  await page.goto(server.url + '#/');
  await firstToContinue(page, daily);
  await page.goto(server.url + '#/mine');
  await page.waitForFunction(() => document.querySelector('#my-game-list tbody tr'));
  const mine = await page.textContent('#my-game-list tbody');
  if (!mine.includes('daily')) fail('my games: ' + mine);
  const hall = await page.evaluate(async () => (await (await fetch('/api/hall?board=daily')).json()).entries.length);
  if (hall !== 0) fail('a paused daily run is ranked');
  await page.click('#daily-game');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  if ((await page.evaluate(() => window.vimbaPage.game)) !== daily) fail('the daily run did not continue');
  // "End this run" asks first; kept, the game goes on; ended, it is over.
  await page.click('#end-run');
  await page.click('#end-no');
  await settle(page, await press(page, '5'));
  if ((await page.evaluate(() => window.vimbaPage.role)) !== 'player') fail('"keep it" left the game');
  await page.click('#end-run');
  await page.click('#end-yes');
  await page.waitForFunction(() => window.vimbaPage.ended && window.vimbaPage.ended.state === 'finished');
  const ended = await page.evaluate(() => window.vimbaPage.ended);
  if (ended.outcome !== 'ended') fail('end this run: ' + JSON.stringify(ended));
  await page.click('#daily-game');
  await page.waitForFunction(() => document.getElementById('game-status').textContent.includes('daily game'));

  // Its replay, for its player, with the keys of `vimba --replay`.
  const dumped = dumpScreens(await page.evaluate(async (id) => (await fetch('/api/games/' + id + '/recording')).text(), daily));
  const last = dumped.length - 1;
  await page.goto(server.url + '#/replay/' + daily);
  await page.waitForFunction(() => document.getElementById('replay-position').textContent.startsWith('key'));
  const at = () => page.textContent('#replay-position');
  for (const [key, position, screen] of [[' ', null, null], ['End', last, last], ['Home', 0, 0], ['ArrowRight', 1, 1],
    ['.', 2, 2], ['ArrowLeft', 1, 1], [',', 0, 0]]) {
    await page.keyboard.press(key);
    if (position === null) continue;
    if ((await at()) !== `key ${position} of ${last}`) fail(`after ${key}: ${await at()}`);
    // The terminal parses what it is given in its own time.
    await page.evaluate(() => new Promise((resolve) => window.term.write('', resolve)));
    const d = difference(await cells(page), dumped[screen]);
    if (d) fail(`the replay after ${key}: ${d}`);
  }
  if ((await page.textContent('#replay-play')) !== 'Play') fail('space did not pause the replay');
  await page.keyboard.press('+');
  if ((await page.inputValue('#replay-speed')) !== '16') fail('+ gave ' + await page.inputValue('#replay-speed'));
  await page.keyboard.press('-');
  await page.keyboard.press('-');
  if ((await page.inputValue('#replay-speed')) !== '4') fail('- gave ' + await page.inputValue('#replay-speed'));
  await page.keyboard.press(' ');
  await page.waitForFunction((n) => document.getElementById('replay-position').textContent === `key ${n} of ${n}`, last);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('lobby').hidden);

  // A stranger gets no replay link for today's daily game, and the replay's
  // address gives the server's reason.
  const stranger = await second.context.newPage();
  await stranger.goto(server.url + '#/');
  await stranger.waitForFunction(() => window.vimbaRouter.current() === '');
  await stranger.waitForFunction(() => document.getElementById('finished-games').hidden ||
    document.querySelector('#finished-games tbody tr'));
  if (await stranger.$(`#finished-games tr[data-game="${daily}"] a`)) fail('a stranger is offered the daily replay');
  await stranger.goto(server.url + '#/replay/' + daily);
  await stranger.waitForFunction(() => document.getElementById('game-status').textContent.includes('once its day is over'));
  if (await stranger.isVisible('#replay-bar')) fail('a refused replay shows its controls');
  await stranger.close();

  // A free game left in the first browser goes on in the second.
  await page.goto(server.url + '#/play');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  const game = await page.evaluate(() => window.vimbaPage.game);
  await play(page, ['1', 'K', 'i', 'r', 'a', 'Enter', '3', '4', '6']);
  const left = await cells(page);
  // My games shows the live game's own figures, as the lobby does.
  await untilInPage(page, async (id) => {
    const { games } = await (await fetch('/api/me/games')).json();
    const g = games.find((x) => x.id === id);
    return g && g.state === 'live' && g.race === 'Hobitti' && g.profession === 'Varas' && g.turn > 0 && g.level === 1;
  }, game, async () => 'my games: ' + JSON.stringify(await (await fetch('/api/me/games')).json()));
  await page.close();
  const other = await second.context.newPage();
  await logIn(other, '#login-submit');
  await other.goto(server.url + '#/game/' + game);
  await other.waitForFunction(() => window.vimbaPage.role === 'player');
  await settle(other);
  const d = difference(await cells(other), left);
  if (d) fail('the game in the second browser: ' + d);
  await play(other, ['2']);

  // Paused there, and a newer game started: My games and the lobby offer
  // the paused one first, and its link continues it.
  const paused = await cells(other);
  await settle(other, await press(other, 'Esc'));
  await other.waitForFunction(() => window.vimbaPage.ended && window.vimbaPage.ended.state === 'resumable');
  await other.goto(server.url + '#/play');
  await other.waitForFunction((old) => window.vimbaPage.role === 'player' && window.vimbaPage.game !== old, game);
  const newer = await other.evaluate(() => window.vimbaPage.game);
  await other.goto(server.url + '#/mine');
  await other.waitForFunction((ids) => {
    const rows = [...document.querySelectorAll('#my-game-list tbody tr')].map((tr) => tr.dataset.game);
    return ids.every((id) => rows.includes(id));
  }, [game, newer, daily]);
  const mineRows = await other.$$eval('#my-game-list tbody tr', (rows) => rows.map((tr) =>
    [tr.dataset.game, tr.querySelector('a').textContent]));
  if (mineRows[0][0] !== game || mineRows[0][1] !== 'continue') fail('my games: ' + JSON.stringify(mineRows));
  await other.goto(server.url + '#/');
  await firstToContinue(other, game);
  if (await other.$(`#live-games tr[data-game="${game}"], #resumable-games tr[data-game="${game}"]`))
    fail('the paused game is listed twice');
  // Settled from the click on, as this page has shown the game before.
  const clicked = await other.evaluate(() => performance.now());
  await other.click('#your-games tbody tr a');
  await other.waitForFunction((id) => window.vimbaPage.role === 'player' && window.vimbaPage.game === id, game);
  await settle(other, clicked);
  const back = difference(await cells(other), paused);
  if (back) fail('the game continued from the lobby: ' + back);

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
