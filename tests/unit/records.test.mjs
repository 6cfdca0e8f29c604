// The rules saved records are read by (bounds, sizes, nesting) and the merge that puts
// one window's changes onto what another saved, as tables of cases.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DRAFT_MAX, XP_MAX, depthWithin, readRecordText, textDepth,
} from '../../page/src/core/record-rules.js';
import {
  applyPending, emptyPending, notePending, viewFrom,
} from '../../page/src/core/merge.js';

const NOW = new Date(2024, 2, 7, 12, 0, 0).getTime();
const MIN = 60000;
const KNOWN = { coding: new Set(['c1', 'cq1', 'c2']), animation: new Set(['a1']), robotics: new Set(['r1']) };
const DEEP = '['.repeat(9000) + ']'.repeat(9000);
const read = (key, text) => readRecordText(key, text, { known: KNOWN, now: NOW });

test('nesting is measured without recursion, strings do not count, and a deep value is refused', () => {
  const cases = [
    ['{}', 1], ['{"a":[1,{"b":2}]}', 3], ['"[[[["', 0], ['{"a":"\\"[["}', 1], [DEEP, 9000], ['7', 0],
  ];
  for (const [text, depth] of cases) assert.equal(textDepth(text), depth, text);
  assert.equal(textDepth(DEEP, 64), 65, 'stops once past the limit');
  assert.equal(depthWithin(JSON.parse(DEEP), 8), false);
  assert.equal(depthWithin({ a: [{ b: 1 }] }, 3), true);
  assert.equal(depthWithin({ a: [{ b: [] }] }, 3), false);
});

const STARS_CASES = [
  { name: 'sound', text: '{"coding":{"c1":3,"cq1":1},"animation":{"a1":2}}',
    value: { coding: { c1: 3, cq1: 1 }, animation: { a1: 2 }, robotics: {} }, bad: false },
  { name: 'a star of 99 and of 0', text: '{"coding":{"c1":99,"cq1":0,"c2":2}}',
    value: { coding: { c2: 2 }, animation: {}, robotics: {} }, bad: true },
  { name: 'a fractional star and one as text', text: '{"coding":{"c1":2.5,"c2":"3"}}',
    value: { coding: {}, animation: {}, robotics: {} }, bad: true },
  { name: 'an unknown level', text: '{"robotics":{"r1":2,"zz9":3}}',
    value: { coding: {}, animation: {}, robotics: { r1: 2 } }, bad: true },
  { name: 'a value 9000 deep beside a sound one', text: `{"coding":{"c1":3,"c2":${DEEP}}}`,
    value: { coding: { c1: 3 }, animation: {}, robotics: {} }, bad: true },
  { name: 'a track that is a list', text: '{"coding":["c1"]}', value: { coding: {}, animation: {}, robotics: {} }, bad: true },
  { name: 'not JSON', text: '{"coding":', value: null, bad: true },
  { name: 'absent', text: null, value: null, bad: false },
  { name: 'too big to be real', text: `{"coding":{},"x":"${'y'.repeat(300000)}"}`, value: null, bad: true },
];

test('stars records: whole numbers 1 to 3 for known levels only', () => {
  for (const c of STARS_CASES) {
    assert.deepEqual(read('quillora:stars', c.text), { value: c.value, bad: c.bad }, c.name);
  }
});

