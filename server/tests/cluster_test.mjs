// Three servers on one PostgreSQL behind HAProxy (scripts/cluster), each in
// a network namespace of its own: an account made through one server logs
// in through the others; a game played in Chromium through HAProxy; SIGKILL
// of every process of its server, its disk discarded: the page comes back by
// itself through another server with the picture as it stood, equal cell
// for cell to the dump of the recording the cluster serves, and the game
// goes on there, every key typed before the kill in its recording; the
// killed server started again does not take the game back; the new server
// stopped (SIGTERM), the game moves on once more with the same picture;
// PostgreSQL frozen for a moment, a key waits and is played; the game's
// server frozen, the page opened again goes on through another server, and
// the frozen one, thawed, lets the game go and takes nothing back. As root
// only (namespaces); the cluster is ended on every way out.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { cells, difference, dumpScreens, fail, launchBrowser, press, settle, sleep } from './browser_harness.mjs';

if (process.getuid() !== 0) {
  console.log('skipped: the cluster needs root for its network namespaces');
  process.exit(77);
}
const script = path.join(process.env.VIMBA_SOURCE, 'scripts', 'cluster');

// One of the ten clusters the machine may run side by side, the first free one.
let instance = null;
let cluster = null;
for (let k = 1; k <= 9 && !cluster; k++) {
  try {
    const said = execFileSync(script, ['up', '3'], { env: { ...process.env, VIMBA_CLUSTER: String(k) },
                                                     stdio: ['ignore', 'pipe', 'pipe'] });
    instance = String(k);
    cluster = JSON.parse(said.toString());
  } catch (e) {
    if (!String(e.stderr).includes('is up already')) fail('the cluster did not start: ' + e.stderr);
  }
}
if (!cluster) fail('no cluster free to start');
const run = (...args) => execFileSync(script, args, { env: { ...process.env, VIMBA_CLUSTER: instance } }).toString();
const down = () => { if (instance) execFileSync(script, ['down'], { env: { ...process.env, VIMBA_CLUSTER: instance } }); };
process.on('exit', down);

const url = cluster.url;
// A request pinned to one node, as HAProxy's cookie pins a browser.
const on = (node, route, options = {}) =>
  fetch(url + route, { ...options, headers: { ...(options.headers || {}), Cookie: `VIMBANODE=${node}; ${options.cookie || ''}` } });

