// Level catalogue: the three worlds, their play order, and the level list built from both.

import { QUIZ } from './quiz-bank.js';
import { ANIMATION_LESSONS } from '../worlds/animation/lessons.js';
import { build3D } from '../worlds/animation/viewport.js';
import { buildCoding } from '../worlds/coding/lab.js';
import { CODING_LESSONS } from '../worlds/coding/lessons.js';
import { ROBOTICS_LESSONS } from '../worlds/robotics/lessons.js';

export const TRACKS = {
  coding: {
    world: 'Code City',
    more: [
      ['freeCodeCamp: free full courses', 'https://www.freecodecamp.org/learn/'],
      ['MDN: learn web development', 'https://developer.mozilla.org/en-US/docs/Learn_web_development'],
      ['Scratch: block coding for beginners', 'https://scratch.mit.edu/'],
    ],
    lessons: CODING_LESSONS,
    build: buildCoding,
  },
  animation: {
    world: 'Polygon Peaks',
    more: [
      ['Blender: free, professional 3D software', 'https://www.blender.org/'],
      ['three.js: examples and docs', 'https://threejs.org/'],
      ['Blender Fundamentals: beginner videos', 'https://www.blender.org/support/tutorials/'],
    ],
    lessons: ANIMATION_LESSONS,
    build: build3D,
    // The viewport's lessons have no automatic check: the learner finishes them.
    unchecked: true,
  },
  robotics: {
    world: 'Robot Factory',
    more: [
      ['Arduino: the most popular beginner robot brain', 'https://www.arduino.cc/'],
      ['Tinkercad Circuits: build and simulate electronics free', 'https://www.tinkercad.com/circuits'],
      ['Wokwi: online Arduino simulator', 'https://wokwi.com/'],
    ],
    lessons: ROBOTICS_LESSONS,
  },
};

// Play order per world; the last level of each is its boss.
const ORDER = {
  coding: ['c1', 'cq1', 'c2', 'cq2', 'c3', 'cq3', 'c4', 'cq4', 'c5', 'cq5', 'c6', 'cq6', 'cboss'],
  animation: ['a1', 'aq1', 'a2', 'aq2', 'a3', 'a4', 'aq3', 'a5', 'a6', 'aq4', 'aboss'],
  robotics: ['r1', 'rq1', 'r2', 'r3', 'rq2', 'r4', 'rq3', 'r5', 'rq4', 'rboss'],
};

// A level is the track's own lesson with that id, or else the quiz of that id.
function levelRecord(track, id) {
  const lab = TRACKS[track].lessons.find((lesson) => lesson.id === id);
  if (lab) return { id, kind: 'lab', title: lab.title, lab };
  const quiz = QUIZ[id];
  return { id, kind: quiz.boss ? 'boss' : 'quiz', title: quiz.title, quiz };
}

export const LEVELS = {};
for (const track of Object.keys(ORDER)) {
  LEVELS[track] = ORDER[track].map((id) => levelRecord(track, id));
}
