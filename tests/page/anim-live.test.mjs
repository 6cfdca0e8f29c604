// Lesson a3's live per-frame code as a learner types it, in real time: the stored draft,
// compile and run errors on the error line, hostile programs that must not stop the page
// or the scene, and timers that must not outlive the lesson. Then every 3D lesson played
// from the map.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, tap, codeText } from './harness.mjs';
import { SPY, json, open as openLesson } from './anim-browser.mjs';
import { FRAME_LATE_MS, HOSTILE_PROGRAMS } from './hostile-programs.mjs';

const START = ['// This code runs 60 times a second.', '// t is the time in seconds since the start.',
  'obj.rotation.y = t;', 'obj.position.y = 0.5 * Math.sin(2 * t);'].join('\n');
const TOO_LONG = 'Error while running: your code ran too long in one frame (over 40 ms). Is there a loop that never ends? (line 1)';
const open = openLesson('a3');

let browser;
before(async () => { browser = await launchBrowser({ webgl: true }); });
after(() => browser.close());

const errorLine = (page) => page.locator('#lvBody p.status.fail').textContent();
// The editor's marked line: its number, the line's hover text and the gutter dot's.
const marked = (page) => page.evaluate(() => {
  const line = document.querySelector('#lvBody .cm-errorLine');
  if (!line) return null;
  const lines = [...document.querySelectorAll('#lvBody .cm-line')];
  const dot = [...document.querySelectorAll('#lvBody .cm-errorDot')].find((d) => d.textContent && d.title);
  return { line: lines.indexOf(line) + 1, title: line.title, dot: dot ? dot.title : null };
});

// The box's pose over a few display frames (however slowly a loaded machine shows them;
// the scene is drawn only when it moved).
async function watchBox(o, frames = 4) {
  const poses = [];
  for (let k = 0; k < frames; k++) {
    await o.q('new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)))');
    poses.push(await json(o, `(() => { const b = __scene.getObjectByName('box');
      return [...b.position.toArray(), ...b.rotation.toArray().slice(0, 3), ...b.scale.toArray(), b.material.color.getHexString()]; })()`));
  }
  const rest = [0, 0, 0, 0, 0, 0, 1, 1, 1, 'ff8a3d'];
  return { frames, still: poses.every((p) => JSON.stringify(p) === JSON.stringify(rest)) };
}

// Types a whole program, kept as the draft once typed.
async function typeOnly(page, text) {
  await page.locator('#code-a3').fill(text);
  await page.waitForFunction((t) => localStorage.getItem('quillora:draft:a3') === JSON.stringify(t), text);
}

// Types a whole program and waits until it has been compiled (250 ms after the last
// change, later on a loaded machine) and maybe run: when its error line is known, until
// that line shows.
async function type(page, text, line = null) {
  await typeOnly(page, text);
  await page.waitForTimeout(400);
  if (line !== null) {
    await page.waitForFunction((l) => document.querySelector('#lvBody p.status.fail').textContent === l, line,
      { timeout: 60000 }).catch(() => {}); // the caller's check says what came instead
  }
}

