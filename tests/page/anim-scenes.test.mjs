// The later 3D lessons as a learner plays them, read from the live scene graph: keyframes
// with easing and the graph, light and shadows, and the sun-earth-moon family.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage } from './harness.mjs';
import { CLOCK, json, near, part, start, slide, press, snippet } from './anim-browser.mjs';

let browser;
before(async () => { browser = await launchBrowser({ webgl: true }); });
after(() => browser.close());

test('a4: the ping-pong timeline, scrubbing, easings, the graph and the readout agree', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page } = o;
  await start(o, 'a4');
  const read = () => json(o, `(() => {
    const f = ${part('fig')};
    const c = document.querySelector('#lvBody canvas.graph');
    const row = [...document.querySelectorAll('#lvBody .ctl')].find((r) => r.firstChild.textContent === 'Timeline');
    return { x: f.position.x, rz: f.rotation.z, slider: Number(row.querySelector('input').value),
      shown: row.querySelector('output').textContent, readout: document.querySelector('#lvBody .readout').textContent,
      play: document.querySelector('#lvBody .row .btn').textContent, buffer: [c.width, c.height],
      label: c.getAttribute('aria-label') };
  })()`);
  // The ink-coloured dot of the graph, found in the buffer: its centre in drawing units.
  const dot = () => page.evaluate(() => {
    const c = document.querySelector('#lvBody canvas.graph');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let sx = 0, sy = 0, n = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] > 220 && d[i + 1] > 230 && d[i + 2] > 245) { const k = i / 4; sx += k % c.width; sy += Math.floor(k / c.width); n += 1; }
    }
    return n ? [sx / n / 2, sy / n / 2] : null;
  });
  const figureProgress = (s) => (s.x + 2.6) / 5.2;
  let s = await read();
  assert.deepEqual([s.play, s.buffer, s.label], ['Pause ❚❚', [600, 300], 'Easing curve']);
  near(s.x, -2.6, 0.001, 'starts at A');
  const ghosts = await json(o, `[${part('ghostA')}.position.x, ${part('ghostA')}.rotation.z, ${part('ghostB')}.position.x,
    ${part('ghostB')}.rotation.z, ${part('ghostB')}.children[0].material.color.getHexString(), ${part('ghostB')}.children[0].material.opacity]`);
  assert.deepEqual(ghosts, [-2.6, 0, 2.6, -Math.PI, '9fd8d0', 0.45]);

  // Ease in-out over 2 s: at B upside down, then on the way back.
  await page.clock.runFor(1960);
  s = await read();
  near(s.x, 2.6, 0.01, 'at B after 2 s');
  near(s.rz, -Math.PI, 0.02, 'upside down like the ghost');
  await page.clock.runFor(500);
  s = await read();
  assert.ok(s.x < 2.5 && s.slider < 1, `on the way back: ${JSON.stringify(s)}`);

  // Scrub to the middle: playback stops; each easing's value at 0.5 moves the figure.
  assert.equal(await slide(page, 'Timeline', 0.5), '50%');
  const cases = [['Ease in-out', 0.5, 'time 50%  →  progress 50%'], ['Overshoot', 1.0877, 'time 50%  →  progress 109%'],
    ['Bounce', 0.765625, 'time 50%  →  progress 77%'], ['Linear', 0.5, 'time 50%  →  progress 50%']];
  for (const [name, e, readout] of cases) {
    await press(page, name);
    await page.clock.runFor(40);
    s = await read();
    near(figureProgress(s), e, 0.001, name);
    near(s.rz, -Math.PI * e, 0.002, name + ' turn');
    assert.deepEqual([s.readout, s.play, s.slider], [readout, 'Play ▶', 0.5], name);
    const [dx, dy] = await dot();
    near(dx, 20 + 270 * 0.5, 2.5, name + ': the dot across');
    near(dy, 130 - (e + 0.2) / 1.4 * 120, 2.5, name + ': the dot up');
  }

  assert.equal(await page.locator('#lvBody .readout').innerText(), 'time 50%  →  progress 50%', 'as the learner reads it');

  // A longer duration only slows the pace: p stays until Play, then goes on from there.
  assert.equal(await slide(page, 'Duration', 4), '4.0 s');
  await page.clock.runFor(100);
  assert.equal((await read()).slider, 0.5);
  await page.click('#lvBody .row .btn');
  await page.clock.runFor(1000);
  s = await read();
  near(s.slider, 0.25, 0.02, 'a quarter back in one second of four: the way it was going before the scrub');
  assert.equal(s.play, 'Pause ❚❚');

  // Bounce on the way back (the scrub kept the direction) bounces at the start of the return.
  // Each drawn frame is recorded in the page: figure, readout and timeline together.
  await press(page, 'Bounce');
  await slide(page, 'Duration', 2);
  await page.click('#lvBody .row .btn');
  await slide(page, 'Timeline', 0.9);
  await page.click('#lvBody .row .btn');
  await o.q(`window.__seen = [];
    const draw = G3.renderer.render;
    G3.renderer.render = (sc, c) => {
      const row = [...document.querySelectorAll('#lvBody .ctl')].find((r) => r.firstChild.textContent === 'Timeline');
      __seen.push([${part('fig')}.position.x, document.querySelector('#lvBody .readout').textContent, Number(row.querySelector('input').value)]);
      draw(sc, c);
    }`);
  await page.clock.runFor(1000);
  const seen = await json(o, '__seen');
  for (const [x, readout, slider] of seen) {
    const [, time, prog] = readout.match(/time (\d+)%  →  progress (\d+)%/).map(Number);
    near(time / 100, slider, 0.006, 'readout time and timeline agree');
    near(Math.round((x + 2.6) / 5.2 * 100), prog, 0, 'readout and figure agree');
  }
  // The timeline only runs back, yet the figure turns round more than once: bounces.
  const xs = seen.map(([x]) => x);
  const steps = xs.slice(1).map((x, k) => Math.sign(x - xs[k])).filter(Boolean);
  const bounces = steps.filter((d, k) => k > 0 && steps[k - 1] < 0 && d > 0).length;
  assert.ok(seen.every(([, , v], k) => k === 0 || v <= seen[k - 1][2]), 'the timeline runs back');
  assert.ok(bounces >= 2, `the return bounces: ${xs.map((x) => x.toFixed(2)).join(' ')}`);
  await finishPage(o);
});

