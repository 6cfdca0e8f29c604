// The two-joint arm without a page: forward and inverse kinematics, the elbow flip,
// stars, and the per-frame easing with its snap.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ARM, armFk, armSolve, armStar, armEase, armFromCanvas, armToCanvas, armAboveFloor, armSolveAbove, armMirror } from '../../page/src/worlds/robotics/arm.js';


const near = (a, b, eps, name) => assert.ok(Math.abs(a - b) <= eps, `${name}: ${a} vs ${b}`);

test('forward kinematics places the elbow and the hand', () => {
  const cases = [
    [70, 40, 8.55, 183.24, 'the starting pose: (9, 183) rounded'],
    [90, 0, 0, 195, 'straight up'],
    [0, 0, 195, 0, 'flat along the floor'],
    [180, 0, -195, 0, 'flat the other way'],
    [90, -90, 85, 110, 'elbow bent right'],
    [0, 180, 25, 0, 'folded back'],
  ];
  for (const [sh, el, x, y, name] of cases) {
    const { hand } = armFk(sh, el);
    near(hand.x, x, 0.05, name + ' x');
    near(hand.y, y, 0.05, name + ' y');
  }
  const { elbow } = armFk(90, 0);
  near(elbow.x, 0, 1e-9, 'elbow x');
  near(elbow.y, 110, 1e-9, 'elbow y');
});

test('inverse kinematics: both elbows, rounded as the learner sees them', () => {
  const cases = [
    [{ x: 100, y: 100 }, false, 82, -88],
    [{ x: 100, y: 100 }, true, 8, 88],
    [{ x: -150, y: 50 }, false, 192, -72],
    [{ x: 0, y: 195 }, false, 91, -1],
  ];
  for (const [t, flip, sh, el] of cases) {
    const s = armSolve(t, flip);
    assert.deepEqual([Math.round(s.shoulder), Math.round(s.elbow)], [sh, el], `(${t.x}, ${t.y}) flip ${flip}`);
  }
});

test('every reachable target is solved onto the hand, with either elbow', () => {
  const targets = [[100, 100], [-150, 50], [30, 10], [0, 190], [-60, 120], [170, 20], [26, 0]];
  for (const [x, y] of targets) {
    for (const flip of [false, true]) {
      const s = armSolve({ x, y }, flip);
      assert.equal(s.tooFar, false);
      const { hand } = armFk(s.shoulder, s.elbow);
      near(hand.x, x, 1e-6, `(${x}, ${y}) flip ${flip} x`);
      near(hand.y, y, 1e-6, `(${x}, ${y}) flip ${flip} y`);
      assert.equal(s.elbow > 0, flip, 'flip picks the positive elbow');
    }
  }
});

test('targets out of reach: too far stretches toward them, too near folds the arm', () => {
  const far = armSolve({ x: 300, y: 400 }, false);
  assert.equal(far.tooFar, true);
  const { hand } = armFk(far.shoulder, far.elbow);
  near(Math.hypot(hand.x, hand.y), 194.99, 1e-6, 'stretched 0.01 inside the reach');
  near(Math.atan2(hand.y, hand.x), Math.atan2(400, 300), 1e-9, 'pointing at the target');
  assert.equal(armSolve({ x: 195, y: 0 }, false).tooFar, false, 'exactly 195 is within reach');
  assert.equal(armSolve({ x: 195.01, y: 0 }, false).tooFar, true);
  for (const flip of [false, true]) {
    const s = armSolve({ x: 3, y: 5 }, flip);
    assert.equal(s.tooFar, false);
    near(Math.abs(s.elbow), 179.6, 0.05, 'folded as far as it goes');
    near(Math.hypot(armFk(s.shoulder, s.elbow).hand.x, armFk(s.shoulder, s.elbow).hand.y), 25.01, 1e-6, 'shortest reach');
  }
});

test('stars lie 70 to 180 from the shoulder, at 25° to 155°', () => {
  const cases = [[[0, 0], 70, 25], [[0.5, 0.5], 125, 90], [[0.999999, 0.999999], 180, 155]];
  for (const [[r1, r2], dist, angle] of cases) {
    const seq = [r1, r2];
    const s = armStar(() => seq.shift());
    near(Math.hypot(s.x, s.y), dist, 1e-3, 'distance');
    near(Math.atan2(s.y, s.x) * 180 / Math.PI, angle, 1e-3, 'angle');
    assert.ok(s.y >= 29.5, 'above the floor');
  }
});

