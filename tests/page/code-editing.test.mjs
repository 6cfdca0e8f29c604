// Writing code as a learner does, with the real keyboard: a closing bracket typed (or
// pasted) before the one the editor put in ahead never leaves two, in every code box; and
// Reset code or an example replaces the learner's code with an Undo beside it that brings
// their code back in one click or tap, on touch too, while the old run's words go.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, tap, codeText } from './harness.mjs';

// Every level a code box sits in unlocked: c1, a3 (animation level 5), r2 and r3 (robotics 3 and 4).
const STARS = JSON.stringify({
  coding: {}, animation: { a1: 3, aq1: 3, a2: 3, aq2: 3 }, robotics: { r1: 3, rq1: 3, r2: 3 },
});
const UNDO_NOTE = '.row .swap-note';
const draft = (page, id) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), 'quillora:draft:' + id);

// One page for the desktop cases, a touch page of its own for the phone.
let browser;
let o;
before(async () => {
  browser = await launchBrowser({ webgl: true });
  o = await openPage(browser, { storage: { 'quillora:stars': STARS } });
});
after(async () => {
  await finishPage(o);
  await browser.close();
});

// From the map, as a learner opens a level: its world's tab, then its node.
async function openFromMap(page, track, n) {
  await page.evaluate((t) => { location.hash = t; }, track);
  await tap(page.getByRole('button', { name: new RegExp('^Level ' + n + ':') }));
  await page.locator('#lvBody .cm-content').first().waitFor();
}

async function closeLevel(page) {
  await tap(page.locator('#lvClose'));
  await page.waitForSelector('#levelView[hidden]', { state: 'attached' });
}

