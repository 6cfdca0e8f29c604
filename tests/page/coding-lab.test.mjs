// The coding lab as the learner meets it: the editor and its draft, Run and the console,
// Check with its energy and shape gates, and runs that end late or are overtaken.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, tap, codeText, editorAt, markedLine } from './harness.mjs';

const M = '\u2212';
const TIMEOUT_LINE = 'Stopped: your code ran too long. Is there a loop that never ends?';
const REST = '… (the rest of the output was not shown: at most 500 lines and 100,000 characters)';

// Counts terminated workers, so a test can see an overtaken run being ended.
const COUNT_TERMINATE = () => {
  const end = Worker.prototype.terminate;
  window.__terminated = 0;
  Worker.prototype.terminate = function () { window.__terminated += 1; return end.call(this); };
};

let browser;
let o;
before(async () => {
  browser = await launchBrowser();
  o = await openPage(browser, { reducedMotion: 'reduce', init: COUNT_TERMINATE });
  o.page.setDefaultTimeout(30000);
});
after(async () => {
  await finishPage(o);
  await browser.close();
});

const editorOf = () => o.page.locator('#lvBody .cm-content');
const status = () => o.page.locator('.challenge .status');
const consoleText = () => o.page.locator('pre.console').innerText();

async function openLesson(i) {
  await o.q(`closeLevel(); game.energy = MAXE; saveAll(); openLevel(${i})`);
  // Once the level has slid in, clicks can go straight to the buttons.
  await o.page.getByRole('button', { name: 'Check my answer' }).click({ trial: true, timeout: 90000 });
}

async function press(name, code) {
  if (code !== undefined) {
    await editorOf().fill(code);
    // The editor takes typed text in as the page reports its changes; the press comes
    // once it holds all of it, as it would for a learner.
    const held = await o.page.waitForFunction(([c, value]) => window.__q(value) === c,
      [code, `${editorAt()}.value`], { timeout: 10000 }).then(() => true, () => false);
    assert.ok(held, `the editor holds ${JSON.stringify(code)}, not ${JSON.stringify(await codeText(o))}`);
  }
  await tap(o.page.getByRole('button', { name, exact: true }));
}

// Waits for the console to change from `before`, then returns its text.
async function nextConsole(before, code) {
  const changed = await o.page.waitForFunction((b) => document.querySelector('pre.console').innerText !== b, before)
    .then(() => true, () => false);
  assert.ok(changed, `the console shows the run of ${code}`);
  return consoleText();
}

async function checkTo(code, want) {
  await press('Check my answer', code);
  const shown = await o.page.waitForFunction((w) => document.querySelector('.challenge .status').textContent === w, want)
    .then(() => want, () => status().textContent());
  assert.equal(shown, want, `the status after checking ${JSON.stringify(await codeText(o))}`);
}

const economy = () => o.q('({ energy: game.energy, mistakes: cur.mistakes })');

test('the lab: editor with the starter, Run and Reset, the console, the challenge box', async () => {
  await openLesson(0);
  const s = await o.page.evaluate(() => {
    const lab = document.querySelector('#lvBody .lab');
    const box = document.querySelector('#lvBody article > .challenge');
    return {
      // CodeMirror's generated style classes start with \u037c.
      lab: [...lab.children].map((el) => [el.tagName.toLowerCase(), ...[...el.classList].filter((c) => !c.startsWith('\u037c'))].join('.')),
      heading: lab.querySelector('h3').textContent,
      editorId: lab.querySelector('.cm-content').id,
      buttons: [...lab.querySelectorAll('.row button')].map((b) => [b.textContent, b.className]),
      console: [lab.querySelector('pre').getAttribute('aria-live'), lab.querySelector('pre').getAttribute('aria-label'),
        lab.querySelector('pre').innerHTML],
      box: [...box.children].map((el) => el.tagName.toLowerCase()),
      boxTitle: box.querySelector('h3').textContent,
      check: [box.querySelector('.row button').textContent, box.querySelector('.row button').className,
        getComputedStyle(box.querySelector('.row')).marginTop],
      status: [box.querySelector('p.status').textContent, box.querySelector('p.status').getAttribute('aria-live')],
      after: box.nextElementSibling.textContent,
    };
  });
  assert.deepEqual(s.lab, ['h3', 'div.cm-editor.editor', 'div.row', 'pre.console']);
  assert.equal(s.heading, 'Try it');
  assert.equal(s.editorId, 'code-c1');
  assert.deepEqual(s.buttons, [['Run ▶', 'btn primary'], ['Reset code', 'btn']]);
  assert.deepEqual(s.console, ['polite', 'Output', '<span class="dim">Output appears here when you press Run.</span>']);
  assert.deepEqual(s.box, ['h3', 'p', 'div', 'p']);
  assert.equal(s.boxTitle, 'Challenge');
  assert.deepEqual(s.check, ['Check my answer', 'btn primary', '10px']);
  assert.deepEqual(s.status, ['', 'polite']);
  assert.equal(s.after, 'Skip and finish with 1 ★');
  assert.equal(await codeText(o), await o.q('CODING_LESSONS[0].starter'));
});

