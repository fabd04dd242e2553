// The server's own memory for its games and their viewers, and the cost of
// one frame to one more spectator. Bounded and on loopback only: GAMES games
// opened, each then watched by SPECTATORS pages; then one game typed into
// for KEYS keys with 0, 10 and 100 spectators. Prints one line of JSON:
//   serverPssPerGameKiB, serverRssPerGameKiB   (server process, minus before, over GAMES)
//   serverPssPerSpectatorKiB                   (the same for the spectators)
//   fanOutMicroseconds                         (the loop thread's CPU per spectator-frame,
//                                               100 spectators minus none, over their frames)
//   node memory.mjs URL SERVER_PID GAMES SPECTATORS KEYS
import WebSocket from 'ws';
import { readFileSync } from 'node:fs';

const [url, pidText, gamesText = '200', spectatorsText = '2', keysText = '200'] = process.argv.slice(2);
const pid = Number(pidText), gameCount = Number(gamesText), perGame = Number(spectatorsText), keyCount = Number(keysText);
const ws = url.replace('http', 'ws') + 'ws';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The server's PSS and RSS in bytes (its games are processes of their own).
const memory = () => {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number(text.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))[1]) * 1024;
  return { pss: field('Pss'), rss: field('Rss') };
};
// The event loop's thread (the main one): CPU nanoseconds, not ticks.
const loopNanoseconds = () => Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[0]);

// A page that has joined and got its first picture.
function open(first) {
  return new Promise((resolve, reject) => {
    const page = { s: new WebSocket(ws), frames: 0, joined: null, waiting: null };
    page.s.binaryType = 'nodebuffer';
    page.s.on('open', () => page.s.send(JSON.stringify(first)));
    page.s.on('message', (m, binary) => {
      if (!binary) {
        const event = JSON.parse(String(m));
        if (event.type === 'joined') page.joined = event;
        else if (event.type === 'error') reject(new Error(event.message));
        return;
      }
      page.frames++;
      if (page.frames === 1) resolve(page);
      if (page.waiting) { const w = page.waiting; page.waiting = null; w(); }
    });
    page.s.on('error', reject);
  });
}
const nextFrame = (page) => new Promise((resolve) => { page.waiting = resolve; });

// Until nothing has come for a while: every picture drawn, every queue empty.
async function settle(pages) {
  for (let last = -1; ;) {
    const now = pages.reduce((sum, p) => sum + p.frames, 0);
    if (now === last) return;
    last = now;
    await sleep(500);
  }
}

await sleep(500);
const before = memory();
const games = [];
for (let i = 0; i < gameCount; i++) games.push(await open({ type: 'play' }));
await settle(games);
const withGames = memory();
const spectators = [];
for (const g of games)
  for (let j = 0; j < perGame; j++) spectators.push(await open({ type: 'watch', game: g.joined.game }));
await settle(spectators);
const withSpectators = memory();
for (const p of [...games, ...spectators]) p.s.terminate();
await sleep(500);

// One game typed into, a key at a time once the last one's frame is in.
const script = ['1', 'B', 'e', 'n', '\r', '2', '1'];
const moves = ['4', '6', '8', '2'];
async function typed(watchers) {
  const player = await open({ type: 'play' });
  const watching = [];
  for (let j = 0; j < watchers; j++) watching.push(await open({ type: 'watch', game: player.joined.game }));
  await settle([player, ...watching]);
  const framesBefore = watching.reduce((sum, p) => sum + p.frames, 0);
  const start = loopNanoseconds();
  for (let k = 0; k < keyCount; k++) {
    const key = k < script.length ? script[k] : moves[k % moves.length];
    const frame = nextFrame(player);
    player.s.send(JSON.stringify({ type: 'keys', data: key }));
    await Promise.race([frame, sleep(1000)]);
    await sleep(35);  // below the server's key rate
  }
  await settle([player, ...watching]);
  const nanoseconds = loopNanoseconds() - start;
  const frames = watching.reduce((sum, p) => sum + p.frames, 0) - framesBefore;
  for (const p of [player, ...watching]) p.s.terminate();
  await sleep(300);
  return { nanoseconds, frames };
}
const alone = await typed(0);
const ten = await typed(10);
const hundred = await typed(100);
const perSpectatorFrame = (run) => (run.frames ? (run.nanoseconds - alone.nanoseconds) / run.frames / 1000 : null);
const kib = (bytes, n) => Math.round((bytes / n / 1024) * 10) / 10;
console.log(JSON.stringify({
  games: gameCount, spectators: gameCount * perGame, keys: keyCount,
  serverPssPerGameKiB: kib(withGames.pss - before.pss, gameCount),
  serverRssPerGameKiB: kib(withGames.rss - before.rss, gameCount),
  serverPssPerSpectatorKiB: kib(withSpectators.pss - withGames.pss, gameCount * perGame),
  fanOutMicroseconds10: Math.round(perSpectatorFrame(ten) * 10) / 10,
  fanOutMicroseconds100: Math.round(perSpectatorFrame(hundred) * 10) / 10,
  spectatorFrames100: hundred.frames,
}));
process.exit(0);
