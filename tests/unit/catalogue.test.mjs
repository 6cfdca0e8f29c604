// The level catalogue, plain data: the three worlds, their play order, and level
// records that point at the real lessons and quizzes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LEVELS, TRACKS } from '../../page/src/content/catalogue.js';
import { QUIZ } from '../../page/src/content/quiz-bank.js';

// Expected play order: id, kind and title of every level in every world.
const WORLDS = {
  coding: {
    world: 'Code City',
    levels: [
      ['c1', 'lab', 'Your first program'], ['cq1', 'quiz', 'Output Detective'],
      ['c2', 'lab', 'Variables and math'], ['cq2', 'quiz', 'Variable Vault'],
      ['c3', 'lab', 'Making decisions'], ['cq3', 'quiz', 'Decision Gates'],
      ['c4', 'lab', 'Loops'], ['cq4', 'quiz', 'Loop Runner'],
      ['c5', 'lab', 'Functions'], ['cq5', 'quiz', 'Bug Hunt'],
      ['c6', 'lab', 'Lists (arrays)'], ['cq6', 'quiz', 'Array Arcade'],
      ['cboss', 'boss', 'Boss: Code Core'],
    ],
    more: ['freeCodeCamp: free full courses', 'MDN: learn web development',
      'Scratch: block coding for beginners'],
  },
  animation: {
    world: 'Polygon Peaks',
    levels: [
      ['a1', 'lab', 'Scene, camera, mesh'], ['aq1', 'quiz', 'Scene Scanner'],
      ['a2', 'lab', 'Move, turn, scale'], ['aq2', 'quiz', 'Transform Trials'],
      ['a3', 'lab', 'Animation is change over time'], ['a4', 'lab', 'Keyframes and easing'],
      ['aq3', 'quiz', 'Motion Lab'], ['a5', 'lab', 'Light and materials'],
      ['a6', 'lab', 'Parents and children'], ['aq4', 'quiz', 'Light & Family'],
      ['aboss', 'boss', 'Boss: Polygon Titan'],
    ],
    more: ['Blender: free, professional 3D software', 'three.js: examples and docs', null],
  },
  robotics: {
    world: 'Robot Factory',
    levels: [
      ['r1', 'lab', 'Sense, think, act'], ['rq1', 'quiz', 'Robot Basics'],
      ['r2', 'lab', 'Programming moves'], ['r3', 'lab', 'Reacting with sensors'],
      ['rq2', 'quiz', 'Program Pilot'], ['r4', 'lab', 'Following a line'],
      ['rq3', 'quiz', 'Line Logic'], ['r5', 'lab', 'Robot arm kinematics'],
      ['rq4', 'quiz', 'Arm Academy'], ['rboss', 'boss', 'Boss: Mega Mech'],
    ],
    more: ['Arduino: the most popular beginner robot brain',
      'Tinkercad Circuits: build and simulate electronics free', 'Wokwi: online Arduino simulator'],
  },
};

test('the three worlds come in order with their names, and every level list matches the play order', () => {
  assert.deepEqual(Object.keys(TRACKS), ['coding', 'animation', 'robotics']);
  assert.deepEqual(Object.keys(LEVELS), ['coding', 'animation', 'robotics']);
  for (const [t, w] of Object.entries(WORLDS)) {
    assert.equal(TRACKS[t].world, w.world);
    assert.deepEqual(LEVELS[t].map((l) => [l.id, l.kind, l.title]), w.levels, `${t} levels`);
  }
});

test('level counts and kinds per world: 13, 11 and 10 levels, one boss each, at the end', () => {
  const cases = [
    ['coding', 13, { lab: 6, quiz: 6, boss: 1 }],
    ['animation', 11, { lab: 6, quiz: 4, boss: 1 }],
    ['robotics', 10, { lab: 5, quiz: 4, boss: 1 }],
  ];
  for (const [t, n, kinds] of cases) {
    const list = LEVELS[t].map((l) => l.kind);
    assert.equal(list.length, n, t);
    const counted = { lab: 0, quiz: 0, boss: 0 };
    for (const k of list) counted[k]++;
    assert.deepEqual(counted, kinds, t);
    assert.equal(list.at(-1), 'boss', `${t} ends with its boss`);
  }
});

test('two labs in a row are both labs: a3, a4 in Polygon Peaks and r2, r3 in Robot Factory', () => {
  const cases = [['animation', 4, 'a3'], ['animation', 5, 'a4'], ['robotics', 2, 'r2'], ['robotics', 3, 'r3']];
  for (const [t, i, id] of cases) {
    assert.deepEqual([LEVELS[t][i].id, LEVELS[t][i].kind], [id, 'lab']);
  }
});

test('labs hold their own lesson record, quizzes and bosses the bank record', () => {
  const wrong = Object.keys(LEVELS).flatMap((t) => LEVELS[t].filter((l) =>
    l.kind === 'lab'
      ? l.lab !== TRACKS[t].lessons.find((s) => s.id === l.id) || 'quiz' in l
      : l.quiz !== QUIZ[l.id] || 'lab' in l || (l.kind === 'boss') !== (QUIZ[l.id].boss === true)
  ).map((l) => l.id));
  assert.deepEqual(wrong, []);
});

test('every lesson and every quiz is used exactly once, and ids are unique across worlds', () => {
  const ids = Object.values(LEVELS).flat().map((l) => l.id);
  assert.equal(ids.length, 34);
  assert.equal(new Set(ids).size, 34);
  const lessons = Object.values(TRACKS).flatMap((t) => t.lessons.map((l) => l.id));
  const quizzes = Object.keys(QUIZ);
  assert.equal(lessons.length, 17);
  assert.equal(quizzes.length, 17);
  assert.deepEqual([...lessons, ...quizzes].sort(), [...ids].sort());
});

test('further reading: three titled public https links per world', () => {
  for (const [t, w] of Object.entries(WORLDS)) {
    const more = TRACKS[t].more;
    assert.equal(more.length, 3, t);
    more.forEach(([title, href], k) => {
      if (w.more[k]) assert.equal(title, w.more[k]);
      else assert.ok(title.length > 10, `${t} link ${k} has a real title`);
      assert.equal(new URL(href).protocol, 'https:', href);
    });
  }
});
