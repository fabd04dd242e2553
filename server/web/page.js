// The page: the lobby, a game (as its player or a spectator) and the replay
// of a finished game, on one xterm.js terminal of 80 x 25 cells. The
// terminal is window.term, so that scripts and accessibility tools can read
// the screen. Its views are shown by router.js.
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
  const router = window.vimbaRouter;
  const language = window.vimbaLanguage;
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
  // Where even a small font leaves the grid too wide or too narrow for the
  // space (a phone, a tablet upright), the grid is drawn at one font and
  // its picture scaled to the space's width, so that it uses all of it.
  const kNarrow = 900;
  const kNarrowFont = 14;
  let scaled = false;
  function scale() {
    const box = $('terminal');
    const screen = term.element;
    if (!screen || box.offsetParent === null) return;
    if (box.clientWidth < kNarrow) return scaleNarrow(box, screen);
    box.classList.remove('narrow');
    box.style.height = '';
    screen.style.transform = '';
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
  function scaleNarrow(box, screen) {
    box.classList.add('narrow');
    if (term.options.fontSize !== kNarrowFont) term.options.fontSize = kNarrowFont;
    if (term.cols !== COLS || term.rows !== ROWS) term.resize(COLS, ROWS);
    const grid = screen.querySelector('.xterm-screen');
    if (!grid || !grid.offsetWidth) return;
    scaled = true;
    // The height left beside the bars and the pad; the terminal takes what
    // the grid needs of it, and the pad comes right under the grid.
    let height = $('game').clientHeight;
    for (const other of $('game').children) if (other !== box) height -= other.offsetHeight;
    const factor = Math.min(box.clientWidth / grid.offsetWidth, Math.max(0.1, height / grid.offsetHeight));
    box.style.height = Math.ceil(grid.offsetHeight * factor) + 'px';
    screen.style.transform = `translateX(${(box.clientWidth - grid.offsetWidth * factor) / 2}px) scale(${factor})`;
  }
  const resized = new ResizeObserver(() => scale());
  for (const id of ['game', 'pad', 'game-bar']) resized.observe($(id));
  // The cell size is known once the font is; measure again then.
  document.fonts.ready.then(scale);
  term.onRender(() => {
    if (!scaled) scale();
  });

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
  let opening = null;  // the game the page last asked for
  // Coming back to the player's own game after a lost connection or a server
  // restart: the game's id and the next wait, longer after each failure.
  const comeback = { game: null, wait: 0 };
  const kFirstWait = 500;
  const kLongestWait = 5000;

  function tokenKey(id) { return 'vimba-token-' + id; }

  function status(text) { $('game-status').textContent = text; }

  // What the player types, exactly as the terminal sends it; the on-screen
  // pad sends its keys here too.
  function sendKeys(data) {
    if (socket && socket.readyState === WebSocket.OPEN && page.role === 'player') {
      socket.send(JSON.stringify({ type: 'keys', data }));
    }
  }

  function closeSocket() {
    clearTimeout(reconnect);
    reconnect = null;
    document.removeEventListener('visibilitychange', comebackWhenSeen);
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
      else if (event.type === 'error') refused(event.message);
    };
    socket.onclose = (closed) => {
      socket = null;
      setRole(null);
      // 1013, try again later: another server holds the game a moment
      // longer (servers sharing a store); the page comes again.
      if (!comeback.game && closed.code === 1013) comeback.game = opening;
      if (comeback.game) comeBackLater();
    };
  }

  function refused(message) {
    // A refusal ends the way back: the game is not there to come back to.
    comeback.game = null;
    status(message);
  }

  // The player's page comes back to its game by itself: after a dropped
  // connection, and when the server stopped and is started again. A page
  // nobody sees waits until it is seen.
  function comeBackLater() {
    status('the connection to the server is lost; reconnecting...');
    if (document.hidden) {
      document.addEventListener('visibilitychange', comebackWhenSeen);
      return;
    }
    comeback.wait = Math.min(kLongestWait, comeback.wait ? comeback.wait * 2 : kFirstWait);
    reconnect = setTimeout(() => openGame(comeback.game), comeback.wait);
  }
  function comebackWhenSeen() {
    if (document.hidden) return;
    document.removeEventListener('visibilitychange', comebackWhenSeen);
    comeback.wait = 0;
    comeBackLater();
  }

  // The body says how this page takes part (the pad shows for a player).
  function setRole(role) {
    page.role = role;
    document.body.dataset.role = role || '';
  }

  function joined(event) {
    page.game = event.game;
    setRole(event.role);
    if (event.role === 'player') {
      if (event.token) localStorage.setItem(tokenKey(event.game), event.token);
      if (location.hash !== '#/game/' + event.game) history.replaceState(null, '', '#/game/' + event.game);
      comeback.game = event.game;
      comeback.wait = 0;
      typed = term.onData(sendKeys);
      $('spectators-control').hidden = false;
      hideEndControls();
      $('end-run').hidden = false;
      const link = $('watch-link');
      link.href = '#/watch/' + event.game;
      link.hidden = false;
      status('your game ' + event.game);
      term.focus();
    } else {
      status('watching game ' + event.game);
    }
  }

  const outcomes = { victory: 'won', death: 'died for good', ended: 'ended by its player' };
  function gameEnded(event) {
    const wasPlayer = page.role === 'player';
    page.ended = event;
    setRole(wasPlayer ? null : page.role);
    if (typed) typed.dispose();
    typed = null;
    // The server stops: its player's page waits for it and goes on.
    if (event.serverStopping && comeback.game === event.game) {
      status('the server is restarting; the game comes back with it');
      return;
    }
    comeback.game = null;
    hideEndControls();
    if (event.state === 'finished') {
      status('the run is over: ' + (outcomes[event.outcome] || event.outcome));
    } else if (wasPlayer) {
      // Paused (Esc, or the game's process ended): it goes on where it stood.
      status('');
      $('paused').hidden = false;
      $('end-run').hidden = false;
    } else {
      status('the game is paused; it is listed with the games to continue');
    }
  }

  // Ending a run for good, asked once more first. The page's own
  // connection carries it, or a new one when that is gone.
  function hideEndControls() {
    for (const id of ['paused', 'end-run', 'end-confirm']) $(id).hidden = true;
  }
  function endRun(id) {
    const token = localStorage.getItem(tokenKey(id));
    const message = JSON.stringify(token ? { type: 'end', game: id, token } : { type: 'end', game: id });
    if (socket && socket.readyState === WebSocket.OPEN) return socket.send(message);
    connect(() => JSON.parse(message));
  }
  $('end-run').addEventListener('click', () => {
    $('end-run').hidden = true;
    $('end-confirm').hidden = false;
    $('end-no').focus();
  });
  $('end-no').addEventListener('click', () => {
    $('end-confirm').hidden = true;
    $('end-run').hidden = false;
    if (page.role === 'player') term.focus();
  });
  $('end-yes').addEventListener('click', () => {
    $('end-confirm').hidden = true;
    endRun(page.game || location.hash.split('/')[2]);
  });
  $('paused-continue').addEventListener('click', (event) => {
    event.preventDefault();
    hideEndControls();
    openGame(location.hash.split('/')[2]);
  });

  $('allow-spectators').addEventListener('change', (e) => {
    if (socket) socket.send(JSON.stringify({ type: 'spectators', allowed: e.target.checked }));
  });

  // A game this browser played has its token; a logged-in player's own
  // game continues from any browser; any other is watched.
  function openGame(id) {
    if (!id) return;
    opening = id;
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
        .then((answer) => (answer.ok ? answer.json() : answer.json().catch(() => ({}))
          .then((refusal) => Promise.reject(new Error(refusal.error || answer.statusText)))))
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
  function replaySpeed(change) {
    const select = $('replay-speed');
    select.selectedIndex = Math.max(0, Math.min(select.options.length - 1, select.selectedIndex + change));
  }
  // The keys of the terminal's own replay: space pauses and goes on, Right
  // and "." step on, Left and "," step back, Home and End go to the ends,
  // + and - change the speed, q and Esc leave.
  const replayKeys = {
    ' ': () => (replay.playing ? replayPause() : replayPlay()),
    ArrowRight: () => { replayPause(); replayShow(replay.at + 1); },
    '.': () => { replayPause(); replayShow(replay.at + 1); },
    ArrowLeft: () => { replayPause(); replayShow(replay.at - 1); },
    ',': () => { replayPause(); replayShow(replay.at - 1); },
    Home: () => { replayPause(); replayShow(0); },
    End: () => replayShow(replay.total - 1),
    '+': () => replaySpeed(1),
    '-': () => replaySpeed(-1),
    q: () => { location.hash = '#/'; },
    Escape: () => { location.hash = '#/'; },
  };
  document.addEventListener('keydown', (event) => {
    if (router.current() !== 'replay' || !replay.total || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.target instanceof HTMLInputElement && event.target.type !== 'range') return;
    const act = replayKeys[event.key];
    if (!act) return;
    event.preventDefault();
    act();
  }, true);
  $('replay-play').addEventListener('click', () => (replay.playing ? replayPause() : replayPlay()));
  $('replay-step').addEventListener('click', () => { replayPause(); replayShow(replay.at + 1); });
  $('replay-seek').addEventListener('input', (e) => { replayPause(); replayShow(Number(e.target.value)); });

  async function openReplay(id) {
    status('replay of game ' + id);
    $('replay-download').href = '/api/games/' + id + '/recording';
    Object.assign(replay, { id, steps: [], total: 0, pages: new Map(), at: -1 });
    try {
      await replayPage(0);
    } catch (e) {
      if (router.current() !== 'replay') return;
      $('replay-bar').hidden = true;
      return status('no replay of game ' + id + ': ' + e.message);
    }
    if (router.current() !== 'replay') return;
    await replayShow(0);
    replayPlay();
  }

  // --- the lobby ------------------------------------------------------------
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
  const owns = (id) => !!(window.vimbaPlayers && window.vimbaPlayers.owns(id));
  // A replay link only where the server would show the replay.
  const replayCell = (g) => (g.public !== false || owns(g.id || g.game) ?
    linkCell('replay', '#/replay/' + (g.id || g.game)) : cell(''));
  // A game still at its title has no character: level 0, and no race or
  // profession to show.
  const noCharacter = (g) => g.level === 0;
  const raceCell = (g) => cell(noCharacter(g) ? '' : language.race(g.race));
  const professionCell = (g) => cell(noCharacter(g) ? '' : language.profession(g.profession));
  // A table's rows, one a game: each cell knows its column's name (a narrow
  // screen shows it beside the value), the row's first link is the way to
  // open it, and a touch anywhere on the row follows that link.
  function fillRows(table, items, row) {
    const names = [...table.querySelectorAll('thead th')].map((th) => th.textContent);
    table.querySelector('tbody').replaceChildren(...items.map((item) => {
      const tr = document.createElement('tr');
      tr.dataset.game = item.id || item.game;
      tr.append(...row(item));
      [...tr.children].forEach((td, i) => {
        if (names[i]) td.dataset.label = names[i];
      });
      const open = tr.querySelector('td a');
      if (open) {
        open.parentElement.classList.add('open');
        tr.addEventListener('click', (event) => {
          if (!event.target.closest('a')) open.click();
        });
      }
      return tr;
    }));
  }
  // For players.js, which fills its tables the same way.
  Object.assign(page, { cell, linkCell, replayCell, raceCell, professionCell, fillRows, sendKeys, playTone,
    showLobby: () => showLobby() });
  function fill(id, games, row) {
    $(id).hidden = !games.length;
    fillRows($(id), games, row);
  }
  let lobby = null;
  // The player's own paused games come first: those this browser played
  // (their tokens) and the account's, its daily game among them, which the
  // lobby lists for everyone only once its day is over.
  function yoursToContinue() {
    const mineToContinue = window.vimbaPlayers ? window.vimbaPlayers.toContinue() : [];
    const listed = new Set(mineToContinue.map((g) => g.id));
    const yours = lobby.resumable.filter((g) => !listed.has(g.id) && (localStorage.getItem(tokenKey(g.id)) || owns(g.id)));
    return [...mineToContinue, ...yours].sort((a, b) => b.started - a.started);
  }
  function showLobby() {
    if (!lobby) return;
    const yours = yoursToContinue();
    const own = new Set(yours.map((g) => g.id));
    fill('your-games', yours, (g) => [cell(g.name), raceCell(g), professionCell(g), cell(g.level), cell(g.turn),
      cell(date(g.started)), linkCell('continue', '#/game/' + g.id)]);
    fill('live-games', lobby.live, (g) => [cell(g.name), raceCell(g), professionCell(g), cell(g.level),
      cell(g.turn), cell(g.idleSeconds + ' s'), cell(g.spectators),
      g.watchable ? linkCell(localStorage.getItem(tokenKey(g.id)) ? 'play' : 'watch', '#/game/' + g.id) : cell('')]);
    fill('resumable-games', lobby.resumable.filter((g) => !own.has(g.id)), (g) => [cell(g.name), raceCell(g), professionCell(g), cell(g.level),
      cell(g.turn), cell(date(g.started)),
      localStorage.getItem(tokenKey(g.id)) || owns(g.id) ? linkCell('continue', '#/game/' + g.id) : cell('')]);
    fill('finished-games', lobby.finished, (g) => [cell(g.name), raceCell(g), professionCell(g), cell(g.outcome),
      cell(g.points), cell(g.level), cell(date(g.ended)), replayCell(g)]);
    for (const [table, heading] of [['your-games', 'yours-heading'], ['live-games', 'live-heading'],
      ['resumable-games', 'resumable-heading'], ['finished-games', 'finished-heading']]) $(heading).hidden = $(table).hidden;
    $('lobby-empty').hidden = yours.length + lobby.live.length + lobby.resumable.length + lobby.finished.length > 0;
  }
  async function refreshLobby() {
    try {
      lobby = await (await fetch('/api/games')).json();
      if (router.current() === '') showLobby();
    } catch (e) {
      // The next refresh tries again.
    }
  }
  language.onChange(showLobby);

  // --- views -----------------------------------------------------------------
  router.register('', {
    section: 'lobby',
    show() {
      refreshLobby();
      // The account's own games may have been paused since they were
      // last asked for.
      if (window.vimbaPlayers) window.vimbaPlayers.refreshMine();
      router.every(3000, refreshLobby);
    },
  });

  function leaveGame() {
    if (window.vimbaOffline) window.vimbaOffline.close();
    comeback.game = null;
    closeSocket();
    replayPause();
    replay.steps = [];
    page.game = null;
    setRole(null);
  }
  router.register(['play', 'daily', 'game', 'watch', 'replay', 'offline'], {
    section: 'game',
    show(view, id) {
      leaveGame();
      $('replay-bar').hidden = view !== 'replay';
      $('spectators-control').hidden = true;
      $('watch-link').hidden = true;
      hideEndControls();
      term.reset();
      scale();
      if (view === 'offline') return window.vimbaOffline && window.vimbaOffline.open(id);
      const lang = language.current();
      if (view === 'play') connect(() => ({ type: 'play', language: lang }));
      else if (view === 'daily') connect(() => ({ type: 'play', board: 'daily', language: lang }));
      else if (view === 'game') openGame(id);
      else if (view === 'watch') connect(() => ({ type: 'watch', game: id }));
      else openReplay(id);
    },
    leave: leaveGame,
  });
})();