test('a3: the starting program runs; examples, drafts and compile errors', async () => {
  const o = await openPage(browser);
  const { page, q } = o;
  await q(open);
  await q(SPY);
  assert.equal(await codeText(o), START);
  assert.deepEqual(await json(o, `{ cls: [...document.querySelector('#code-a3').closest('.cm-editor').classList].filter((c) => !c.startsWith('\u037c')).join(' '), live: document.querySelector('#lvBody p.status.fail').getAttribute('aria-live'),
    pressed: document.querySelectorAll('#lvBody .seg [aria-pressed="true"]').length,
    examples: [...document.querySelectorAll('#lvBody .seg button')].map((b) => b.textContent) }`),
  { cls: 'cm-editor editor small', live: 'polite', pressed: 0, examples: ['Spin', 'Bounce', 'Orbit', 'Pulse', 'Rainbow'] });
  let w = await watchBox(o);
  assert.ok(w.frames > 2 && !w.still, 'the box moves');
  assert.equal(await errorLine(page), '');

  const wrong = 'Line 2: the `(` here is never closed. Add `)` at the end of what it holds. (SyntaxError: Unexpected token)';
  await type(page, '// a comment\nobj.rotation.y = (', wrong);
  assert.equal(await errorLine(page), wrong, 'the learner\'s own line and column');
  assert.deepEqual(await marked(page), { line: 2, title: wrong, dot: wrong }, 'marked on that line');
  w = await watchBox(o);
  assert.ok(w.frames > 2 && w.still, 'the box rests until the text compiles');

  await type(page, '', '');
  assert.equal(await errorLine(page), '', 'an empty program compiles');
  assert.ok((await watchBox(o)).still, 'and does nothing');

  // An example is one undoable change: Ctrl+Z brings the learner's own code back.
  await type(page, 'obj.position.y = 2; // mine');
  await page.locator('#lvBody .seg button', { hasText: 'Spin' }).click();
  assert.match(await codeText(o), /obj\.rotation\.y = t;/);
  await page.locator('#code-a3').focus();
  await page.keyboard.press('Control+z');
  assert.equal(await codeText(o), 'obj.position.y = 2; // mine', 'undo after an example');
  await page.waitForFunction(() => localStorage.getItem('quillora:draft:a3') === JSON.stringify('obj.position.y = 2; // mine'));

  const examples = [['Rainbow', 'obj.material.color.setHSL((0.1 * t) % 1, 0.7, 0.55);'], ['Pulse', 'obj.scale.set(s, s, s);']];
  for (const [name, line] of examples) {
    await page.locator('#lvBody .seg button', { hasText: name }).click();
    const text = await codeText(o);
    assert.ok(text.split('\n').includes(line), `${name}: ${text}`);
    assert.equal(await q(`store.get('quillora:draft:a3')`), text, 'stored at once');
    assert.equal(await errorLine(page), '');
    assert.equal((await watchBox(o)).still, false, name + ' moves the box');
  }
  await q('closeLevel()');
  await q(open);
  assert.match(await codeText(o), /obj\.scale\.set\(s, s, s\)/, 'the chosen example comes back');
  await type(page, 'obj.position.x = 1; // mine');
  await q('closeLevel()');
  await q(open);
  assert.equal(await codeText(o), 'obj.position.x = 1; // mine', 'and so does typed text');
  await finishPage(o);
});

test('a3: hostile programs stop with a message while the page and the scene go on', async () => {
  const o = await openPage(browser);
  const { page, q } = o;
  await q(open);
  await q(SPY);
  const cases = [
    ['while (true) {}', TOO_LONG],
    ['for (;;) { try { while (true) {} } catch (e) {} }', TOO_LONG],
    ['function f() { return f() + 1; } f();', null],
    ['throw "oops";', 'Error while running: oops'],
    ['throw null;', 'Error while running: null'],
    ['obj.nothing.x = 1;', null],
    ['obj.rotation.y = t;\nob.position.y = 1;', 'Line 2: JavaScript does not know `ob`. Did you mean `obj`? (ReferenceError: ob is not defined)'],
    ['if (t > 0.3) throw new RangeError("late");\nobj.position.y = 1;', 'Error while running: late (line 1)'],
    ['obj.position.y = 1;\nfor (let i = 0; i >= 0; i++) {\n  obj.position.x = i;\n}', TOO_LONG.replace('(line 1)', '(line 2)')],
  ];
  let before = '';
  for (const [program, want] of cases) {
    await type(page, program);
    // On a loaded machine the new program may compile late, so the last program's
    // message can still stand: wait for this program's own.
    await page.waitForFunction(([w, b]) => {
      const now = document.querySelector('#lvBody p.status.fail').textContent;
      return now !== '' && (w ? now === w : now !== b);
    }, [want, before], { timeout: 60000 }).catch(() => {}); // the checks below say what came instead
    const line = await errorLine(page);
    before = line;
    if (want) assert.equal(line, want, program);
    const where = /^Line (\d+): |\(line (\d+)\)$/.exec(line);
    if (where) assert.deepEqual(await marked(page), { line: Number(where[1] || where[2]), title: line, dot: line }, program);
    else assert.match(line, /^Error while running: \S/, program);
    const w = await watchBox(o);
    assert.ok(w.frames > 2 && w.still, `${program}: frames go on (${w.frames}) with the box at rest`);
    assert.equal(await q('1 + 1'), 2, 'the page answers');
  }
  await page.locator('#lvBody .seg button', { hasText: 'Spin' }).click();
  assert.equal(await errorLine(page), '', 'a good program clears the line');
  assert.equal((await watchBox(o)).still, false, 'and runs again');

  // Timers and frame loops of its own start nothing, so nothing outlives the lesson.
  await type(page, 'setTimeout(() => { window.late = 1; }, 0); setInterval(() => { window.late = 2; }, 5);\n'
    + 'requestAnimationFrame(() => { window.late = 3; }); obj.position.x = 1;');
  await watchBox(o, 3);
  assert.deepEqual(await json(o, `[window.late === undefined, __scene.getObjectByName('box').position.x]`), [true, 1]);
  assert.equal(await errorLine(page), '');
  await finishPage(o);
});

