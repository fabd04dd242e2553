// A run played in the browser, sent to the server by a logged-in player:
// the page's button sends the recording it kept (a death under an ordinary
// name, from a fixed clock), the server replays it and ranks it on the
// board of runs played in the browser, where the hall's API shows it; a
// long run comes whole (past the 4 KiB that other requests stay within),
// and the same run edited to go on past its end is kept but not ranked.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import {
  fail, launchBrowser, press, recordingKeys, scratch, settle, startServer, stopServer,
} from './browser_harness.mjs';

if (!existsSync(path.join(process.env.VIMBA_BUILD, 'server', 'web', 'vimba-web.wasm'))) {
  console.log('skipped: the server\'s page has no game module (scripts/build-web makes it)');
  process.exit(77);
}
const death = readFileSync(path.join(process.env.VIMBA_SOURCE, 'server', 'tests', 'death_run.rec'), 'utf8');
const keys = recordingKeys(death);

const server = await startServer(scratch('vimba-data'));
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(server.url + '#/');
  const registered = await page.evaluate(async () => (await fetch('/api/register', { method: 'POST',
    headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'Alice', password: 'correct horse' }) })).status);
  if (registered !== 201) fail('registering answered ' + registered);
  // The run's start: the page seeds a new game from its clock.
  const [h, m, sec] = death.split('\n')[1].split(' ')[1].split(':').map(Number);
  const start = new Date();
  start.setHours(h, m, Math.floor(sec), Math.round((sec % 1) * 1000));
  await page.clock.setFixedTime(start);
  await page.goto(server.url + '#/offline/new');
  await page.waitForFunction(() => window.vimbaOffline && window.vimbaOffline.recording().length > 0);
  await settle(page);
  // Typed ahead: many of its keys draw nothing (a step into a wall), which
  // a wait for each key's answer would wait out.
  for (const key of keys) await press(page, key);
  await page.waitForFunction(() => document.getElementById('game-status').textContent.includes('ended'), null,
                             { timeout: 60000 });
  const kept = await page.evaluate(() => window.vimbaOffline.recording());
  if (recordingKeys(kept).join(' ') !== keys.join(' ')) fail('the page kept other keys: ' + kept);
  await page.click('#offline-send');
  await page.waitForFunction(() => document.getElementById('game-status').textContent.startsWith('sent'));
  const said = await page.textContent('#game-status');
  if (!said.includes('ranked, death with 6 points')) fail('the server said: ' + said);

  // The same game with a long name typed and rubbed out: the same run,
  // tens of kilobytes long.
  const lines = kept.split('\n');
  lines.splice(lines.indexOf('o') + 1, 0, ...Array(3000).fill(['x', 'Backspace']).flat());
  const long = lines.join('\n');
  const answers = await page.evaluate(async (runs) => Promise.all(runs.map(async (recording) => {
    const answer = await fetch('/api/me/offline-runs', { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ recording }) });
    return { status: answer.status, body: await answer.json() };
  })), [long, kept + '6\n']);
  if (long.length < 30000 || answers[0].status !== 201 || answers[0].body.flagged)
    fail(`the long run (${long.length} bytes): ` + JSON.stringify(answers[0]));
  if (answers[1].status !== 201 || !answers[1].body.flagged) fail('the edited run: ' + JSON.stringify(answers[1]));
  // Any other request stays within its 4 KiB.
  const elsewhere = await page.evaluate(async (body) => fetch('/api/login', { method: 'POST',
    headers: { 'Content-Type': 'application/json' }, body }).then((a) => a.status, () => 'closed'),
  JSON.stringify({ name: 'Alice', password: 'x'.repeat(40000) }));
  if (elsewhere !== 413 && elsewhere !== 'closed') fail('a long login was answered ' + elsewhere);

  const mine = await page.evaluate(async () => (await (await fetch('/api/me/games')).json()).games);
  if (mine.filter((g) => g.board === 'offline').length !== 3) fail('the account\'s runs: ' + JSON.stringify(mine));
  // The board ranks the two whole runs, and not the edited one.
  const board = await page.evaluate(async () => (await (await fetch('/api/hall?board=offline')).json()).entries);
  const ranked = board.map((e) => [e.player, e.outcome, e.points, e.offline].join(' '));
  if (ranked.join() !== 'Alice death 6 true,Alice death 6 true') fail('the offline board: ' + JSON.stringify(board));
  console.log('ok: a run played in the browser was sent and ranked; a long one too; an edited one flagged, not ranked');
} finally {
  await browser.close();
  await stopServer(server);
}
