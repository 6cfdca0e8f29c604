// The robot world's model without a page: walls and edges, the distance ray, the line
// sensors, differential drive, bumps, the trail, and the frame loop's step.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runCleanup } from '../../page/src/play/level.js';
import { inFarRoom } from '../../page/src/worlds/robotics/drive-lab.js';
import { rafLoop } from '../../page/src/worlds/robotics/view.js';
import { SIM, ROOM, robotModel } from '../../page/src/worlds/robotics/sim.js';


const UP = -Math.PI / 2;
const TRACK = { cx: 200, cy: 150, rx: 150, ry: 95 };

function robot(x, y, a, more = {}) {
  return robotModel({ start: { x, y, a }, ...more });
}

test('the distance ray reads whole units from the rim to the first blocked point', () => {
  const cases = [
    ['room corner facing up: nothing within reach', [65, 250, UP, { walls: ROOM }], 200],
    ['room corner facing right: the partition at x 130', [65, 250, 0, { walls: ROOM }], 53],
    ['open arena facing up: the top edge is blocked from y below 0', [350, 150, UP], 139],
    ['centre exactly 12 from the left edge: the border line itself is open', [12, 150, Math.PI], 1],
    ['facing a wall outline 12 ahead of the rim', [106, 50, 0, { walls: ROOM }], 12],
    ['through the doorway to the middle wall', [65, 150, 0, { walls: ROOM }], 163],
    ['line lesson start', [350, 150, UP, { walls: [], track: TRACK }], 139],
  ];
  for (const [name, [x, y, a, more], want] of cases) {
    const m = robot(x, y, a, more);
    assert.equal(m.distance(), want, name);
    assert.equal(m.sensors().distance, want, name);
  }
});

test('the distance reads across the whole width: a wall the body would clip counts as in front', () => {
  const cases = [
    ['in the doorway, the partition\'s end 10 cm right of the centre line', [120, 150, UP], 40],
    ['the right side just clears it', [117.9, 150, UP], 139],
    ['the partition\'s end 10 cm left of the centre line', [152, 150, UP], 40],
    ['the left side just clears it', [154.1, 150, UP], 139],
    ['a corner the side would graze, not on any whole-unit sample', [120.37, 117.21, 47.8 * Math.PI / 180], 2],
  ];
  for (const [name, [x, y, a], want] of cases) {
    const m = robot(x, y, a, { walls: ROOM });
    assert.equal(m.sensors().distance, want, name);
  }
});

test('travelled distance, and motors with inertia where the arena asks for it', () => {
  const m = robot(200, 150, 0, { ramp: 100 });
  Object.assign(m.S, { l: 100, r: 100 });
  for (let i = 0; i < 30; i++) m.drive(1 / 60);
  assert.ok(Math.abs(m.S.wl - 50) < 1e-9 && Math.abs(m.S.wr - 50) < 1e-9, `half a second to half speed: ${m.S.wl}`);
  assert.ok(Math.abs(m.S.odo - (m.S.x - 200)) < 1e-9, 'odo counts the way driven');
  const still = robot(200, 150, 0);
  Object.assign(still.S, { l: 100, r: -100 });
  for (let i = 0; i < 60; i++) still.drive(1 / 60);
  assert.equal(still.S.wl, 100, 'no inertia: the wheels follow the command at once');
  assert.equal(still.S.odo, 0, 'spinning on the spot travels nowhere');
});

test('collisions are strict: a centre exactly 12 from an edge or a wall is free', () => {
  const m = robot(200, 150, 0, { walls: ROOM });
  const cases = [
    [12, 150, false], [11.99, 150, true], [388, 150, false], [388.01, 150, true],
    [200, 12, false], [200, 11.99, true], [200, 288, false], [200, 288.01, true],
    [154, 50, false, 'right of the first partition'], [153.99, 50, true],
    [118, 150, false, 'left of the doorway, level with it'],
    // The corner at (142, 110): the nearest wall point is the corner itself.
    [142 + 8.4, 110 + 8.4, true, 'diagonal to a corner, 11.9 away'],
    [142 + 8.5, 110 + 8.5, false, 'diagonal to a corner, 12.02 away'],
    [136, 150, false, 'in the doorway, 40 from both halves'],
  ];
  for (const [x, y, want, name] of cases) assert.equal(m.collides(x, y), want, name || `(${x}, ${y})`);
});

