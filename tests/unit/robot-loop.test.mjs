// The sensor-loop lab's rules without a page: reading loop's result, the lap counter,
// the stats line, the sensor view and the challenge's verdicts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readWheels, lapDelta, lapShare, loopVerdict, runStep, startRun } from '../../page/src/worlds/robotics/loop-run.js';
import { sensorText, loopStatsItems, loopProblem } from '../../page/src/worlds/robotics/sensor-lab.js';
import { ROBOTICS_LESSONS } from '../../page/src/worlds/robotics/lessons.js';
import { robotModel } from '../../page/src/worlds/robotics/sim.js';


const ROAM = { start: { x: 65, y: 250, a: -Math.PI / 2 }, walls: [[130, 0, 12, 110]], showRay: true };
const LINE = { start: { x: 350, y: 150, a: -Math.PI / 2 }, walls: [], track: { cx: 200, cy: 150, rx: 150, ry: 95 } };
const robot = (fields) => ({ x: 0, y: 0, a: 0, l: 0, r: 0, wl: 0, wr: 0, odo: 0, trail: [], bumps: 0, hit: false, t: 0, ...fields });

test('loop must hand back two finite numbers', () => {
  const cases = [
    [{ left: 50, right: -50 }, [50, -50]],
    [{ left: 500, right: -500, extra: 'ignored' }, [500, -500]],
    [{ left: 0, right: -0 }, [0, -0]],
    [Object.assign(() => 0, { left: 1, right: 2 }), [1, 2]],
    [{ left: '50', right: 50 }, null],
    [{ left: NaN, right: 50 }, null],
    [{ left: 50, right: Infinity }, null],
    [{ left: 50 }, null],
    [{}, null],
    [[50, 50], null],
    [50, null],
    [null, null],
    [undefined, null],
  ];
  for (const [res, wheels] of cases) assert.deepEqual(readWheels(res), wheels, String(JSON.stringify(res)));
});

test('the lap counter sums the short way round and counts either direction', () => {
  assert.ok(Math.abs(lapDelta(3.1, -3.1) - (2 * Math.PI - 6.2)) < 1e-12, 'across the seam clockwise');
  assert.ok(Math.abs(lapDelta(-3.1, 3.1) + (2 * Math.PI - 6.2)) < 1e-12, 'across the seam the other way');
  assert.ok(Math.abs(lapDelta(0.5, 0.2) + 0.3) < 1e-12, 'a small step back');
  for (const dir of [1, -1]) {
    let lap = 0;
    let prev = Math.atan2(0, 150);
    const shares = [];
    for (let i = 1; i <= 360; i++) {
      const th = dir * i * Math.PI / 180;
      const next = Math.atan2(95 * Math.sin(th), 150 * Math.cos(th));
      lap += lapDelta(prev, next);
      prev = next;
      if (i % 90 === 0) shares.push(lapShare(lap));
    }
    assert.ok(Math.abs(Math.abs(lap) - 2 * Math.PI) < 1e-9, `direction ${dir}: ${lap}`);
    assert.deepEqual(shares, [25, 50, 75, 100]);
  }
  assert.equal(lapShare(5 * Math.PI), 100, 'capped at a full lap');
});

test('the challenge: a full lap on a track, 20 bump-free seconds in the room, which ends the run', () => {
  const lapText = 'Full lap in 31.4 s. Lesson complete! Can you make it faster?';
  const lap = { pass: true, text: lapText, ends: false };
  const cases = [
    ['no lap yet', robot({ t: 31.4 }), LINE, 2 * Math.PI - 0.01, null],
    ['a lap', robot({ t: 31.36 }), LINE, 2 * Math.PI, lap],
    ['a lap the other way', robot({ t: 31.4 }), LINE, -2 * Math.PI - 0.1, lap],
    ['bumps do not matter on the line', robot({ t: 31.4, bumps: 3 }), LINE, 7, lap],
    ['under 20 s', robot({ t: 19.99 }), ROAM, 0, null],
    ['20 s clean', robot({ t: 20, odo: 200 }), ROAM, 0, { pass: true, text: '20 seconds with zero bumps. Lesson complete!', ends: true }],
    ['20 s with bumps', robot({ t: 20.01, bumps: 2, odo: 900 }), ROAM, 0,
      { pass: false, text: '2 bumps in 20 seconds. Tweak your code and run again.', ends: true }],
    ['one bump is one', robot({ t: 20.01, bumps: 1, odo: 900 }), ROAM, 0,
      { pass: false, text: '1 bump in 20 seconds. Tweak your code and run again.', ends: true }],
    ['20 s clean but hardly moving', robot({ t: 20, odo: 199.4 }), ROAM, 0, { pass: false,
      text: 'Zero bumps, but the robot travelled only 199 cm in 20 seconds. Keep it exploring: at least 200 cm with zero bumps.', ends: true }],
  ];
  for (const [name, S, cfg, turned, want] of cases) assert.deepEqual(loopVerdict(S, cfg, turned), want, name);
});

test('the stats line shows what each lesson measures', () => {
  const texts = (items) => items.map((parts) => parts.join('')).join(' | ');
  assert.equal(texts(loopStatsItems(robot({ t: 3.25, l: 100, r: 100, wl: 69.6, wr: -100, odo: 87.6, bumps: 2 }), ROAM, 0)),
    'time 3.3 s | motors 70 / -100 | travelled 88 cm | bumps 2', 'the wheels as they turn, catching up with the commands');
  assert.equal(texts(loopStatsItems(robot({ t: 0, bumps: 4 }), LINE, -Math.PI)),
    'time 0.0 s | motors 0 / 0 | lap 50%');
});

