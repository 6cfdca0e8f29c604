// The heads-up bar: streak, energy cells with the refill countdown, XP and player level.

import { renderHabits } from './habit-hud.js';
import { MAXE, game, liveStreak, playerLevel, refillText, syncEnergy } from '../core/records.js';

function cellsHTML() {
  let html = '';
  for (let i = 0; i < MAXE; i++) html += i < game.energy ? '<i class="on"></i>' : '<i class=""></i>';
  return html;
}

function setHudText(id, value) {
  const el = document.getElementById(id);
  if (el) el.textContent = String(value);
}

export function renderHud() {
  syncEnergy();
  setHudText('gStreak', liveStreak());
  setHudText('gXp', game.xp);
  setHudText('gLvl', playerLevel());
  const cells = cellsHTML();
  const bar = document.getElementById('gCells');
  if (!bar || bar.innerHTML !== cells) {
    for (const id of ['gCells', 'lvCells']) {
      const el = document.getElementById(id);
      if (!el) continue;
      el.innerHTML = cells;
      el.setAttribute('aria-label', 'Energy: ' + game.energy + ' of ' + MAXE);
    }
  }
  setHudText('gRefill', refillText());
  renderHabits();
}
