// The players' part of the page: logging in and out, the hall of fame, the
// player's own games, the daily game's link. The session is an HttpOnly
// cookie: this script never sees it, it asks /api/me who is logged in. Its
// views are shown by router.js.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const state = { me: null, own: new Set() };
  let mine = [];
  window.vimbaPlayers = {
    owns: (id) => state.own.has(id),
    state,
    // The account's paused games, for the lobby.
    toContinue: () => (state.me ? mine.filter((g) => g.state === 'resumable') : []),
    refreshMine: () => (state.me ? refreshMine() : Promise.resolve()),
  };

  const { cell, linkCell, replayCell, raceCell, professionCell, fillRows } = window.vimbaPage;
  const router = window.vimbaRouter;
  const language = window.vimbaLanguage;
  function date(seconds) { return seconds ? new Date(seconds * 1000).toLocaleString() : ''; }

  async function post(path, body) {
    const answer = await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body || {}) });
    return { ok: answer.ok, body: await answer.json().catch(() => ({})) };
  }

  // Answers may come back in another order than they were asked for (the
  // page's first question can be answered after a login's): only the latest
  // question's answer is shown.
  const asked = { me: 0, mine: 0 };
  async function refreshMe() {
    const question = ++asked.me;
    const answer = await fetch('/api/me');
    const me = answer.ok ? await answer.json() : null;
    if (question !== asked.me) return;
    state.me = me;
    $('login-link').hidden = !!state.me;
    $('logout').hidden = !state.me;
    $('my-games').hidden = !state.me;
    $('daily-game').hidden = !state.me;
    $('account-name').textContent = state.me ? state.me.name : '';
    if (state.me) $('my-spectators').checked = state.me.spectators;
    if (state.me) await refreshMine();
  }

  async function refreshMine() {
    const question = ++asked.mine;
    const answer = await fetch('/api/me/games');
    if (!answer.ok) return;
    const { games } = await answer.json();
    if (question !== asked.mine) return;
    state.own = new Set(games.map((g) => g.id));
    mine = games;
    showMine();
    window.vimbaPage.showLobby();
  }
  function showMine() {
    $('my-games-empty').hidden = mine.length > 0;
    $('my-game-list').hidden = !mine.length;
    fillRows($('my-game-list'), mine, (g) => {
      const open = g.state === 'finished' ? linkCell('replay', '#/replay/' + g.id) :
        linkCell(g.state === 'live' ? 'play' : 'continue', '#/game/' + g.id);
      const download = linkCell('recording', '/api/games/' + g.id + '/recording');
      const cells = [cell(g.state === 'finished' ? g.outcome : g.state), cell(g.board + (g.day ? ' ' + g.day : '')),
        raceCell(g), professionCell(g), cell(g.level), cell(g.turn), cell(g.points), cell(date(g.started)),
        open, download];
      if (g.state === 'live') cells.push(linkCell('watch', '#/watch/' + g.id));
      return cells;
    });
  }

  async function refreshHall() {
    const query = new URLSearchParams({ board: $('hall-board').value });
    for (const field of ['race', 'profession', 'day']) {
      const value = $('hall-' + field).value.trim();
      if (value) query.set(field, value);
    }
    $('hall-status').textContent = '';
    const answer = await fetch('/api/hall?' + query);
    const body = await answer.json().catch(() => ({}));
    $('hall-status').textContent = answer.ok ? (body.entries.length ? '' : 'no games on this board yet') :
      body.error || 'refused';
    hall = answer.ok ? body.entries : [];
    showHall();
  }
  let hall = [];
  function showHall() {
    fillRows($('hall-entries'), hall, (e) => [cell(e.place), cell(e.player), raceCell(e), professionCell(e),
      cell(e.outcome), cell(e.points), cell(e.level), cell(e.turns), cell(e.day || date(e.ended)), replayCell(e)]);
  }

  // The filters' menus: the game's races and professions in the page's language.
  function fillMenus() {
    for (const [id, names] of [['hall-race', language.races], ['hall-profession', language.professions]]) {
      const menu = $(id);
      const chosen = menu.value;
      const any = document.createElement('option');
      any.value = '';
      any.textContent = 'any';
      menu.replaceChildren(any, ...names.map((n) => {
        const option = document.createElement('option');
        option.value = n.game;
        option.textContent = n[language.current()];
        return option;
      }));
      menu.value = chosen;
    }
  }
  fillMenus();
  language.onChange(() => {
    fillMenus();
    showHall();
    showMine();
  });

  async function account(path) {
    const result = await post(path, { name: $('login-name').value, password: $('login-password').value });
    $('login-password').value = '';
    $('login-status').textContent = result.ok ? '' : result.body.error || 'refused';
    if (!result.ok) return;
    await refreshMe();
    // A view chosen while the login was answered stays shown.
    if (router.current() === 'login') location.hash = '#/mine';
  }
  $('login-form').addEventListener('submit', (e) => { e.preventDefault(); account('/api/login'); });
  $('register-submit').addEventListener('click', () => account('/api/register'));
  $('logout').addEventListener('click', async () => {
    await post('/api/logout');
    await refreshMe();
    location.hash = '#/';
  });
  $('my-spectators').addEventListener('change', async (e) => {
    await post('/api/me/spectators', { allowed: e.target.checked });
    await refreshMe();
  });
  $('hall-filter').addEventListener('submit', (e) => { e.preventDefault(); refreshHall(); });

  router.register('login', { section: 'login', show() {} });
  router.register('hall', { section: 'hall', show: refreshHall });
  router.register('mine', { section: 'mine', show: refreshMine });
  refreshMe().then(() => {
    // A game of this account opened in a new browser: page.js watched it
    // before the account was known; now it is continued.
    const [, view, id] = location.hash.split('/');
    const page = window.vimbaPage;
    if (view === 'game' && state.own.has(id) && page && page.role !== 'player') router.refresh();
  });
})();
