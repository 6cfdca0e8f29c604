#!/usr/bin/env node
// Measures the page's boot beside a blank page, in one run on this machine: fresh loads
// of each, taken in turn, in headless Chromium with no outside requests (three.js comes
// from the npm package at the launcher's path, the web fonts are refused). Prints the medians of
// DOMContentLoaded (the map is drawn by then) and of the first paint, with the ratio of
// the page to the blank one.
// Run after a build: node tools/bench-boot.mjs [build dir] [loads, default 10]
//   [--page name=file.html ...]  (further pages measured in the same run, e.g. an older build)
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const require = createRequire(import.meta.url);
const args = process.argv.slice(2);
const extra = [];
for (let i = args.indexOf('--page'); i >= 0; i = args.indexOf('--page')) extra.push(...args.splice(i, 2).slice(1));
const build = resolve(args[0] || 'build');
const LOADS = Number(args[1] || 10);
const APP = 'http://127.0.0.1:47813/';
const PAGES = {
  quillora: readFileSync(join(build, 'page', 'quillora.html')),
  blank: Buffer.from('<!doctype html><html lang="en"><head><meta charset="utf-8"><title>blank</title></head><body></body></html>'),
};
for (const spec of extra) PAGES[spec.slice(0, spec.indexOf('='))] = readFileSync(spec.slice(spec.indexOf('=') + 1));
const THREE_JS = readFileSync(require.resolve('three/build/three.min.js'));

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});

async function load(body) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 } });
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.port !== '47813') return route.abort();
    if (url.pathname === '/assets/three-r128/three.min.js') return route.fulfill({ status: 200, contentType: 'text/javascript', body: THREE_JS });
    if (url.pathname.startsWith('/assets/')) return route.abort();
    // no-store as the launcher serves it: every load parses the page afresh
    return route.fulfill({ status: 200, headers: { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' }, body });
  });
  const page = await context.newPage();
  await page.goto(APP);
  const seen = await page.evaluate(() => new Promise((done) => {
    new PerformanceObserver((list, obs) => {
      const fcp = list.getEntries().find((e) => e.name === 'first-contentful-paint');
      if (!fcp) return;
      obs.disconnect();
      done({ ready: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd, paint: fcp.startTime });
    }).observe({ type: 'paint', buffered: true });
    // The blank page paints no content: its first paint is its first frame.
    requestAnimationFrame(() => setTimeout(() => done({
      ready: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
      paint: (performance.getEntriesByName('first-paint')[0] || { startTime: performance.now() }).startTime,
    }), 200));
  }));
  await context.close();
  return seen;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const times = Object.fromEntries(Object.keys(PAGES).map((name) => [name, []]));
await load(PAGES.blank); // warms the browser up; not counted
for (let i = 0; i < LOADS; i++) {
  for (const name of Object.keys(PAGES)) times[name].push(await load(PAGES[name]));
}
await browser.close();

console.log(`boot, median of ${LOADS} fresh loads each (ms):`);
for (const what of ['ready', 'paint']) {
  const b = median(times.blank.map((t) => t[what]));
  const label = what === 'ready' ? 'DOMContentLoaded' : 'first paint';
  const cells = Object.keys(PAGES).filter((n) => n !== 'blank').map((n) => {
    const q = median(times[n].map((t) => t[what]));
    return `${n} ${q.toFixed(0).padStart(5)} (${(q / b).toFixed(2)}x)`;
  });
  console.log(`  ${label.padEnd(17)} blank ${b.toFixed(0).padStart(5)}   ${cells.join('   ')}`);
}
