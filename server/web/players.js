// The players' part of the page: logging in and out, the hall of fame, the
// player's own games, the daily game's link. The session is an HttpOnly
// cookie: this script never sees it, it asks /api/me who is logged in.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const state = { me: null, own: new Set() };
  window.vimbaPlayers = { owns: (id) => state.own.has(id), state };

  const { cell, linkCell } = window.vimbaPage;
  function date(seconds) { return seconds ? new Date(seconds * 1000).toLocaleString() : ''; }

  async function post(path, body) {
    const answer = await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body || {}) });
    return { ok: answer.ok, body: await answer.json().catch(() => ({})) };
  }

  async function refreshMe() {
    const answer = await fetch('/api/me');
    state.me = answer.ok ? await answer.json() : null;
    $('login-link').hidden = !!state.me;
    $('logout').hidden = !state.me;
    $('my-games').hidden = !state.me;
    $('daily-game').hidden = !state.me;
    $('account-name').textContent = state.me ? state.me.name : '';
    if (state.me) $('my-spectators').checked = state.me.spectators;
    if (state.me) await refreshMine();
  }

  async function refreshMine() {
    const answer = await fetch('/api/me/games');
    if (!answer.ok) return;
    const { games } = await answer.json();
    state.own = new Set(games.map((g) => g.id));
    $('my-game-list').querySelector('tbody').replaceChildren(...games.map((g) => {
      const tr = document.createElement('tr');
      tr.dataset.game = g.id;
      const open = g.state === 'finished' ? linkCell('replay', '#/replay/' + g.id) :
        linkCell(g.state === 'live' ? 'play' : 'continue', '#/game/' + g.id);
      const download = linkCell('recording', '/api/games/' + g.id + '/recording');
      tr.append(cell(g.state === 'finished' ? g.outcome : g.state), cell(g.board + (g.day ? ' ' + g.day : '')),
        cell(g.race), cell(g.profession), cell(g.level), cell(g.turn), cell(g.points), cell(date(g.started)),
        open, download);
      if (g.state === 'live') tr.append(linkCell('watch', '#/watch/' + g.id));
      return tr;
    }));
  }

  async function refreshHall() {
    const query = new URLSearchParams({ board: $('hall-board').value });
    for (const field of ['race', 'profession', 'day']) {
      const value = $('hall-' + field).value.trim();
      if (value) query.set(field, value);
    }
    const answer = await fetch('/api/hall?' + query);
    const body = await answer.json();
    $('hall-entries').querySelector('tbody').replaceChildren(...(body.entries || []).map((e) => {
      const tr = document.createElement('tr');
      tr.dataset.game = e.game;
      tr.append(cell(e.place), cell(e.player), cell(e.race), cell(e.profession), cell(e.outcome), cell(e.points),
        cell(e.level), cell(e.turns), cell(e.day || date(e.ended)), linkCell('replay', '#/replay/' + e.game));
      return tr;
    }));
  }

  async function account(path) {
    const result = await post(path, { name: $('login-name').value, password: $('login-password').value });
    $('login-password').value = '';
    $('login-status').textContent = result.ok ? '' : result.body.error || 'refused';
    if (!result.ok) return;
    await refreshMe();
    location.hash = '#/mine';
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

  function route() {
    const view = location.hash.split('/')[1];
    for (const id of ['login', 'hall', 'mine']) $(id).hidden = view !== id;
    if (view === 'hall') refreshHall();
    if (view === 'mine') refreshMine();
  }
  window.addEventListener('hashchange', route);
  refreshMe().then(() => {
    route();
    // A game of this account opened in a new browser: page.js watched it
    // before the account was known; now it is continued.
    const [, view, id] = location.hash.split('/');
    const page = window.vimbaPage;
    if (view === 'game' && state.own.has(id) && page && page.role !== 'player') {
      window.dispatchEvent(new HashChangeEvent('hashchange'));
    }
  });
})();
