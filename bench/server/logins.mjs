// Logins beside play: PLAYERS games, a key every 250-450 ms per player
// (human typing speed), while LOGINS a second log in for SECONDS; bounded in
// count and time, on loopback only. Each player and each login comes from
// an address of its own in 127.0.0.0/8, so that the per-address limits
// refuse nothing. Prints JSON: key-to-frame latency at the players (p50,
// p99, max) and what the logins were answered.
// The logins come from ADDRESSES addresses in turn (default 60).
//   node logins.mjs URL PLAYERS LOGINS SECONDS [ADDRESSES]
import WebSocket from 'ws';
import http from 'node:http';

const [url, playersText = '200', loginsText = '20', secondsText = '30', addressesText = '60'] = process.argv.slice(2);
const players = Number(playersText), perSecond = Number(loginsText), seconds = Number(secondsText);
const loginAddresses = Number(addressesText);
const { hostname, port } = new URL(url);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const quantile = (a, q) => (a.length ? a.slice().sort((x, y) => x - y)[Math.min(a.length - 1, Math.floor(q * a.length))] : null);
// 127.B.C.D for the n-th of a kind: players in 127.2/16, logins in 127.3/16, registrations in 127.4/16.
const address = (kind, n) => `127.${kind}.${1 + Math.floor(n / 250)}.${1 + (n % 250)}`;

function post(path, body, from) {
  return new Promise((resolve) => {
    const text = JSON.stringify(body);
    const r = http.request({ host: hostname, port, path, method: 'POST', localAddress: from,
      headers: { 'content-type': 'application/json', 'content-length': Buffer.byteLength(text) } }, (answer) => {
      answer.resume();
      answer.on('end', () => resolve(answer.statusCode));
    });
    r.on('error', () => resolve(0));
    r.end(text);
  });
}

function open(n) {
  return new Promise((resolve, reject) => {
    const s = new WebSocket(url.replace('http', 'ws') + 'ws', { localAddress: address(2, n) });
    s.binaryType = 'nodebuffer';
    s.on('open', () => s.send(JSON.stringify({ type: 'play' })));
    s.once('message', () => resolve(s));
    s.on('error', reject);
  });
}

// Enough accounts that no name is logged in to more than 8 times.
const accounts = Math.ceil((perSecond * seconds) / 8);
const password = 'bench password';
for (let i = 0; i < accounts; i++) await post('/api/register', { name: `bench${i}`, password }, address(4, i));

const games = [];
for (let i = 0; i < players; i++) games.push({ s: await open(i), pending: null });
await sleep(1000);
const latencies = [];
for (const g of games)
  g.s.on('message', (m, binary) => {
    if (binary && g.pending !== null) { latencies.push(performance.now() - g.pending); g.pending = null; }
  });

const end = performance.now() + seconds * 1000;
const answers = {};
const loginTimes = [];
const logins = (async () => {
  const pending = [];
  for (let k = 0; perSecond > 0 && performance.now() < end; k++) {
    const started = performance.now();
    // By default 60 addresses: at most 10 logins from one in 30 s, under its limit.
    pending.push(post('/api/login', { name: `bench${k % accounts}`, password }, address(3, k % loginAddresses)).then((status) => {
      answers[status] = (answers[status] || 0) + 1;
      loginTimes.push(performance.now() - started);
    }));
    await sleep(1000 / perSecond);
  }
  await Promise.all(pending);
})();
const script = ['1', 'B', 'e', 'n', '\r', '2', '1'];
const moves = ['4', '6', '8', '2'];
await Promise.all(games.map(async (g, n) => {
  await sleep(Math.random() * 400);
  for (let k = 0; performance.now() < end; k++) {
    g.pending = performance.now();
    g.s.send(JSON.stringify({ type: 'keys', data: k < script.length ? script[k] : moves[(k + n) % moves.length] }));
    await sleep(250 + Math.random() * 200);
  }
}));
await logins;
for (const g of games) g.s.terminate();
const ms = (x) => (x === null ? null : Math.round(x * 100) / 100);
console.log(JSON.stringify({
  players, loginsPerSecond: perSecond, seconds, keys: latencies.length,
  p50: ms(quantile(latencies, 0.5)), p99: ms(quantile(latencies, 0.99)), max: ms(Math.max(...latencies)),
  logins: answers, loginP50: ms(quantile(loginTimes, 0.5)),
}));
process.exit(0);
