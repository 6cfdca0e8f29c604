// A practice round: a short quiz made of questions answered wrong before. It costs no
// energy, and finishing it gives one cell back.

import { HABIT_LINES } from '../coach/habit-lines.js';
import { coach, pick } from '../coach/coach.js';
import { $, h } from '../core/dom.js';
import { RIGHTS_TO_DROP } from '../core/habits.js';
import { game, gainEnergy, syncEnergy } from '../core/records.js';
import { cue } from './cues.js';
import { cur, setProg } from './level.js';

export const PRACTICE_SIZE = 5;

// The level record of a round over the given questions ({key, qn}) of a world. `back`
// ({ go, label }) is where the round leads when it ends or is left; `left` counts the
// questions still on the list once it is over.
export function practiceLevel(t, items, back, left) {
  return {
    id: 'practice-' + t,
    kind: 'quiz',
    practice: true,
    title: 'Practice',
    start: pick(HABIT_LINES.practiceStart),
    free: true,
    keys: items.map((it) => it.key),
    quiz: { title: 'Practice', qs: items.map((it) => it.qn) },
    back,
    finish: () => finishPractice(back, left),
  };
}

// What is left on the list, in the same number as the map's badge, and why a question
// answered right may still be there.
export function leftText(n) {
  if (!n) return 'Nothing left to practise.';
  return n + (n === 1 ? ' question' : ' questions') + ' left to practise. A question leaves the list after '
    + RIGHTS_TO_DROP + ' right answers in a row.';
}

function finishPractice(back, left) {
  if (!cur || cur.done) return;
  cur.done = true;
  syncEnergy();
  const had = game.energy;
  gainEnergy();
  const gained = game.energy > had;
  setProg(1);
  coach('cheer', pick(gained ? HABIT_LINES.practiceDone : HABIT_LINES.practiceDoneFull));
  cue('practice');
  const button = h('button', { type: 'button', class: 'bigbtn', id: 'lvPracticeBack', onclick: back.go }, back.label);
  $('#lvBody').replaceChildren(h('div', { class: 'quiz practice-done' },
    h('div', { class: 'kicker', text: 'Practice' }),
    h('p', { class: 'q-prompt', text: gained ? 'Round complete! +1 energy' : 'Round complete!' }),
    h('p', { class: 'practice-left', text: leftText(left()) }),
    button));
  button.focus();
}