test('line sensors sit 10 ahead and 5 to each side, and read the sampled ellipse', () => {
  const m = robot(350, 150, UP, { walls: [], track: TRACK });
  const [l, r] = m.sensorPts();
  // Facing up the screen, the left sensor is the one further left.
  assert.ok(Math.abs(l[0] - 345) < 1e-9 && Math.abs(l[1] - 140) < 1e-9, `left ${l}`);
  assert.ok(Math.abs(r[0] - 355) < 1e-9 && Math.abs(r[1] - 140) < 1e-9, `right ${r}`);
  assert.deepEqual(m.sensors(), { distance: 139, time: 0, lineLeft: true, lineRight: true });
  assert.deepEqual(Object.keys(m.sensors()), ['distance', 'time', 'lineLeft', 'lineRight']);
  const cases = [
    [350, 150, true, 'on a sample point'], [356.99, 150, true], [357, 150, false, 'exactly 7 away'],
    [200, 150, false, 'the centre of the ellipse'], [200, 55 + 6.9, true, 'under the top'],
  ];
  for (const [x, y, want, name] of cases) assert.equal(m.onLine(x, y), want, name || `(${x}, ${y})`);
  // Off to one side: only the sensor over the line reads true.
  m.S.x = 345;
  assert.deepEqual(m.sensors(), { distance: 139, time: 0, lineLeft: false, lineRight: true });
  m.S.x = 355;
  assert.deepEqual(m.sensors(), { distance: 139, time: 0, lineLeft: true, lineRight: false });
  m.S.a = 0;
  assert.deepEqual(m.sensors(), { distance: 34, time: 0, lineLeft: false, lineRight: false });
  const plain = robot(350, 150, UP).sensors();
  assert.deepEqual(Object.keys(plain), ['distance', 'time'], 'no track, no line sensors');
});

test('time in the sensor record is rounded to one decimal, half up', () => {
  const m = robot(200, 150, 0);
  for (const [t, want] of [[0, 0], [1.25, 1.3], [1.24, 1.2], [19.96, 20], [0.05, 0.1]]) {
    m.S.t = t;
    assert.equal(m.sensors().time, want, `t ${t}`);
  }
});

test('differential drive: speeds, turn rates, and the heading changed before the move', () => {
  const cases = [
    // [left, right, dt, dx, dy, da] from (200, 150) facing right
    [100, 100, 1, 90, 0, 0],
    [70, 70, 0.5, 31.5, 0, 0],
    [-55, -55, 1, -49.5, 0, 0],
    [-45, 45, 0.2, 0, 0, -81 / 24 * 0.2],
    [45, -45, 0.2, 0, 0, 81 / 24 * 0.2],
    [0, 0, 1, 0, 0, 0],
  ];
  for (const [l, r, dt, dx, dy, da] of cases) {
    const m = robot(200, 150, 0);
    Object.assign(m.S, { l, r });
    m.drive(dt);
    const name = `${l} / ${r}`;
    assert.ok(Math.abs(m.S.x - 200 - dx) < 1e-9, `${name}: x ${m.S.x}`);
    assert.ok(Math.abs(m.S.y - 150 - dy) < 1e-9, `${name}: y ${m.S.y}`);
    assert.ok(Math.abs(m.S.a - da) < 1e-12, `${name}: a ${m.S.a}`);
  }
  // A faster right wheel turns left (counterclockwise), and the step follows the new heading.
  const m = robot(200, 150, UP);
  Object.assign(m.S, { l: 0, r: 100 });
  m.drive(0.1);
  const a = UP - 90 / 24 * 0.1;
  assert.ok(Math.abs(m.S.a - a) < 1e-12);
  assert.ok(Math.abs(m.S.x - (200 + Math.cos(a) * 4.5)) < 1e-9 && Math.abs(m.S.y - (150 + Math.sin(a) * 4.5)) < 1e-9);
  assert.equal(m.S.l, 0, 'the simulator does not change the motors');
});

test('a contact counts one bump however long the robot pushes; the body stays red until it moves', () => {
  const m = robot(65, 30, UP, { walls: ROOM });
  Object.assign(m.S, { l: 70, r: 70 });
  for (let i = 0; i < 60; i++) m.drive(1 / 60);
  assert.equal(m.S.bumps, 1);
  assert.equal(m.S.hit, true);
  assert.ok(m.S.y >= 12 && m.S.y < 13.1, `stopped short of the edge at ${m.S.y}`);
  const stopped = { x: m.S.x, y: m.S.y };
  Object.assign(m.S, { l: -45, r: 45 });
  m.drive(1 / 60);
  assert.equal(m.S.hit, false, 'turning on the spot against a wall works and clears it');
  assert.deepEqual({ x: m.S.x, y: m.S.y }, stopped);
  Object.assign(m.S, { l: 70, r: 70 });
  for (let i = 0; i < 30; i++) m.drive(1 / 60);
  assert.equal(m.S.bumps, 2, 'a second contact after a successful move');
  m.S.l = m.S.r = 0;
  m.drive(1 / 60);
  assert.equal(m.S.hit, false, 'standing still is a successful move in place');
  assert.equal(m.S.bumps, 2);
  assert.equal(m.moveTo(5, 5), false);
  assert.equal(m.moveTo(4, 4), false);
  assert.equal(m.S.bumps, 3, 'two refused moves in a row count once');
  assert.equal(m.moveTo(200, 150), true);
  m.reset();
  assert.deepEqual({ ...m.S }, { x: 65, y: 30, a: UP, l: 0, r: 0, wl: 0, wr: 0, odo: 0, trail: [[65, 30]], bumps: 0, hit: false, t: 0 });
});

