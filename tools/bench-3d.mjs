#!/usr/bin/env node
// Measures the 3D lessons in headless Chromium (SwiftShader WebGL), the way the page
// tests open the page: script time per frame (the frame callback: tick, camera and the
// render call) over 300 frames for the shadowed light lesson (a5) and the hierarchy
// lesson (a6), beside the plain shape lesson (a1) measured in the same run as the peer;
// then the renderer's GPU memory counts after opening and closing all six lessons twice.
// Run after building the page: node tools/bench-3d.mjs [build dir]
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] || 'build');
process.env.QUILLORA_TEST_PAGE ||= join(build, 'page', 'quillora-test.html');
const { launchBrowser, openPage } = await import('../tests/page/harness.mjs');

const FRAMES = 300;
const AT = { a1: 0, a2: 2, a3: 4, a4: 5, a5: 7, a6: 8 };
const open = (id) => `state.track = 'animation'; openLevel(${AT[id]})`;

// Times every animation-frame callback from the start.
function timeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  window.__frameMs = [];
  window.requestAnimationFrame = (cb) => raf((ts) => {
    const t0 = performance.now();
    cb(ts);
    window.__frameMs.push(performance.now() - t0);
  });
}

const pct = (xs, p) => xs[Math.min(xs.length - 1, Math.floor(p / 100 * xs.length))];

async function frameTimes(o, id) {
  await o.q(open(id));
  await o.page.waitForTimeout(500); // past the first frames, which compile the shaders
  await o.q('window.__frameMs.length = 0');
  await o.page.waitForFunction((n) => window.__frameMs.length >= n, FRAMES, { timeout: 120000 });
  const ms = (await o.page.evaluate((n) => window.__frameMs.slice(0, n), FRAMES)).sort((a, b) => a - b);
  await o.q('closeLevel()');
  return { p50: pct(ms, 50), p95: pct(ms, 95) };
}

const browser = await launchBrowser();
const o = await openPage(browser, { init: timeFrames });
const rows = {};
for (const id of ['a1', 'a5', 'a6']) rows[id] = await frameTimes(o, id);
console.log(`Script time per frame over ${FRAMES} frames (ms), peer a1 (one mesh, no shadows):`);
for (const [id, r] of Object.entries(rows)) {
  console.log(`  ${id}: p50 ${r.p50.toFixed(3)}  p95 ${r.p95.toFixed(3)}`
    + (id === 'a1' ? '' : `   ×a1: p50 ${(r.p50 / rows.a1.p50).toFixed(2)}  p95 ${(r.p95 / rows.a1.p95).toFixed(2)}`));
}

const memory = () => o.q('JSON.stringify({ ...G3.renderer.info.memory, programs: G3.renderer.info.programs.length })');
console.log('Renderer memory (geometries, textures, shader programs):');
console.log('  after the timing runs:', await memory());
for (let round = 1; round <= 2; round++) {
  const open6 = [];
  for (const id of Object.keys(AT)) {
    await o.q(open(id));
    // In use once the first frame is drawn (a6's scene has geometries, all do).
    await o.page.waitForFunction(() => window.__q('G3.renderer.info.memory.geometries') > 0, null, { timeout: 120000 });
    open6.push(`${id} ${JSON.parse(await memory()).geometries}`);
    await o.q('closeLevel()');
  }
  console.log(`  round ${round}: in use (geometries) ${open6.join(', ')}; after closing all: ${await memory()}`);
}
await browser.close();
