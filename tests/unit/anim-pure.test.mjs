// The 3D lessons' pure parts without a browser: the snippets' number format, the four
// easing curves, the ping-pong timeline, the code texts the first two lessons show, and
// the key that says whether a scene needs drawing again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as THREE from 'three';
import { sceneKey } from '../../page/src/worlds/animation/scene-key.js';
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

test('a scene\'s key changes with everything the lessons and live code change, and with nothing else', () => {
  const build = () => {
    const scene = new THREE.Scene();
    scene.background = new THREE.Color(0x0a1122);
    const light = new THREE.HemisphereLight(0xffffff, 0x2a3a40, 0.85);
    const group = new THREE.Group();
    const box = new THREE.Mesh(new THREE.BoxGeometry(1, 1, 1), new THREE.MeshStandardMaterial({ color: 0xff8a3d }));
    group.add(box);
    scene.add(light, group);
    const camera = new THREE.PerspectiveCamera(50, 4 / 3, 0.1, 100);
    camera.position.set(3, 2, 5);
    camera.lookAt(0, 0, 0);
    return { scene, light, group, box, camera, size: [400, 300] };
  };
  const key = (w) => sceneKey(w.scene, w.camera, ...w.size);
  const changes = [
    ['a part moved', (w) => { w.box.position.x = 0.001; }],
    ['a part turned', (w) => { w.box.rotation.y = 0.5; }],
    ['a part scaled', (w) => { w.box.scale.set(2, 2, 2); }],
    ['its parent moved', (w) => { w.group.position.y = 1; }],
    ['a part hidden', (w) => { w.box.visible = false; }],
    ['a part casting shadows', (w) => { w.box.castShadow = true; }],
    ['another shape', (w) => { w.box.geometry = new THREE.SphereGeometry(1); }],
    ['another colour', (w) => { w.box.material.color.setRGB(0.2, 0.4, 0.6); }],
    ['a glow', (w) => { w.box.material.emissive.set(0x101010); }],
    ['wireframe', (w) => { w.box.material.wireframe = true; }],
    ['roughness', (w) => { w.box.material.roughness = 0.2; }],
    ['metalness', (w) => { w.box.material.metalness = 0.7; }],
    ['opacity', (w) => { w.box.material.opacity = 0.5; }],
    ['a material recompiled', (w) => { w.box.material.needsUpdate = true; }],
    ['another material', (w) => { w.box.material = new THREE.MeshBasicMaterial(); }],
    ['a light dimmed', (w) => { w.light.intensity = 0.3; }],
    ['a light coloured', (w) => { w.light.color.set(0xff0000); }],
    ['a light\'s ground colour', (w) => { w.light.groundColor.set(0x00ff00); }],
    ['a part added', (w) => { w.scene.add(new THREE.Object3D()); }],
    ['the background', (w) => { w.scene.background.set(0xffffff); }],
    ['the camera moved', (w) => { w.camera.position.x = 3.01; }],
    ['the camera\'s aspect', (w) => { w.camera.aspect = 1; w.camera.updateProjectionMatrix(); }],
    ['the drawing\'s size', (w) => { w.size = [401, 300]; }],
  ];
  const still = build();
  const first = key(still);
  assert.equal(key(still), first, 'a scene left alone');
  still.box.position.set(0, 0, 0);
  still.box.material.color.set(0xff8a3d);
  assert.equal(key(still), first, 'values set again to what they were');
  for (const [name, change] of changes) {
    const w = build();
    const before = key(w);
    change(w);
    assert.notEqual(key(w), before, name);
  }
});
