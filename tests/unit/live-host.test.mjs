// a3's stand-in for obj, as the realm's worker runs it, and the pose the page copies.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { liveHost, poseOnto } from '../../page/src/worlds/animation/live-host.js';

// One frame of learner code against a fresh host, as the realm calls it.
function frame(host, code, t) {
  const args = host.args(t);
  Function('obj', 't', 'setTimeout', 'setInterval', 'requestAnimationFrame', code)(...args);
  return host.result();
}

const round = (xs) => xs.map((v) => Math.round(v * 1000) / 1000);

test('the lesson\'s code moves the stand-in as it would a three.js object', () => {
  const CASES = [
    ['obj.rotation.y = t;\nobj.position.y = 0.5 * Math.sin(2 * t);', 1, { position: [0, 0.455, 0], rotation: [0, 1, 0] }],
    ['const s = 1 + Math.sin(4 * t) * 0.25;\nobj.scale.set(s, s, s);', 0, { scale: [1, 1, 1] }],
    ['obj.scale.setScalar(2); obj.position.set(1, 2, 3).addScalar(1);', 0, { scale: [2, 2, 2], position: [2, 3, 4] }],
    ['obj.material.color.setHSL(0.5, 0.7, 0.55);', 0, { color: [0.235, 0.865, 0.865] }],
    ['obj.material.color.setHSL(1.25, 1, 0.5);', 0, { color: [0.5, 1, 0] }],
    ['obj.material.color.set(0x336699);', 0, { color: [0.2, 0.4, 0.6] }],
    ['obj.material.color.set("#f00");', 0, { color: [1, 0, 0], style: null }],
    ['obj.material.color.set("skyblue");', 0, { style: 'skyblue' }],
    ['obj.position = 5; obj.visible = false;', 0, { position: [0, 0, 0], visible: false }],
    ['', 0, { position: [0, 0, 0], rotation: [0, 0, 0], scale: [1, 1, 1], color: [1, 0.541, 0.239], visible: true }],
  ];
  for (const [code, t, want] of CASES) {
    const pose = frame(liveHost(), code, t);
    for (const [k, v] of Object.entries(want)) {
      assert.deepEqual(Array.isArray(v) ? round(pose[k]) : pose[k], v, code + ': ' + k);
    }
    assert.deepEqual(structuredClone(pose), pose, 'plain data');
  }
});

test('each frame starts from rest; a broken material is the frame\'s error', () => {
  const host = liveHost();
  frame(host, 'obj.position.x = 3; obj.material.color = 7; obj.rotation.z = 1;', 0);
  assert.deepEqual(frame(host, 'obj.scale.y = 2;', 0).position, [0, 0, 0]);
  assert.throws(() => frame(host, 'obj.material = null;', 0), TypeError);
});

test('the page copies a pose onto its mesh and material', () => {
  const set3 = () => ({ v: null, fromArray(a) { this.v = a; }, set(...a) { this.v = a; } });
  const mesh = { position: set3(), rotation: set3(), scale: set3(), visible: true };
  const calls = [];
  const mat = { color: { setRGB: (...a) => calls.push(['rgb', ...a]), setStyle: (s) => calls.push(['style', s]) } };
  poseOnto(mesh, mat, { position: [1, 2, 3], rotation: [0, 1, 0], scale: [2, 2, 2], color: [1, 0, 0], style: 'red', visible: false });
  assert.deepEqual([mesh.position.v, mesh.rotation.v, mesh.scale.v, mesh.visible], [[1, 2, 3], [0, 1, 0], [2, 2, 2], false]);
  assert.deepEqual(calls, [['rgb', 1, 0, 0], ['style', 'red']]);
});
