// What one client can take from the others, measured against one running
// server on loopback; bounded in count and time. Prints one line of JSON.
//   node hardening.mjs refusals URL SERVER_PID     H1: memory under a flood of refused messages never read
//   node hardening.mjs half-open URL SERVER_PID N  H2: files and CPU while N connections from N/30 addresses send nothing
//   node hardening.mjs games URL                   H3: games one address starts by "play, then close"
//   node hardening.mjs make-game URL               a character made, the game left live: prints its id and token
//   node hardening.mjs long-game URL GAME TOKEN    H5: the lobby and /frames beside one long live game
import WebSocket from 'ws';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';

const [mode, url, ...rest] = process.argv.slice(2);
const { hostname, port } = new URL(url);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
const round = (x, places = 1) => Math.round(x * 10 ** places) / 10 ** places;

function residentKiB(pid) {
  const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return Number(line.split(/\s+/)[1]);
}
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime, in clock ticks of 1/100 s
}
const openFiles = (pid) => fs.readdirSync(`/proc/${pid}/fd`).length;

// GET `path`: its status, its body's size and how long it took, or status 0 after `timeout` ms.
function get(path, { from, timeout = 10000 } = {}) {
  return new Promise((resolve) => {
    const started = performance.now();
    const r = http.get({ host: hostname, port, path, localAddress: from, agent: false }, (answer) => {
      let bytes = 0;
      const chunks = [];
      answer.on('data', (c) => { bytes += c.length; chunks.push(c); });
      answer.on('end', () => resolve({ status: answer.statusCode, bytes, ms: performance.now() - started,
                                       body: Buffer.concat(chunks).toString() }));
    });
    r.setTimeout(timeout, () => r.destroy());
    r.on('error', () => resolve({ status: 0, bytes: 0, ms: performance.now() - started, body: '' }));
  });
}

// H1: one page sends refused messages ("{}") and reads nothing back, for
// at most 36 MB or 20 s; stops early should the server grow past 1 GiB.
async function refusals(pid) {
  const s = new WebSocket(url.replace('http', 'ws') + 'ws');
  await new Promise((resolve, reject) => { s.on('open', resolve); s.on('error', reject); });
  s._socket.pause();
  let closed = false, closedAfter = null;
  const close = () => {
    if (!closed) closedAfter = round((performance.now() - started) / 1000);
    closed = true;
  };
  s.on('error', close);
  s.on('close', close);
  s._socket.on('close', close);
  const started = performance.now();
  const before = residentKiB(pid);
  let peak = before, sent = 0;
  const message = '{}';
  while (!closed && sent < 36e6 && performance.now() - started < 20000 && peak - before < 1024 * 1024) {
    for (let n = 0; n < 20000 && !closed && s.bufferedAmount < 1 << 20 && sent < 36e6; n++) {
      s.send(message);
      sent += message.length + 6;
    }
    await sleep(20);
    peak = Math.max(peak, residentKiB(pid));
  }
  const seconds = (performance.now() - started) / 1000;
  const closedByServerAfter = closedAfter;
  s.terminate();
  const others = await get('/api/games');
  return { sentMB: round(sent / 1e6), seconds: round(seconds), closedByServerAfterSeconds: closedByServerAfter,
           residentBeforeMiB: round(before / 1024), growthMiB: round((peak - before) / 1024), othersServed: others.status };
}

// H2: N connections that send nothing, 30 from each of N/30 addresses (under
// the per-address cap), held for 5 s; meanwhile the server's open files and
// CPU, and whether a new client is served.
async function halfOpen(pid, count) {
  const held = [];
  let refused = 0;
  await Promise.all(Array.from({ length: count }, (_, i) => new Promise((resolve) => {
    const c = net.connect({ host: hostname, port, localAddress: `127.6.${1 + Math.floor(i / 30 / 250)}.${1 + (Math.floor(i / 30) % 250)}` });
    c.on('connect', () => { held.push(c); resolve(); });
    c.on('data', () => {});
    c.on('error', () => { refused++; resolve(); });
    c.on('close', () => resolve());
  })));
  const cpuBefore = cpuSeconds(pid);
  let files = openFiles(pid);
  const started = performance.now();
  const probe = get('/api/games', { from: '127.9.0.1', timeout: 5000 });
  while (performance.now() - started < 5000) {
    await sleep(100);
    files = Math.max(files, openFiles(pid));
  }
  const cpu = cpuSeconds(pid) - cpuBefore;
  const elapsed = (performance.now() - started) / 1000;
  const served = await probe;
  const stillOpen = held.filter((c) => !c.destroyed && c.readyState === 'open').length;
  const later = await get('/api/games', { from: '127.9.0.2', timeout: 5000 });
  for (const c of held) c.destroy();
  return { connections: count, addresses: Math.ceil(count / 30), serverOpenFilesMost: files,
           serverCpuPercent: round((100 * cpu) / elapsed, 0), heldByServerAfter5s: stillOpen,
           newClient: served.status, newClientMs: round(served.ms, 0), newClientAfter5s: later.status,
           newClientAfter5sMs: round(later.ms, 0), refusedAtConnect: refused };
}