test('the trail keeps points more than 3 apart, at most 1500, oldest dropped first', () => {
  const m = robot(20, 20, 0);
  m.moveTo(23, 20);
  assert.deepEqual(m.S.trail, [[20, 20]], 'exactly 3 away is not kept');
  m.moveTo(23.01, 20);
  assert.deepEqual(m.S.trail, [[20, 20], [23.01, 20]]);
  m.moveTo(25, 20);
  assert.equal(m.S.trail.length, 2, 'measured from the last kept point');
  m.reset();
  for (let i = 1; i <= 1499; i++) m.moveTo(20 + (i % 37) * 10, 20 + Math.floor(i / 37) * 5);
  assert.equal(m.S.trail.length, 1500);
  assert.deepEqual(m.S.trail[0], [20, 20]);
  const second = m.S.trail[1];
  m.moveTo(100, 200);
  assert.equal(m.S.trail.length, 1500, 'the 1501st point pushes out the oldest');
  assert.deepEqual(m.S.trail[0], second);
  assert.deepEqual(m.S.trail[1499], [100, 200]);
});

test('the configuration is kept by reference and never changed', () => {
  const cfg = Object.freeze({ start: Object.freeze({ x: 65, y: 250, a: UP }), walls: ROOM, showRay: true });
  const m = robotModel(cfg);
  Object.assign(m.S, { l: 70, r: 70 });
  for (let i = 0; i < 200; i++) m.drive(0.05);
  m.reset();
  assert.equal(m.S.x, 65);
  assert.equal(ROOM.length, 5);
  assert.equal(SIM.R, 12);
});

// The frame loop with stand-ins for the browser's frame requests and clock; the level's
// clean-up is the real one, so what the loop registers is what a closing level stops.
function loopHarness() {
  let now = 1000;
  let pending = null;
  let nextId = 0;
  runCleanup();
  Object.assign(globalThis, {
    requestAnimationFrame: (f) => { pending = f; return ++nextId; },
    cancelAnimationFrame: (id) => { if (id === nextId) pending = null; },
  });
  Object.defineProperty(globalThis, 'performance', { value: { now: () => now }, configurable: true, writable: true });
  const frame = (stamp) => { const f = pending; pending = null; now = stamp; f(stamp); };
  return { rafLoop, frame, cleanUp: runCleanup, hasPending: () => pending !== null };
}

test('the frame loop hands out seconds since the last frame, capped at 0.05, and stops at clean-up', () => {
  const hns = loopHarness();
  const steps = [];
  hns.rafLoop((dt) => steps.push(dt));
  for (const stamp of [999.5, 1016, 1032.5, 6032.5, 6049]) hns.frame(stamp);
  const want = [0, 0.0165, 0.0165, 0.05, 0.0165];
  assert.equal(steps.length, want.length);
  steps.forEach((dt, i) => assert.ok(Math.abs(dt - want[i]) < 1e-9, `frame ${i}: ${dt}`));
  assert.ok(hns.hasPending());
  hns.cleanUp();
  assert.equal(hns.hasPending(), false, 'the pending frame request is cancelled');
});

test('an error escaping the frame callback ends the loop', () => {
  const hns = loopHarness();
  hns.rafLoop(() => { throw new Error('boom'); });
  assert.throws(() => hns.frame(1016), /boom/);
  assert.equal(hns.hasPending(), false);
});

test('the far room of the drive lab: x beyond 330, y strictly between 90 and 210', () => {
  const cases = [
    [331, 150, true], [330, 150, false], [330.01, 150, true], [331, 90, false], [331, 90.01, true],
    [331, 210, false], [331, 209.99, true], [388, 100, true], [65, 250, false],
  ];
  for (const [x, y, want] of cases) assert.equal(inFarRoom({ x, y }), want, `(${x}, ${y})`);
});
