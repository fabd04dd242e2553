// The page: the lobby, a game (as its player or a spectator) and the replay
// of a finished game, on one xterm.js terminal of 80 x 25 cells. The
// terminal is window.term, so that scripts and accessibility tools can read
// the screen.
'use strict';

(() => {
  const COLS = 80;
  const ROWS = 25;
  // The PC text palette in the terminal's ANSI order.
  const theme = {
    foreground: '#aaaaaa', background: '#000000', cursor: '#aaaaaa', cursorAccent: '#000000',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  const ansiColours = [theme.black, theme.red, theme.green, theme.yellow, theme.blue, theme.magenta, theme.cyan,
    theme.white, theme.brightBlack, theme.brightRed, theme.brightGreen, theme.brightYellow, theme.brightBlue,
    theme.brightMagenta, theme.brightCyan, theme.brightWhite];

  const $ = (id) => document.getElementById(id);
  const term = new Terminal({
    cols: COLS, rows: ROWS, scrollback: 0, theme, allowProposedApi: true, cursorBlink: false,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace', fontSize: 16,
    drawBoldTextInBrightColors: false, customGlyphs: true,
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open($('terminal'));
  window.term = term;

  // The page's state, also for tests: the tones received, the game shown.
  const page = { tones: [], game: null, role: null, ended: null, lastOutput: 0 };
  window.vimbaPage = page;

  // Scales the font so that 80 x 25 cells fill the space, never the grid.
  function scale() {
    for (let i = 0; i < 3; i++) {
      const proposed = fit.proposeDimensions();
      if (!proposed || !proposed.cols || !proposed.rows) return;
      scaled = true;
      const size = term.options.fontSize;
      const next = Math.max(6, Math.floor(size * Math.min(proposed.cols / COLS, proposed.rows / ROWS)));
      if (next === size) break;
      term.options.fontSize = next;
    }
    if (term.cols !== COLS || term.rows !== ROWS) term.resize(COLS, ROWS);
  }
  window.addEventListener('resize', scale);
  // The cell size is known once the font is; measure again then.
  document.fonts.ready.then(scale);
  term.onRender(() => {
    if (!scaled) scale();
  });
  let scaled = false;

  // Blink: xterm.js draws blinking cells steady, so each run of them gets a
  // cover in its background colour that shows half the time.
  let blinkCovers = [];
  let blinkPending = false;
  function coverBlinkingCells() {
    blinkPending = false;
    for (const cover of blinkCovers) cover.dispose();
    blinkCovers = [];
    const buffer = term.buffer.active;
    const cell = buffer.getNullCell();
    for (let y = 0; y < term.rows; y++) {
      const line = buffer.getLine(buffer.baseY + y);
      if (!line) continue;
      for (let x = 0; x < term.cols; x++) {
        if (!line.getCell(x, cell) || !cell.isBlink()) continue;
        const bg = cell.isBgDefault() ? theme.background : cell.isBgPalette() ? ansiColours[cell.getBgColor()] :
          '#' + cell.getBgColor().toString(16).padStart(6, '0');
        let width = 1;
        const next = buffer.getNullCell();
        while (x + width < term.cols && line.getCell(x + width, next) && next.isBlink() &&
               next.getBgColor() === cell.getBgColor()) width++;
        const marker = term.registerMarker(y - buffer.cursorY);
        const cover = marker && term.registerDecoration({ marker, x, width, layer: 'top' });
        if (cover) {
          cover.onRender((element) => {
            element.classList.add('vimba-blink');
            element.style.background = bg;
          });
          blinkCovers.push(cover);
        }
        if (marker) blinkCovers.push(marker);
        x += width - 1;
      }
    }
  }
  term.onWriteParsed(() => {
    page.lastOutput = performance.now();
    if (blinkPending) return;
    blinkPending = true;
    requestAnimationFrame(coverBlinkingCells);
  });

  // Tones: square waves through Web Audio. Browsers start audio only after
  // a click or a key, so the context is made or resumed on the first one.
  let audio = null;
  let muted = localStorage.getItem('vimba-muted') === 'yes';
  let toneEnd = 0;
  function showMute() {
    $('mute').textContent = muted ? 'Sound: off' : 'Sound: on';
    $('mute').setAttribute('aria-pressed', String(muted));
  }
  function wakeAudio() {
    if (muted) return;
    if (!audio) audio = new AudioContext();
    if (audio.state === 'suspended') audio.resume();
  }
  $('mute').addEventListener('click', () => {
    muted = !muted;
    localStorage.setItem('vimba-muted', muted ? 'yes' : 'no');
    showMute();
    wakeAudio();
    term.focus();
  });
  document.addEventListener('keydown', wakeAudio, true);
  document.addEventListener('pointerdown', wakeAudio, true);
  showMute();
  function playTone(frequency, seconds) {
    page.tones.push({ frequency, seconds, at: performance.now() });
    if (muted || !audio || audio.state !== 'running') return;
    const start = Math.max(audio.currentTime, toneEnd);
    toneEnd = start + seconds;
    if (frequency <= 0 || seconds <= 0) return;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    gain.gain.value = 0.06;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(start);
    oscillator.stop(start + seconds);
  }

  // The game's keys stay with the game: F1 and the other function keys,
  // Tab and Backspace are not the browser's while the terminal has focus.
  term.attachCustomKeyEventHandler((event) => {
    if (event.type === 'keydown' && (/^F([1-9]|10)$/.test(event.key) || event.key === 'Tab' ||
                                    event.key === 'Backspace')) event.preventDefault();
    return true;
  });

  // --- the game over the WebSocket -----------------------------------------
  let socket = null;
  let typed = null;
  let reconnect = null;

  function tokenKey(id) { return 'vimba-token-' + id; }

  function status(text) { $('game-status').textContent = text; }

  function closeSocket() {
    clearTimeout(reconnect);
    reconnect = null;
    if (socket) {
      socket.onclose = null;
      socket.close();
      socket = null;
    }
    if (typed) typed.dispose();
    typed = null;
  }

  function connect(first) {
    closeSocket();
    page.ended = null;
    socket = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws');
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => socket.send(JSON.stringify(first()));
    socket.onmessage = (message) => {
      if (typeof message.data !== 'string') {
        term.write(new Uint8Array(message.data));
        return;
      }
      const event = JSON.parse(message.data);
      if (event.type === 'tone') playTone(event.frequency, event.seconds);
      else if (event.type === 'joined') joined(event);
      else if (event.type === 'ended') gameEnded(event);
      else if (event.type === 'error') status(event.message);
    };
    socket.onclose = () => {
      socket = null;
      const wasPlayer = page.role === 'player';
      page.role = null;
      // The player's page comes back to its game after a dropped connection.
      if (wasPlayer && !page.ended) {
        status('connection lost; reconnecting...');
        reconnect = setTimeout(() => openGame(page.game), 1000);
      }
    };
  }

  function joined(event) {
    page.game = event.game;
    page.role = event.role;
    if (event.role === 'player') {
      if (event.token) localStorage.setItem(tokenKey(event.game), event.token);
      if (location.hash !== '#/game/' + event.game) history.replaceState(null, '', '#/game/' + event.game);
      typed = term.onData((data) => {
        if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify({ type: 'keys', data }));
      });
      $('spectators-control').hidden = false;
      const link = $('watch-link');
      link.href = '#/watch/' + event.game;
      link.hidden = false;
      status('your game ' + event.game);
      term.focus();
    } else {
      status('watching game ' + event.game);
    }
  }

  function gameEnded(event) {
    page.ended = event;
    if (typed) typed.dispose();
    typed = null;
    // Paused (Esc, a hang-up, a restart) is not ended: the list continues it.
    const text = event.state === 'finished' ? 'the run has ended (' + event.outcome + ')' :
      'paused: continue it from the list of games';
    status(text);
  }

  $('allow-spectators').addEventListener('change', (e) => {
    if (socket) socket.send(JSON.stringify({ type: 'spectators', allowed: e.target.checked }));
  });

  // A game this browser played has its token; a logged-in player's own
  // game continues from any browser; any other is watched.
  function openGame(id) {
    const token = localStorage.getItem(tokenKey(id));
    if (token) connect(() => ({ type: 'resume', game: id, token }));
    else if (window.vimbaPlayers && window.vimbaPlayers.owns(id)) connect(() => ({ type: 'continue', game: id }));
    else connect(() => ({ type: 'watch', game: id }));
  }

  // --- the replay of a finished game ----------------------------------------
  // The server gives the steps a page at a time; a page is fetched when a
  // step of it is first shown, and the next one while this one plays.
  const replay = { id: null, steps: [], total: 0, every: 50, page: 500, pages: new Map(), at: -1,
                   playing: false, timer: null, shown: Promise.resolve() };

  function replayPage(p) {
    if (!replay.pages.has(p)) {
      const id = replay.id;
      replay.pages.set(p, fetch('/api/games/' + id + '/frames?from=' + p * replay.page + '&count=' + replay.page)
        .then((answer) => (answer.ok ? answer.json() : Promise.reject(new Error('no frames'))))
        .then((frames) => {
          if (replay.id !== id) return;
          frames.steps.forEach((step, i) => { replay.steps[frames.from + i] = step; });
          replay.total = frames.total;
        }));
    }
    return replay.pages.get(p);
  }
  async function drawStep(k) {
    k = Math.max(0, Math.min(replay.total - 1, k));
    const from = k === replay.at + 1 ? k : Math.floor(k / replay.every) * replay.every;
    for (let p = Math.floor(from / replay.page); p <= Math.floor(k / replay.page); p++) await replayPage(p);
    if ((Math.floor(k / replay.page) + 1) * replay.page < replay.total) replayPage(Math.floor(k / replay.page) + 1);
    term.write(k === replay.at + 1 ? replay.steps[k] : replay.steps.slice(from, k + 1).join(''));
    replay.at = k;
    $('replay-seek').max = String(replay.total - 1);
    $('replay-seek').value = String(k);
    $('replay-position').textContent = 'key ' + k + ' of ' + (replay.total - 1);
    if (k === replay.total - 1) replayPause();
  }
  // One step drawn after another, whatever order the pages come in.
  function replayShow(k) {
    replay.shown = replay.shown.then(() => drawStep(k)).catch(() => status('no replay of game ' + replay.id));
    return replay.shown;
  }
  async function replayTick() {
    await replayShow(replay.at + 1);
    if (replay.playing) replay.timer = setTimeout(replayTick, 1000 / Number($('replay-speed').value));
  }
  function replayPause() {
    replay.playing = false;
    clearTimeout(replay.timer);
    $('replay-play').textContent = 'Play';
  }
  function replayPlay() {
    if (replay.at >= replay.total - 1) replayShow(0);
    replay.playing = true;
    $('replay-play').textContent = 'Pause';
    clearTimeout(replay.timer);
    replay.timer = setTimeout(replayTick, 1000 / Number($('replay-speed').value));
  }
  $('replay-play').addEventListener('click', () => (replay.playing ? replayPause() : replayPlay()));
  $('replay-step').addEventListener('click', () => { replayPause(); replayShow(replay.at + 1); });
  $('replay-seek').addEventListener('input', (e) => { replayPause(); replayShow(Number(e.target.value)); });

  async function openReplay(id) {
    status('replay of game ' + id);
    $('replay-download').href = '/api/games/' + id + '/recording';
    Object.assign(replay, { id, steps: [], total: 0, pages: new Map(), at: -1 });
    try {
      await replayPage(0);
    } catch {
      return status('no replay of game ' + id);
    }
    await replayShow(0);
    replayPlay();
  }

  // --- the lobby ------------------------------------------------------------
  let lobbyTimer = null;

  function cell(text) {
    const td = document.createElement('td');
    td.textContent = text;
    return td;
  }
  function linkCell(text, href) {
    const td = document.createElement('td');
    const a = document.createElement('a');
    a.textContent = text;
    a.href = href;
    td.appendChild(a);
    return td;
  }
  function date(seconds) { return new Date(seconds * 1000).toLocaleString(); }
  // For players.js, which fills its tables the same way.
  Object.assign(page, { cell, linkCell, playTone });
  function fill(id, games, row) {
    const body = $(id).querySelector('tbody');
    body.replaceChildren(...games.map((g) => {
      const tr = document.createElement('tr');
      tr.dataset.game = g.id;
      tr.append(...row(g));
      return tr;
    }));
  }
  async function refreshLobby() {
    try {
      const games = await (await fetch('/api/games')).json();
      fill('live-games', games.live, (g) => [cell(g.name), cell(g.race), cell(g.profession), cell(g.level),
        cell(g.turn), cell(g.idleSeconds + ' s'), cell(g.spectators),
        g.watchable ? linkCell(localStorage.getItem(tokenKey(g.id)) ? 'play' : 'watch', '#/game/' + g.id) : cell('')]);
      fill('resumable-games', games.resumable, (g) => [cell(g.name), cell(g.race), cell(g.profession), cell(g.level),
        cell(g.turn), cell(date(g.started)),
        localStorage.getItem(tokenKey(g.id)) ? linkCell('continue', '#/game/' + g.id) : cell('')]);
      fill('finished-games', games.finished, (g) => [cell(g.name), cell(g.race), cell(g.profession), cell(g.outcome),
        cell(g.points), cell(g.level), cell(date(g.ended)), linkCell('replay', '#/replay/' + g.id)]);
    } catch (e) {
      // The next refresh tries again.
    }
  }

  // --- views -----------------------------------------------------------------
  function route() {
    if (window.vimbaOffline) window.vimbaOffline.close();
    closeSocket();
    replayPause();
    clearInterval(lobbyTimer);
    page.game = null;
    page.role = null;
    const [, view, id] = location.hash.split('/');
    const inGame = view === 'play' || view === 'daily' || view === 'game' || view === 'watch' || view === 'replay' ||
      view === 'offline';
    $('lobby').hidden = inGame || ['login', 'hall', 'mine'].includes(view);
    $('game').hidden = !inGame;
    $('replay-bar').hidden = view !== 'replay';
    $('spectators-control').hidden = true;
    $('watch-link').hidden = true;
    if (!inGame) {
      if (!$('lobby').hidden) refreshLobby();
      lobbyTimer = setInterval(refreshLobby, 3000);
      return;
    }
    term.reset();
    scale();
    if (view === 'play') connect(() => ({ type: 'play' }));
    else if (view === 'daily') connect(() => ({ type: 'play', board: 'daily' }));
    else if (view === 'game') openGame(id);
    else if (view === 'watch') connect(() => ({ type: 'watch', game: id }));
    else if (view === 'offline') { if (window.vimbaOffline) window.vimbaOffline.open(id); }
    else openReplay(id);
  }
  window.addEventListener('hashchange', route);
  route();
})();
