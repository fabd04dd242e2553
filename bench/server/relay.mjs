// A peer of the load benchmark: the relay most would write instead of our
// server, on ws and node-pty (the terminal library demo's stack), serving
// the same vimba with the same messages, clock and environment (the game
// opens its recording itself, where ours hands it the file).
// Spectators get the stream from the moment they join (no picture), keys go
// straight to the terminal. node-pty passes no descriptor beyond the
// terminal, so the game writes its tone and progress lines to /dev/null on
// descriptor 3 (the same work in the game; the relay forwards no tones).
//   node relay.mjs PORT VIMBA DATADIR [CLOCK]
import { WebSocketServer } from 'ws';
import pty from 'node-pty';

const [port, vimba, data, clock] = process.argv.slice(2);
const games = new Map();
let next = 0;
const wss = new WebSocketServer({ host: '127.0.0.1', port: Number(port), maxPayload: 4096 });
wss.on('connection', (socket) => {
  let game = null;
  socket.on('message', (raw, binary) => {
    if (binary) return;
    const message = JSON.parse(String(raw));
    if (message.type === 'play') {
      const id = (next++).toString(16).padStart(16, '0');
      const command = [vimba, '--record', id + '.rec', ...(clock ? ['--clock', clock] : [])];
      const term = pty.spawn('/bin/sh', ['-c', 'exec "$@" 3>/dev/null', 'sh', ...command], {
        name: 'xterm-256color', cols: 80, rows: 25, cwd: data,
        env: { TERM: 'xterm-256color', LANG: 'C.UTF-8', HOME: '/nonexistent', VIMBA_SOUND: 'fd:3', VIMBA_PROGRESS: 'fd:3', VIMBA_END_LINE: 'off' },
      });
      game = { id, term, viewers: new Set([socket]) };
      games.set(id, game);
      term.onData((d) => { for (const v of game.viewers) v.send(Buffer.from(d, 'utf8'), { binary: true }); });
      term.onExit(() => games.delete(id));
      socket.send(JSON.stringify({ type: 'joined', game: id, role: 'player', token: '' }));
      socket.on('close', () => term.kill());
    } else if (message.type === 'watch') {
      const watched = games.get(message.game);
      if (!watched) return socket.send(JSON.stringify({ type: 'error', message: 'no such live game' }));
      watched.viewers.add(socket);
      socket.on('close', () => watched.viewers.delete(socket));
      socket.send(JSON.stringify({ type: 'joined', game: message.game, role: 'spectator' }));
    } else if (message.type === 'keys' && game) {
      game.term.write(message.data);
    }
  });
});
process.on('SIGTERM', () => process.exit(0));
console.error('relay: listening on http://127.0.0.1:' + port + '/');
