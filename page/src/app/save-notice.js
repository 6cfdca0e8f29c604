// What the learner is told about saving: once when the browser refuses a write while the
// launcher's copy still holds everything, a warning that stays while nothing takes the
// records, and once when a damaged record was put aside.

import { h } from '../core/dom.js';
import { onDamage, onSaveState } from '../core/store.js';
import { toast } from '../core/toast.js';

export const SAVE_TEXT = {
  browserRefused: '⚠ This browser would not save your progress, but Quillora\'s copy on this computer has it all.',
  notSaved: '⚠ Your progress is not being saved right now. Keep this window open: it saves again as soon as it can.',
  setAside: '⚠ Some saved progress could not be read, so it was put aside. Everything else is here.',
};

function showWarning(on) {
  let el = document.getElementById('saveWarn');
  if (on && !el) {
    el = h('div', { class: 'savewarn', id: 'saveWarn', role: 'alert' }, SAVE_TEXT.notSaved);
    document.body.append(el);
  } else if (!on && el) {
    el.remove();
  }
}

export function attachSaveNotices() {
  let told = false; // the browser's refusal, since its last good save
  onSaveState((s) => {
    const nowhere = !s.local && s.disk !== 'ok';
    showWarning(nowhere);
    if (s.local) told = false;
    else if (!nowhere && !told) {
      told = true;
      toast(SAVE_TEXT.browserRefused);
    }
  });
  onDamage(() => toast(SAVE_TEXT.setAside));
}
