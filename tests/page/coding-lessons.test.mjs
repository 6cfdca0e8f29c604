// The six coding lessons played from the map as a learner plays them: a shape-gate
// miss, a wrong answer and then a correct one, each lesson ending on the result card.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, tap } from './harness.mjs';
import { SOLUTIONS } from '../unit/coding-solutions.mjs';

const M = '\u2212';
// The quizzes between the lessons are already passed, so every lesson opens from the map.
const QUIZ_STARS = { cq1: 3, cq2: 3, cq3: 3, cq4: 3, cq5: 3, cq6: 3 };

// [id, map label, miss (fails the shape gate), wrong program, its status, correct program]
const LESSONS = [
  ['c1', 'Level 1: Your first program', null,
    'print("Hello, world!");\nprint("Ready");\nprint("Set");\nprint("Go!");',
    `Not yet (${M}1 energy). Expected: Ready / Set / Go!   Got: Hello, world! / Ready / Set / Go!`,
    'print("Ready ");\nprint("  Set");\nprint("Go!");'],
  ['c2', 'Level 3: Variables and math', 'print("Area: 21");\nprint("Perimeter: 20");',
    'let width = 7;\nlet height = 3;\nprint("Area: " + width * height);\nprint("Perimeter: " + width + height);',
    `Not yet (${M}1 energy). Expected: Area: 21 / Perimeter: 20   Got: Area: 21 / Perimeter: 73`,
    SOLUTIONS.c2],
  ['c3', 'Level 5: Making decisions', 'print("Fan on");',
    'let temperature = 31;\nif (temperature < 30) { print("Fan on"); } else { print("Fan off"); }',
    `Not yet (${M}1 energy). Expected: Fan on   Got: Fan off`,
    SOLUTIONS.c3],
  ['c4', 'Level 7: Loops', 'print(5); print(4); print(3); print(2); print(1); print("Liftoff!");',
    'for (let i = 1; i <= 5; i++) print(i);\nprint("Liftoff!");',
    `Not yet (${M}1 energy). Expected: 5 / 4 / 3 / 2 / 1 / Liftoff!   Got: 1 / 2 / 3 / 4 / 5 / Liftoff!`,
    '// no for loop needed?\nprint(5); print(4); print(3); print(2); print(1); print("Liftoff!");'],
  ['c5', 'Level 9: Functions', 'function sq(n) {\n  return n * n;\n}',
    '// square comes later',
    `Your code has an error. Fix it, then check again. (${M}1 energy)`,
    'print("my own line");\n' + SOLUTIONS.c5],
  ['c6', 'Level 11: Lists (arrays)', 'function mean(list) {\n  return 0;\n}',
    'function average(list) {\n  let sum = 0;\n  for (const x of list) sum += x;\n  return sum;\n}',
    `Not yet (${M}1 energy). Expected: 4 / 15 / 5   Got: 12 / 30 / 5`,
    'function average(list) {\n  let s = 0;\n  for (const x of list) s += x;\n  return String(s / list.length);\n}'],
];

let browser;
let o;
before(async () => {
  browser = await launchBrowser();
  o = await openPage(browser, {
    reducedMotion: 'reduce',
    storage: { 'quillora:stars': JSON.stringify({ coding: QUIZ_STARS, animation: {}, robotics: {} }) },
  });
  o.page.setDefaultTimeout(30000);
});
after(async () => {
  await finishPage(o);
  await browser.close();
});

// Types a program and presses Check; resolves with the status line once it reads `want`.
async function check(code, want) {
  await o.page.locator('#lvBody .cm-content').fill(code);
  await tap(o.page.getByRole('button', { name: 'Check my answer' }));
  const ok = await o.page.waitForFunction((w) => document.querySelector('.challenge .status').textContent === w, want)
    .then(() => true, () => false);
  if (!ok) assert.equal(await o.page.locator('.challenge .status').textContent(), want, code);
}

const economy = () => o.q('({ energy: game.energy, mistakes: cur && cur.mistakes })');

test('each coding lesson from the map: shape gate, a wrong answer, then the pass', async () => {
  for (const [id, label, miss, wrong, wrongStatus, right] of LESSONS) {
    await o.q('game.energy = MAXE; saveAll(); renderHud()');
    await tap(o.page.getByRole('button', { name: label, exact: true }));
    // Once the level has slid in, clicks can go straight to the buttons.
    await o.page.getByRole('button', { name: 'Check my answer' }).click({ trial: true, timeout: 90000 });
    const L = await o.q(`(() => { const L = cur.lv.lab; return { id: L.id, title: L.title, mustMsg: L.mustMsg || null }; })()`);
    assert.equal(L.id, id);
    assert.equal(await o.page.locator('#lvBody h2').textContent(), L.title);
    assert.equal(await o.page.locator(`#code-${id}`).count(), 1);

    if (miss) {
      await check(miss, L.mustMsg);
      assert.equal(await o.page.locator('.challenge .status').getAttribute('class'), 'status fail');
      assert.deepEqual(await economy(), { energy: 5, mistakes: 0 }, `${id}: the shape gate costs nothing`);
    }
    await check(wrong, wrongStatus);
    assert.deepEqual(await economy(), { energy: 4, mistakes: 1 }, `${id}: a failed check costs a cell`);

    await check(right, 'Correct! Lesson complete.');
    assert.equal(await o.page.locator('.challenge .status').getAttribute('class'), 'status pass');
    await o.page.locator('#resultModal:not([hidden])').waitFor();
    assert.equal(await o.page.locator('#resStars').getAttribute('aria-label'), '2 of 3 stars');
    await tap(o.page.locator('#resMap'));
    await o.page.locator('#levelView').waitFor({ state: 'hidden' });
  }
  const stars = await o.q('progress.coding');
  assert.deepEqual(['c1', 'c2', 'c3', 'c4', 'c5', 'c6'].map((id) => stars[id]), [2, 2, 2, 2, 2, 2]);
});