// Empties the editor and types `keys` into it, key by key; then pastes `paste`, if any.
async function typeInto(page, box, keys, paste) {
  const content = page.locator(box + ' .cm-content');
  await content.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.type(keys);
  if (paste !== undefined) {
    await content.evaluate((el, text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      el.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, paste);
  }
}

// What the learner types (Enter as \n, the editor indenting and closing brackets ahead)
// and the program it must leave.
const TYPED = [
  ['a block closed on a line of its own', 'for (let i = 0; i < 3; i++) {\nprint(i);\nprint(i * 2);\n}',
    'for (let i = 0; i < 3; i++) {\n  print(i);\n  print(i * 2);\n}'],
  ['a block closed at the end of its last line', 'if (1 < 2) {\nprint("yes");}',
    'if (1 < 2) {\n  print("yes");}'],
  ['a brace inside a string and the block closed after it', 'if (true) {\nprint("{");\n}',
    'if (true) {\n  print("{");\n}'],
  ['a call spread over lines', 'print(\n"hi")', 'print(\n  "hi")'],
  ['a list spread over lines', 'let xs = [\n1, 2\n];', 'let xs = [\n  1, 2\n];'],
  ['a function handed to a call', 'setTimeout(() => {\nprint(1);\n});', 'setTimeout(() => {\n  print(1);\n});'],
];
// The boxes the keys go to, one per kind of lab editor.
const BOXES = [
  ['the coding lab', 'coding', 1, '#lvBody .lab'],
  ['a3\'s small live-code box', 'animation', 5, '#lvBody .controls'],
  ['r2\'s command program', 'robotics', 3, '#lvBody .lab'],
];

test('a closing bracket the learner types or pastes never doubles the one put in ahead', async () => {
  const { page } = o;
  for (const [where, track, n, box] of BOXES) {
    await openFromMap(page, track, n);
    const cases = where === 'the coding lab' ? TYPED : TYPED.slice(0, 1);
    for (const [name, keys, want] of cases) {
      await typeInto(page, box, keys);
      assert.equal(await codeText(o, box + ' .cm-editor'), want, `${where}: ${name}`);
    }
    await closeLevel(page);
  }
  await openFromMap(page, 'coding', 1);
  await typeInto(page, '#lvBody .lab', 'for (let i = 0; i < 2; i++) {\n', 'print(i);\n}');
  assert.equal(await codeText(o), 'for (let i = 0; i < 2; i++) {\n  print(i);\n}', 'a pasted block ending with its brace');
  await closeLevel(page);
});

// The notice beside Reset code: its words and whether it offers Undo.
const note = (page) => page.locator(UNDO_NOTE).evaluate((el) => ({
  text: el.innerText.replace(/\s+/g, ' ').trim(),
  undo: !!el.querySelector('button'),
}));

test('coding lab: Reset code clears the old run\'s words and Undo brings the learner\'s code back', async () => {
  const { page } = o;
  await page.evaluate(() => localStorage.removeItem('quillora:draft:c1'));
  await openFromMap(page, 'coding', 1);
  const starter = await codeText(o);
  const mine = 'prnt("mine")';
  await typeInto(page, '#lvBody .lab', mine);
  await tap(page.getByRole('button', { name: 'Run ▶' }));
  await page.locator('#lvBody pre.console .err').waitFor();
  await tap(page.getByRole('button', { name: 'Check my answer' }));
  await page.waitForFunction(() => document.querySelector('.challenge .status').textContent !== '');
  await page.locator('#lvBody .cm-errorLine').waitFor();

  await tap(page.getByRole('button', { name: 'Reset code' }));
  assert.equal(await codeText(o), starter);
  assert.deepEqual(await note(page), { text: 'Reset to the starting code. Undo', undo: true });
  assert.deepEqual(await page.evaluate(() => ({
    console: document.querySelector('#lvBody pre.console').innerText,
    status: document.querySelector('.challenge .status').textContent,
    marked: document.querySelectorAll('#lvBody .cm-errorLine').length,
  })), { console: 'Output appears here when you press Run.', status: '', marked: 0 }, 'the old run\'s words go');

  // A second reset keeps the learner's code to give back; the keyboard reaches Undo too.
  await tap(page.getByRole('button', { name: 'Reset code' }));
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.equal(await codeText(o), mine);
  assert.equal(await draft(page, 'c1'), mine, 'the draft is the learner\'s code again');
  assert.deepEqual(await note(page), { text: 'Your code is back.', undo: false });
  assert.ok(await page.locator('#lvBody .cm-focused').count(), 'a key press on Undo leaves the learner in the editor');

  // An edit after a reset is the learner's own: nothing more to take back.
  await tap(page.getByRole('button', { name: 'Reset code' }));
  await page.locator('#lvBody .cm-content').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type('// mine too');
  assert.deepEqual(await note(page), { text: '', undo: false });
  assert.equal(await draft(page, 'c1'), starter + '// mine too');
  await closeLevel(page);
});

test('a3: examples and Reset code offer the learner\'s own code back; the first one, however many came since', async () => {
  const { page } = o;
  await openFromMap(page, 'animation', 5);
  const box = '#lvBody .controls .cm-editor';
  const mine = 'obj.rotation.y = t *';
  await typeInto(page, '#lvBody .controls', mine);
  await page.waitForFunction(() => document.querySelector('#lvBody p.status.fail').textContent !== '');
  await tap(page.getByRole('button', { name: 'Spin', exact: true }));
  assert.deepEqual(await note(page), { text: 'Now showing the Spin example. Undo', undo: true });
  assert.equal(await page.locator('#lvBody p.status.fail').textContent(), '', 'the error line clears');
  await tap(page.getByRole('button', { name: 'Bounce', exact: true }));
  await tap(page.getByRole('button', { name: 'Reset code' }));
  assert.deepEqual(await note(page), { text: 'Reset to the starting code. Undo', undo: true });
  await tap(page.getByRole('button', { name: 'Undo' }));
  assert.equal(await codeText(o, box), mine);
  assert.equal(await draft(page, 'a3'), mine);
  assert.equal(await page.locator('#lvBody .cm-focused').count(), 0, 'a click leaves the focus off the editor');
  assert.equal(await page.locator('#lvBody .seg [aria-pressed="true"]').count(), 0, 'no example stays pressed');
  await closeLevel(page);
});

// On a phone: r2 and r3 by touch, each with its own words of a failed run.
const ROBOT_LABS = [
  ['r2', 3, 'forward 10', '#lvBody pre.console', 'Press Run to send your program to the robot.'],
  ['r3', 4, 'forward 10', '#lvBody .lab .status', ''],
];

test('robot labs on a touch screen: Reset code clears the failure, one tap on Undo brings the code back', async () => {
  const t = await openPage(browser, { touch: true, viewport: { width: 390, height: 844 }, storage: { 'quillora:stars': STARS } });
  const { page } = t;
  for (const [id, n, mine, said, cleared] of ROBOT_LABS) {
    await openFromMap(page, 'robotics', n);
    await typeInto(page, '#lvBody .lab', mine);
    await page.getByRole('button', { name: /^Run/ }).tap();
    await page.waitForFunction((s) => /Error|error/.test(document.querySelector(s).textContent), said);
    await page.getByRole('button', { name: 'Reset code' }).tap();
    assert.equal((await page.locator(said).innerText()).trim(), cleared, `${id}: the failure goes with the reset`);
    assert.deepEqual(await note(page), { text: 'Reset to the starting code. Undo', undo: true }, id);
    await page.getByRole('button', { name: 'Undo' }).tap();
    assert.equal(await codeText(t, '#lvBody .lab .cm-editor'), mine, id);
    assert.equal(await draft(page, id), mine, id);
    await closeLevel(page);
  }
  await finishPage(t);
});
