// The page's one router: the address's hash (#/VIEW/ARGUMENT) says which
// view shows. The other scripts register their views here; the router shows
// the view's section and hides the others, tells the view it is shown or
// left, and runs the view's repeated work (router.every) only while the view
// is shown and the browser shows the page: a hidden tab polls nothing.
'use strict';

window.vimbaRouter = (() => {
  const views = new Map();  // name -> { section, show(argument), leave() }
  let current = null;       // { name, view, argument }
  let repeats = [];         // the current view's { ms, work, timer }

  function register(names, view) {
    for (const name of [].concat(names)) views.set(name, view);
  }

  function runRepeat(repeat) {
    clearInterval(repeat.timer);
    repeat.timer = document.hidden ? null : setInterval(repeat.work, repeat.ms);
  }

  // Repeats `work` every `ms` while the current view stays and the page is
  // seen; when the page is seen again the work is done at once.
  function every(ms, work) {
    const repeat = { ms, work, timer: null };
    repeats.push(repeat);
    runRepeat(repeat);
  }

  function stopRepeats() {
    for (const repeat of repeats) clearInterval(repeat.timer);
    repeats = [];
  }

  function parse() {
    const [, name = '', argument = ''] = location.hash.split('/');
    return views.has(name) ? { name, argument } : { name: '', argument: '' };
  }

  function route() {
    stopRepeats();
    if (current && current.view.leave) current.view.leave(current.name);
    const next = parse();
    const view = views.get(next.name);
    // Views may share a section (every game view shows the terminal's).
    for (const other of new Set(views.values())) {
      if (other.section) document.getElementById(other.section).hidden = !view || other.section !== view.section;
    }
    current = { ...next, view };
    if (view) view.show(next.name, next.argument);
  }

  document.addEventListener('visibilitychange', () => {
    for (const repeat of repeats) {
      runRepeat(repeat);
      if (!document.hidden) repeat.work();
    }
    if (current && current.view && current.view.visible) current.view.visible(!document.hidden);
  });
  window.addEventListener('hashchange', route);
  // Every script has registered its views by then.
  document.addEventListener('DOMContentLoaded', route);

  return {
    register,
    every,
    // Shows the current view again, as if the address had just changed to it.
    refresh: route,
    current: () => (current ? current.name : null),
  };
})();
