// The load: PLAYERS games, each with SPECTATORS watchers, a key every
// 250-450 ms per player (human typing speed) for SECONDS; bounded in count
// and time, on loopback only. Prints JSON: key-to-frame latency (p50, p99)
// at the player and at a spectator, the server's CPU seconds, and its
// memory (with its game processes) per game and per spectator.
//   node load.mjs URL SERVER_PID PLAYERS SPECTATORS SECONDS
import WebSocket from 'ws';
import { readFileSync, readdirSync } from 'node:fs';

const [url, pidText, playersText = '500', spectatorsText = '2', secondsText = '20'] = process.argv.slice(2);
const pid = Number(pidText), players = Number(playersText), perGame = Number(spectatorsText), seconds = Number(secondsText);
const ws = url.replace('http', 'ws') + 'ws';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ticks = () => {
  const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(f[11]) + Number(f[12])) / 100;  // utime + stime, USER_HZ 100
};
const rssOf = (p) => {
  try { return Number(readFileSync(`/proc/${p}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]) * 1024; } catch { return 0; }
};
const children = (p) => {
  const out = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try { if (readFileSync(`/proc/${d}/stat`, 'utf8').split(') ')[1].split(' ')[1] === String(p)) out.push(Number(d)); } catch { /* gone */ }
  }
  return out;
};
const memory = () => ({ server: rssOf(pid), games: children(pid).reduce((s, c) => s + rssOf(c), 0) });

function open(first) {
  return new Promise((resolve, reject) => {
    const s = new WebSocket(ws);
    s.binaryType = 'nodebuffer';
    s.onMessage = null;
    s.on('open', () => s.send(JSON.stringify(first)));
    s.once('message', (m, binary) => (binary ? reject(new Error('bytes before joined')) : resolve({ s, joined: JSON.parse(String(m)) })));
    s.on('error', reject);
  });
}

const quantile = (a, q) => (a.length ? a.slice().sort((x, y) => x - y)[Math.min(a.length - 1, Math.floor(q * a.length))] : null);
const latencies = { player: [], spectator: [] };
const memoryBefore = memory();
const cpuBefore = ticks();

const games = [];
for (let i = 0; i < players; i++) {
  const { s, joined } = await open({ type: 'play' });
  games.push({ s, id: joined.game, pending: null, spectators: [] });
}
await sleep(1000);
const memoryGames = memory();
for (const g of games)
  for (let j = 0; j < perGame; j++) g.spectators.push({ ...(await open({ type: 'watch', game: g.id })), pending: null });
await sleep(1000);
const memorySpectators = memory();

for (const g of games) {
  g.s.on('message', (m, binary) => {
    if (binary && g.pending !== null) { latencies.player.push(performance.now() - g.pending); g.pending = null; }
  });
  for (const v of g.spectators)
    v.s.on('message', (m, binary) => {
      if (binary && v.pending !== null) { latencies.spectator.push(performance.now() - v.pending); v.pending = null; }
    });
}
const script = ['1', 'B', 'e', 'n', '\r', '2', '1'];
const moves = ['4', '6', '8', '2'];
const end = performance.now() + seconds * 1000;
const cpuStart = ticks();
await Promise.all(games.map(async (g, n) => {
  await sleep(Math.random() * 400);
  for (let k = 0; performance.now() < end; k++) {
    const key = k < script.length ? script[k] : moves[(k + n) % moves.length];
    const now = performance.now();
    g.pending = now;
    for (const v of g.spectators) v.pending = now;
    g.s.send(JSON.stringify({ type: 'keys', data: key }));
    await sleep(250 + Math.random() * 200);
  }
}));
const cpu = ticks() - cpuStart;
for (const g of games) { for (const v of g.spectators) v.s.terminate(); g.s.terminate(); }
const ms = (x) => (x === null ? null : Math.round(x * 10) / 10);
console.log(JSON.stringify({
  players, spectators: players * perGame, seconds,
  keys: latencies.player.length,
  playerP50: ms(quantile(latencies.player, 0.5)), playerP99: ms(quantile(latencies.player, 0.99)),
  spectatorP50: ms(quantile(latencies.spectator, 0.5)), spectatorP99: ms(quantile(latencies.spectator, 0.99)),
  cpuSeconds: Math.round(cpu * 100) / 100, cpuSetUp: Math.round((cpuStart - cpuBefore) * 100) / 100,
  memoryPerGameKiB: Math.round((memoryGames.server + memoryGames.games - memoryBefore.server - memoryBefore.games) / players / 1024),
  serverMemoryPerGameKiB: Math.round((memoryGames.server - memoryBefore.server) / players / 1024),
  memoryPerSpectatorKiB: Math.round((memorySpectators.server - memoryGames.server) / (players * perGame) / 1024),
}));
process.exit(0);
