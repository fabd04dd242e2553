// The game's language as this browser chose it (Finnish or English; at first
// the browser's own), and the races and professions in it. The server keeps
// every race and profession as the game names it in Finnish; the page shows
// them in the chosen language. The rest of the page is in English either way.
'use strict';

window.vimbaLanguage = (() => {
  // The game's own names (as the server lists them) and how the page shows them.
  const races = [
    { game: 'Suurhaltija', fi: 'Suurhaltija', en: 'High elf' },
    { game: 'Harmaahaltija', fi: 'Harmaahaltija', en: 'Grey elf' },
    { game: 'Mustahaltija', fi: 'Mustahaltija', en: 'Dark elf' },
    { game: 'Ihminen', fi: 'Ihminen', en: 'Human' },
    { game: 'Hobitti', fi: 'Hobitti', en: 'Hobbit' },
    { game: 'Maahinen', fi: 'Maahinen', en: 'Gnome' },
    { game: 'Kaapio', fi: 'Kääpiö', en: 'Dwarf' },
    { game: 'Hiisi', fi: 'Hiisi', en: 'Imp' },
    { game: 'Peikko', fi: 'Peikko', en: 'Troll' },
  ];
  const professions = [
    { game: 'Taistelija', fi: 'Taistelija', en: 'Fighter' },
    { game: 'Maagi', fi: 'Maagi', en: 'Mage' },
    { game: 'Barbaari', fi: 'Barbaari', en: 'Berserk' },
    { game: 'Varas', fi: 'Varas', en: 'Thief' },
    { game: 'Pappi', fi: 'Pappi', en: 'Vicar' },
    { game: 'Druidi', fi: 'Druidi', en: 'Druid' },
    { game: 'Bardi', fi: 'Bardi', en: 'Bard' },
    { game: 'Ninja', fi: 'Ninja', en: 'Ninja' },
    // The game's code page writes the ä of its name where Σ is in UTF-8.
    { game: 'MaanviljelijΣ', fi: 'Maanviljelijä', en: 'Farmer' },
  ];
  const key = 'vimba-language';
  const chosen = () => {
    const stored = localStorage.getItem(key);
    if (stored === 'fi' || stored === 'en') return stored;
    return (navigator.language || '').toLowerCase().startsWith('fi') ? 'fi' : 'en';
  };
  const listeners = [];
  const select = document.getElementById('language');
  select.value = chosen();
  select.addEventListener('change', () => {
    localStorage.setItem(key, select.value);
    for (const listener of listeners) listener(select.value);
  });

  function shown(table, name) {
    const found = table.find((entry) => entry.game === name);
    return found ? found[chosen()] : name;
  }

  return {
    current: chosen,
    race: (name) => shown(races, name),
    profession: (name) => shown(professions, name),
    races,
    professions,
    onChange: (listener) => listeners.push(listener),
  };
})();
