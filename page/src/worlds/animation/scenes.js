// Lessons on whole scenes: a key light that casts shadows over two materials (a5), and
// a sun, earth and moon built as a hierarchy of groups (a6).

import { PI } from '../../core/dom.js';
import { colorCtl, seg, slider } from '../../play/controls.js';
import { ORANGE, f2, lessonSnippet, nameParts } from './kit.js';

export function setupLight(scene, ctrls, g) {
  Object.assign(g.orbit, { theta: 0.5, phi: 1.05, r: 8, y: -0.3 });
  const ambient = new THREE.HemisphereLight(0xffffff, 0x223344, 0.3);
  const key = new THREE.DirectionalLight(0xffffff, 1.2);
  key.castShadow = true;
  key.shadow.mapSize.set(1024, 1024);
  Object.assign(key.shadow.camera, { left: -5, right: 5, bottom: -5, top: 5, near: 0.5, far: 30 });
  key.target.position.set(0, 0, 0);
  const bulb = new THREE.Mesh(new THREE.SphereGeometry(0.14, 16, 12), new THREE.MeshBasicMaterial({ color: 0xfff1c4 }));
  const floor = new THREE.Mesh(new THREE.PlaneGeometry(12, 12),
    new THREE.MeshStandardMaterial({ color: 0x8fa3a8, roughness: 0.95 }));
  floor.rotation.x = -PI / 2;
  floor.position.y = -1;
  floor.receiveShadow = true;
  const ballMat = new THREE.MeshStandardMaterial({ color: ORANGE, roughness: 0.35, metalness: 0 });
  const ball = new THREE.Mesh(new THREE.SphereGeometry(0.9, 64, 40), ballMat);
  ball.position.set(-1, -0.1, 0);
  ball.castShadow = true;
  const block = new THREE.Mesh(new THREE.BoxGeometry(0.9, 1.4, 0.9),
    new THREE.MeshStandardMaterial({ color: 0x4fa3ff, roughness: 0.6 }));
  block.position.set(1.3, -0.3, -0.2);
  block.rotation.y = 0.5;
  block.castShadow = true;
  scene.add(ambient, key, key.target, bulb, floor, ball, block);
  nameParts({ ambient, key, bulb, floor, ball, block });

  let angle = 40;
  let height = 3.5;
  const place = () => {
    const a = angle * PI / 180;
    key.position.set(Math.cos(a) * 3.6, height, Math.sin(a) * 3.6);
    bulb.position.copy(key.position);
  };
  place();
  slider(ctrls, 'Light angle', 0, 360, 1, 40, (v) => { angle = v; place(); }, (v) => Math.round(v) + '°');
  slider(ctrls, 'Light height', 0.3, 5, 0.1, 3.5, (v) => { height = v; place(); }, f2);
  slider(ctrls, 'Brightness', 0, 3, 0.05, 1.2, (v) => { key.intensity = v; }, f2);
  colorCtl(ctrls, 'Light color', '#ffffff', (c) => {
    key.color.set(c);
    bulb.material.color.set(c);
  });
  const AMBIENT = { Off: 0, Low: 0.3, High: 0.8 };
  seg(ctrls, 'Ambient', Object.keys(AMBIENT), 'Low', (v) => { ambient.intensity = AMBIENT[v]; });
  slider(ctrls, 'Roughness', 0, 1, 0.01, 0.35, (v) => { ballMat.roughness = v; }, f2);
  slider(ctrls, 'Metalness', 0, 1, 0.01, 0, (v) => { ballMat.metalness = v; }, f2);
  return null;
}

// A closed circle in the horizontal plane: 97 points, the last on the first.
function orbitRing(radius, color) {
  const pts = [];
  for (let i = 0; i <= 96; i++) {
    const a = i / 96 * 2 * PI;
    pts.push(new THREE.Vector3(Math.cos(a) * radius, 0, Math.sin(a) * radius));
  }
  return new THREE.Line(new THREE.BufferGeometry().setFromPoints(pts),
    new THREE.LineBasicMaterial({ color, transparent: true, opacity: 0.5 }));
}

const FAMILY_TREE = [
  'scene',
  ' └─ earthOrbit   (spins around the Sun)',
  '     └─ earthPivot  (scale lives here)',
  '         ├─ earth',
  '         └─ moonOrbit (spins around the Earth)',
  '             └─ moon',
].join('\n');

export function setupFamily(scene, ctrls, g) {
  Object.assign(g.orbit, { theta: 0.4, phi: 0.95, r: 10, y: 0 });
  scene.add(new THREE.AmbientLight(0xffffff, 0.18), new THREE.PointLight(0xfff1cc, 1.7));
  const sun = new THREE.Mesh(new THREE.SphereGeometry(0.9, 40, 28), new THREE.MeshBasicMaterial({ color: 0xffc54d }));
  const earthOrbit = new THREE.Group();
  const earthPivot = new THREE.Group();
  earthPivot.position.x = 3.4;
  const earth = new THREE.Mesh(new THREE.SphereGeometry(0.4, 32, 24),
    new THREE.MeshStandardMaterial({ color: 0x3b82f6, roughness: 0.7 }));
  const moonOrbit = new THREE.Group();
  const moon = new THREE.Mesh(new THREE.SphereGeometry(0.13, 24, 16),
    new THREE.MeshStandardMaterial({ color: 0xd6d6d6, roughness: 0.9 }));
  moon.position.x = 0.95;
  moonOrbit.add(orbitRing(0.95, 0xbfc7d0), moon);
  earthPivot.add(earth, moonOrbit);
  earthOrbit.add(earthPivot);
  scene.add(sun, orbitRing(3.4, 0x7fa6b0), earthOrbit);
  nameParts({ sun, earthOrbit, earthPivot, earth, moonOrbit, moon });

  const speed = { earth: 0.5, moon: 2.5 };
  slider(ctrls, 'Earth orbit', 0, 2, 0.05, 0.5, (v) => { speed.earth = v; }, f2);
  slider(ctrls, 'Moon orbit', 0, 6, 0.1, 2.5, (v) => { speed.moon = v; }, f2);
  slider(ctrls, 'Earth size', 0.5, 2.2, 0.05, 1, (v) => { earthPivot.scale.setScalar(v); }, (v) => v.toFixed(2) + '×');
  lessonSnippet(ctrls, null, FAMILY_TREE);
  return (t, dt) => {
    earthOrbit.rotation.y += dt * speed.earth;
    moonOrbit.rotation.y += dt * speed.moon;
    earth.rotation.y += dt * 1.5;
  };
}
