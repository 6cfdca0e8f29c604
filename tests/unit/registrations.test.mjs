// How a higher layer hears from a lower one: listener lists that isolate a broken
// listener, and boot hand-overs that refuse a second, different wiring.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { listenerList } from '../../page/src/core/listeners.js';
import { handOver } from '../../page/src/core/hand-over.js';

// Runs f with console.error caught; answers what it was called with.
function consoleErrors(f) {
  const seen = [];
  const original = console.error;
  console.error = (...args) => seen.push(args);
  try {
    f();
  } finally {
    console.error = original;
  }
  return seen;
}

test('a listener that throws is reported once and the others still hear every emit', () => {
  const list = listenerList('the test list');
  const heard = [];
  const boom = new Error('broken view');
  list.add((a, b) => heard.push(['first', a, b]));
  list.add(() => { throw boom; });
  list.add((a, b) => heard.push(['last', a, b]));
  const errors = consoleErrors(() => {
    list.emit(1, 2);
    list.emit(3, 4);
  });
  assert.deepEqual(heard, [['first', 1, 2], ['last', 1, 2], ['first', 3, 4], ['last', 3, 4]]);
  assert.equal(errors.length, 1, 'reported the first time only');
  assert.match(errors[0][0], /the test list/);
  assert.equal(errors[0][1], boom);
});

test('two broken listeners are each reported', () => {
  const list = listenerList('two broken');
  list.add(() => { throw new Error('a'); });
  list.add(() => { throw new Error('b'); });
  const errors = consoleErrors(() => list.emit());
  assert.deepEqual(errors.map((e) => e[1].message), ['a', 'b']);
});

test('drain calls each listener once and forgets them; one added meanwhile waits for the next drain', () => {
  const list = listenerList('clean-ups');
  const ran = [];
  list.add(() => {
    ran.push('a');
    list.add(() => ran.push('added'));
  });
  list.add(() => { throw new Error('broken clean-up'); });
  list.add(() => ran.push('b'));
  const errors = consoleErrors(() => list.drain());
  assert.deepEqual(ran, ['a', 'b']);
  assert.equal(errors.length, 1);
  list.drain();
  list.drain();
  assert.deepEqual(ran, ['a', 'b', 'added']);
});

test('a listener added during an emit is heard from the next one', () => {
  const list = listenerList('growing');
  const heard = [];
  list.add(() => {
    heard.push('first');
    if (heard.length === 1) list.add(() => heard.push('late'));
  });
  list.emit();
  list.emit();
  assert.deepEqual(heard, ['first', 'first', 'late']);
});

test('a hand-over keeps its default until given, then refuses other values loudly', () => {
  const tracks = { coding: {} };
  const levels = { coding: [] };
  const given = handOver('The catalogue', null, null);
  assert.equal(given.get(), null);
  given.give(tracks, levels);
  assert.equal(given.get(0), tracks);
  assert.equal(given.get(1), levels);
  given.give(tracks, levels); // the same values again: nothing changes
  assert.throws(() => given.give(tracks, { coding: [] }), /The catalogue is handed over once/);
  assert.throws(() => given.give(tracks), /handed over once/);
  assert.equal(given.get(1), levels, 'the first values stand');
});
