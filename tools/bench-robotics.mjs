#!/usr/bin/env node
// Measures the robot labs' work per display frame in headless Chromium: the time each
// animation-frame callback takes on the page's thread, p50 and p95 over 600 frames, for
//   - the sensor-loop lab running the r4 starter (read sensors, call loop, drive, paint);
//   - the arm lab (r5) easing towards tapped targets;
// beside a peer measured in the same run: the drive lab (r1) with a button held, which
// drives and paints the same simulator without any learner code. Goal: p95 at most
// 1.7 ms, a tenth of a 60 Hz frame.
// Run after a build: node tools/bench-robotics.mjs [build dir]
import { chromium } from 'playwright-core';
import { assets } from './page-assets.mjs';
import { NO_POPUPS } from './no-popups.mjs';
import { readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] || join(root, 'build'));
const doc = readFileSync(join(build, 'page', 'quillora-test.html'));
const FRAMES = 600;
const APP = 'http://127.0.0.1:47813/';

const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(xs.length * p) - 1)];

// Times every animation-frame callback the page's scripts schedule.
function timeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  window.__frames = [];
  window.requestAnimationFrame = (cb) => raf((stamp) => {
    const t = performance.now();
    cb(stamp);
    window.__frames.push(performance.now() - t);
  });
}

// The launcher's files (the code editor's bundle, three.js, the fonts), as it serves them.
const SERVED = new Map(assets(join(build, 'page', 'quillora.html')).map((a) => [a.path, a]));

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', ...NO_POPUPS.args],
  ignoreDefaultArgs: NO_POPUPS.ignore,
});

async function measure(name, index, start) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 }, reducedMotion: 'reduce' });
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    const asset = SERVED.get(url.pathname);
    if (url.port === '47813' && asset) return route.fulfill({ status: 200, contentType: asset.type, body: asset.bytes });
    if (url.port === '47813' && url.pathname !== '/ping') {
      return route.fulfill({ status: 200, headers: { 'Content-Type': 'text/html; charset=utf-8' }, body: doc });
    }
    return url.pathname === '/ping' ? route.fulfill({ status: 204, body: '' }) : route.abort();
  });
  const page = await context.newPage();
  await page.addInitScript(timeFrames);
  await page.goto(APP);
  // The editor comes after boot; the lab is opened once it has, the first welcome closed.
  await page.evaluate((i) => window.__q(`closeWelcome(false); loadEditorLib().then(() => { setTrack('robotics'); openLevel(${i}); })`), index);
  await start(page);
  await page.evaluate(() => { window.__frames = []; });
  await page.waitForFunction((n) => window.__frames.length >= n, FRAMES, { timeout: 120000, polling: 500 });
  const frames = (await page.evaluate(() => window.__frames)).slice(0, FRAMES);
  await context.close();
  return { name, p50: pct(frames, 0.5), p95: pct(frames, 0.95) };
}

const results = [
  await measure('drive lab r1, Forward held (peer)', 0, async (page) => {
    await page.locator('#lvBody .pad .up').dispatchEvent('pointerdown');
  }),
  await measure('sensor-loop lab r4, starter running', 5, async (page) => {
    await page.getByRole('button', { name: 'Run ▶' }).click();
  }),
  await measure('arm lab r5, easing to tapped targets', 7, async (page) => {
    await page.getByRole('button', { name: 'Tap a target' }).click();
    const box = await page.locator('#lvBody canvas').boundingBox();
    // A new target every second, so the arm keeps moving.
    await page.evaluate(({ x, y, w, hgt }) => {
      let k = 0;
      setInterval(() => {
        k += 1;
        const c = document.querySelector('#lvBody canvas');
        const px = x + w * (k % 2 ? 0.65 : 0.35);
        const py = y + hgt * 0.4;
        c.dispatchEvent(new MouseEvent('click', { clientX: px, clientY: py, bubbles: true }));
      }, 1000);
    }, { x: box.x, y: box.y, w: box.width, hgt: box.height });
  }),
];
await browser.close();

const peer = results[0];
console.log(`Per-frame work over ${FRAMES} frames (goal: p95 <= 1.7 ms)`);
for (const r of results) {
  console.log(`${r.name.padEnd(40)} p50 ${r.p50.toFixed(3)} ms  p95 ${r.p95.toFixed(3)} ms`
    + (r === peer ? '' : `  (p95 ${(r.p95 / peer.p95).toFixed(2)}x the peer)`));
}
