// The result card shown after a level is passed: stars, the reward and where to go next.

import { davurevi } from '../coach/mascot.js';
import { $, h } from '../core/dom.js';
import { game, playerLevel } from '../core/records.js';
import { cur } from './level.js';

const RESULT_TITLES = { 3: 'Perfect!', 2: 'Great job!', 1: 'Level cleared!' };
// The reward line's second line: the first rule that holds wins.
const RESULT_NOTES = [
  { holds: (r) => r.levelUp, text: () => '🏅 LEVEL UP! You reached level ' + playerLevel() },
  { holds: (r) => r.streakUp, text: () => '🔥 ' + game.streak + ' day streak!' },
  { holds: (r, mistakes) => mistakes > 0, text: () => 'Replay with no mistakes for 3 stars.' },
];

export function hideResult() {
  $('#resultModal').hidden = true;
  $('#levelView').inert = false;
}

function resultNote(r) {
  const note = RESULT_NOTES.find((n) => n.holds(r, cur ? cur.mistakes : 0));
  return note ? h('span', { class: 'note' }, note.text()) : null;
}

export function showResult(stars, xp, r, hasNext) {
  $('#resSpr').innerHTML = davurevi('cheer');
  $('#resTitle').textContent = RESULT_TITLES[stars];
  const row = $('#resStars');
  [...row.children].forEach((star, k) => { star.className = k < stars ? 'on' : ''; });
  row.setAttribute('aria-label', stars + ' of 3 stars');
  const reward = '+' + xp + ' XP' + (r.energy ? ' · +1 energy' : ''); // no cell is given to a full meter
  $('#resXp').replaceChildren(...[reward, resultNote(r)].filter(Boolean));
  $('#resNext').textContent = hasNext ? 'Next level ▶' : 'World complete! 🏆';
  $('#levelView').inert = true;
  $('#resultModal').hidden = false;
  $('#resNext').focus();
}
