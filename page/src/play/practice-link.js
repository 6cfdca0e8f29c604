// How a level reaches practice: the map, above this layer, says what a world has to
// practise and opens a round; a quiz out of energy asks through here and is handed back
// where it stopped.

import { handOver } from '../core/hand-over.js';

const link = handOver('The practice link', { count: () => 0, open: () => {} });

export function usePracticeLink(l) {
  link.give(l);
}

// Questions waiting in a world's practice list.
export function practiceCount(t) {
  return link.get().count(t);
}

// Opens a round; `resume` ({ record, render }) is the level to come back to after it.
export function practiseThenResume(t, resume) {
  link.get().open(t, resume);
}
