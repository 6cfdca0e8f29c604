// Floods of printed output in the coding lab (c1) and the command lab (r2): the page
// keeps drawing frames while they run, and the console shows them cut, within its bounds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { APP, launchBrowser, openPage, finishPage, tap, editorAt } from './harness.mjs';
import { FRAME_LATE_MS } from './hostile-programs.mjs';

const CUT = '… (cut)';
const REST = '… (the rest of the output was not shown: at most 500 lines and 100,000 characters)';
// The page's next frame, in ms from asking.
const FRAME = 'new Promise((ok) => { const t0 = performance.now(); requestAnimationFrame(() => ok(performance.now() - t0)); })';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// Runs `code` with Run ▶ and, while it runs, asks for frames until `done` holds on the
// console's lines; returns those lines and the slowest frame.
async function flood(o, code, done) {
  await o.page.fill('#lvBody .cm-content', code);
  // The press comes once the editor holds the text, as it would for a learner.
  await o.page.waitForFunction(([c, value]) => window.__q(value) === c, [code, `${editorAt()}.value`]);
  await tap(o.page.getByRole('button', { name: 'Run ▶', exact: true }));
  let slowest = 0;
  for (let i = 0; i < 200; i++) {
    slowest = Math.max(slowest, await o.q(FRAME));
    const lines = await o.page.evaluate(() => document.querySelector('#lvBody pre.console').textContent.split('\n'));
    if (done(lines)) return { lines, slowest };
    await new Promise((ok) => setTimeout(ok, 50));
  }
  assert.fail('the run of ' + code + ' never ended');
  return null;
}

test('c1: a flood of long lines and one huge line are cut, and frames keep coming', async () => {
  const o = await openPage(browser);
  await o.q(`state.track = 'coding'; setTrack('coding'); openLevel(0)`);
  await o.page.waitForSelector('#lvBody .cm-content');
  const many = await flood(o, 'for (let i = 0; i < 500; i++) print("x".repeat(1e6))', (l) => l.includes(REST));
  const shown = many.lines.slice(0, many.lines.indexOf(REST));
  assert.ok(shown.length >= 90 && shown.length < 500, String(shown.length));
  assert.equal(shown.filter((l) => l !== 'x'.repeat(1000) + CUT).length, 0, 'every line cut with the marker');
  assert.ok(many.lines.join('\n').length < 110000);
  assert.ok(many.slowest < FRAME_LATE_MS, 'a frame took ' + many.slowest + ' ms');

  const one = await flood(o, 'print("x".repeat(5e7))', (l) => l.length === 2);
  assert.deepEqual(one.lines.map((l) => [l.length, l.endsWith(CUT)]), [[1000 + CUT.length, true], [0, false]]);
  assert.ok(one.slowest < FRAME_LATE_MS, 'a frame took ' + one.slowest + ' ms');
  await finishPage(o);
});

test('r2: an endless loop of prints shows 500 lines, one line for the rest, then the stop', async () => {
  const stars = { coding: {}, animation: {}, robotics: { r1: 3, rq1: 3 } };
  const o = await openPage(browser, { url: APP + '#robotics', storage: { 'quillora:stars': JSON.stringify(stars) } });
  await tap(o.page.locator('.mapwrap .node.current'));
  assert.equal(await o.q('cur.lv.id'), 'r2');
  const r = await flood(o, 'for (let i = 0; ; i++) print(i)', (l) => l.some((x) => x.startsWith('Stopped')));
  assert.deepEqual(r.lines.slice(0, 500), Array.from({ length: 500 }, (_, i) => String(i)));
  assert.equal(r.lines[500], REST);
  assert.match(r.lines[501], /^Stopped: your program ran too long\./);
  assert.ok(r.slowest < FRAME_LATE_MS, 'a frame took ' + r.slowest + ' ms');
  await finishPage(o);
});
