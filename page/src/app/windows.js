// A second start opens a second window, and each window saves its whole copy of the
// records. So each adopts what the other saved as soon as it lands: otherwise a stale
// copy saved later would erase levels finished in the other window.

import { renderHud } from './hud.js';
import {
  STORE_KEYS, adoptRecord, game, loadGame, loadProgress, progress,
} from '../core/records.js';
import { renderMap } from '../map/map.js';

function adoptSavedRecords() {
  adoptRecord(progress, loadProgress());
  adoptRecord(game, loadGame());
  renderHud();
  // Redrawn where the learner is, without scrolling, and with the keyboard kept on
  // the level button it was on.
  const nodes = () => [...document.querySelectorAll('#world .node')];
  const focused = nodes().indexOf(document.activeElement);
  renderMap(false);
  if (focused >= 0) nodes()[focused]?.focus({ preventScroll: true });
}

export function watchOtherWindows() {
  window.addEventListener('storage', (e) => {
    // A null key is the other window clearing the storage as a whole.
    if (e.key === null || e.key === STORE_KEYS.stars || e.key === STORE_KEYS.game) adoptSavedRecords();
  });
}
