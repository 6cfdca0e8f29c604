// A second start opens a second window onto the same records. Each window takes in what
// the other saved as soon as it lands (keeping its own changes), and writes back at once
// when the other's copy lacked anything this one holds: a window busy while the other
// saved never leaves a stale copy behind.

import { renderHud } from './hud.js';
import { STORE_KEYS, adoptStored } from '../core/records.js';
import { renderMap } from '../map/map.js';

// Redrawn where the learner is, without scrolling, and with the keyboard kept on the
// level button it was on.
export function redrawRecords() {
  renderHud();
  const nodes = () => [...document.querySelectorAll('#world .node')];
  const focused = nodes().indexOf(document.activeElement);
  renderMap(false);
  if (focused >= 0) nodes()[focused]?.focus({ preventScroll: true });
}

export function watchOtherWindows() {
  window.addEventListener('storage', (e) => {
    // A null key is the other window clearing the storage as a whole.
    if (e.key !== null && e.key !== STORE_KEYS.stars && e.key !== STORE_KEYS.game) return;
    if (adoptStored()) redrawRecords();
  });
}
