// Each world's practice stop: a button that floats above the tab bar wherever the road is
// scrolled, outside the level order, so it changes no level's number, lock or count.

import { LEVELS } from '../content/catalogue.js';
import { h } from '../core/dom.js';
import { practiceKeys } from '../core/habits.js';
import { game } from '../core/records.js';
import { toast } from '../core/toast.js';
import { PRACTICE_SIZE, practiceLevel } from '../play/practice.js';
import { usePracticeLink } from '../play/practice-link.js';
import { closeLevel, openPractice, resumeLevel } from '../play/session.js';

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

const TO_MAP = { go: () => closeLevel(), label: 'Back to map' };

// A round from the map goes back to it; one from a quiz goes back to that quiz.
function startPractice(t, back = TO_MAP) {
  const items = practiceItems(t).slice(0, PRACTICE_SIZE);
  if (!items.length) {
    toast('Nothing to practise yet: questions you miss in a quiz come back here.');
    return;
  }
  openPractice(practiceLevel(t, items, back, () => practiceItems(t).length));
}

// Lets a quiz out of energy open a round and be handed back at the question it was on.
export function linkPractice() {
  usePracticeLink({
    count: (t) => practiceItems(t).length,
    open: (t, resume) => startPractice(t, {
      go: () => resumeLevel(resume.record, resume.render),
      label: 'Back to the quiz',
    }),
  });
}

export function practiceNode(t) {
  const n = practiceItems(t).length;
  const label = n ? 'Practice: ' + n + (n === 1 ? ' question' : ' questions') + ' to practise'
    : 'Practice: nothing to practise yet';
  return h('button', {
    class: n ? 'pnode' : 'pnode empty',
    id: 'practiceBtn',
    type: 'button',
    'aria-label': label,
    title: label,
    onclick: () => startPractice(t),
  }, h('span', { class: 'pico', 'aria-hidden': 'true' }, '↻'),
  h('span', { class: 'ptxt', 'aria-hidden': 'true' }, 'Practice'),
  n ? h('span', { class: 'pcount', 'aria-hidden': 'true' }, String(n)) : null);
}
