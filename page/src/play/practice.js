// A practice round: a short quiz made of questions answered wrong before. It costs no
// energy, and finishing it gives one cell back.

import { HABIT_LINES } from '../coach/habit-lines.js';
import { coach, pick } from '../coach/coach.js';
import { $, h } from '../core/dom.js';
import { gainEnergy } from '../core/records.js';
import { cue } from './cues.js';
import { cur, setProg } from './level.js';

export const PRACTICE_SIZE = 5;

// The level record of a round over the given questions ({key, qn}) of a world.
export function practiceLevel(t, items, onDone) {
  return {
    id: 'practice-' + t,
    kind: 'quiz',
    practice: true,
    title: 'Practice',
    start: pick(HABIT_LINES.practiceStart),
    free: true,
    keys: items.map((it) => it.key),
    quiz: { title: 'Practice', qs: items.map((it) => it.qn) },
    finish: () => finishPractice(onDone),
  };
}

function finishPractice(onDone) {
  if (!cur || cur.done) return;
  cur.done = true;
  gainEnergy();
  setProg(1);
  coach('cheer', pick(HABIT_LINES.practiceDone));
  cue('practice');
  const back = h('button', { type: 'button', class: 'bigbtn', id: 'lvPracticeBack', onclick: onDone }, 'Back to map');
  $('#lvBody').replaceChildren(h('div', { class: 'quiz practice-done' },
    h('div', { class: 'kicker', text: 'Practice' }),
    h('p', { class: 'q-prompt', text: 'Round complete! +1 energy' }),
    back));
  back.focus();
}
