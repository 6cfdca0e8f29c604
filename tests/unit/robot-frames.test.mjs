// The robot labs' fixed step: how many steps a frame makes, and whole sensor-loop runs
// played over different frame patterns, with the learner's loop answering later as its
// worker does. Every program must end the same in every column.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SIM_STEP, SIM_STEPS_MAX, stepCounter, stepsDue } from '../../page/src/worlds/robotics/steps.js';
import { lockstep, OWED_MAX } from '../../page/src/worlds/robotics/lockstep.js';
import { readWheels, loopVerdict, runStep, startRun } from '../../page/src/worlds/robotics/loop-run.js';
import { ROBOTICS_LESSONS } from '../../page/src/worlds/robotics/lessons.js';
import { robotModel, SIM } from '../../page/src/worlds/robotics/sim.js';

const lesson = (id) => ROBOTICS_LESSONS.find((L) => L.id === id);

// A small seeded generator (mulberry32), so a jittering column is the same every time.
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

test('a frame makes the whole steps its time holds; the rest is carried, a long pause is capped', () => {
  const cases = [
    ['60 fps', Array(6).fill(1 / 60), [1, 1, 1, 1, 1, 1]],
    ['30 fps', Array(4).fill(1 / 30), [2, 2, 2, 2]],
    ['20 fps, the cap', Array(3).fill(0.05), [3, 3, 3]],
    ['120 fps', Array(6).fill(1 / 120), [0, 1, 0, 1, 0, 1]],
    ['40 fps', Array(4).fill(1 / 40), [1, 2, 1, 2]],
    ['a pause of 5 s', [1 / 60, 5, 1 / 60], [1, SIM_STEPS_MAX, 1]],
    ['a frame stamped before the last', [-0.004, 1 / 60], [0, 1]],
  ];
  for (const [name, dts, want] of cases) {
    const counter = stepCounter();
    assert.deepEqual(dts.map((dt) => stepsDue(counter, dt)), want, name);
  }
  assert.equal(SIM_STEPS_MAX, SIM.STEP_MAX / SIM_STEP, 'the cap is the frame step\'s');
  // Over a minute of frames jittering between 55 and 60 a second, no step is lost or gained.
  const rnd = seeded(7);
  const counter = stepCounter();
  let elapsed = 0;
  let steps = 0;
  for (let i = 0; i < 3500; i++) {
    const dt = 1 / (55 + 5 * rnd());
    elapsed += dt;
    steps += stepsDue(counter, dt);
  }
  assert.ok(Math.abs(steps - elapsed / SIM_STEP) <= 1, `${steps} steps in ${elapsed} s`);
});

// Frame stamps in ms, one column each; a jittering column is seeded.
const PATTERNS = {
  'steady 60': () => () => 1000 / 60,
  'steady 30': () => () => 1000 / 30,
  '55-60 jitter': (rnd) => () => 1000 / (55 + 5 * rnd()),
  '12-30 jitter': (rnd) => () => 1000 / (12 + 18 * rnd()),
  '30-144 jitter': (rnd) => () => 1000 / (30 + 114 * rnd()),
};

// A few turns of the event loop: how late an answer or the next frame comes.
async function ticks(n) {
  for (let i = 0; i < n; i++) await new Promise((go) => setImmediate(go));
}

// The learner's text as the lab runs it: strict, handing back loop.
function compile(text) {
  return new Function('"use strict";\n' + text + '\nreturn loop;')();
}

// One run from Run to its verdict, frames from the pattern, the brain answering 0 to 3
// turns late. What it ends with: the verdict, when, and where the robot stands.
async function play(id, text, pattern, seed) {
  const cfg = lesson(id).sim;
  const sim = robotModel(cfg);
  const loop = compile(text);
  const rnd = seeded(seed);
  const frameMs = PATTERNS[pattern](rnd);
  const run = startRun(sim, cfg);
  let end = null;
  const chain = lockstep({
    call: async (s) => {
      await ticks(Math.floor(rnd() * 4));
      return { value: loop(s) };
    },
    sense: () => sim.sensors(),
    step: (res) => {
      const wheels = readWheels(res.value);
      assert.ok(wheels, 'two numbers');
      runStep(run, wheels);
      const v = loopVerdict(sim.S, cfg, run.lap);
      if (v || run.steps >= 60 * 60) {
        const S = sim.S;
        end = { verdict: v && v.text, steps: run.steps, bumps: S.bumps, odo: S.odo, x: S.x, y: S.y, a: S.a };
        return false;
      }
      return true;
    },
  });
  const counter = stepCounter();
  let frames = 0;
  while (!end) {
    frames += 1;
    chain.owe(stepsDue(counter, Math.min(frameMs() / 1000, SIM.STEP_MAX)));
    await ticks(1 + Math.floor(rnd() * 2));
  }
  return { end, frames };
}

