// The page in English: a browser of English settings chooses English at
// first; a game it starts is the game in English (`vimba --lang en`): every
// screen equals the English dump of the server's recording, and a spectator
// in a Finnish browser sees it as it is played. Played to its victory, the
// game is listed with its race and profession in the page's language, and
// the hall of fame's menus, in either language, ask for the race by its
// kept name.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  cells, difference, dumpScreens, fail, launchBrowser, press, recordingClock, recordingKeys, scratch, settle,
  startServer, stopServer,
} from './browser_harness.mjs';

const golden = readFileSync(path.join(process.env.VIMBA_SOURCE, 'tests', 'golden', 'victory.rec'), 'utf8');
const keys = recordingKeys(golden);
const server = await startServer(scratch('vimba-data'), ['--game-clock', recordingClock(golden)]);
const english = await launchBrowser({ locale: 'en-GB' });
const finnish = await launchBrowser();
const rowsText = (screen) => screen.map((row) => row.map((c) => c.glyph).join('')).join('\n');

try {
  const page = await english.context.newPage();
  await page.goto(server.url + '#/login');
  if ((await page.inputValue('#language')) !== 'en') fail('an English browser starts in ' + await page.inputValue('#language'));
  await page.fill('#login-name', 'Eve');
  await page.fill('#login-password', 'kalakukko-42');
  await page.click('#register-submit');
  // The page goes to My games once it knows the account and its games.
  await page.waitForFunction(() => document.getElementById('account-name').textContent === 'Eve' &&
                             location.hash === '#/mine');

  await page.goto(server.url + '#/play');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  const game = await page.evaluate(() => window.vimbaPage.game);
  await settle(page);
  const shown = [await cells(page)];
  let watched = null;
  // Up to the screen before the victory, whose tones are long; then the last
  // keys, and the end once the tones are played (a loaded machine may take
  // long).
  for (let k = 0; k < keys.length - 2; k++) {
    await settle(page, await press(page, keys[k]));
    shown.push(await cells(page));
    if (k === 5 && !watched) {
      const spectator = await finnish.context.newPage();
      await spectator.goto(server.url + '#/watch/' + game);
      await spectator.waitForFunction(() => window.vimbaPage.role === 'spectator');
      await settle(spectator);
      watched = { k: k + 1, screen: await cells(spectator) };
      await spectator.close();
      await page.bringToFront();
    }
  }
  for (const key of keys.slice(-2)) await press(page, key);
  await page.waitForFunction(() => window.vimbaPage.ended && window.vimbaPage.ended.state === 'finished',
                             null, { timeout: 150000 });
  const outcome = await page.evaluate(() => window.vimbaPage.ended.outcome);
  if (outcome !== 'victory') fail('the game ended in ' + outcome);

  const recording = await (await fetch(server.url + 'api/games/' + game + '/recording')).text();
  if (recordingKeys(recording).join(' ') !== keys.join(' ')) fail('the recording holds other keys: ' + recording);
  const expected = dumpScreens(recording, 'en');
  for (let k = 0; k < shown.length; k++) {
    const d = difference(shown[k], expected[k]);
    if (d) fail(`screen ${k}: ${d}`);
  }
  const texts = shown.map(rowsText);
  if (!texts.some((t) => t.includes('Race') && t.includes('1=elf')) || texts.some((t) => t.includes('Rotu')))
    fail('the race menu is not in English');
  const d = difference(watched.screen, expected[watched.k]);
  if (d) fail(`the spectator's screen ${watched.k}: ${d}`);

  // Lists and the hall in the page's language.
  await page.goto(server.url + '#/');
  await page.waitForSelector(`#finished-games tr[data-game="${game}"]`);
  const row = () => page.textContent(`#finished-games tr[data-game="${game}"]`);
  if (!(await row()).includes('Human') || !(await row()).includes('Fighter')) fail('the lobby in English: ' + await row());
  await page.selectOption('#language', 'fi');
  await page.waitForFunction((id) => document.querySelector(`#finished-games tr[data-game="${id}"]`).textContent
    .includes('Ihminen'), game);
  // The hall's menus name the races in the page's language and ask the
  // server by the kept name, in either language. (The golden victory is the
  // test character's, which the hall does not rank: the hall's unit tests
  // find ranked games by race in both languages.)
  for (const [language, label] of [['en', 'Human'], ['fi', 'Ihminen']]) {
    await page.selectOption('#language', language);
    await page.goto(server.url + '#/hall');
    await page.waitForSelector('#hall-status:not(:empty)');
    await page.selectOption('#hall-race', { label });
    const asked = page.waitForRequest((r) => r.url().includes('/api/hall?'));
    await page.click('#hall-filter button');
    const url = new URL((await asked).url());
    if (url.searchParams.get('race') !== 'Ihminen') fail(`the ${language} menu asked for race=${url.searchParams.get('race')}`);
    await page.goto(server.url + '#/');
  }
  for (const race of ['human', 'IHMINEN', 'Ihminen']) {
    const answer = await fetch(server.url + 'api/hall?board=free&race=' + encodeURIComponent(race));
    if (!answer.ok || !Array.isArray((await answer.json()).entries)) fail(`race=${race} answered ${answer.status}`);
  }
  console.log(`ok: ${shown.length} English screens equal the English dump, the spectator's too; ` +
              'the lobby and the hall\'s menus in either language');
} finally {
  await english.close();
  await finnish.close();
  await stopServer(server);
}
