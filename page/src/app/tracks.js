// The selected world: the URL fragment names it, the body's data-track colours it.

import { TRACKS } from '../content/catalogue.js';
import { state } from '../core/records.js';
import { renderMap } from '../map/map.js';

// Only the catalogue's own keys are tracks: "constructor" or "toString" are not.
export function isTrack(t) {
  return typeof t === 'string' && Object.hasOwn(TRACKS, t);
}

export function setTrack(t) {
  if (!isTrack(t)) t = 'coding';
  state.track = t;
  document.body.dataset.track = t;
  for (const tab of document.querySelectorAll('.tabbar [role="tab"]')) {
    tab.setAttribute('aria-selected', String(tab.dataset.track === t));
    tab.tabIndex = tab.dataset.track === t ? 0 : -1; // one tab stop: the selected world
  }
  renderMap();
}

export function fragmentTrack() { return location.hash.slice(1); }
