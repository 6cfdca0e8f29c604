#!/usr/bin/env node
// Measures the coding world in headless Chromium and prints each figure beside a peer
// measured in the same run:
//   - Run pressed -> output shown in the console (median, p95 over 30 runs), in a
//     Worker per run, beside the same runs on the page's own thread;
//   - the guard's cost on ten million rounds of a loop, and on ten million calls of a
//     small function: guarded / plain Function time, on the page served as the launcher
//     serves it (cross-origin isolated: the guard reads a shared flag) and, as the peer,
//     without isolation (the guard reads the clock).
// Run after a build: node tools/bench-coding.mjs [build dir]
import { chromium } from 'playwright-core';
import { assets } from './page-assets.mjs';
import { NO_POPUPS } from './no-popups.mjs';
import { readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { pageHeaders } from './page-headers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] || join(root, 'build'));
const RUNS = 30;
const APP = 'http://127.0.0.1:47813/';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(xs.length * 0.95) - 1)];
const ms = (x) => x.toFixed(1).padStart(7) + ' ms';

// The launcher's files (the code editor's bundle, three.js, the fonts), as it serves them.
const SERVED = new Map(assets(join(build, 'page', 'quillora.html')).map((a) => [a.path, a]));

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', ...NO_POPUPS.args],
  ignoreDefaultArgs: NO_POPUPS.ignore,
});

// isolated: with the launcher's headers (opener and embedder policies included).
async function open(doc, init, isolated = true) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 860 }, reducedMotion: 'reduce' });
  const headers = isolated ? Object.fromEntries(pageHeaders(doc.toString('utf8')))
    : { 'Content-Type': 'text/html; charset=utf-8' };
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    const asset = SERVED.get(url.pathname);
    if (url.port === '47813' && asset) return route.fulfill({ status: 200, contentType: asset.type, body: asset.bytes });
    if (url.port === '47813' && url.pathname.startsWith('/assets/')) return route.abort();
    if (url.port === '47813' && url.pathname !== '/ping') {
      return route.fulfill({ status: 200, headers, body: doc });
    }
    if (url.pathname === '/ping') return route.fulfill({ status: 204, body: '' });
    if (url.protocol === 'blob:') return route.continue();
    return route.abort();
  });
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  return { context, page };
}

// Presses Run RUNS times and times each press until the console shows the output.
async function runToOutput(doc, init) {
  const { context, page } = await open(doc, init);
  await page.goto(APP);
  // The editor comes after boot; the lab is opened once it has.
  await page.evaluate(() => window.__q('loadEditorLib().then(() => openLevel(0))'));
  const times = await page.evaluate(async (runs) => {
    const con = document.querySelector('pre.console');
    const button = [...document.querySelectorAll('#lvBody button')].find((b) => b.textContent === 'Run ▶');
    const out = [];
    for (let i = 0; i < runs; i++) {
      const shown = new Promise((res) => {
        const mo = new MutationObserver(() => { mo.disconnect(); res(performance.now()); });
        mo.observe(con, { childList: true, characterData: true, subtree: true });
      });
      const t0 = performance.now();
      button.click();
      out.push((await shown) - t0);
      await new Promise((res) => setTimeout(res, 50));
    }
    return out;
  }, RUNS);
  await context.close();
  return times;
}

// A loop and a function's calls, plain and guarded, alternating; the best of several of each.
async function guardCost(doc, isolated) {
  const { context, page } = await open(doc, null, isolated);
  await page.goto(APP);
  // The parser the guard reads code with comes with the editor's bundle.
  await page.evaluate(() => window.__q('loadEditorLib()'));
  // The first arming starts the timer worker; later ones use it once it is ready.
  await page.evaluate(() => window.__q('guardArm(1)'));
  await page.waitForTimeout(500);
  const r = await page.evaluate(() => window.__q(`(() => {
    const bodies = {
      loop: 'let s = 0; for (let i = 0; i < 1e7; i++) { s += i; } return s;',
      calls: 'function f(x) { return x + 1; } let s = 0; for (let i = 0; i < 1e7; i++) { s += f(i); } return s;',
    };
    const best = {};
    for (const [what, body] of Object.entries(bodies)) {
      const plain = Function(body);
      const guarded = guardCompile([], body);
      const b = { plain: Infinity, guarded: Infinity };
      for (let k = 0; k < 8; k++) {
        let t = performance.now(); plain(); b.plain = Math.min(b.plain, performance.now() - t);
        guardArm(60000);
        t = performance.now(); guarded(); b.guarded = Math.min(b.guarded, performance.now() - t);
      }
      best[what] = b;
    }
    best.flag = guardState.flag !== null;
    return best;
  })()`));
  await context.close();
  return r;
}

const testDoc = readFileSync(join(build, 'page/quillora-test.html'));

const worker = await runToOutput(testDoc);
const inPage = await runToOutput(testDoc, () => { window.Worker = function () { throw new Error('no workers'); }; });
console.log(`Run -> output shown (${RUNS} runs)   median        p95`);
console.log(`  worker per run            ${ms(median(worker))} ${ms(p95(worker))}`);
console.log(`  page thread (peer)        ${ms(median(inPage))} ${ms(p95(inPage))}`);
console.log(`  ratio worker / peer       ${(median(worker) / median(inPage)).toFixed(2).padStart(7)}`);

console.log('\nTen million rounds of a loop, ten million calls (best of 8)   loop       calls');
for (const [what, isolated] of [['isolated', true], ['not isolated (peer)', false]]) {
  const { loop, calls, flag } = await guardCost(testDoc, isolated);
  console.log(`  ${what}: the guard reads ${flag ? 'the shared flag' : 'the clock'}`);
  console.log(`    plain Function                                 ${ms(loop.plain)} ${ms(calls.plain)}`);
  console.log(`    guarded                                        ${ms(loop.guarded)} ${ms(calls.guarded)}`);
  console.log(`    ratio guarded / plain                          ${(loop.guarded / loop.plain).toFixed(2).padStart(7)}    ${(calls.guarded / calls.plain).toFixed(2).padStart(7)}`);
}

await browser.close();