const GAME_CASES = [
  { name: 'sound', stored: { xp: 250, streak: 6, last: '2024-3-6', energy: 3, eTs: NOW - 4 * MIN },
    want: { xp: 250, streak: 6, last: '2024-3-6', energy: 3, eTs: NOW - 4 * MIN }, bad: false },
  { name: 'XP of 1e308', text: '{"xp":1e308,"energy":2,"eTs":0}', want: { xp: 0, energy: 2, eTs: 0 }, bad: true },
  { name: 'XP past the ceiling', stored: { xp: XP_MAX + 1 }, want: { xp: 0 }, bad: true },
  { name: 'XP at the ceiling', stored: { xp: XP_MAX }, want: { xp: XP_MAX }, bad: false },
  { name: 'energy past full', stored: { energy: 9, eTs: NOW - MIN }, want: { energy: 5, eTs: NOW }, bad: true },
  { name: 'an energy time a year ahead: held at now, not damage', stored: { energy: 1, eTs: NOW + 365 * 24 * 60 * MIN },
    want: { energy: 1, eTs: NOW }, bad: false },
  { name: 'a streak past any real run', stored: { streak: 1e9, last: '2024-3-7' }, want: { streak: 0, last: '2024-3-7' }, bad: true },
  { name: 'goal XP negative', stored: { goalDay: '2024-3-7', goalXp: -4 }, want: { goalDay: '2024-3-7', goalXp: undefined }, bad: true },
  { name: 'an unknown field 9000 deep is dropped, a shallow one rides along', text: `{"xp":40,"deco":${DEEP},"badge":{"c":"gold"}}`,
    want: { xp: 40, deco: undefined, badge: { c: 'gold' } }, bad: true },
  { name: 'a list', stored: [1, 2], want: { xp: 0, energy: 5, eTs: NOW }, bad: true },
];

test('game records: bounded fields, an energy time never after now, shallow extras only', () => {
  for (const c of GAME_CASES) {
    const got = read('quillora:game', c.text ?? JSON.stringify(c.stored));
    const seen = Object.fromEntries(Object.keys(c.want).map((k) => [k, got.value[k]]));
    assert.deepEqual([seen, got.bad], [c.want, c.bad], c.name);
  }
});

test('drafts: text under the size cap', () => {
  const cases = [
    ['"print(1)"', 'print(1)', false], [JSON.stringify('x'.repeat(DRAFT_MAX)), 'x'.repeat(DRAFT_MAX), false],
    [JSON.stringify('x'.repeat(DRAFT_MAX + 1)), null, true], ['42', null, true], [`[${DEEP}]`, null, true],
  ];
  for (const [text, value, bad] of cases) assert.deepEqual(read('quillora:draft:c1', text), { value, bad }, text.slice(0, 20));
});

// One window's records as it last saved them (base), what it changed since (mine), and
// what the store holds now (theirs, another window having saved in between).
const BASE_GAME = { xp: 100, streak: 2, last: '2024-3-6', energy: 5, eTs: NOW - 30 * MIN };
const rec = (stars, game = {}) => ({
  stars: { coding: {}, animation: {}, robotics: {}, ...stars }, game: { ...BASE_GAME, ...game },
});

