#!/usr/bin/env node
// Measures the robot labs' cost on the page's thread per display frame in headless
// Chromium, p50 and p95 over 600 frames: the animation-frame callback and, since the last
// frame, every worker message the page handled with the work it set off (the sensor-loop
// lab's answers from loop(s) and the steps they drive). For
//   - the drive lab (r1) with Forward held, which has no learner code;
//   - the sensor-loop lab in r3 with the starter running in the robot room;
//   - the sensor-loop lab in r4 with the starter following the line;
//   - the arm lab (r5) easing towards tapped targets;
// on this build and, in the same run, on an earlier page: --before <quillora-test.html>
// (with its editor.js beside it), or else the page built from the main branch. Goal: the
// sensor-loop labs add at most 1 ms at p95.
// Run after a build: node tools/bench-robotics.mjs [build dir] [--before <page>] [--reps <n>, default 3]
// (BENCH_ONLY=<pattern> measures only the labs whose names match.)
import { chromium } from 'playwright-core';
import { assets } from './page-assets.mjs';
import { NO_POPUPS } from './no-popups.mjs';
import { assetHeaders, pageHeaders } from './page-headers.mjs';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const argv = process.argv.slice(2);
const beforeAt = argv.indexOf('--before');
const BEFORE = beforeAt >= 0 ? resolve(argv.splice(beforeAt, 2)[1]) : null;
const repsAt = argv.indexOf('--reps');
const REPS = repsAt >= 0 ? Number(argv.splice(repsAt, 2)[1]) : 3;
const build = resolve(argv[0] || join(root, 'build'));
const FRAMES = 600;
const APP = 'http://127.0.0.1:47813/';

const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(xs.length * p) - 1)];

// The page built from the main branch, in a scratch folder with this tree's packages.
function buildMain() {
  const dir = mkdtempSync(join(tmpdir(), 'quillora-main-'));
  execFileSync('sh', ['-c', `git -C "${root}" archive main page tools package.json | tar -x -C "${dir}"`]);
  symlinkSync(join(root, 'node_modules'), join(dir, 'node_modules'));
  mkdirSync(join(dir, 'out'));
  const page = join(dir, 'out', 'quillora-test.html');
  execFileSync('node', ['tools/build-page.mjs', page, '--test'], { cwd: dir, stdio: 'ignore' });
  return { page, dir };
}

// A page and the files served beside it, with the launcher's headers: cross-origin
// isolated, so the page's clock reads to a few microseconds.
function pageToServe(file) {
  const doc = readFileSync(file);
  return {
    doc, headers: Object.fromEntries(pageHeaders(doc.toString('utf8'))), served: new Map(assets(file).map((a) => [a.path, a])),
  };
}

// Times every animation-frame callback, and adds to it the worker messages handled since
// the frame before, each with the promise work it set off (counted in a microtask queued
// behind that work).
function timeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  let busy = 0;
  window.__frames = [];
  window.requestAnimationFrame = (cb) => raf((stamp) => {
    const t = performance.now();
    cb(stamp);
    window.__frames.push([performance.now() - t + busy, busy]);
    busy = 0;
  });
  const onmessage = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage');
  Object.defineProperty(Worker.prototype, 'onmessage', {
    configurable: true,
    get: onmessage.get,
    set(fn) {
      onmessage.set.call(this, typeof fn !== 'function' ? fn : function (event) {
        const t = performance.now();
        try {
          return fn.call(this, event);
        } finally {
          queueMicrotask(() => queueMicrotask(() => { busy += performance.now() - t; }));
        }
      });
    },
  });
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', ...NO_POPUPS.args],
  ignoreDefaultArgs: NO_POPUPS.ignore,
});

