// The heads-up bar: streak, energy cells with the refill countdown, XP and player level.

import { renderHudControls } from './hud-controls.js';
import { setText } from '../core/dom.js';
import { MAXE, game, liveStreak, playerLevel, refillText, syncEnergy } from '../core/records.js';

function energyHTML() {
  let html = '';
  for (let i = 0; i < MAXE; i++) html += i < game.energy ? '<i class="on"></i>' : '<i class=""></i>';
  return html;
}

function setHudText(id, value) {
  setText(document.getElementById(id), String(value));
}

export function renderHud() {
  syncEnergy();
  setHudText('gStreak', liveStreak());
  setHudText('gXp', game.xp);
  setHudText('gLvl', playerLevel());
  const meter = energyHTML();
  const bar = document.getElementById('gEnergy');
  if (!bar || bar.innerHTML !== meter) {
    for (const id of ['gEnergy', 'lvEnergy']) {
      const el = document.getElementById(id);
      if (!el) continue;
      el.innerHTML = meter;
      el.setAttribute('aria-label', 'Energy: ' + game.energy + ' of ' + MAXE);
    }
  }
  setHudText('gRefill', refillText());
  renderHudControls();
}