const turnWhenCloser = (T, V) => `function loop(s) {
  if (s.distance < T) return { left: 50, right: -50 };
  return { left: ${V}, right: ${V} };
}`.replace('T)', T + ')');

const PROGRAMS = [
  ['r3', 'the starter', lesson('r3').starter],
  ...[[30, 70], [50, 70], [50, 100], [70, 60], [90, 50], [40, 100]].map(([T, V]) => ['r3', `turn when closer than ${T} at ${V}`, turnWhenCloser(T, V)]),
  ['r3', 'standing still', 'function loop(s) { return { left: 0, right: 0 }; }'],
  ['r3', 'spinning', 'function loop(s) { return { left: 60, right: -60 }; }'],
  ['r3', 'turning by the clock and keeping a count', `let n = 0;
function loop(s) {
  n += 1;
  if (s.time % 3 < 0.4 || s.distance < 45) return { left: -40, right: 40 };
  return { left: 55 + (n % 7), right: 60 };
}`],
  ['r4', 'the starter', lesson('r4').starter],
  ['r4', 'a faster line follower', lesson('r4').starter.replaceAll('60', '85')],
];

test('every program ends the same at 60 fps, at 30 fps and under jitter', async () => {
  const columns = Object.keys(PATTERNS);
  for (const [id, name, text] of PROGRAMS) {
    const results = [];
    for (const [i, pattern] of columns.entries()) results.push(await play(id, text, pattern, 11 + i));
    const [first] = results;
    assert.ok(first.end.verdict, `${id} ${name}: a verdict within a minute`);
    results.forEach((r, i) => assert.deepEqual(r.end, first.end, `${id} ${name}: ${columns[i]} against ${columns[0]}`));
    const frames = Object.fromEntries(columns.map((c, i) => [c, results[i].frames]));
    assert.ok(frames['steady 30'] < frames['steady 60'] && frames['12-30 jitter'] < frames['55-60 jitter'],
      `${id} ${name}: the columns were played in different frames: ${JSON.stringify(frames)}`);
  }
});

test('the issue\'s example: turning at 50 while driving at 70 gets the same verdict at every frame rate', async () => {
  const text = 'function loop(s) { if (s.distance < 50) return {left:50,right:-50}; return {left:70,right:70}; }';
  const verdicts = new Set();
  for (const pattern of Object.keys(PATTERNS)) {
    for (const seed of [1, 2, 3]) verdicts.add(JSON.stringify((await play('r3', text, pattern, seed)).end));
  }
  assert.equal(verdicts.size, 1, [...verdicts].join('\n'));
});

test('the chain takes one step per answer, in order, and a slow brain drops steps instead of piling them up', async () => {
  const asked = [];
  const answers = [];
  let steps = 0;
  const chain = lockstep({
    call: (s) => new Promise((go) => { asked.push(s); answers.push(go); }),
    sense: () => steps,
    step: () => { steps += 1; return steps < 100; },
  });
  chain.owe(3);
  chain.owe(2);
  assert.deepEqual(asked, [0], 'one call in flight');
  answers.shift()({});
  await ticks(1);
  assert.deepEqual(asked, [0, 1], 'the next record is read after the step');
  for (let i = 0; i < 10; i++) chain.owe(SIM_STEPS_MAX);
  let n = 0;
  while (answers.length) {
    answers.shift()({});
    n += 1;
    await ticks(1);
  }
  assert.equal(steps, 1 + n);
  assert.equal(n, OWED_MAX, 'what the frames owed beyond the cap was dropped');
  assert.equal(chain.isBusy(), false);
  chain.owe(1);
  chain.end();
  answers.shift()({});
  await ticks(1);
  assert.equal(steps, 1 + n, 'an answer after the end moves nothing');
  chain.owe(1);
  assert.equal(answers.length, 0, 'an ended chain asks no more');
});
