// The daily goal and the practice list as plain rules over a game record, and the new
// game fields read by the same checks as the old ones.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  GOALS, MISSED_CAP, addGoalXp, goalRing, noteAnswer, practiceKeys,
} from '../../page/src/core/habits.js';
import { GAME_FIELDS } from '../../page/src/core/record-rules.js';
import { gameFrom } from '../../page/src/core/records.js';

test('the goal ring: today\'s XP against the chosen goal, capped at full', () => {
  const cases = [
    { rec: {}, today: '2024-3-7', want: { xp: 0, goal: 50, frac: 0 } },
    { rec: { goal: 100, goalDay: '2024-3-7', goalXp: 25 }, today: '2024-3-7', want: { xp: 25, goal: 100, frac: 0.25 } },
    { rec: { goalDay: '2024-3-7', goalXp: 5 }, today: '2024-3-7', want: { xp: 5, goal: 20, frac: 0.25 } },
    { rec: { goal: 10, goalDay: '2024-3-7', goalXp: 5 }, today: '2024-3-7', want: { xp: 5, goal: 10, frac: 0.5 } },
    { rec: { goal: 50, goalDay: '2024-3-7', goalXp: 60 }, today: '2024-3-7', want: { xp: 60, goal: 50, frac: 1 } },
    { rec: { goal: 20, goalDay: '2024-3-6', goalXp: 15 }, today: '2024-3-7', want: { xp: 0, goal: 20, frac: 0 } },
    { rec: { goal: 7 }, today: '2024-3-7', want: { xp: 0, goal: 50, frac: 0 } },
  ];
  for (const c of cases) assert.deepEqual(goalRing(c.rec, c.today), c.want, JSON.stringify(c.rec));
});

test('adding XP reaches the goal exactly once a day, and a new day starts from nothing', () => {
  const rec = { goal: 20 };
  const reached = [10, 5, 10, 5].map((n) => addGoalXp(rec, n, '2024-3-7'));
  assert.deepEqual(reached, [false, false, true, false]);
  assert.equal(rec.goalXp, 30);
  assert.equal(addGoalXp(rec, 25, '2024-3-8'), true, 'the next day counts afresh');
  assert.deepEqual([rec.goalDay, rec.goalXp], ['2024-3-8', 25]);
});

test('a first level alone does not meet the default goal, and the goal in force is kept once XP counts', () => {
  const fresh = {};
  assert.equal(addGoalXp(fresh, 25, '2024-3-7'), false);
  assert.equal(fresh.goal, 50, 'pinned, so the ring cannot change its goal under the learner');
  const earlier = { goalDay: '2024-3-6', goalXp: 30 };
  assert.equal(addGoalXp(earlier, 25, '2024-3-7'), true, 'a learner from before keeps the goal of 20 they had');
  assert.equal(earlier.goal, 20);
  const chosen = { goal: 10, goalDay: '2024-3-7', goalXp: 5 };
  assert.equal(addGoalXp(chosen, 5, '2024-3-7'), true);
  assert.equal(chosen.goal, 10, 'a chosen goal stays');
});

test('the practice list: a miss is kept, two right answers drop it, a new miss resets it', () => {
  const rec = {};
  noteAnswer(rec, 'cq1:0', true);
  assert.equal(rec.missed, undefined, 'a right answer adds nothing, not even the field');
  noteAnswer(rec, 'cq1:0', false);
  noteAnswer(rec, 'cq2:1', false);
  noteAnswer(rec, 'cq1:0', true);
  assert.deepEqual(rec.missed, [{ q: 'cq1:0', right: 1 }, { q: 'cq2:1', right: 0 }]);
  noteAnswer(rec, 'cq1:0', false);
  assert.deepEqual(rec.missed, [{ q: 'cq2:1', right: 0 }, { q: 'cq1:0', right: 0 }], 'missed again: to the end, counted afresh');
  noteAnswer(rec, 'cq2:1', true);
  noteAnswer(rec, 'cq2:1', true);
  assert.deepEqual(rec.missed, [{ q: 'cq1:0', right: 0 }]);
});

test('the practice list is capped, dropping the oldest miss, and a round takes the oldest first', () => {
  const rec = {};
  for (let i = 0; i < MISSED_CAP + 5; i++) noteAnswer(rec, 'q:' + i, false);
  assert.equal(rec.missed.length, MISSED_CAP);
  assert.equal(rec.missed[0].q, 'q:5');
  assert.deepEqual(practiceKeys(rec, (k) => Number(k.slice(2)) % 2 === 0, 3), ['q:6', 'q:8', 'q:10']);
  assert.deepEqual(practiceKeys({ missed: 'junk' }, () => true, 5), []);
});

test('the new game fields: checked like the old ones, absent in old records, damaged ones dropped', () => {
  const old = { xp: 40, streak: 2, last: '2024-3-6', energy: 3, eTs: 1000 };
  assert.deepEqual(gameFrom(old), old, 'an old record loads unchanged');
  const good = { ...old, sound: false, goal: 50, goalDay: '2024-3-7', goalXp: 12, missed: [{ q: 'cq1:0', right: 1 }] };
  assert.deepEqual(gameFrom(good), good);
  const bad = { ...old, sound: 'no', goal: 30, goalDay: '2024-2-30', goalXp: -1, missed: [{ q: 3, right: 0 }] };
  assert.deepEqual(gameFrom(bad), old, 'each damaged field reads as missing');
  for (const g of GOALS) assert.equal(GAME_FIELDS.goal(g), true);
  assert.equal(GAME_FIELDS.missed(Array(MISSED_CAP + 1).fill({ q: 'a:1', right: 0 })), false, 'over the cap');
});
