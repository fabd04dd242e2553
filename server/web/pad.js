// The game's keys on a touch screen: the eight directions and wait as a pad,
// the action keys, Esc, Enter and the digits, under the terminal while this
// page plays a game. Each key sends what the keyboard's key sends; letters
// (a name at NIMI:) come from the device's own keyboard, which the last key
// opens. The pad never takes the focus, so an open keyboard stays open.
'use strict';

(() => {
  const named = { Esc: '\x1b', Enter: '\r' };
  const touch = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  document.body.classList.toggle('touch', touch);

  function send(button) {
    const keys = button.dataset.keys !== undefined ? button.dataset.keys : named[button.dataset.key];
    if (keys !== undefined) window.vimbaPage.sendKeys(keys);
    else if (button.id === 'pad-keyboard') window.term.focus();
  }
  for (const button of document.querySelectorAll('#pad button')) {
    // At the touch itself, without the delay of a click and without moving
    // the focus off the terminal.
    button.addEventListener('pointerdown', (event) => {
      if (button.id === 'pad-keyboard') return;
      event.preventDefault();
      send(button);
    });
    // The keyboard's button opens the device's keyboard, which a browser
    // does only for a focus within a click; a key pressed with Enter or
    // space on the button itself comes as a click too.
    button.addEventListener('click', (event) => {
      if (button.id === 'pad-keyboard' || event.detail === 0) send(button);
    });
  }
})();