test('Run fills the console with plain text, the dim and error lines, at most 500 lines', async () => {
  await openLesson(0);
  const CASES = [
    ['// nothing to say', '(nothing printed)', ['dim']],
    ['print("<b>hi</b>");\nprint(1, [2, "x"]);', '<b>hi</b>\n1 [2,"x"]\n', []],
    ['print("a");\nmissing.y;', 'a\nLine 2: JavaScript does not know `missing`. Check its spelling, or make it first with `let`.\n'
      + 'ReferenceError: missing is not defined\n', ['err', 'dim']],
    ['print("b"', 'Line 1: the `(` here is never closed. Add `)` at the end of what it holds.\nSyntaxError: Unexpected token\n', ['err', 'dim']],
    ['for (let i = 0; i < 600; i++) print(i);', Array.from({ length: 500 }, (_, i) => i + '\n').join('') + REST + '\n', ['dim']],
    ['print("x");\nwhile (true) {}', 'x\n' + TIMEOUT_LINE + ' (line 2)\n', ['err']],
  ];
  for (const [code, want, spans] of CASES) {
    const before = await consoleText();
    await press('Run ▶', code);
    assert.equal(await nextConsole(before, code), want, code);
    const shown = await o.page.evaluate(() => [...document.querySelectorAll('pre.console *')].map((el) => el.className));
    assert.deepEqual(shown, spans, code);
  }
  assert.equal(await status().textContent(), '', 'Run leaves the status line alone');
  assert.deepEqual(await economy(), { energy: 5, mistakes: 0 });
  assert.equal(await o.q('cur.prog'), 0.5, 'a good run moves the bar to half');
});

test('a failed run says what went wrong in plain words, on the learner\'s own line, and the coach answers that kind of mistake', async () => {
  await openLesson(0);
  // [program, console after it, the JavaScript text, marked line, what the coach says]
  const CASES = [
    ['print("a");\nprnt("b");', 'a\nLine 2: JavaScript does not know `prnt`. Did you mean `print`?',
      'ReferenceError: prnt is not defined', 2, /name/],
    ['Print("a");', 'Line 1: JavaScript does not know `Print`. Did you mean `print`?', 'ReferenceError: Print is not defined', 1, /name/],
    // The ")" missing at the end of line 3 is marked there, not on line 4 where the parser stops.
    ['print("a");\nprint("b");\nprint("c"\nprint("d");', 'Line 3: the `(` here is never closed. Add `)` at the end of what it holds.',
      'SyntaxError: Unexpected token', 3, /\( needs a \)/],
    ['print("a");\n\nnull.x;', 'a\nLine 3: this line reads `.x` from something that is `null`: it has no value yet.',
      "TypeError: Cannot read properties of null (reading 'x')", 3, /no value/],
    ['print("hi);', 'Line 1: this text is never closed. End it with the same quote it starts with.',
      'SyntaxError: Unterminated string constant', 1, /quote/],
    ['print("x");\nlet n = 0;\nwhile (n >= 0) {\n  n++;\n}', 'x\n' + TIMEOUT_LINE + ' (line 3)', '', 3, /loop/],
  ];
  for (const [code, said, name, line, coachSays] of CASES) {
    const before = await consoleText();
    await press('Run ▶', code);
    assert.equal(await nextConsole(before, code), said + '\n' + (name ? name + '\n' : ''), code);
    const sentence = said.split('\n').pop();
    assert.deepEqual(await markedLine(o.page), { line, title: name ? `${sentence} (${name})` : sentence }, code);
    const coach = await o.page.locator('#coachText').textContent();
    assert.match(coach, coachSays, code);
    if (/does not know/.test(sentence)) assert.doesNotMatch(coach, /quotes|brackets|semicolons/, 'an unknown name is no matter of ' + coach);
  }
  await editorOf().press('End');
  await o.page.keyboard.type(' ');
  assert.equal(await markedLine(o.page), null, 'the next edit clears the mark');
});