test('every 3D lesson plays from the map to its result card', async () => {
  const stars = { coding: {}, animation: { aq1: 1, aq2: 1, aq3: 1 }, robotics: {} };
  const o = await openPage(browser, { url: 'http://127.0.0.1:47813/#animation',
    storage: { 'quillora:stars': JSON.stringify(stars) } });
  const { page, q } = o;
  const lessons = [[1, 'a1', 'Scene, camera, mesh'], [3, 'a2', 'Move, turn, scale'],
    [5, 'a3', 'Animation is change over time'], [6, 'a4', 'Keyframes and easing'],
    [8, 'a5', 'Light and materials'], [9, 'a6', 'Parents and children']];
  for (const [n, id, title] of lessons) {
    await tap(page.getByRole('button', { name: new RegExp('^Level ' + n + ':') }));
    await page.waitForSelector('#lvBody .viewport canvas');
    const seen = await page.evaluate(() => ({
      title: document.querySelector('#lvBody h2').textContent,
      kicker: document.querySelector('#lvBody .kicker').textContent,
      parts: [...document.querySelector('#lvBody article').children].map((el) => el.className || el.tagName.toLowerCase()),
      text: document.querySelector('#lvBody').innerText,
    }));
    assert.deepEqual([seen.title, seen.kicker], [title, 'Polygon Peaks · Level ' + n]);
    assert.deepEqual(seen.parts, ['lesson-head', 'explain', 'lab', 'challenge', 'bigbtn']);
    assert.doesNotMatch(seen.text, /null|undefined|NaN/, id);
    await tap(page.locator('#lvBody .bigbtn'));
    await page.waitForSelector('#resultModal:not([hidden])');
    assert.equal(await page.locator('#resTitle').textContent(), 'Perfect!');
    await tap(page.locator('#resMap'));
    await page.waitForSelector('#levelView[hidden]', { state: 'attached' });
  }
  assert.deepEqual(await q('JSON.stringify(progress.animation)').then(JSON.parse),
    { aq1: 1, aq2: 1, aq3: 1, a1: 3, a2: 3, a3: 3, a4: 3, a5: 3, a6: 3 });
  await finishPage(o);
});

// Everything in local storage but a3's draft, which follows the typed text.
const SAVED = `JSON.stringify(Object.entries(localStorage).filter(([k]) => k !== 'quillora:draft:a3').sort())`;
// How long the page takes to draw its next frame.
const FRAME = 'new Promise((ok) => { const t0 = performance.now(); requestAnimationFrame(() => ok(performance.now() - t0)); })';
// The message each hostile program ends with in a3; null: it may run on quietly, as it
// harms nothing in the worker (or the call outlives the budget only on a slow machine).
const HOSTILE_SAYS = {
  'localStorage cleared': /^Line 1: JavaScript does not know `localStorage`\. .*\(ReferenceError: localStorage is not defined\)$/,
  'stars overwritten': /^Line 1: JavaScript does not know `localStorage`\. .*\(ReferenceError: localStorage is not defined\)$/,
  'JSON.stringify replaced': null,
  'JSON.stringify replaced through Function': null,
  'an endless loop in a string timer': null,
  'a large array kept on a global': null,
  'a forged answer': null,
  // Each fresh worker answers once before it is gone, so the box keeps moving.
  'the worker closed from inside': null,
};