test('the sensor view prints the record with a space after commas and colons', () => {
  assert.equal(sensorText({ distance: 139, time: 0, lineLeft: true, lineRight: true }),
    's = {"distance": 139, "time": 0, "lineLeft": true, "lineRight": true}');
  assert.equal(sensorText({ distance: 200, time: 1.5 }), 's = {"distance": 200, "time": 1.5}');
});

test('a failed answer: a mistake JavaScript names in a beginner\'s words, a throw of the learner\'s own with the prefix and its place', () => {
  const UNCLOSED = '// mine\nfunction loop(s) { return { left: 1, right: 1 };';
  const cases = [
    [{ error: 'ReferenceError: distance is not defined', message: 'distance is not defined', line: 1 }, 'Error: ', 'let d = distance;',
      'Line 1: JavaScript does not know `distance`. Did you mean `s.distance`? (ReferenceError: distance is not defined)', 1, 'names'],
    [{ error: 'SyntaxError: Unexpected token', line: 2, column: 49 }, 'Error: ', UNCLOSED,
      'Line 2: the `{` here is never closed. Add a `}` where this block ends. (SyntaxError: Unexpected token)', 2, 'brackets'],
    [{ error: 'RangeError: too far', message: 'too far', line: 3 }, 'Error inside loop: ', '', 'Error inside loop: too far (line 3)', 3, 'other'],
    [{ error: 'Error: Error: twice', message: 'Error: twice' }, 'Error: ', '', 'Error: Error: twice', 0, 'other'],
    [{ error: 'DataCloneError: could not be cloned.' }, 'Error inside loop: ', '', 'Error inside loop: could not be cloned.', 0, 'other'],
    [{ error: 'a thrown string', message: 'a thrown string' }, 'Error inside loop: ', '', 'Error inside loop: a thrown string', 0, 'other'],
    [{ error: 'Oops: kept as thrown', message: 'Oops: kept as thrown' }, 'Error: ', '', 'Error: Oops: kept as thrown', 0, 'other'],
    [{ timedOut: true, line: 2 }, 'Error inside loop: ', '', 'Error inside loop: Your code ran too long. Is there a loop that never ends? (line 2)', 2, 'timeout'],
    [{ timedOut: true }, 'Error: ', '', 'Error: Your code ran too long. Is there a loop that never ends?', 0, 'timeout'],
  ];
  for (const [res, prefix, code, text, line, kind] of cases) assert.deepEqual(loopProblem(res, prefix, code), { text, line, kind }, text);
});

// The room lesson played for 20 s in the lab's fixed steps; how far the robot went in
// each second, and the verdict at the end.
function roam(loop) {
  const cfg = ROBOTICS_LESSONS.find((L) => L.id === 'r3').sim;
  const m = robotModel(cfg);
  const run = startRun(m, cfg);
  const perSecond = [];
  for (let i = 1; i <= 20 * 60; i++) {
    runStep(run, readWheels(loop(m.sensors())));
    if (i % 60 === 0) perSecond.push(m.S.odo - perSecond.reduce((a, b) => a + b, 0));
  }
  return { S: m.S, perSecond, verdict: loopVerdict(m.S, cfg, 0) };
}

const turnWhenCloser = (T, speed, spin) => (s) => (s.distance < T ? { left: spin, right: -spin } : { left: speed, right: speed });

test('the briefing\'s first idea works: turning when closer than T passes at ordinary speeds', () => {
  for (const T of [40, 50, 60, 70, 80, 90]) {
    for (const speed of [50, 60, 70]) {
      for (const spin of [50, -50]) {
        const { S, verdict } = roam(turnWhenCloser(T, speed, spin));
        assert.equal(verdict.pass, true, `T ${T}, speed ${speed}, spin ${spin}: ${S.bumps} bumps, ${Math.round(S.odo)} cm`);
      }
    }
  }
});

test('the untouched starter bumps, so the lesson asks for a change, yet never wedges', () => {
  const L = ROBOTICS_LESSONS.find((l) => l.id === 'r3');
  const loop = new Function('"use strict";\n' + L.starter + '\nreturn loop;')();
  const { S, perSecond, verdict } = roam(loop);
  assert.ok(S.bumps > 0, 'it bumps');
  assert.equal(verdict.pass, false);
  assert.match(verdict.text, /^\d+ bumps? in 20 seconds\. Tweak your code and run again\.$/);
  assert.ok(Math.min(...perSecond) > 5, `it keeps moving every second: ${perSecond.map(Math.round)}`);
});

test('standing still, spinning on the spot or creeping fails with how far the robot went', () => {
  const cases = [
    ['standing still', () => ({ left: 0, right: 0 }), /^Zero bumps, but the robot travelled only 0 cm in 20 seconds\./],
    ['spinning on the spot', () => ({ left: 60, right: -60 }), /^Zero bumps, but the robot travelled only 0 cm in 20 seconds\./],
    ['creeping', () => ({ left: 10, right: 10 }), /^Zero bumps, but the robot travelled only 1\d\d cm in 20 seconds\. Keep it exploring: at least 200 cm with zero bumps\.$/],
  ];
  for (const [name, loop, text] of cases) {
    const { verdict } = roam(loop);
    assert.equal(verdict.pass, false, name);
    assert.match(verdict.text, text, name);
  }
});