async function measure({ doc, headers, served }, index, start) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 }, reducedMotion: 'reduce' });
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    const asset = served.get(url.pathname);
    if (url.port === '47813' && asset) return route.fulfill({ status: 200, headers: Object.fromEntries(assetHeaders(asset)), body: asset.bytes });
    if (url.port === '47813' && url.pathname !== '/ping') return route.fulfill({ status: 200, headers, body: doc });
    return url.pathname === '/ping' ? route.fulfill({ status: 204, body: '' }) : route.abort();
  });
  const page = await context.newPage();
  await page.addInitScript(timeFrames);
  await page.goto(APP);
  if (!await page.evaluate(() => crossOriginIsolated)) throw new Error('the page is not cross-origin isolated');
  // The editor comes after boot; the lab is opened once it has, the first welcome closed.
  await page.evaluate((i) => window.__q(`closeWelcome(false); loadEditorLib().then(() => { setTrack('robotics'); openLevel(${i}); })`), index);
  await start(page);
  await page.waitForTimeout(500); // the run under way
  await page.evaluate(() => { window.__frames = []; });
  await page.waitForFunction((n) => window.__frames.length >= n, FRAMES, { timeout: 120000, polling: 500 });
  const frames = (await page.evaluate(() => window.__frames)).slice(0, FRAMES);
  await context.close();
  const all = frames.map(([t]) => t);
  const msgs = frames.map(([, m]) => m);
  return { p50: pct(all, 0.5), p95: pct(all, 0.95), msgP50: pct(msgs, 0.5), msgP95: pct(msgs, 0.95) };
}

const run = (page) => page.getByRole('button', { name: 'Run ▶' }).click();
const LABS = [
  ['drive lab r1, Forward held', 0, (page) => page.locator('#lvBody .pad .up').dispatchEvent('pointerdown')],
  ['sensor-loop lab r3, starter running', 3, run],
  ['sensor-loop lab r4, starter running', 5, run],
  ['arm lab r5, easing to tapped targets', 7, async (page) => {
    await page.getByRole('button', { name: 'Tap a target' }).click();
    const box = await page.locator('#lvBody canvas').boundingBox();
    // A new target every second, so the arm keeps moving.
    await page.evaluate(({ x, y, w, hgt }) => {
      let k = 0;
      setInterval(() => {
        k += 1;
        const c = document.querySelector('#lvBody canvas');
        c.dispatchEvent(new MouseEvent('click', { clientX: x + w * (k % 2 ? 0.65 : 0.35), clientY: y + hgt * 0.4, bubbles: true }));
      }, 1000);
    }, { x: box.x, y: box.y, w: box.width, hgt: box.height });
  }],
];

const main = BEFORE ? null : buildMain();
const pages = {
  now: pageToServe(join(build, 'page', 'quillora-test.html')),
  before: pageToServe(BEFORE || main.page),
};
const rows = [];
const ONLY = process.env.BENCH_ONLY ? new RegExp(process.env.BENCH_ONLY) : null;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// Each figure is the median of REPS measurements; before and now are taken in turn, so
// both pages meet the same load on the machine.
const medianOf = (list) => Object.fromEntries(Object.keys(list[0]).map((k) => [k, median(list.map((r) => r[k]))]));
try {
  for (const [name, index, start] of LABS.filter(([n]) => !ONLY || ONLY.test(n))) {
    const before = [];
    const now = [];
    for (let i = 0; i < REPS; i++) {
      before.push(await measure(pages.before, index, start));
      now.push(await measure(pages.now, index, start));
    }
    rows.push({ name, before: medianOf(before), now: medianOf(now) });
  }
} finally {
  await browser.close();
  if (main) rmSync(main.dir, { recursive: true, force: true });
}

const ms = (v) => v.toFixed(3).padStart(7) + ' ms';
console.log(`Page-thread work per frame over ${FRAMES} frames, median of ${REPS} runs, this build against ${BEFORE || 'the main branch'}`);
console.log(`${''.padEnd(38)} ${'before p50'.padStart(10)} ${'p95'.padStart(10)}   ${'now p50'.padStart(10)} ${'p95'.padStart(10)}`
  + '   p95 added          of now, messages p50 / p95');
for (const { name, before, now } of rows) {
  console.log(`${name.padEnd(38)} ${ms(before.p50)} ${ms(before.p95)}   ${ms(now.p50)} ${ms(now.p95)}   ${(now.p95 - before.p95).toFixed(3)} ms`
    + ` (${(now.p95 / before.p95).toFixed(2)}x)   ${ms(now.msgP50)} / ${ms(now.msgP95)}`);
}
console.log('Goal: the sensor-loop labs add at most 1 ms at p95.');
