// The game played in this browser, with no server: the WebAssembly module
// runs it on the page's terminal, and its recording is kept in IndexedDB as
// it grows, so a game left (the tab closed, the network gone) goes on where
// it stood, as `vimba --resume` goes on with a kept game. The recording is
// the project's own format: window.vimbaOffline.recording() gives the
// current game's, and the page offers it for download. The service worker
// keeps the page's files, so the page opens with no network at all. Once
// the page reaches its server again, a logged-in player may send a run,
// which the server replays and ranks.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const page = window.vimbaPage;
  const term = window.term;

  if ('serviceWorker' in navigator && window.isSecureContext) {
    // Asked for a newer page at once, not only when the browser next
    // thinks of it.
    navigator.serviceWorker.register('service-worker.js').then((r) => r.update()).catch(() => {});
  }

  // --- the kept games ---------------------------------------------------------
  // One store: {id, recording, started, updated, finished}.
  let database = null;
  function openDatabase() {
    if (!database) {
      database = new Promise((resolve, reject) => {
        const opening = indexedDB.open('vimba-offline', 1);
        opening.onupgradeneeded = () => opening.result.createObjectStore('games', { keyPath: 'id', autoIncrement: true });
        opening.onsuccess = () => resolve(opening.result);
        opening.onerror = () => reject(opening.error);
      });
    }
    return database;
  }
  async function inStore(mode, act) {
    const db = await openDatabase();
    return new Promise((resolve, reject) => {
      const transaction = db.transaction('games', mode);
      const request = act(transaction.objectStore('games'));
      transaction.oncomplete = () => resolve(request && request.result);
      transaction.onerror = () => reject(transaction.error);
    });
  }
  const allGames = () => inStore('readonly', (store) => store.getAll());
  const putGame = (game) => inStore('readwrite', (store) => store.put(game));

  // --- the game on the page's terminal ---------------------------------------
  // The host the module's imports call: keys from the terminal, waits that
  // end at a key or a deadline, frames to the terminal, tones through the
  // page's player, the recording into the store.
  class PageHost {
    constructor(game) {
      this.game = game;
      this.pending = '';
      this.wake = null;
      this.closed = false;
      this.saving = Promise.resolve();
      this.typed = term.onData((data) => {
        this.pending += data;
        if (this.wake) this.wake(true);
      });
    }
    close() {
      this.closed = true;
      this.typed.dispose();
      if (this.wake) this.wake(false);
    }
    takeInput() { const taken = this.pending; this.pending = ''; return taken; }
    wait(deadline) {
      if (this.closed) return false;
      if (this.pending) return true;
      return new Promise((resolve) => {
        let timer = null;
        this.wake = (more) => {
          clearTimeout(timer);
          this.wake = null;
          resolve(more);
        };
        if (deadline !== Infinity) timer = setTimeout(() => this.wake(true), Math.max(0, (deadline - this.now()) * 1000));
      });
    }
    now() { return performance.now() / 1000; }
    timeOfDay() {
      const t = new Date();
      return { hour: t.getHours(), minute: t.getMinutes(), second: t.getSeconds(),
               hundredth: Math.floor(t.getMilliseconds() / 10) };
    }
    showFrame(bytes) { term.write(bytes); }
    startTone(frequency, seconds) { page.playTone(frequency, seconds); }
    recordingStarted(text) { this.game.recording = text; this.save(); }
    keyRecorded(line) { this.game.recording += line; this.save(); }
    ended(status, message) { this.end = { status, message }; }
    save() {
      this.game.updated = Date.now();
      const copy = { ...this.game };
      this.saving = this.saving.then(() => putGame(copy)).then((id) => {
        this.game.id = id;
        // Listed once it is kept.
        if (!this.listed) showKept();
        this.listed = true;
      });
    }
  }

  let moduleFactory = null;
  function loadFactory() {
    if (!moduleFactory) {
      moduleFactory = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'vimba-web.js';
        script.onload = () => resolve(window.createVimba);
        script.onerror = () => reject(new Error('the game module did not load'));
        document.head.appendChild(script);
      });
    }
    return moduleFactory;
  }

  let current = null;  // { host, done }
  const status = (text) => { $('game-status').textContent = text; };

  // --- the list of kept games ------------------------------------------------
  // Every kept game, newest first: any can be continued (until it is known
  // to be over), downloaded, or sent.
  const keyCount = (recording) => recording.split('\n').slice(2).join(' ').split(' ').filter(Boolean).length;
  const when = (ms) => new Date(ms).toLocaleString();
  function fileName(game) {
    return 'vimba-' + new Date(game.started).toISOString().replace(/[:.]/g, '-') + '.rec';
  }
  // A link that saves the recording as a file, made when it is followed.
  function downloadCell(game) {
    const td = page.linkCell('download', '#');
    td.firstChild.addEventListener('click', (event) => {
      const link = event.currentTarget;
      URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(new Blob([game.recording], { type: 'text/plain' }));
      link.download = fileName(game);
    });
    return td;
  }
  function actionCell(text, act) {
    const td = page.linkCell(text, '#');
    td.firstChild.addEventListener('click', (event) => {
      event.preventDefault();
      act();
    });
    return td;
  }
  let listed = 0;
  async function showKept() {
    const asked = ++listed;
    const games = (await allGames()).filter((g) => g.recording).sort((a, b) => b.updated - a.updated);
    if (asked !== listed || !current) return;
    const playing = current.host.game.id;
    $('offline-kept').hidden = !games.length;
    page.fillRows($('offline-games'), games, (g) => {
      const state = g.id === playing ? 'this game' : g.finished ? 'over' : 'kept';
      return [page.cell(state), page.cell(when(g.started)), page.cell(when(g.updated)), page.cell(keyCount(g.recording)),
        state === 'kept' ? page.linkCell('continue', '#/offline/' + g.id) : page.cell(''), downloadCell(g),
        actionCell('send', () => send(g.recording))];
    });
  }

  // Plays `game` (a new one when it has no recording yet); resolves once it
  // has ended or been left.
  async function play(game, chosen = false) {
    // A recording does not say its language, so the game keeps it: a new one
    // takes the page's, a continued one goes on in its own (Finnish before
    // games kept it).
    if (!game.language) game.language = game.recording ? 'fi' : window.vimbaLanguage.current();
    const host = new PageHost(game);
    const run = { host };
    current = run;
    $('offline-bar').hidden = false;
    status(game.recording ? 'your game in this browser, continued' : 'a new game in this browser');
    term.focus();
    const vimba = await (await loadFactory())({ host, locateFile: (name) => name });
    run.module = vimba;
    if (host.closed) return;
    if (game.recording) {
      const size = vimba.lengthBytesUTF8(game.recording) + 1;
      const text = vimba._malloc(size);
      vimba.stringToUTF8(game.recording, text, size);
      await vimba.ccall('vimba_continue', null, ['number', 'string'], [text, game.language], { async: true });
      vimba._free(text);
    } else {
      await vimba.ccall('vimba_play', null, ['string'], [game.language], { async: true });
    }
    await host.saving;
    if (host.closed || current !== run) return;
    if (host.end.status !== 0 && game.recording) {
      // A kept game that cannot go on (it ended in death or victory, or its
      // recording cannot be read): a new one instead, unless it was the
      // one chosen from the list.
      game.finished = true;
      await putGame({ ...game });
      if (!chosen) return play({ recording: '', started: Date.now(), finished: false });
    }
    showKept();
    status(host.end.status === 0 ? 'the game has ended; its recording is kept in this browser' : host.end.message);
  }

  // The kept game chosen (`which`, its id), or the newest that is not known
  // to be over goes on; else (or for 'new') a new one.
  async function open(which) {
    close();
    const games = await allGames();
    const fresh = { recording: '', started: Date.now(), finished: false };
    if (which === 'new') return play(fresh);
    const chosen = which && games.find((g) => String(g.id) === which);
    if (chosen) return play(chosen, true);
    const going = games.filter((g) => !g.finished).sort((a, b) => a.updated - b.updated);
    await play(going.length ? going[going.length - 1] : fresh);
  }

  function close() {
    if (current) current.host.close();
    current = null;
    $('offline-bar').hidden = true;
    $('offline-kept').hidden = true;
  }

  $('offline-download').addEventListener('click', (event) => {
    const recording = current ? current.host.game.recording : '';
    if (!recording) {
      event.preventDefault();
      return;
    }
    const link = event.currentTarget;
    URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([recording], { type: 'text/plain' }));
    link.download = fileName(current.host.game);
  });

  const vimbaOffline = {
    recording: () => (current ? current.host.game.recording : ''),
    // Resolves once every key so far is in the store.
    saved: () => (current ? current.host.saving : Promise.resolve()),
    games: allGames,
    // The bytes of the module's memory, for the figures.
    memoryBytes: () => (current && current.module ? current.module.HEAP8.length : 0),
    open,
    close,
  };
  // A logged-in player sends a finished run (the current game's, or one
  // from the list); the server replays it and ranks it on the board of runs
  // played in the browser, or says why not.
  async function send(recording = vimbaOffline.recording()) {
    if (!recording) return null;
    let answer;
    try {
      answer = await fetch('/api/me/offline-runs', { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ recording }) });
    } catch (e) {
      status('the server cannot be reached; the run stays kept here');
      return null;
    }
    const body = await answer.json().catch(() => ({}));
    if (answer.status === 401) status('log in to send the run');
    else if (!answer.ok) status(body.error || 'the server refused the run');
    else if (body.ranked) status(`sent: ranked, ${body.outcome} with ${body.points} points`);
    else if (body.flagged) status('sent, not ranked: ' + body.reason);
    else status(`sent: checked, ${body.outcome} with ${body.points} points; ${body.reason}`);
    return body;
  }
  vimbaOffline.send = send;
  $('offline-send').addEventListener('click', () => { send(); term.focus(); });
  // page.js shows the view (router.js), also on a page opened at it.
  window.vimbaOffline = vimbaOffline;
})();
