// The app with nothing but its own address: the harness refuses every request to
// another host (and fails the test on one). Every level of every world opens, a 3D
// lesson draws and turns under a drag, and the web fonts load.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, APP } from './harness.mjs';

const WORLDS = ['coding', 'animation', 'robotics'];
// Every face the font style sheet offers, as family and weight.
const FACES = [
  'Chakra Petch 500', 'Chakra Petch 600', 'Chakra Petch 700',
  'IBM Plex Mono 400', 'IBM Plex Mono 500', 'IBM Plex Mono 600',
  'IBM Plex Sans 400', 'IBM Plex Sans 500', 'IBM Plex Sans 600',
];

let browser;
before(async () => { browser = await launchBrowser({ webgl: true }); });
after(async () => { await browser.close(); });

// Everything the page fetched came from its own address (or from itself: blob, data).
async function ownRequests(page) {
  const names = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
  return names.filter((n) => !n.startsWith(APP) && !/^(blob|data):/.test(n));
}

test("each world's levels open, the 3D lessons with their scene", async () => {
  const opened = await openPage(browser);
  const { page, q } = opened;
  await page.waitForFunction(() => typeof THREE === 'object');
  let count = 0;
  for (const t of WORLDS) {
    const levels = await q(`LEVELS.${t}.length`);
    for (let i = 0; i < levels; i++) {
      await q(`state.track = '${t}'; setTrack('${t}'); openLevel(${i})`);
      const seen = await page.evaluate(() => ({
        open: !document.getElementById('levelView').hidden,
        text: document.getElementById('lvBody').innerText,
        viewports: document.querySelectorAll('#lvBody .viewport').length,
        canvases: document.querySelectorAll('#lvBody .viewport canvas').length,
      }));
      assert.ok(seen.open, `${t} ${i}: the level opened`);
      assert.ok(seen.text.trim().length > 20, `${t} ${i}: the level shows its lesson`);
      assert.doesNotMatch(seen.text, /needs 3D graphics|undefined|\bnull\b|NaN|\[object/, `${t} ${i}`);
      assert.equal(seen.canvases, seen.viewports, `${t} ${i}: every 3D viewport has its scene`);
      count += 1;
    }
  }
  assert.equal(count, 34);
  assert.deepEqual(await ownRequests(page), []);
  await finishPage(opened);
});

test('a 3D lesson draws, and a drag turns what it shows', async () => {
  const opened = await openPage(browser, { url: `${APP}#animation` });
  const { page, q } = opened;
  await page.waitForFunction(() => typeof THREE === 'object');
  await q("state.track = 'animation'; setTrack('animation'); openLevel(0)");
  await page.locator('#lvBody .viewport canvas').waitFor();
  // Reads the frame just drawn: a digest of its pixels and how many colours it has.
  await q(`{
    const draw = G3.renderer.render.bind(G3.renderer);
    G3.renderer.render = (s, c) => {
      draw(s, c);
      if (!window.grab) return;
      const gl = G3.renderer.getContext();
      const px = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
      gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, px);
      let sum = 0;
      const colours = new Set();
      for (let i = 0; i < px.length; i += 4) {
        sum = (sum * 31 + px[i] + 7 * px[i + 1] + 13 * px[i + 2]) % 1000000007;
        if (colours.size < 50) colours.add(px[i] + ',' + px[i + 1] + ',' + px[i + 2]);
      }
      window.grab(sum + ':' + colours.size);
      window.grab = null;
    };
  }`);
  const frame = () => page.evaluate(() => new Promise((resolve) => { window.grab = resolve; }));
  const before = await frame();
  assert.ok(Number(before.split(':')[1]) > 3, `the scene is drawn, not a blank: ${before}`);
  // Still, the same view is drawn the same.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const canvas = page.locator('#lvBody .viewport canvas');
  await canvas.evaluate((el) => el.scrollIntoView({ block: 'center' }));
  const b = await canvas.boundingBox();
  const theta = await q('G3.orbit.theta');
  await page.mouse.move(b.x + b.width / 2 - 60, b.y + b.height / 2);
  await page.mouse.down();
  await page.mouse.move(b.x + b.width / 2 + 60, b.y + b.height / 2, { steps: 6 });
  await page.mouse.up();
  assert.notEqual(await q('G3.orbit.theta'), theta, 'the drag turned the camera');
  const afterDrag = await frame();
  assert.notEqual(afterDrag.split(':')[0], before.split(':')[0], 'the drawn pixels changed');
  await finishPage(opened);
});

test('the web fonts load from the app itself and are applied', async () => {
  const opened = await openPage(browser, { noThree: true });
  const { page } = opened;
  await page.waitForFunction(() => [...document.styleSheets].some((s) => /\/assets\/fonts-v1\/fonts\.css$/.test(s.href || '')));
  const used = await page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => `${f.family} ${f.weight}`).sort();
  });
  // The map shows in the display and body faces from the start.
  for (const face of ['Chakra Petch 700', 'IBM Plex Sans 400']) assert.ok(used.includes(face), `${face} in ${used}`);
  const all = await page.evaluate(async (faces) => {
    await Promise.all(faces.map((f) => {
      const [, family, weight] = /^(.*) (\d+)$/.exec(f);
      return document.fonts.load(`${weight} 16px "${family}"`);
    }));
    return [...document.fonts].map((f) => `${f.family} ${f.weight} ${f.status}`).sort();
  }, FACES);
  assert.deepEqual(all, FACES.map((f) => `${f} loaded`));
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).fontFamily.split(',')[0]), '"IBM Plex Sans"');
  assert.deepEqual(await ownRequests(page), []);
  await finishPage(opened);
});