test('canvas and arm coordinates', () => {
  assert.deepEqual(armFromCanvas(200, 282), { x: 0, y: 0 });
  assert.deepEqual(armFromCanvas(300, 182), { x: 100, y: 100 });
  assert.deepEqual(armToCanvas({ x: -150, y: 50 }), { x: 50, y: 232 });
  assert.equal(ARM.REACH, ARM.UPPER + ARM.FORE);
});

test('easing moves 0.15 of the way each frame and snaps onto the goals', () => {
  const j = { shoulder: 70, elbow: 40, shGoal: 80, elGoal: 20 };
  armEase(j);
  near(j.shoulder, 71.5, 1e-12, 'first step of the shoulder');
  near(j.elbow, 37, 1e-12, 'first step of the elbow');
  let frames = 1;
  while (j.shGoal !== null && frames < 1000) { armEase(j); frames++; }
  // 20 degrees to within 0.05 at 0.85 per frame: 0.85^n * 20 <= 0.05.
  assert.equal(frames, Math.ceil(Math.log(0.05 / 20) / Math.log(0.85)));
  assert.deepEqual(j, { shoulder: 80, elbow: 20, shGoal: null, elGoal: null }, 'exact goals, goals cleared');

  // An elbow goal dropped by its slider: the elbow keeps its value; the shoulder alone decides the snap.
  const k = { shoulder: 10, elbow: 33, shGoal: 10.04, elGoal: null };
  armEase(k);
  assert.deepEqual(k, { shoulder: 10.04, elbow: 33, shGoal: null, elGoal: null });

  // The shoulder is there but the elbow is not: no snap yet.
  const m = { shoulder: 50, elbow: 0, shGoal: 50, elGoal: 10 };
  armEase(m);
  assert.equal(m.shGoal, 50);
  near(m.elbow, 1.5, 1e-12, 'elbow still easing');

  // Without a shoulder goal nothing eases, even with an elbow goal left over.
  const n = { shoulder: 50, elbow: 0, shGoal: null, elGoal: 10 };
  armEase(n);
  assert.deepEqual(n, { shoulder: 50, elbow: 0, shGoal: null, elGoal: 10 });
});

test('targets are reached above the floor, with the other elbow when the chosen one would dip', () => {
  const cases = [
    // [target, flip, shoulder, elbow, flip used]
    [{ x: -150, y: 50 }, false, 131, 72, true],
    [{ x: -150, y: 50 }, true, 131, 72, true],
    [{ x: 100, y: 100 }, false, 82, -88, false],
    [{ x: 100, y: 100 }, true, 8, 88, true],
    [{ x: 60, y: 5 }, true, 55, -147, false],
    [{ x: -190, y: 5 }, false, 167, 26, true],
  ];
  for (const [t, flip, sh, el, used] of cases) {
    const s = armSolveAbove(t, flip);
    assert.deepEqual([Math.round(s.shoulder), Math.round(s.elbow), s.flip], [sh, el, used], `(${t.x}, ${t.y}) flip ${flip}`);
    assert.ok(armAboveFloor(s));
    const { hand } = armFk(s.shoulder, s.elbow);
    near(Math.hypot(hand.x - t.x, hand.y - t.y), 0, 1e-6, 'the hand on the target');
  }
  assert.equal(armAboveFloor(armSolve({ x: -150, y: 50 }, false)), false, 'shoulder 192° puts the elbow below the floor');
  // The upper arm is longer than the forearm, so for every target above the floor one elbow clears it.
  for (let x = -195; x <= 195; x += 5) {
    for (let y = 5; y <= 195; y += 5) assert.ok(armSolveAbove({ x, y }, false), `(${x}, ${y})`);
  }
});

test('the mirror keeps the hand and swaps the elbow', () => {
  const cases = [[70, 40, 105, -40], [105, -40, 70, 40], [5, -40, -30, 40]];
  for (const [sh, el, wantSh, wantEl] of cases) {
    const m = armMirror(sh, el);
    assert.deepEqual([Math.round(m.shoulder), Math.round(m.elbow)], [wantSh, wantEl], `${sh}, ${el}`);
    const a = armFk(sh, el).hand;
    const b = armFk(m.shoulder, m.elbow).hand;
    near(Math.hypot(a.x - b.x, a.y - b.y), 0, 0.05, 'same hand');
  }
  assert.equal(armAboveFloor(armMirror(5, -40)), false, 'low with the elbow down: the mirror dips below');
  assert.equal(armAboveFloor(armMirror(70, 40)), true);
});