test('a5: the key light, its bulb, shadows, ambient and the sphere\'s surface', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page } = o;
  await start(o, 'a5');
  const read = () => json(o, `{ key: [...${part('key')}.position.toArray(), ${part('key')}.intensity, ${part('key')}.color.getHexString()],
    bulb: [...${part('bulb')}.position.toArray(), ${part('bulb')}.material.color.getHexString()],
    ambient: ${part('ambient')}.intensity,
    ball: [${part('ball')}.material.roughness, ${part('ball')}.material.metalness],
    block: [${part('block')}.material.roughness, ${part('block')}.material.metalness] }`);
  const a = 40 * Math.PI / 180;
  let s = await read();
  [Math.cos(a) * 3.6, 3.5, Math.sin(a) * 3.6].forEach((v, k) => {
    near(s.key[k], v, 1e-9, 'key light ' + k);
    near(s.bulb[k], v, 1e-9, 'bulb ' + k);
  });
  assert.deepEqual([s.key.slice(3), s.bulb[3], s.ambient, s.ball, s.block], [[1.2, 'ffffff'], 'fff1c4', 0.3, [0.35, 0], [0.6, 0]]);
  const shadows = await json(o, `{ on: G3.renderer.shadowMap.enabled, key: ${part('key')}.castShadow,
    map: ${part('key')}.shadow.mapSize.toArray(), cam: ['left', 'right', 'bottom', 'top', 'near', 'far'].map((k) => ${part('key')}.shadow.camera[k]),
    target: ${part('key')}.target.parent === __scene, cast: [${part('ball')}.castShadow, ${part('block')}.castShadow],
    floor: [${part('floor')}.receiveShadow, ${part('floor')}.position.y, ${part('floor')}.rotation.x] }`);
  assert.deepEqual(shadows, { on: true, key: true, map: [1024, 1024], cam: [-5, 5, -5, 5, 0.5, 30], target: true,
    cast: [true, true], floor: [true, -1, -Math.PI / 2] });

  const shown = [];
  shown.push(await slide(page, 'Light angle', 90), await slide(page, 'Light height', 0.3),
    await slide(page, 'Brightness', 2.35), await slide(page, 'Roughness', 0.8), await slide(page, 'Metalness', 1));
  assert.deepEqual(shown, ['90°', '0.3', '2.35', '0.8', '1']);
  await page.locator('#lvBody input[type=color]').fill('#ff7f2a');
  await press(page, 'Off');
  s = await read();
  [0, 0.3, 3.6].forEach((v, k) => near(s.key[k], v, 1e-9, 'low light at 90° ' + k));
  assert.deepEqual(s.bulb.slice(0, 3), s.key.slice(0, 3));
  assert.deepEqual([s.key.slice(3), s.bulb[3], s.ambient, s.ball, s.block], [[2.35, 'ff7f2a'], 'ff7f2a', 0, [0.8, 1], [0.6, 0]]);
  await press(page, 'High');
  assert.equal(await o.q(`${part('ambient')}.intensity`), 0.8);
  await finishPage(o);
});