test('the draft: stored on every change at once; Reset stores the starter, and Ctrl+Z brings the learner\'s text back', async () => {
  await openLesson(0);
  await editorOf().fill('print("mine");');
  assert.equal(await o.page.evaluate(() => localStorage.getItem('quillora:draft:c1')), JSON.stringify('print("mine");'));
  await o.q('closeLevel()');
  await openLesson(0);
  assert.equal(await codeText(o), 'print("mine");');
  await press('Run ▶');
  await o.page.waitForFunction(() => document.querySelector('pre.console').innerText === 'mine\n');
  await checkTo(undefined, `Not yet (${M}1 energy). Expected: Ready / Set / Go!   Got: mine`);
  await press('Reset code');
  const starter = await o.q('CODING_LESSONS[0].starter');
  assert.equal(await codeText(o), starter);
  assert.equal(await o.page.evaluate(() => localStorage.getItem('quillora:draft:c1')), JSON.stringify(starter));
  await editorOf().focus();
  await o.page.keyboard.press('Control+z');
  assert.equal(await codeText(o), 'print("mine");', 'one undo brings the learner\'s code back');
  assert.equal(await o.page.evaluate(() => localStorage.getItem('quillora:draft:c1')), JSON.stringify('print("mine");'),
    'and the draft follows');
  assert.equal(await consoleText(), 'Output appears here when you press Run.', 'Reset clears the console');
  assert.equal(await status().textContent(), '', 'and the status line');
});

test('Check: the shape gate is free, a failed run costs a cell, no energy stops it, a pass completes', async () => {
  await openLesson(2); // c2
  await checkTo('print("Area: 21");', 'Use variables named width and height for this one.');
  assert.deepEqual(await economy(), { energy: 5, mistakes: 0 });
  assert.equal(await o.page.locator('#coachText').textContent() !== '', true);

  await checkTo('// width and height\nlet w = ;', `Your code has an error. Fix it, then check again. (${M}1 energy)`);
  assert.deepEqual(await economy(), { energy: 4, mistakes: 1 });
  assert.equal(await consoleText(),
    'Line 2: JavaScript cannot read this line near column 9. Look for a missing or extra sign.\nSyntaxError: Unexpected token\n');

  await checkTo('let width = 7, height = 3;', `Not yet (${M}1 energy). Expected: Area: 21 / Perimeter: 20   Got: nothing`);
  assert.deepEqual(await economy(), { energy: 3, mistakes: 2 });

  // Empty meter with 9 min 5 s to the next cell (real time: a few seconds may pass on a busy machine).
  await o.q('game.energy = 0; game.eTs = Date.now() - 55000; saveAll(); renderHud()');
  const before = await status().textContent();
  await press('Check my answer', 'let width = 7, height = 3;\nprint("Area: 21");\nprint("Perimeter: 20");');
  await o.page.waitForFunction(() => document.getElementById('toast').classList.contains('show'));
  assert.match(await o.page.locator('#toast').textContent(), /^🔋 Out of energy\. Next cell in 9:0[0-5]$/);
  assert.equal(await o.page.locator('#coachText').textContent(), await o.q('LINES.noEnergy[0]'));
  assert.equal(await status().textContent(), before, 'nothing else changes');
  assert.deepEqual(await economy(), { energy: 0, mistakes: 2 });

  await o.q('game.energy = 2; saveAll()');
  await checkTo(undefined, 'Correct! Lesson complete.');
  assert.equal(await status().getAttribute('class'), 'status pass');
  assert.deepEqual(await o.q('[cur.done, progress.coding.c2]'), [true, 2]);
  assert.equal(await consoleText(), 'Area: 21\nPerimeter: 20\n');
});

const terminated = () => o.page.evaluate(() => window.__terminated);
// Waits until `count` workers have been ended in all: a run's outcome is settled by then.
const runsEnded = (count) => o.page.waitForFunction((n) => window.__terminated >= n, count);

