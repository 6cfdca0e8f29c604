// The coach's side of a level: events the open level reports become Davurevi's lines.

import { EVENT_MOOD, LINES, coach, pick } from '../coach/coach.js';
import { cur, setProg } from './level.js';

// Reports what just happened in the open level; a good run moves the bar to at least half.
export function coachEvent(ev) {
  if (!cur || !Object.hasOwn(LINES, ev)) return;
  coach(Object.hasOwn(EVENT_MOOD, ev) ? EVENT_MOOD[ev] : 'talk', pick(LINES[ev]));
  if (ev === 'run') setProg(Math.max(cur.prog || 0, 0.5));
}

// The coach's event for each kind of error (explain-error.js), so the line fits the
// mistake; kinds not listed get the general error lines.
const ERROR_EVENT = {
  names: 'errNames', calls: 'errCalls', values: 'errValues', brackets: 'errBrackets',
  quotes: 'errQuotes', loops: 'errLoops', timeout: 'timeout',
};

export function coachError(kind) {
  coachEvent(Object.hasOwn(ERROR_EVENT, kind) ? ERROR_EVENT[kind] : 'error');
}