let browser = null;
try {
  if (JSON.stringify(cluster.nodes) !== '["n1","n2","n3"]') fail('nodes: ' + JSON.stringify(cluster.nodes));

  // One account for every node.
  const made = await on('n1', 'api/register', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                               body: JSON.stringify({ name: 'Ilona', password: 'kalakukko-42' }) });
  if (made.status !== 201) fail('register through n1: ' + made.status + ' ' + await made.text());
  const session = made.headers.getSetCookie().map((c) => c.split(';')[0]).join('; ');
  for (const node of ['n2', 'n3']) {
    const me = await (await on(node, 'api/me', { cookie: session })).json();
    if (me.name !== 'Ilona') fail(`the session made through n1 is unknown to ${node}: ` + JSON.stringify(me));
    const login = await on(node, 'api/login', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                               body: JSON.stringify({ name: 'ilona', password: 'kalakukko-42' }) });
    if (login.status !== 200) fail(`login through ${node}: ` + login.status);
  }

  browser = await launchBrowser();
  const page = await browser.context.newPage();
  await page.goto(url + '#/play');
  await page.waitForFunction(() => window.vimbaPage.role === 'player');
  const game = await page.evaluate(() => window.vimbaPage.game);
  const owner = JSON.parse(run('status')).games.find((g) => g.id === game)?.node;
  if (!owner) fail('the game is not live on any node: ' + run('status'));
  const pinned = (await browser.context.cookies()).find((c) => c.name === 'VIMBANODE')?.value;
  if (pinned !== owner) fail(`the page is pinned to ${pinned}, the game runs on ${owner}`);
  await settle(page);
  for (const key of ['1', 'K', 'i', 'r', 'a', 'Enter', '3', '4', '6', '6']) await settle(page, await press(page, key));
  const before = await cells(page);

  // The page loses its server for at least its first wait before it tries
  // again; watched in the page from before the server goes.
  const moved = async (how, from) => {
    const lost = page.waitForFunction(() => window.vimbaPage.role !== 'player');
    const at = Date.now();
    run(how, from);
    await lost;
    await page.waitForFunction((id) => window.vimbaPage.role === 'player' && window.vimbaPage.game === id, game);
    const seconds = (Date.now() - at) / 1000;
    const to = JSON.parse(run('status')).games.find((g) => g.id === game)?.node;
    if (!to || to === from) fail(`after ${how} ${from} the game runs on ${to}: ` + run('status'));
    await settle(page);
    return { to, seconds, shown: await cells(page) };
  };
  const killed = await moved('kill', owner);
  run('start', owner);
  await settle(page, await press(page, '2'));
  const onward = await cells(page);
  const after = JSON.parse(run('status')).games.find((g) => g.id === game)?.node;
  if (after !== killed.to) fail(`${owner}, started again, took the game from ${killed.to}: now on ${after}`);
  const stopped = await moved('stop', killed.to);
  await settle(page, await press(page, '4'));
  const last = await cells(page);

  // PostgreSQL stopped for a moment: the key waits for it, and is played.
  run('freeze', 'db');
  const waited = await press(page, '6');
  await sleep(500);
  run('thaw', 'db');
  await settle(page, waited);
  const afterPause = await cells(page);

  // The game's server frozen (SIGSTOP): once HAProxy sends its browsers
  // elsewhere, the page opened again goes on through another server when
  // the lease has run out; the frozen one, thawed, lets the game go and
  // writes nothing more for it.
  const frozen = stopped.to;
  run('freeze', frozen);
  // Until then a request pinned to it hangs: each look gives up after a
  // second and looks again.
  for (;;) {
    const answered = await on(frozen, 'healthz', { signal: AbortSignal.timeout(1000) }).then(
      (r) => r.headers.getSetCookie().join(';'), () => '');
    if (answered.includes('VIMBANODE=') && !answered.includes('VIMBANODE=' + frozen + ';')) break;
    await sleep(100);
  }
  await page.reload();
  await page.waitForFunction((id) => window.vimbaPage.role === 'player' && window.vimbaPage.game === id, game);
  await settle(page);
  const reopened = await cells(page);
  const taker = JSON.parse(run('status')).games.find((g) => g.id === game)?.node;
  if (!taker || taker === frozen) fail(`the frozen ${frozen} still has the game: ` + run('status'));
  run('thaw', frozen);
  const log = path.join('/tmp', 'vimba-cluster' + instance, frozen, 'server.log');
  while (!readFileSync(log, 'utf8').includes(`game ${game} is another server's now`)) await sleep(100);
  await settle(page, await press(page, '8'));
  const final = await cells(page);
  const owns = JSON.parse(run('status')).games.find((g) => g.id === game)?.node;
  if (owns !== taker) fail(`the thawed ${frozen} took the game from ${taker}: ` + run('status'));

  // The node that runs the game has its recording as it grows.
  const recording = await (await on(taker, 'api/games/' + game + '/recording')).text();
  const expected = dumpScreens(recording);
  if (expected.length - 1 !== 14) fail(`${expected.length - 1} keys in the recording, 14 typed: ${recording}`);
  for (const [name, shown, k] of [['before the kill', before, 10], ['after the kill', killed.shown, 10],
                                  ['one key on', onward, 11], ['after the stop', stopped.shown, 11],
                                  ['one more key', last, 12], ['PostgreSQL back', afterPause, 13],
                                  ['opened again', reopened, 13], ['the last key', final, 14]]) {
    const d = difference(shown, expected[k]);
    if (d) fail(`${name}: ${d}`);
  }
  console.log(`ok: one account on three nodes; the game went from ${owner} (killed) to ${killed.to} in ` +
              `${killed.seconds.toFixed(1)} s, from there (stopped) to ${stopped.to} in ` +
              `${stopped.seconds.toFixed(1)} s, and from there (frozen) to ${taker}, each time with the same ` +
              'picture, and went on; a key waited for PostgreSQL and was played');
} finally {
  if (browser) await browser.close();
}
