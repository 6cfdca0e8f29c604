#!/usr/bin/env node
// Measures a3's live code in headless Chromium (SwiftShader WebGL): the page thread's cost
// per frame (the frame callback: tick, camera and render, plus the realm's answers handled
// since the frame before) over 300 frames of the lesson's starting program, beside an
// earlier build of the page measured in the same run (--before <quillora-test.html>, a test
// build, whose live code ran on the page's thread); and the lag, in frames, between the
// frame that handed the code its t and the frame that drew the pose it answered.
// Run after building the page:
//   node tools/bench-live.mjs [build dir] [--before <earlier quillora-test.html>]
import { join, resolve } from 'node:path';

const argv = process.argv.slice(2);
const beforeAt = argv.indexOf('--before');
const BEFORE = beforeAt >= 0 ? resolve(argv.splice(beforeAt, 2)[1]) : null;
const build = resolve(argv[0] || 'build');
const NOW = join(build, 'page', 'quillora-test.html');
process.env.QUILLORA_TEST_PAGE ||= NOW;
const { launchBrowser, openPage, finishPage } = await import('../tests/page/harness.mjs');

const FRAMES = 300;
const OPEN_A3 = `loadThree().then(() => { state.track = 'animation'; setTrack('animation'); openLevel(4); })`;
const CODE = 'obj.rotation.y = t;\nobj.position.x = t;';

// Times every frame's callbacks with the handlers of worker answers that came since the
// frame before, and once a frame is over notes which earlier frame's t the box shows.
function timeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  window.__frameMs = [];
  window.__lags = [];
  window.__calls = new Map(); // t handed to the code -> the frame it was handed in
  window.__frameNo = 0;
  let answers = 0;
  const onmessage = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage');
  Object.defineProperty(Worker.prototype, 'onmessage', {
    configurable: true,
    get() { return onmessage.get.call(this); },
    set(fn) {
      onmessage.set.call(this, fn && ((e) => {
        const t0 = performance.now();
        fn(e);
        answers += performance.now() - t0;
      }));
    },
  });
  // Several callbacks may share one frame (its timestamp): their times add up.
  let frameTs = null;
  let frameMs = 0;
  const endFrame = () => {
    if (frameTs === null) return;
    window.__frameMs.push(frameMs + answers);
    frameMs = 0;
    answers = 0;
    const box = window.__box;
    if (box && window.__calls.has(box.position.x)) window.__lags.push(window.__frameNo - window.__calls.get(box.position.x));
  };
  window.requestAnimationFrame = (cb) => raf((ts) => {
    if (ts !== frameTs) {
      endFrame();
      frameTs = ts;
      window.__frameNo += 1;
    }
    const t0 = performance.now();
    cb(ts);
    frameMs += performance.now() - t0;
  });
}

// Notes the frame each realm call is made in (pages with a realm), from the messages
// the page posts to its workers: the test build's names cannot be replaced from outside.
const WATCH_CALLS = `typeof openRealm === 'function' && (() => {
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (msg, ...rest) {
    if (msg && msg.type === 'call') window.__calls.set(msg.args[0], window.__frameNo);
    return post.call(this, msg, ...rest);
  };
  return true;
})()`;

const pct = (xs, p) => xs[Math.min(xs.length - 1, Math.floor(p / 100 * xs.length))];

async function measure(browser, file) {
  process.env.QUILLORA_TEST_PAGE = file;
  const o = await openPage(browser, { init: timeFrames });
  const realm = await o.q(WATCH_CALLS);
  await o.q(`localStorage.setItem('quillora:draft:a3', ${JSON.stringify(JSON.stringify(CODE))}); true`);
  await o.q(OPEN_A3);
  await o.page.waitForFunction(() => window.__q("typeof G3 === 'object' && G3 !== null"));
  await o.q(`(() => { const draw = G3.renderer.render.bind(G3.renderer);
    G3.renderer.render = (s, c) => { window.__box = s.getObjectByName('box'); draw(s, c); }; })()`);
  await o.page.waitForTimeout(1000); // past the first frames, which compile the shaders
  await o.q('window.__frameMs.length = 0; window.__lags.length = 0');
  await o.page.waitForFunction((n) => window.__frameMs.length >= n, FRAMES, { timeout: 120000 });
  const ms = (await o.page.evaluate((n) => window.__frameMs.slice(0, n), FRAMES)).sort((a, b) => a - b);
  const lags = await o.page.evaluate(() => window.__lags.slice());
  const error = await o.q(`document.querySelector('#lvBody p.status.fail').textContent`);
  await finishPage(o).catch(() => {});
  return { p50: pct(ms, 50), p95: pct(ms, 95), lags, realm, error };
}

// Rounds alternate between the pages, so a machine busy with other work weighs on both;
// each figure is the median over the rounds.
const ROUNDS = 3;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const browser = await launchBrowser({ webgl: true });
const runs = { now: [], ...(BEFORE ? { before: [] } : {}) };
for (let round = 0; round < ROUNDS; round++) {
  for (const name of Object.keys(runs)) runs[name].push(await measure(browser, name === 'now' ? NOW : BEFORE));
}
await browser.close();
const rows = Object.fromEntries(Object.entries(runs).map(([name, rs]) => [name, {
  p50: median(rs.map((r) => r.p50)), p95: median(rs.map((r) => r.p95)), lags: rs.flatMap((r) => r.lags),
  realm: rs[0].realm, error: rs.map((r) => r.error).find(Boolean) || '',
}]));

console.log(`a3, page thread per frame over ${FRAMES} frames, median of ${ROUNDS} rounds (ms):`);
for (const [name, r] of Object.entries(rows)) {
  const ratio = name !== 'now' ? '' : rows.before ? `   ×before: p50 ${(r.p50 / rows.before.p50).toFixed(2)}  p95 ${(r.p95 / rows.before.p95).toFixed(2)}`
    + `  (p95 +${(r.p95 - rows.before.p95).toFixed(3)} ms)` : '';
  console.log(`  ${name.padEnd(6)} p50 ${r.p50.toFixed(3)}  p95 ${r.p95.toFixed(3)}${ratio}${r.error ? '  error line: ' + r.error : ''}`);
}
for (const [name, r] of Object.entries(rows)) {
  if (!r.realm) {
    console.log(`  lag, ${name}: 0 frames (the code ran inside the frame that drew it)`);
    continue;
  }
  const count = (n) => r.lags.filter((l) => l === n).length;
  const worst = r.lags.length ? Math.max(...r.lags) : NaN;
  console.log(`  lag, ${name}: over ${r.lags.length} frames, 1 frame ${count(1)}, 2 frames ${count(2)}, `
    + `more ${r.lags.filter((l) => l > 2).length}; median ${pct([...r.lags].sort((a, b) => a - b), 50)}, worst ${worst}`);
}
