// The 3D viewport as a learner meets it: one renderer and canvas for every lesson, the
// orbit camera turned by sideways drags, the frame loop's times, the clean-up that
// frees the GPU, the fallback without 3D, and three.js arriving after the map.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, tap } from './harness.mjs';
import { CLOCK, AT, SPY, json, near } from './anim-browser.mjs';

const FALLBACK = 'This lesson needs 3D graphics (WebGL), which did not load here. '
  + 'Check your connection or try another browser.';
const open = (id) => `loadThree().then(() => { state.track = 'animation'; openLevel(${AT[id]}); })`;

let browser;
before(async () => { browser = await launchBrowser({ webgl: true }); });
after(() => browser.close());

// The open lesson's viewport as the learner sees it.
function readView(page) {
  return page.evaluate(() => {
    const lab = document.querySelector('#lvBody .lab');
    const view = lab.querySelector('.viewport');
    return {
      parts: [...lab.children].map((el) => el.tagName.toLowerCase() + (el.className ? '.' + el.className : '')),
      heading: lab.querySelector('h3').textContent,
      hint: lab.querySelector('.hint').textContent,
      text: view.innerText.trim(),
      canvas: view.querySelector('canvas') !== null,
      controls: lab.querySelector('.controls').childElementCount,
      finish: document.querySelector('#lvBody article > :last-child').textContent,
    };
  });
}

async function dragOnCanvas(page, dx, dy) {
  const canvas = page.locator('#lvBody .viewport canvas');
  await canvas.evaluate((el) => el.scrollIntoView({ block: 'center' }));
  const b = await canvas.boundingBox();
  const x = b.x + b.width / 2 - dx / 2;
  const y = b.y + b.height / 2 - dy / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y + dy, { steps: 5 });
  await page.mouse.up();
}

test('the default view, and the camera turned only by sideways drags', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page, q } = o;
  await q(open('a1'));
  await page.clock.runFor(50);
  assert.deepEqual((await readView(page)).parts,
    ['h3', 'div.viewport', 'p.hint', 'div.controls']);
  const cam = () => json(o, `{ o: G3.orbit, p: G3.camera.position.toArray(),
    d: G3.camera.getWorldDirection(new THREE.Vector3()).toArray() }`);
  let c = await cam();
  assert.deepEqual(c.o, { theta: 0.7, phi: 1.1, r: 7, y: 0 });
  [4.019, 3.175, 4.771].forEach((v, k) => near(c.p[k], v, 0.001, 'camera ' + 'xyz'[k]));
  c.d.forEach((v, k) => near(v, -c.p[k] / 7, 1e-6, 'looking at the origin'));

  await dragOnCanvas(page, 100, 0);
  await page.clock.runFor(20);
  c = await cam();
  near(c.o.theta, 0.7 - 1.2, 1e-9, 'a 100 px drag to the right');
  near(c.p[0], 7 * Math.sin(1.1) * Math.sin(-0.5), 1e-6, 'the camera went round');

  await dragOnCanvas(page, 0, 120);
  await page.mouse.move(10, 10);
  await page.clock.runFor(20);
  const after = await cam();
  assert.deepEqual(after, c, 'vertical drags and hovering do not move the camera');
  await finishPage(o);
});

test('every lesson reuses the one canvas and starts from its own view', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page, q } = o;
  await q(open('a1'));
  await page.clock.runFor(50);
  await q('window.__first = { g: G3, c: G3.renderer.domElement }');
  await dragOnCanvas(page, -50, 0);
  near(await q('G3.orbit.theta'), 1.3, 1e-9, 'dragging left raises theta');
  const cases = [
    ['a2', { theta: 0.7, phi: 1.1, r: 8.5, y: 0.5 }],
    ['a1', { theta: 0.7, phi: 1.1, r: 7, y: 0 }],
    ['a4', { theta: 0.15, phi: 1.2, r: 8.5, y: 0 }],
  ];
  for (const [id, orbit] of cases) {
    await q(open(id));
    await page.clock.runFor(50);
    assert.deepEqual(await json(o, `{ same: G3 === __first.g && G3.renderer.domElement === __first.c,
      shown: document.querySelector('#lvBody .viewport canvas') === __first.c,
      canvases: document.querySelectorAll('canvas:not(.graph)').length, o: G3.orbit }`),
    { same: true, shown: true, canvases: 1, o: orbit }, id);
  }
  await finishPage(o);
});

