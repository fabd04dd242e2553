// The lobby's cost with many live games, driven as pages drive it; bounded in
// count and time, on loopback only. Each game's page comes from an address
// of its own in 127.5.0.0/16, so that the per-address caps refuse nothing.
//   node lobby.mjs open URL GAMES > games.json
//     starts GAMES games and prints their ids and tokens;
//   node lobby.mjs measure URL PID SECONDS < games.json
//     takes the games up again (each goes on from its recording), has every
//     player type a key about once a second, and measures the server's CPU
//     (process PID) over SECONDS without requests and over SECONDS with one
//     /api/games every 2.1 s, as pages polling the lobby would ask; prints
//     JSON: the CPU per request beyond the typing's, and the answers' times.
import WebSocket from 'ws';
import http from 'node:http';
import fs from 'node:fs';

const [phase, url, ...rest] = process.argv.slice(2);
const { hostname, port } = new URL(url);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const address = (n) => `127.5.${1 + Math.floor(n / 250)}.${1 + (n % 250)}`;
const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
const deadline = (ms, what) => setTimeout(() => { console.error(`lobby.mjs: ${what} took over ${ms / 1000} s`); process.exit(1); }, ms);

// A page that sends `first` and resolves with itself once joined.
function page(n, first) {
  return new Promise((resolve, reject) => {
    const s = new WebSocket(url.replace('http', 'ws') + 'ws', { localAddress: address(n) });
    s.on('open', () => s.send(JSON.stringify(first)));
    s.on('message', (m, binary) => {
      if (binary) return;
      const event = JSON.parse(m.toString());
      if (event.type === 'joined') resolve({ s, id: event.game, token: event.token });
      if (event.type === 'error') reject(new Error(event.message));
    });
    s.on('error', reject);
  });
}

// The server's CPU time so far in ms: user and system, all its threads.
function cpuMs(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;  // USER_HZ is 100 on Linux
}

function getGames() {
  return new Promise((resolve) => {
    const started = performance.now();
    http.get({ host: hostname, port, path: '/api/games', localAddress: '127.6.0.1' }, (answer) => {
      let body = '';
      answer.on('data', (d) => { body += d; });
      answer.on('end', () => resolve({ ms: performance.now() - started, live: JSON.parse(body).live.length }));
    }).on('error', () => resolve({ ms: null, live: 0 }));
  });
}

if (phase === 'open') {
  const games = Number(rest[0]);
  deadline(300000, 'opening the games');
  const opened = [];
  for (let n = 0; n < games; n++) opened.push(await page(n, { type: 'play' }));
  console.log(JSON.stringify(opened.map(({ id, token }) => ({ id, token }))));
  for (const { s } of opened) s.terminate();
  process.exit(0);
}

const [pidText, secondsText = '20'] = rest;
const pid = Number(pidText), seconds = Number(secondsText);
const games = JSON.parse(fs.readFileSync(0, 'utf8'));
deadline(600000 + 3 * seconds * 1000, 'the measurement');
const pages = [];
for (let n = 0; n < games.length; n++)
  pages.push(await page(n, { type: 'resume', game: games[n].id, token: games[n].token }));
let typing = true;
const moves = ['4', '6', '8', '2'];
const typed = Promise.all(pages.map(async (p, n) => {
  await sleep(Math.random() * 1000);
  for (let k = 0; typing; k++) {
    p.s.send(JSON.stringify({ type: 'keys', data: moves[(k + n) % moves.length] }));
    await sleep(900 + Math.random() * 200);
  }
}));
await sleep(5000);  // every game going on and typed in
const quietFrom = cpuMs(pid), quietStart = performance.now();
await sleep(seconds * 1000);
const quiet = cpuMs(pid) - quietFrom, quietTook = performance.now() - quietStart;
const answers = [];
let live = 0;
const askedFrom = cpuMs(pid), askedStart = performance.now();
const askedUntil = askedStart + seconds * 1000;
while (performance.now() < askedUntil) {
  const next = performance.now() + 2100;
  const answer = await getGames();
  answers.push(answer.ms);
  live = answer.live;
  await sleep(Math.max(0, next - performance.now()));
}
const asked = cpuMs(pid) - askedFrom, askedTook = performance.now() - askedStart;
typing = false;
await typed;
for (const p of pages) p.s.terminate();
const round = (x) => Math.round(x * 10) / 10;
console.log(JSON.stringify({
  games: games.length, live, requests: answers.length, cpuQuietMs: round(quiet), cpuAskedMs: round(asked),
  cpuPerRequestMs: round((asked - (quiet * askedTook) / quietTook) / answers.length), answerMedianMs: round(median(answers)),
  answerMaxMs: round(Math.max(...answers)),
}));
process.exit(0);