test('a6: the Moon circles the Earth with the Earth stopped, and grows with it', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page } = o;
  await start(o, 'a6');
  assert.equal(await snippet(page), ['scene', ' └─ earthOrbit   (spins around the Sun)',
    '     └─ earthPivot  (scale lives here)', '         ├─ earth',
    '         └─ moonOrbit (spins around the Earth)', '             └─ moon'].join('\n'));
  const tree = await json(o, `['earth', 'moonOrbit', 'moon', 'earthPivot'].map((n) => ${'__scene'}.getObjectByName(n).parent.name)`);
  assert.deepEqual(tree, ['earthPivot', 'earthPivot', 'moonOrbit', 'earthOrbit']);
  const read = () => json(o, `{ e: ${part('earthOrbit')}.rotation.y, m: ${part('moonOrbit')}.rotation.y, spin: ${part('earth')}.rotation.y,
    earth: ${part('earth')}.getWorldPosition(new THREE.Vector3()).toArray(), moon: ${part('moon')}.getWorldPosition(new THREE.Vector3()).toArray(),
    ring: ${part('moonOrbit')}.children.find((c) => c.type === 'Line').getWorldScale(new THREE.Vector3()).x,
    moonSize: ${part('moon')}.getWorldScale(new THREE.Vector3()).x, earthSize: ${part('earth')}.getWorldScale(new THREE.Vector3()).x }`);
  const dist = (s) => Math.hypot(...s.moon.map((v, k) => v - s.earth[k]));
  let s0 = await read();
  near(dist(s0), 0.95, 1e-6, 'the Moon 0.95 from the Earth');
  near(Math.hypot(...s0.earth), 3.4, 1e-6, 'the Earth 3.4 from the Sun');

  assert.equal(await slide(page, 'Earth orbit', 0), '0');
  await page.clock.runFor(20);
  s0 = await read();
  await page.clock.runFor(1000);
  let s1 = await read();
  assert.equal(s1.e, s0.e, 'the Earth stays put');
  near(s1.m - s0.m, 2.5, 0.06, 'the Moon goes on at 2.5 rad/s');
  near(s1.spin - s0.spin, 1.5, 0.04, 'the Earth spins at 1.5 rad/s');

  assert.equal(await slide(page, 'Earth size', 2), '2.00×');
  await page.clock.runFor(20);
  s1 = await read();
  [s1.earthSize, s1.moonSize, s1.ring].forEach((v, k) => near(v, 2, 1e-9, ['earth', 'moon', 'moon ring'][k] + ' doubled'));
  near(dist(s1), 1.9, 1e-6, 'the Moon twice as far from the Earth');
  assert.equal(await slide(page, 'Moon orbit', 0), '0');
  await finishPage(o);
});