test('frame times: t since the build, dt at most 0.05 after a pause; a scene is drawn when it changes, and only then', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page, q } = o;
  await q(`window.__ticks = [];
    const L = TRACKS.animation.lessons[0];
    const setup = L.setup;
    L.setup = (...a) => { const tick = setup(...a); return (t, dt) => { __ticks.push([t, dt]); tick(t, dt); }; }`);
  await q(open('a1'));
  await q(SPY);
  await page.clock.runFor(200);
  let ticks = await json(o, '__ticks');
  assert.ok(ticks.length >= 8, `${ticks.length} frames in 200 ms`);
  for (const [t, dt] of ticks) assert.ok(dt >= 0 && dt < 0.03 && t >= 0 && t <= 0.21, `t ${t}, dt ${dt}`);
  await q('__ticks.length = 0');
  await page.clock.fastForward(5000);
  await page.clock.runFor(20);
  ticks = await json(o, '__ticks');
  assert.equal(ticks[0][1], 0.05, 'the first frame after the pause');
  assert.ok(ticks[0][0] > 5, 't jumps by the time that passed');
  near(await q(`__scene.getObjectByName('mesh').rotation.y`), 0.5 * ticks.at(-1)[0], 1e-9, 'a1 turns with t');

  const ran = await q('__frames');
  await page.clock.runFor(160);
  assert.ok(await q('__frames') - ran >= 8, 'a turning scene is drawn every frame');

  // a2 stands still until a slider, the camera or the viewport's size changes it.
  await q(open('a2'));
  await q(SPY);
  const drawnAfter = async (ms) => {
    const before = await q('__frames');
    await page.clock.runFor(ms);
    return await q('__frames') - before;
  };
  assert.equal(await drawnAfter(160), 1, 'a still scene is drawn once');
  assert.equal(await drawnAfter(160), 0, 'and not again');
  const changes = [
    ['a slider', () => page.evaluate(() => {
      const input = document.querySelector('#lvBody .ctl input');
      input.value = 2;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    })],
    ['the camera', () => dragOnCanvas(page, 50, 0)],
    ['the size', async () => {
      const width = await q('G3.renderer.domElement.width');
      await page.setViewportSize({ width: 390, height: 844 });
      await page.waitForFunction((w) => window.__q('G3.renderer.domElement.width') !== w, width, { polling: 50 });
    }],
    ['a colour set from code', () => q(`__scene.getObjectByName('cube').material.color.set('#123456')`)],
    ['a part hidden from code', () => q(`__scene.getObjectByName('axes').visible = false`)],
  ];
  for (const [name, change] of changes) {
    await change();
    assert.ok(await drawnAfter(160) >= 1, `${name}: the change is drawn`);
    assert.equal(await drawnAfter(160), 0, `${name}: then nothing more`);
  }
  near(await q('G3.orbit.theta'), 0.1, 1e-9, 'the drag turned the camera');
  await finishPage(o);
});

// The shadow map keeps one depth program of its own for the next shadowed scene.
test('closing a lesson stops its loop and frees its geometries, materials and shadow map', async () => {
  const o = await openPage(browser, { clock: CLOCK });
  const { page, q } = o;
  const memory = () => json(o, `{ ...G3.renderer.info.memory, programs: G3.renderer.info.programs.length }`);
  let kept = 0;
  for (let round = 0; round < 2; round++) {
    for (const id of Object.keys(AT)) {
      await q(open(id));
      await q(SPY);
      await page.clock.runFor(50);
      const used = await memory();
      assert.ok(used.geometries > 0 && used.programs > 0, `${id} drew something: ${JSON.stringify(used)}`);
      if (id === 'a5') assert.ok(used.textures > 0, 'the shadow map');
      await q('closeLevel()');
      if (id === 'a5') kept = 1;
      assert.deepEqual(await memory(), { geometries: 0, textures: 0, programs: kept }, `${id} closed`);
      const frames = await q('__frames');
      await page.clock.runFor(100);
      assert.equal(await q('__frames'), frames, `${id}: no frames after closing`);
    }
  }
  await finishPage(o);
});

test('without three.js or without WebGL the lesson shows why and can still be finished', async () => {
  const noWebGL = () => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return /webgl/i.test(type) ? null : get.call(this, type, ...rest);
    };
  };
  for (const opts of [{ noThree: true }, { init: noWebGL }]) {
    const o = await openPage(browser, opts);
    const { page, q } = o;
    await q(open('a5'));
    assert.deepEqual(await readView(page), {
      parts: ['h3', 'div.viewport', 'p.hint', 'div.controls'],
      heading: 'Try it',
      hint: 'Drag sideways on the scene to walk the camera around.',
      text: FALLBACK,
      canvas: false,
      controls: 0,
      finish: 'Finish level ✓',
    });
    assert.equal(await q('G3'), null);
    await page.click('#lvBody .bigbtn');
    assert.equal(await q('progress.animation.a5'), 3);
    await finishPage(o);
  }
});

test('the map does not wait for three.js; a lesson opened meanwhile says so and builds when it comes', async () => {
  for (const noThree of [false, true]) {
    const o = await openPage(browser, { holdThree: true, noThree, url: 'http://127.0.0.1:47813/#animation' });
    const { page, q } = o;
    await page.waitForSelector('#world .node');
    assert.equal(await q('typeof THREE'), 'undefined', 'three.js is still on its way');
    assert.equal(await page.locator('#world .node').count(), 11);
    await tap(page.getByRole('button', { name: /^Level 1:/ }));
    assert.equal((await readView(page)).text, 'Loading 3D…');
    await q('closeLevel()');
    await q(`state.track = 'animation'; openLevel(${AT.a6})`);
    o.release();
    await page.waitForFunction(() => !/Loading/.test(document.querySelector('#lvBody .viewport').innerText),
      null, { timeout: 120000 });
    const v = await readView(page);
    if (noThree) {
      assert.deepEqual([v.text, v.canvas, v.controls], [FALLBACK, false, 0]);
    } else {
      assert.deepEqual([v.text, v.canvas, v.controls], ['', true, 4]);
      assert.equal(await q(`document.querySelector('#lvBody .snippet').textContent.split('\\n')[0]`), 'scene');
      await q(SPY);
      await page.waitForFunction(() => window.__q('__frames') > 2, null, { timeout: 120000 });
      assert.equal(await q('__scene.getObjectByName("moon").parent.name'), 'moonOrbit', 'the lesson opened last was built');
      assert.equal(await q('document.querySelectorAll("canvas:not(.graph)").length'), 1, 'the closed one was not');
    }
    await finishPage(o);
  }
});