// A wrong answer that takes half a second to print.
const SLOW_WRONG = 'const t = Date.now();\nwhile (Date.now() - t < 500) {}\nprint("late");';

// Sets the code and presses the button, then runs `then` in the same task, so the run
// is surely still going when `then` happens, however busy the machine.
function pressThen(name, code, then) {
  return o.q(`(() => {
    const ed = ${editorAt()};
    const button = [...document.querySelectorAll('#lvBody button')].find((el) => el.textContent === ${JSON.stringify(name)});
    ed.value = ${JSON.stringify(code)};
    button.click();
    ${then}
  })()`);
}

test('a check that ends after its level closed, or after another level opened, counts nowhere', async () => {
  await openLesson(0);
  let ended = await terminated();
  await pressThen('Check my answer', SLOW_WRONG, 'closeLevel();');
  await runsEnded(ended + 1);
  assert.equal(await o.q('game.energy'), 5, 'no cell spent after closing');

  await openLesson(0);
  ended = await terminated();
  await pressThen('Check my answer', SLOW_WRONG, 'openLevel(2);');
  await runsEnded(ended + 1);
  assert.deepEqual(await economy(), { energy: 5, mistakes: 0 }, 'no mistake counted on the next level');
  assert.equal(await status().textContent(), '');
});

// Two presses in one go; resolves with the number of workers the second press ended.
function pressTwice(name, first, second) {
  return pressThen(name, first, `
    ed.value = ${JSON.stringify(second)};
    const before = window.__terminated;
    button.click();
    return window.__terminated - before;`);
}

test('the newest Run or Check wins: an older run still going is ended and its outcome dropped', async () => {
  await openLesson(0);
  assert.equal(await pressTwice('Check my answer', SLOW_WRONG, 'print("Ready");\nprint("Set");\nprint("Go!");'), 1,
    'the older worker was ended at once');
  await o.page.waitForFunction(() => document.querySelector('.challenge .status').textContent === 'Correct! Lesson complete.');
  assert.deepEqual(await economy(), { energy: 5, mistakes: 0 });

  assert.equal(await pressTwice('Run ▶', SLOW_WRONG, 'print("new");'), 1);
  await o.page.waitForFunction(() => document.querySelector('pre.console').innerText === 'new\n');
  // Past the time the older run would have printed.
  await o.page.waitForTimeout(1000);
  assert.equal(await consoleText(), 'new\n');
});

test('the editor comes after boot: a lab opened before it waits and is built when it comes, a snippet is plain till then', async () => {
  const held = await openPage(browser, { holdEditor: true });
  const { page, q } = held;
  await q('openLevel(0)');
  const body = () => page.locator('#lvBody').innerText();
  assert.match(await body(), /Getting the code editor ready…/);
  assert.equal(await page.locator('#lvBody .cm-editor').count(), 0);
  // A quiz opened meanwhile shows its code plain, then coloured.
  await q(`closeLevel(); LEVELS.coding[1].quiz = { title: 'Q', qs: [{ q: 'What prints?', code: 'let n = 2;',
    opts: ['2', 'nothing'], a: 0 }] }; openLevel(1)`);
  const snippet = page.locator('.quiz .snippet');
  assert.deepEqual([await snippet.textContent(), await snippet.locator('span').count()], ['let n = 2;', 0]);
  await q('closeLevel(); openLevel(0)');
  held.releaseEditor();
  await page.locator('#lvBody .cm-editor').waitFor();
  assert.doesNotMatch(await body(), /Getting the code editor ready/);
  assert.equal(await codeText(held), await q('TRACKS.coding.lessons[0].starter'));
  assert.equal(await page.locator('#lvBody .cm-editor').count(), 1, 'the lab closed before it came was not built');
  await q('closeLevel(); openLevel(1)');
  assert.ok(await snippet.locator('span.tok-keyword').count() > 0, 'coloured once the editor has come');
  await finishPage(held);
});

test('an editor that cannot load is said in the lab, and the map goes on', async () => {
  const failed = await openPage(browser, { holdEditor: true, noEditor: true });
  const { page, q } = failed;
  await q('openLevel(0)');
  failed.releaseEditor();
  await page.getByText('The code editor did not load. Close the level and open it again.').waitFor();
  await q('closeLevel()');
  assert.equal(await page.locator('#world .node').count(), await q('LEVELS.coding.length'));
  await finishPage(failed);
});
