// The 3D lessons' pure parts without a browser: the snippets' number format, the four
// easing curves, the ping-pong timeline and the code texts the first two lessons show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shapeCode, transformCode } from '../../page/src/worlds/animation/basics.js';
import { EASE, stepTimeline, timelineText } from '../../page/src/worlds/animation/ease.js';
import { f2, SHAPE_NAMES } from '../../page/src/worlds/animation/kit.js';


const near = (a, b, msg) => assert.ok(Math.abs(a - b) < 1e-9, `${msg}: ${a} is not ${b}`);

test('f2 rounds to two places, halves up, in the shortest form', () => {
  const cases = [[0.004, '0'], [0.125, '0.13'], [3, '3'], [-1.234, '-1.23'], [-0.005, '0'],
    [0.5, '0.5'], [2.0, '2'], [0.785398, '0.79'], [3.14159, '3.14'], [-0.0, '0'], [-2.5, '-2.5']];
  for (const [v, want] of cases) assert.equal(f2(v), want, `f2(${v})`);
});

test('the easings in choice order, their values, and where they pass the end', () => {
  assert.deepEqual(Object.keys(EASE), ['Linear', 'Ease in-out', 'Overshoot', 'Bounce']);
  for (const [name, f] of Object.entries(EASE)) {
    near(f(0), 0, `${name} at 0`);
    near(f(1), 1, `${name} at 1`);
  }
  const cases = [
    ['Linear', 0.3, 0.3], ['Ease in-out', 0.25, 0.0625], ['Ease in-out', 0.5, 0.5], ['Ease in-out', 0.75, 0.9375],
    ['Overshoot', 0.5, 1 + 2.70158 * -0.125 + 1.70158 * 0.25], ['Bounce', 0.5, 0.765625],
    ['Bounce', 0.2, 7.5625 * 0.04], ['Bounce', 0.85, 7.5625 * (0.85 - 2.25 / 2.75) ** 2 + 0.9375], ['Bounce', 0.95, 7.5625 * (0.95 - 2.625 / 2.75) ** 2 + 0.984375],
  ];
  for (const [name, t, want] of cases) near(EASE[name](t), want, `${name} at ${t}`);
  assert.ok(Math.abs(EASE.Overshoot(0.5) - 1.088) < 0.001, 'overshoot passes B at the half');
  const peak = Math.max(...Array.from({ length: 101 }, (_, i) => EASE.Overshoot(i / 100)));
  assert.ok(peak > 1.09 && peak < 1.11, `overshoot peaks near 1.1, not ${peak}`);
  // Bounce touches 1 three times: at 1/2.75, 2/2.75 and 2.5/2.75 before the end.
  for (const k of [1, 2, 2.5]) near(EASE.Bounce(k / 2.75), 1, `bounce lands at ${k}/2.75`);
});

test('the timeline runs A to B and back, clamps at the ends, and stands still when paused', () => {
  const tl = { p: 0, dir: 1, dur: 2, playing: true };
  stepTimeline(tl, 0.5);
  assert.deepEqual(tl, { p: 0.25, dir: 1, dur: 2, playing: true });
  stepTimeline(tl, 1.6);
  assert.deepEqual([tl.p, tl.dir], [1, -1], 'at B it turns back');
  stepTimeline(tl, 0.5);
  assert.deepEqual([tl.p, tl.dir], [0.75, -1]);
  stepTimeline(tl, 5);
  assert.deepEqual([tl.p, tl.dir], [0, 1], 'at A it turns forward again');
  tl.dur = 4;
  stepTimeline(tl, 1);
  assert.equal(tl.p, 0.25, 'a new duration only changes the pace');
  tl.playing = false;
  stepTimeline(tl, 1);
  assert.equal(tl.p, 0.25, 'paused');
  assert.equal(timelineText(0.5, 1.0880), 'time 50%  →  progress 109%');
  assert.equal(timelineText(0, 0), 'time 0%  →  progress 0%');
});

test('the shape explorer writes the chosen shape and material as code', () => {
  assert.equal(shapeCode('Cube', '#ff8a3d', false), [
    'const geometry = new THREE.BoxGeometry(1.6, 1.6, 1.6);',
    'const material = new THREE.MeshStandardMaterial({',
    '  color: "#ff8a3d",',
    '  wireframe: false,',
    '});',
    'const mesh = new THREE.Mesh(geometry, material);',
    'scene.add(mesh);',
  ].join('\n'));
  const cases = [['Sphere', 'SphereGeometry(1, 48, 32)'], ['Cone', 'ConeGeometry(1, 1.8, 48)'],
    ['Torus', 'TorusGeometry(0.9, 0.35, 32, 96)'], ['Knot', 'TorusKnotGeometry(0.75, 0.25, 160, 24)'],
    ['Pyramid', 'BoxGeometry(1.6, 1.6, 1.6)'], ['toString', 'BoxGeometry(1.6, 1.6, 1.6)']];
  for (const [shape, code] of cases) {
    assert.equal(shapeCode(shape, '#ff8a3d', true).split('\n')[0], `const geometry = new THREE.${code};`, shape);
  }
  assert.deepEqual(SHAPE_NAMES, ['Cube', 'Sphere', 'Cone', 'Torus', 'Knot']);
  const lines = shapeCode('Knot', '#12ABEF', true).split('\n');
  assert.deepEqual([lines[2], lines[3]], ['  color: "#12abef",', '  wireframe: true,']);
});

test('the transform lesson writes position, rotation in radians and scale through f2', () => {
  const v = (x, y, z) => ({ x, y, z });
  const cases = [
    [{ position: v(0, 0.5, 0), rotation: v(0, 0, 0), scale: v(1, 1, 1) },
      ['cube.position.set(0, 0.5, 0);', 'cube.rotation.set(0, 0, 0);  // radians', 'cube.scale.set(1, 1, 1);']],
    [{ position: v(2, 0.5, -0.30000000000000004), rotation: v(Math.PI / 4, -Math.PI, 0), scale: v(2, 2, 2) },
      ['cube.position.set(2, 0.5, -0.3);', 'cube.rotation.set(0.79, -3.14, 0);  // radians', 'cube.scale.set(2, 2, 2);']],
  ];
  for (const [obj, want] of cases) assert.equal(transformCode(obj), want.join('\n'));
});
