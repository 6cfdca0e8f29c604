#!/usr/bin/env node
// Measures the page's boot beside a blank page, in one run on this machine: fresh loads
// of each, taken in turn, in headless Chromium with no outside requests and, as in the
// app's own window, no address bar's pop-ups loading beside the page (three.js comes
// from the npm package and the code editor's bundle from the build, at the launcher's paths;
// the web fonts are refused). Prints the medians of DOMContentLoaded (the map is built by
// then), of the first contentful paint (which may be the page's static frame, painted
// before the script has built the map) and of the map drawn (the paint of its first level
// button; for the blank page, of its one line), each with the ratio of the page to the
// blank one, then the time from pressing the first lesson's level to an editor that takes
// typing. With --before <page.html> (an earlier build of the page) that page is loaded in
// the same rotation, so a change is measured against its own past (with the editor.js
// built beside it).
// Run after a build: node tools/bench-boot.mjs [build dir] [loads, default 10] [--before <page.html>].
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { FONT_DIR, assets } from './page-assets.mjs';
import { NO_POPUPS } from './no-popups.mjs';

const argv = process.argv.slice(2);
const beforeAt = argv.indexOf('--before');
const BEFORE = beforeAt >= 0 ? argv.splice(beforeAt, 2)[1] : null;
const build = resolve(argv[0] || 'build');
const LOADS = Number(argv[1] || 10);
const APP = 'http://127.0.0.1:47813/';
const PAGES = {
  quillora: readFileSync(join(build, 'page', 'quillora.html')),
  blank: Buffer.from('<!doctype html><html lang="en"><head><meta charset="utf-8"><title>blank</title></head><body><p>blank</p></body></html>'),
};
if (BEFORE) PAGES.before = readFileSync(BEFORE);
// An earlier build names its own editor bundle, read from beside it.
const SERVED = new Map([join(build, 'page', 'quillora.html'), ...(BEFORE ? [BEFORE] : [])]
  .flatMap((file) => assets(file)).filter((a) => !a.path.startsWith(FONT_DIR)).map((a) => [a.path, a]));

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  // Drawn on the CPU: an emulated GPU (SwiftShader) takes seconds over a first frame that
  // any real GPU, or Chromium's own CPU drawing, makes in milliseconds.
  args: ['--no-sandbox', '--disable-gpu',
    '--disable-background-networking', '--disable-component-update', '--no-first-run', ...NO_POPUPS.args],
  ignoreDefaultArgs: NO_POPUPS.ignore,
});

async function load(body, then) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 } });
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.port !== '47813') return route.abort();
    const asset = SERVED.get(url.pathname);
    if (asset) return route.fulfill({ status: 200, contentType: asset.type, body: asset.bytes });
    if (url.pathname.startsWith('/assets/')) return route.abort();
    // no-store as the launcher serves it: every load parses the page afresh
    return route.fulfill({ status: 200, headers: { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' }, body });
  });
  const page = await context.newPage();
  // The map's first level button is timed when it is painted (element timing); the blank
  // page's one line stands in for it.
  await page.addInitScript(() => {
    new MutationObserver((_, mo) => {
      const el = document.querySelector('#world .node') || document.querySelector('body > p');
      if (!el) return;
      el.setAttribute('elementtiming', 'map');
      mo.disconnect();
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(APP);
  const seen = await page.evaluate(() => new Promise((done) => {
    const got = {};
    const finish = () => {
      if (got.paint === undefined || got.map === undefined) return;
      done({ ready: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd, ...got });
    };
    new PerformanceObserver((list) => {
      const fcp = list.getEntries().find((e) => e.name === 'first-contentful-paint');
      if (fcp) got.paint = fcp.startTime;
      finish();
    }).observe({ type: 'paint', buffered: true });
    new PerformanceObserver((list) => {
      const map = list.getEntries().find((e) => e.identifier === 'map');
      if (map) got.map = map.renderTime || map.loadTime;
      finish();
    }).observe({ type: 'element', buffered: true });
  }));
  if (then) seen.lab = await then(page);
  await context.close();
  return seen;
}

// Pressing the first level on the map until its code box takes typing (a text area or
// the editor's content), timed inside the page. A learner looks at the map first: the
// press comes two seconds after the load, by when the page has fetched its libraries.
async function openLab(page) {
  await page.waitForTimeout(2000);
  return page.evaluate(() => new Promise((done) => {
    const editable = () => document.querySelector('#code-c1:is(textarea, [contenteditable="true"])');
    const t0 = performance.now();
    document.querySelector('button.node').click();
    const look = () => (editable() ? done(performance.now() - t0) : requestAnimationFrame(look));
    look();
  }));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const times = Object.fromEntries(Object.keys(PAGES).map((name) => [name, []]));
await load(PAGES.blank); // warms the browser up; not counted
for (let i = 0; i < LOADS; i++) {
  for (const name of Object.keys(PAGES)) times[name].push(await load(PAGES[name], name === 'blank' ? null : openLab));
}
await browser.close();

console.log(`boot, median of ${LOADS} fresh loads each (ms):`);
const pages = BEFORE ? ['quillora', 'before'] : ['quillora'];
for (const what of ['ready', 'paint', 'map']) {
  const b = median(times.blank.map((t) => t[what]));
  const label = { ready: 'DOMContentLoaded', paint: 'first paint (FCP)', map: 'map drawn' }[what];
  for (const name of pages) {
    const q = median(times[name].map((t) => t[what]));
    console.log(`  ${label.padEnd(17)} ${name.padEnd(8)} ${q.toFixed(0).padStart(5)}   blank ${b.toFixed(0).padStart(5)}   ratio ${(q / b).toFixed(2)}`);
  }
}
for (const name of pages) {
  console.log(`  level pressed 2 s after load → code box takes typing, ${name}: ${median(times[name].map((t) => t.lab)).toFixed(0)} ms`);
  console.log(`  page size, ${name}: ${PAGES[name].length} bytes`);
}