// H3: one address opens a game and closes its page, again and again, for
// at most 200 tries or 15 s, until refused three times in a row; then a
// second address asks for one game.
function playOnce(from) {
  return new Promise((resolve) => {
    const s = new WebSocket(url.replace('http', 'ws') + 'ws', { localAddress: from });
    s.on('open', () => s.send(JSON.stringify({ type: 'play' })));
    s.on('message', (m, binary) => {
      if (binary) return;
      const event = JSON.parse(m.toString());
      s.terminate();
      resolve(event.type === 'joined');
    });
    s.on('error', () => resolve(false));
    s.on('unexpected-response', () => resolve(false));
  });
}
async function games() {
  let started = 0, inARow = 0, tries = 0;
  const begun = performance.now();
  for (; tries < 200 && inARow < 3 && performance.now() - begun < 15000; tries++) {
    if (await playOnce('127.7.0.1')) {
      started++;
      inARow = 0;
    } else {
      inARow++;
    }
  }
  const seconds = (performance.now() - begun) / 1000;
  const other = await playOnce('127.7.0.2');
  return { tries, gamesStarted: started, seconds: round(seconds), anotherAddressGetsAGame: other };
}

// H5: the long game is joined and played, the lobby asked 10 times, a key
// and a second before each, and the game's frames once.
async function longGame(game, token) {
  const s = new WebSocket(url.replace('http', 'ws') + 'ws');
  await new Promise((resolve, reject) => { s.on('open', resolve); s.on('error', reject); });
  const joined = new Promise((resolve, reject) => s.on('message', (m, binary) => {
    if (binary) return;
    const event = JSON.parse(m.toString());
    if (event.type === 'joined') resolve();
    if (event.type === 'error' || event.type === 'ended') reject(new Error(`the long game: ${m}`));
  }));
  s.send(JSON.stringify({ type: 'resume', game, token }));
  await joined;
  const began = performance.now();
  // A key, then a second for the game to take it (and for a lobby that
  // replays a live game at most every 2 s to come to it again).
  const lobby = [];
  let keys = 0;
  for (let i = 0; i < 10; i++) {
    s.send(JSON.stringify({ type: 'keys', data: i % 2 ? 'Z' : 't' }));
    await sleep(1000);
    const answer = await get('/api/games', { timeout: 60000 });
    lobby.push(answer.ms);
    const live = JSON.parse(answer.body).live ?? [];
    keys = live.find((g) => g.id === game)?.keys ?? keys;
  }
  const frames = await get(`/api/games/${game}/frames`, { timeout: 120000 });
  s.terminate();
  return { keysInGame: keys, lobbyMedianMs: round(median(lobby)), lobbyMaxMs: round(Math.max(...lobby)),
           framesStatus: frames.status, framesMs: round(frames.ms, 0), framesKiB: round(frames.bytes / 1024, 0),
           secondsAfterJoin: round((performance.now() - began) / 1000) };
}

// A game with its character made (Leo), left live: the server stopped
// next (as the script does) keeps it resumable.
async function makeGame() {
  const s = new WebSocket(url.replace('http', 'ws') + 'ws');
  await new Promise((resolve, reject) => { s.on('open', resolve); s.on('error', reject); });
  let game = '', token = '';
  const joined = new Promise((resolve) => s.on('message', (m, binary) => {
    if (binary) return;
    const event = JSON.parse(m.toString());
    if (event.type === 'joined') {
      ({ game, token } = event);
      resolve();
    }
  }));
  s.send(JSON.stringify({ type: 'play' }));
  await joined;
  for (const key of ['1', 'L', 'e', 'o', '\r', '2', '1']) {
    await sleep(300);
    s.send(JSON.stringify({ type: 'keys', data: key }));
  }
  await sleep(1000);
  s.terminate();
  return { game, token };
}

const result = mode === 'make-game' ? await makeGame()
  : mode === 'refusals' ? await refusals(Number(rest[0]))
  : mode === 'half-open' ? await halfOpen(Number(rest[0]), Number(rest[1] ?? 3000))
  : mode === 'games' ? await games()
  : mode === 'long-game' ? await longGame(rest[0], rest[1])
  : null;
if (!result) {
  console.error('usage: node hardening.mjs refusals|half-open|games|long-game URL ...');
  process.exit(2);
}
console.log(JSON.stringify(result));
process.exit(0);
