// Each world's practice stop: a button beside the start of the road, outside the level
// order, so it changes no level's number, lock or count.

import { LEVELS } from '../content/catalogue.js';
import { h } from '../core/dom.js';
import { practiceKeys } from '../core/habits.js';
import { game } from '../core/records.js';
import { toast } from '../core/toast.js';
import { PRACTICE_SIZE, practiceLevel } from '../play/practice.js';
import { closeLevel, openPractice } from '../play/session.js';

// The bank question a key ("level id:index") names in this world, or null.
function questionOf(t, key) {
  const cut = key.lastIndexOf(':');
  const lv = LEVELS[t].find((l) => l.id === key.slice(0, cut) && l.quiz);
  return lv ? lv.quiz.qs[Number(key.slice(cut + 1))] || null : null;
}

export function practiceItems(t) {
  return practiceKeys(game, (key) => questionOf(t, key) !== null, Infinity)
    .map((key) => ({ key, qn: questionOf(t, key) }));
}

function startPractice(t) {
  const items = practiceItems(t).slice(0, PRACTICE_SIZE);
  if (!items.length) {
    toast('Nothing to practise yet: questions you miss in a quiz come back here.');
    return;
  }
  openPractice(practiceLevel(t, items, () => closeLevel()));
}

export function practiceNode(t, height) {
  const n = practiceItems(t).length;
  const label = n ? 'Practice: ' + n + (n === 1 ? ' question' : ' questions') + ' to practise'
    : 'Practice: nothing to practise yet';
  return h('button', {
    class: n ? 'pnode' : 'pnode empty',
    id: 'practiceBtn',
    type: 'button',
    style: `left:${70 / 4}%;top:${height - 50}px`,
    'aria-label': label,
    title: label,
    onclick: () => startPractice(t),
  }, h('span', { class: 'pico', 'aria-hidden': 'true' }, '↻'),
  h('span', { class: 'ptxt', 'aria-hidden': 'true' }, 'Practice'),
  n ? h('span', { class: 'pcount', 'aria-hidden': 'true' }, String(n)) : null);
}
