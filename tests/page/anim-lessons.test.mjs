// The first 3D lessons as a learner plays them, read from the live scene graph: shapes
// and their code, transforms and their code.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage } from './harness.mjs';
import { CLOCK, json, near, part, start, slide, press, snippet } from './anim-browser.mjs';

let browser;
before(async () => { browser = await launchBrowser({ webgl: true }); });
after(() => browser.close());

test('a1: shapes, colour and wireframe, with the code to match', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page } = o;
  await start(o, 'a1');
  assert.deepEqual(await page.locator('#lvBody .controls').innerText().then((t) => t.split('\n').filter(Boolean)),
    ['Shape', 'Cube', 'Sphere', 'Cone', 'Torus', 'Knot', 'Color', 'Surface', 'Solid', 'Wireframe',
      'The same scene written as three.js code:',
      'const geometry = new THREE.BoxGeometry(1.6, 1.6, 1.6);',
      'const material = new THREE.MeshStandardMaterial({', '  color: "#ff8a3d",', '  wireframe: false,', '});',
      'const mesh = new THREE.Mesh(geometry, material);', 'scene.add(mesh);']);
  const mesh = () => json(o, `(() => { const m = ${part('mesh')}; return { type: m.geometry.type,
    p: m.geometry.parameters, color: m.material.color.getHexString(), rough: m.material.roughness,
    metal: m.material.metalness, wire: m.material.wireframe, pos: m.position.toArray() }; })()`);
  assert.deepEqual(await mesh(), { type: 'BoxGeometry', p: { width: 1.6, height: 1.6, depth: 1.6,
    widthSegments: 1, heightSegments: 1, depthSegments: 1 }, color: 'ff8a3d', rough: 0.45, metal: 0.05,
  wire: false, pos: [0, 0, 0] });

  const geometries = await o.q('G3.renderer.info.memory.geometries');
  const shapes = [['Sphere', 'SphereGeometry', 'SphereGeometry(1, 48, 32)', { radius: 1, widthSegments: 48, heightSegments: 32 }],
    ['Cone', 'ConeGeometry', 'ConeGeometry(1, 1.8, 48)', { radius: 1, height: 1.8, radialSegments: 48 }],
    ['Torus', 'TorusGeometry', 'TorusGeometry(0.9, 0.35, 32, 96)', { radius: 0.9, tube: 0.35, radialSegments: 32, tubularSegments: 96 }],
    ['Knot', 'TorusKnotGeometry', 'TorusKnotGeometry(0.75, 0.25, 160, 24)', { radius: 0.75, tube: 0.25, tubularSegments: 160, radialSegments: 24 }]];
  for (const [name, type, code, params] of shapes) {
    await press(page, name);
    await page.clock.runFor(20);
    const m = await mesh();
    assert.equal(m.type, type);
    for (const [k, v] of Object.entries(params)) assert.equal(m.p[k], v, `${name} ${k}`);
    assert.equal((await snippet(page)).split('\n')[0], `const geometry = new THREE.${code};`);
    assert.equal(await o.q('G3.renderer.info.memory.geometries'), geometries, `${name}: the old shape was freed`);
  }
  await page.locator('#lvBody input[type=color]').fill('#12abef');
  await press(page, 'Wireframe');
  assert.deepEqual((await snippet(page)).split('\n').slice(0, 4),
    ['const geometry = new THREE.TorusKnotGeometry(0.75, 0.25, 160, 24);',
      'const material = new THREE.MeshStandardMaterial({', '  color: "#12abef",', '  wireframe: true,']);
  assert.deepEqual([(await mesh()).color, (await mesh()).wire], ['12abef', true]);
  await press(page, 'Solid');
  assert.equal((await snippet(page)).split('\n')[3], '  wireframe: false,');

  // Measured over two seconds of the clock from a drawn frame: when the first frame came
  // depends on when three.js arrived, so the angle itself does not tell the speed.
  const turnedBefore = await json(o, `${part('mesh')}.rotation.y`);
  await page.clock.runFor(2000);
  const rot = await json(o, `[${part('mesh')}.rotation.x, ${part('mesh')}.rotation.y]`);
  assert.equal(rot[0], 0.4);
  near(rot[1] - turnedBefore, 0.5 * 2, 0.03, 'half a radian a second');
  await finishPage(o);
});

test('a2: sliders move, turn and scale the cube on the grid, and the code follows', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page } = o;
  await start(o, 'a2');
  assert.equal(await snippet(page), 'cube.position.set(0, 0.5, 0);\ncube.rotation.set(0, 0, 0);  // radians\ncube.scale.set(1, 1, 1);');
  const scene = await json(o, `{ grid: ${part('cube')}.parent.children.filter((c) => c.type === 'GridHelper').map((g) => g.position.y),
    axes: [${part('axes')}.position.y, Math.round(${part('axes')}.geometry.attributes.position.getX(1) * 1e6) / 1e6],
    box: ${part('cube')}.geometry.parameters, rough: ${part('cube')}.material.roughness }`);
  assert.deepEqual(scene, { grid: [0], axes: [0.002, 3.2], box: { width: 1, height: 1, depth: 1,
    widthSegments: 1, heightSegments: 1, depthSegments: 1 }, rough: 0.5 });
  const bottom = () => o.q(`new THREE.Box3().setFromObject(${part('cube')}).min.y`);
  near(await bottom(), 0, 1e-9, 'at the start the cube rests on the grid');

  const cases = [
    ['Rotate X', 45, '45°', 'cube.rotation.set(0.79, 0, 0);  // radians', 'rotation.x', Math.PI / 4],
    ['Rotate X', 180, '180°', 'cube.rotation.set(3.14, 0, 0);  // radians', 'rotation.x', Math.PI],
    ['Rotate Z', -90, '-90°', 'cube.rotation.set(3.14, 0, -1.57);  // radians', 'rotation.z', -Math.PI / 2],
    ['Position X', 2, '2', 'cube.position.set(2, 0.5, 0);', 'position.x', 2],
    ['Position Z', -0.3, '-0.3', 'cube.position.set(2, 0.5, -0.3);', 'position.z', -0.3],
    ['Scale', 2, '2', 'cube.scale.set(2, 2, 2);', 'scale.y', 2],
    ['Position Y', -1, '0', 'cube.position.set(2, 0, -0.3);', 'position.y', 0],
  ];
  for (const [label, v, shown, line, prop, want] of cases) {
    assert.equal(await slide(page, label, v), shown, label);
    assert.ok((await snippet(page)).split('\n').includes(line), `${label} ${v}: ${await snippet(page)}`);
    near(await o.q(`${part('cube')}.${prop}`), want, 1e-9, `${label} ${v}`);
  }
  await slide(page, 'Rotate X', 0);
  await slide(page, 'Rotate Z', 0);
  await slide(page, 'Scale', 1);
  near(await bottom(), -0.5, 1e-9, 'Position Y at its lowest puts the centre on the grid');
  const frames = await o.q('__frames');
  await page.clock.runFor(100);
  assert.equal(await o.q('__frames'), frames + 1, 'the last slide is drawn');
  await page.clock.runFor(100);
  assert.equal(await o.q('__frames'), frames + 1, 'and a still cube is not drawn again');
  await finishPage(o);
});