const MERGE_CASES = [
  {
    name: 'each window\'s star stays, and each one\'s XP is added once',
    base: rec({ coding: { c1: 2 } }),
    mine: rec({ coding: { c1: 2, cq1: 3 } }, { xp: 125, streak: 3, last: '2024-3-7' }),
    theirs: rec({ coding: { c1: 3, c2: 1 } }, { xp: 120, streak: 3, last: '2024-3-7' }),
    want: rec({ coding: { c1: 3, cq1: 3, c2: 1 } }, { xp: 145, streak: 3, last: '2024-3-7', eTs: NOW }),
  },
  {
    name: 'a star never goes down: a stale window with fewer stars',
    base: rec({ coding: { c1: 1 } }),
    mine: rec({ coding: { c1: 1 } }, { xp: 105 }),
    theirs: rec({ coding: { c1: 3, cq1: 2 } }, { xp: 150 }),
    want: rec({ coding: { c1: 3, cq1: 2 } }, { xp: 155, eTs: NOW }),
  },
  {
    name: 'cells spent in both windows are all spent; a running clock runs on',
    base: rec({}, { energy: 4, eTs: NOW - 3 * MIN }),
    mine: rec({}, { energy: 3, eTs: NOW - 3 * MIN }),
    theirs: rec({}, { energy: 2, eTs: NOW - 3 * MIN }),
    want: rec({}, { energy: 1, eTs: NOW - 3 * MIN }),
  },
  {
    name: 'a first cell spent here while the store\'s meter is full starts the clock from here',
    base: rec({}),
    mine: rec({}, { energy: 4, eTs: NOW - MIN }),
    theirs: rec({}, { xp: 110 }),
    want: rec({}, { xp: 110, energy: 4, eTs: NOW - MIN }),
  },
  {
    name: 'a clock set here wins over the store\'s running one',
    base: rec({}, { energy: 3, eTs: NOW - 8 * MIN }),
    mine: rec({}, { energy: 0, eTs: NOW - MIN }),
    theirs: rec({}, { energy: 3, eTs: NOW - 8 * MIN }),
    want: rec({}, { energy: 0, eTs: NOW - MIN }),
  },
  {
    name: 'the store\'s meter refilled by the time passed before this window\'s cell is added',
    base: rec({}, { energy: 2, eTs: NOW - 25 * MIN }),
    mine: rec({}, { energy: 3, eTs: NOW - 25 * MIN }),
    theirs: rec({}, { energy: 2, eTs: NOW - 25 * MIN }),
    want: rec({}, { energy: 5, eTs: NOW }),
  },
  {
    name: 'a setting changed here wins; one changed there stands',
    base: rec({}, { sound: true, goal: 20 }),
    mine: rec({}, { sound: false, goal: 20 }),
    theirs: rec({}, { sound: true, goal: 50 }),
    want: rec({}, { sound: false, goal: 50, eTs: NOW }),
  },
  {
    name: 'today\'s goal XP adds up; another day starts over',
    base: rec({}, { goalDay: '2024-3-7', goalXp: 10 }),
    mine: rec({}, { goalDay: '2024-3-7', goalXp: 35 }),
    theirs: rec({}, { goalDay: '2024-3-7', goalXp: 30 }),
    want: rec({}, { goalDay: '2024-3-7', goalXp: 55, eTs: NOW }),
  },
  {
    name: 'a lowering made here on purpose (a reset) lowers the star',
    base: rec({ coding: { c1: 3, c2: 2 } }),
    mine: rec({ coding: { c1: 1 } }),
    theirs: rec({ coding: { c1: 3, c2: 2 } }),
    want: rec({ coding: { c1: 1 } }, { eTs: NOW }),
  },
  {
    name: 'XP never passes the ceiling',
    base: rec({}, { xp: XP_MAX - 10 }),
    mine: rec({}, { xp: XP_MAX }),
    theirs: rec({}, { xp: XP_MAX - 5 }),
    want: rec({}, { xp: XP_MAX, eTs: NOW }),
  },
];

test('merge: one window\'s changes put onto what another saved', () => {
  for (const c of MERGE_CASES) {
    const p = emptyPending();
    notePending(p, c.base, c.mine, NOW);
    assert.deepEqual(applyPending(c.theirs, p, c.mine, NOW), c.want, c.name);
  }
});

test('merge: changes kept for a store that refused them land once, whenever it takes them', () => {
  const base = rec({});
  const p = emptyPending();
  const once = rec({ coding: { c1: 3 } }, { xp: 125 });
  notePending(p, base, once, NOW);
  const twice = rec({ coding: { c1: 3, cq1: 2 } }, { xp: 145 });
  notePending(p, once, twice, NOW);
  const theirs = rec({ animation: { a1: 1 } }, { xp: 115 });
  assert.deepEqual(applyPending(theirs, p, twice, NOW),
    rec({ coding: { c1: 3, cq1: 2 }, animation: { a1: 1 } }, { xp: 160, eTs: NOW }));
  assert.deepEqual(applyPending({ stars: null, game: null }, p, twice, NOW), twice, 'an empty store gets this window\'s records');
});

test('growth seen elsewhere is taken in without adding anything', () => {
  const here = rec({ coding: { c1: 2 } }, { xp: 120, energy: 3, sound: false });
  const there = rec({ coding: { c1: 3, cq1: 1 } }, { xp: 110, streak: 5, last: '2024-3-7', energy: 5, sound: true });
  assert.deepEqual(viewFrom(here, there),
    rec({ coding: { c1: 3, cq1: 1 } }, { xp: 120, streak: 5, last: '2024-3-7', energy: 3, sound: false }));
  assert.deepEqual(viewFrom(viewFrom(here, there), there), viewFrom(here, there), 'taking it in twice changes nothing');
});