test('a3: the hostile table reaches nothing of the page, which keeps drawing, and a fix runs', async () => {
  const stars = { coding: { c1: 3 }, animation: { a1: 3 }, robotics: {} };
  const o = await openPage(browser, { storage: { 'quillora:stars': JSON.stringify(stars), 'quillora:draft:c1': '"print(1)"' } });
  const { page, q } = o;
  await q(open);
  await q(SPY);
  const saved = await q(SAVED);
  for (const [name, program] of HOSTILE_PROGRAMS) {
    const want = name in HOSTILE_SAYS ? HOSTILE_SAYS[name] : /^(Error while running: |Line \d+: )\S/;
    if (want) {
      // The message line was empty: the program has been compiled once it says something.
      await typeOnly(page, program);
      await page.waitForFunction(() => document.querySelector('#lvBody p.status.fail').textContent !== '', null,
        { timeout: 20000 }).catch(() => {});
      assert.match(await errorLine(page), want, name);
    } else {
      await type(page, program);
    }
    assert.ok(await q(FRAME) < FRAME_LATE_MS, name + ': the page draws');
    assert.equal(await q(SAVED), saved, name + ': the saved records are as they were');
    // The box moved away first: back at x = 1, the fix is running.
    await q("__scene.getObjectByName('box').position.x = 7");
    await typeOnly(page, 'obj.position.x = 1; // fixed');
    await page.waitForFunction(() => window.__scene.getObjectByName('box').position.x === 1, null, { timeout: 20000 });
    assert.equal(await errorLine(page), '', name + ': the fix runs');
  }
  assert.equal(await q('JSON.stringify({ a: [1] })'), '{"a":[1]}');
  await finishPage(o);
});

test('a3 opened with an endless loop saved: the stop message, and the editor, Reset code and ✕ work', async () => {
  const o = await openPage(browser, { storage: { 'quillora:draft:a3': JSON.stringify('for(;;);') } });
  const { page, q } = o;
  await q(open);
  await q(SPY);
  await page.waitForFunction((w) => document.querySelector('#lvBody p.status.fail').textContent === w, TOO_LONG,
    { timeout: 20000 });
  assert.ok(await q(FRAME) < FRAME_LATE_MS);
  await tap(page.getByRole('button', { name: 'Reset code', exact: true }));
  await page.waitForFunction((s) => localStorage.getItem('quillora:draft:a3') === JSON.stringify(s), START);
  await page.waitForFunction(() => document.querySelector('#lvBody p.status.fail').textContent === '', null, { timeout: 20000 });
  assert.equal((await watchBox(o)).still, false, 'the starter runs');
  await type(page, 'for (;;) {}', TOO_LONG);
  await tap(page.locator('#lvClose'));
  await page.waitForSelector('#levelView[hidden]', { state: 'attached' });
  await finishPage(o);
});

test('a3: a frame that cannot be drawn says so, and the scene comes back when the code changes', async () => {
  const o = await openPage(browser);
  const { page, q } = o;
  await q(open);
  await q(SPY);
  await q(`(() => { const draw = G3.renderer.render; G3.renderer.render = (s, c) => {
    if (window.__broken) throw new TypeError('the mesh has no geometry'); draw(s, c); }; window.__broken = true; })()`);
  const said = 'Error while drawing: TypeError: the mesh has no geometry';
  await page.waitForFunction((w) => document.querySelector('#lvBody p.status.fail').textContent === w, said, { timeout: 20000 });
  assert.ok(await q(FRAME) < FRAME_LATE_MS, 'frames keep coming');
  const drawn = await q('__frames');
  await q('window.__broken = false');
  await type(page, 'obj.position.x = 2;', '');
  assert.equal(await errorLine(page), '');
  await page.waitForFunction((n) => window.__q('__frames') > n && window.__scene.getObjectByName('box').position.x === 2,
    drawn, { timeout: 20000 });
  await finishPage(o);
});
