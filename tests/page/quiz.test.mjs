// Playing quizzes as a learner: questions one at a time, Check, the verdict bar, wrong
// answers asked again at the end, typed answers, the energy gate, keyboard play, and a
// whole world played from the map.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage as finish, freezeClock, readCard, injectAxe } from './harness.mjs';

const NOW = new Date(2024, 2, 7, 10, 0, 0).getTime();
const RIGHT_TITLES = ['Correct!', 'Nice!', 'Awesome!', 'Spot on!'];

// Four questions: choices with and without a snippet, a typed one, one without explanation.
const TRAIL = {
  title: 'Test Trail',
  qs: [
    { q: 'First?', code: 'print(1);\nprint(2);', opts: ['one', 'two', 'three'], a: 0, why: 'One comes first.' },
    { q: 'Second?', code: null, opts: ['yes', 'no'], a: 1, why: 'It is no.' },
    { q: 'Third?', code: null, type: 'input', answers: ['Three'], why: 'Typed in.' },
    { q: 'Fourth?', code: null, opts: ['a', 'b', 'c', 'd'], a: 3 },
  ],
};

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const start = (opts = {}) => openPage(browser, opts);

// Level 2 of the coding world plays the given quiz; it is opened at once.
async function openQuiz(o, quiz) {
  await o.q(`LEVELS.coding[1].quiz = ${JSON.stringify(quiz)};
    LEVELS.coding[1].kind = ${quiz.boss ? "'boss'" : "'quiz'"}; openLevel(1)`);
}

// Everything the learner can see of the question and the check bar.
function readQuiz(page) {
  return page.evaluate(() => {
    const bar = document.getElementById('checkbar');
    const fb = bar.querySelector('.fb');
    const field = document.querySelector('.answer-input');
    const check = [...bar.querySelectorAll('button')].find((b) => b.textContent === 'Check');
    return {
      kicker: document.querySelector('.quiz .kicker')?.textContent,
      prompt: document.querySelector('.q-prompt')?.textContent,
      snippet: document.querySelector('.quiz .snippet')?.textContent ?? null,
      options: [...document.querySelectorAll('.opt')].map((b) => ({
        text: b.lastElementChild.textContent,
        key: b.querySelector('.key').textContent,
        pressed: b.getAttribute('aria-pressed'),
        mark: b.classList.contains('right') ? 'right' : b.classList.contains('wrong') ? 'wrong' : '',
        disabled: b.disabled,
      })),
      field: field && { disabled: field.disabled, value: field.value },
      bar: bar.hidden ? 'hidden' : bar.className,
      check: check ? (check.disabled ? 'disabled' : 'enabled') : 'none',
      title: fb?.querySelector('.fb-title').textContent ?? null,
      why: fb?.querySelector('p')?.textContent ?? null,
      continueFocused: document.activeElement?.textContent === 'Continue',
      progress: document.getElementById('lvProg').style.width,
    };
  });
}

function option(page, text) {
  return page.locator('.opt', { hasText: text }).first();
}

function barButton(page, name) {
  return page.locator('#checkbar').getByRole('button', { name, exact: true });
}

async function answerChoice(page, text) {
  await option(page, text).click();
  await barButton(page, 'Check').click();
}

async function answerTyped(page, text) {
  await page.getByLabel('Your answer').fill(text);
  await page.getByLabel('Your answer').press('Enter');
}

test('right, wrong, right, right, right: the missed question returns last and costs a star', async () => {
  const o = await start();
  const { page, q } = o;
  await openQuiz(o, TRAIL);

  let s = await readQuiz(page);
  assert.equal(s.kicker, 'Test Trail · 1 of 4');
  assert.equal(s.prompt, 'First?');
  assert.equal(s.snippet, 'print(1);\nprint(2);');
  assert.deepEqual(s.options.map((x) => [x.key, x.text, x.pressed]),
    [['1', 'one', 'false'], ['2', 'two', 'false'], ['3', 'three', 'false']]);
  assert.equal(s.check, 'disabled', 'nothing chosen yet');
  await option(page, 'three').click();
  await option(page, 'one').click(); // the choice may change until Check
  s = await readQuiz(page);
  assert.deepEqual(s.options.map((x) => x.pressed), ['true', 'false', 'false']);
  assert.equal(s.check, 'enabled');
  await barButton(page, 'Check').click();
  s = await readQuiz(page);
  assert.deepEqual(s.options.map((x) => [x.mark, x.disabled]),
    [['right', true], ['', true], ['', true]], 'a right choice: only it turns green, all locked');
  assert.equal(s.bar, 'checkbar good');
  assert.ok(RIGHT_TITLES.includes(s.title), s.title);
  assert.equal(s.why, 'One comes first.');
  assert.equal(s.continueFocused, true);
  assert.equal(s.progress, '25%');
  assert.ok(await q('LINES.correct.includes($("#coachText").textContent)'), 'the coach cheers the answer');
  await barButton(page, 'Continue').click();

  s = await readQuiz(page);
  assert.equal(s.kicker, 'Test Trail · 2 of 4');
  assert.equal(s.snippet, null, 'no snippet for a question without code');
  await answerChoice(page, 'yes');
  s = await readQuiz(page);
  assert.deepEqual(s.options.map((x) => x.mark), ['wrong', 'right'], 'a wrong choice turns red, the right one green');
  assert.equal(s.bar, 'checkbar bad');
  assert.equal(s.title, 'Answer: no');
  assert.equal(s.why, 'It is no.');
  assert.equal(s.continueFocused, true);
  assert.equal(s.progress, '25%', 'a wrong answer does not move the bar');
  assert.deepEqual(await q('[cur.mistakes, game.energy]'), [1, 4], 'one mistake, one cell spent');
  assert.ok(await q('LINES.wrong.includes($("#coachText").textContent)'));
  await barButton(page, 'Continue').click();

  s = await readQuiz(page);
  assert.deepEqual([s.kicker, s.prompt], ['Test Trail · 2 of 4', 'Third?'], 'the number counts right answers');
  await answerTyped(page, 'three');
  s = await readQuiz(page);
  assert.deepEqual(s.field, { disabled: true, value: 'three' }, 'a judged field is locked');
  assert.equal(s.bar, 'checkbar good');
  await barButton(page, 'Continue').click();

  s = await readQuiz(page);
  assert.deepEqual([s.kicker, s.prompt], ['Test Trail · 3 of 4', 'Fourth?']);
  await answerChoice(page, 'd');
  s = await readQuiz(page);
  assert.equal(s.why, null, 'no explanation paragraph when the question has none');
  assert.equal(s.progress, '75%');
  await barButton(page, 'Continue').click();

  s = await readQuiz(page);
  assert.deepEqual([s.kicker, s.prompt], ['Test Trail · 4 of 4', 'Second?'], 'the missed question comes back last');
  assert.equal(s.check, 'disabled', 'the returning question starts unanswered');
  await answerChoice(page, 'no');
  assert.equal((await readQuiz(page)).progress, '100%');
  await barButton(page, 'Continue').click();

  assert.equal((await readQuiz(page)).bar, 'hidden', 'the check bar goes when the quiz is done');
  await page.waitForFunction(() => !document.getElementById('resultModal').hidden);
  const card = await readCard(page);
  assert.deepEqual([card.shown, card.title, card.stars], [true, 'Great job!', '2 of 3 stars']);
  assert.deepEqual(await q('[cur.mistakes, progress.coding.cq1, game.energy]'), [1, 2, 5]);
  await finish(o);
});

test('a snippet is coloured like the editor: the same tokens and colours, and no editor behind it', async () => {
  const o = await start();
  const { page, q } = o;
  await openQuiz(o, { title: 'Colours', qs: [{ q: 'What prints?', code: 'let n = 2; // two\nif (n > 1) print("big");', opts: ['big', 'nothing'], a: 0 }] });
  const seen = await page.evaluate(() => {
    const pre = document.querySelector('.quiz .snippet');
    const colour = (el) => getComputedStyle(el).color;
    return {
      text: pre.textContent,
      tokens: [...pre.querySelectorAll('span')].map((s) => [s.textContent, s.className, colour(s)]),
      editors: document.querySelectorAll('.cm-editor').length,
    };
  });
  assert.equal(seen.text, 'let n = 2; // two\nif (n > 1) print("big");', 'the text is unchanged');
  assert.equal(seen.editors, 0);
  const token = (t) => seen.tokens.find(([text]) => text === t);
  for (const [t, cls] of [['let', 'tok-keyword'], ['if', 'tok-keyword'], ['2', 'tok-number'], ['"big"', 'tok-string'], ['// two', 'tok-comment']]) {
    assert.ok(token(t), `${t} is a token of its own`);
    assert.equal(token(t)[1], cls, t);
  }
  const colours = new Set(seen.tokens.map((x) => x[2]));
  assert.ok(colours.size >= 4, 'keywords, numbers, strings and comments each have a colour');
  // An editor showing the same code gives the same classes the same colours.
  const inEditor = await q(`(() => {
    const ed = editor('code-probe', ${JSON.stringify('let n = 2; // two')}, false);
    document.querySelector('.quiz').append(ed.dom);
    const out = [...ed.dom.querySelectorAll('.cm-line span')].map((s) => [s.textContent, s.className, getComputedStyle(s).color]);
    ed.dom.remove();
    return JSON.stringify(out);
  })()`);
  for (const [t, cls, c] of JSON.parse(inEditor)) {
    assert.deepEqual([cls, c], [token(t)[1], token(t)[2]], `${t} looks the same in both`);
  }
  await finish(o);
});

test('the only question left comes straight back after each miss', async () => {
  const o = await start();
  const { page, q } = o;
  await openQuiz(o, { title: 'Pair', qs: TRAIL.qs.slice(0, 2) });
  await answerChoice(page, 'one');
  await barButton(page, 'Continue').click();
  for (let miss = 1; miss <= 3; miss++) {
    const s = await readQuiz(page);
    assert.deepEqual([s.kicker, s.prompt], ['Pair · 2 of 2', 'Second?'], `after ${miss - 1} misses`);
    await answerChoice(page, 'yes');
    await barButton(page, 'Continue').click();
  }
  const s = await readQuiz(page);
  assert.deepEqual([s.kicker, s.prompt], ['Pair · 2 of 2', 'Second?']);
  await answerChoice(page, 'no');
  await barButton(page, 'Continue').click();
  await page.waitForFunction(() => !document.getElementById('resultModal').hidden);
  const card = await readCard(page);
  assert.deepEqual([card.shown, card.title, card.stars], [true, 'Level cleared!', '1 of 3 stars']);
  assert.equal(await q('cur.mistakes'), 3);
  await finish(o);
});

test('typed answers forgive case, outer spaces and one quote at each end, nothing more', async () => {
  const cases = [
    ['Bolt', 'good'], ['bolt', 'good'], ['BOLT', 'good'], ['  bolt  ', 'good'],
    ['"bolt"', 'good'], ["'Bolt'", 'good'], [`"bolt'`, 'good'], ["'bolt", 'good'], ['bolt"', 'good'],
    ['" bolt"', 'bad'], ['"bolt "', 'bad'], ['bolt.', 'bad'], ['""bolt""', 'bad'], ['bo lt', 'bad'],
  ];
  const o = await start();
  const { page, q } = o;
  for (const [typed, verdict] of cases) {
    await q('game.energy = 5');
    await openQuiz(o, { title: 'Names', qs: [{ q: 'Name?', code: null, type: 'input', answers: ['Bolt', 'Volt'] }] });
    await answerTyped(page, typed);
    const s = await readQuiz(page);
    assert.equal(s.bar, 'checkbar ' + verdict, JSON.stringify(typed));
    if (verdict === 'bad') assert.equal(s.title, 'Answer: Bolt', 'the first accepted answer is shown as written');
  }
  await q('game.energy = 5');
  await openQuiz(o, { title: 'Names', qs: [{ q: 'Name?', code: null, type: 'input', answers: ['Bolt', 'Volt'] }] });
  await answerTyped(page, "'volt'");
  assert.equal((await readQuiz(page)).bar, 'checkbar good', 'any accepted answer counts');
  await openQuiz(o, { title: 'Sum', qs: [{ q: 'Sum?', code: null, type: 'input', answers: ['9'] }] });
  await answerTyped(page, '9.0');
  assert.equal((await readQuiz(page)).bar, 'checkbar bad', 'numbers are compared as text');
  await finish(o);
});

test('a blank typed answer keeps Check disabled and Enter does nothing', async () => {
  const o = await start();
  const { page, q } = o;
  await openQuiz(o, { title: 'Typed', qs: [TRAIL.qs[2]] });
  await page.waitForFunction(() => document.activeElement?.id === 'qa-1');
  const field = page.getByLabel('Your answer');
  assert.equal(await field.getAttribute('placeholder'), 'Type your answer');
  for (const text of ['', '   ', '\t ']) {
    await field.fill(text);
    await field.press('Enter');
    const s = await readQuiz(page);
    assert.equal(s.check, 'disabled', JSON.stringify(text));
    assert.equal(s.bar, 'checkbar', JSON.stringify(text) + ' is not judged');
    assert.equal(s.field.disabled, false);
  }
  await field.fill('x');
  assert.equal((await readQuiz(page)).check, 'enabled');
  await field.fill(' ');
  assert.equal((await readQuiz(page)).check, 'disabled', 'clearing the text disables Check again');
  assert.equal(await q('cur.mistakes'), 0);
  await finish(o);
});

test('out of energy: Check is disabled, a panel counts down and offers practice, and the quiz comes back where it stopped', async () => {
  const o = await start();
  const { page, q } = o;
  await freezeClock(page, NOW);
  await q('game.energy = 1; game.eTs = Date.now(); game.missed = [{ q: "cq1:1", right: 0 }]; renderHud()');
  await openQuiz(o, TRAIL);
  await answerChoice(page, 'two');
  assert.equal(await page.locator('#checkbar .fb-saved').textContent(), '↻ Saved for practice: find it under Practice on the map.');
  await barButton(page, 'Continue').click();
  const panel = page.getByRole('group', { name: 'Out of energy' });
  assert.equal(await panel.locator('.wait').textContent(), 'Next cell in 10:00');
  assert.equal(await q('$("#coachText").textContent'), await q('LINES.noEnergy[0]'));
  assert.match(await q('LINES.noEnergy[0]'), /Practise/);
  await option(page, 'no').click();
  let s = await readQuiz(page);
  assert.deepEqual([s.kicker, s.prompt, s.check], ['Test Trail · 1 of 4', 'Second?', 'disabled'], 'an answer alone does not wake Check');
  assert.equal(await barButton(page, 'Check').isDisabled(), true, 'disabled for assistive technology too');
  await page.clock.runFor(61000);
  assert.equal(await panel.locator('.wait').textContent(), 'Next cell in 8:59', 'the wait ticks');

  await panel.getByRole('button', { name: 'Practise to earn energy' }).click();
  assert.equal(await page.locator('#lvClose').getAttribute('aria-label'), 'Back to the quiz');
  for (const [kicker, pickText] of [['Practice · 1 of 2', 'no'], ['Practice · 2 of 2', 'one']]) {
    assert.equal((await readQuiz(page)).kicker, kicker);
    await answerChoice(page, pickText);
    await barButton(page, 'Continue').click();
  }
  assert.match(await page.locator('#lvBody').innerText(), /Round complete! \+1 energy/);
  await page.locator('#lvPracticeBack').click();
  s = await readQuiz(page);
  assert.deepEqual([s.kicker, s.prompt, s.check, s.progress], ['Test Trail · 1 of 4', 'Second?', 'enabled', '0%'],
    'the same question, its answer kept');
  assert.deepEqual(s.options.map((x) => x.pressed), ['false', 'true']);
  assert.equal(await panel.count(), 0, 'no panel once a cell is back');
  assert.equal(await page.locator('#lvClose').getAttribute('aria-label'), 'Back to map');
  await barButton(page, 'Check').click();
  assert.equal((await readQuiz(page)).bar, 'checkbar good');
  assert.deepEqual(await q('[cur.lv.id, cur.mistakes, game.energy]'), ['cq1', 1, 1], 'the mistake made before practice still counts');
  await barButton(page, 'Continue').click();
  assert.equal((await readQuiz(page)).kicker, 'Test Trail · 2 of 4');

  // With nothing to practise the panel only waits; a cell that refills by itself wakes Check.
  await q('game.energy = 0; game.eTs = Date.now(); game.missed = []; renderHud()');
  await page.getByLabel('Your answer').fill('three');
  assert.equal((await readQuiz(page)).check, 'disabled');
  assert.equal(await page.getByRole('button', { name: 'Practise to earn energy' }).count(), 0, 'nothing left to practise');
  assert.equal(await panel.locator('.none').textContent(), 'Nothing to practise in this world yet.');
  await page.clock.runFor(600000);
  assert.equal(await panel.count(), 0);
  assert.equal((await readQuiz(page)).check, 'enabled');
  await finish(o);
});

test('Enter presses Check, then Continue, wherever the focus is in the question', async () => {
  const o = await start();
  const { page } = o;
  await openQuiz(o, TRAIL);
  await page.keyboard.press('Enter');
  assert.deepEqual([(await readQuiz(page)).bar, (await readQuiz(page)).check], ['checkbar', 'disabled'], 'no answer, nothing judged');
  await option(page, 'one').click();
  await page.keyboard.press('Enter');
  assert.equal((await readQuiz(page)).bar, 'checkbar good', 'Enter on the chosen option checks it');
  await page.locator('.q-prompt').click();
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Enter');
  assert.equal((await readQuiz(page)).kicker, 'Test Trail · 2 of 4', 'Enter continues with the focus anywhere');
  await page.keyboard.press('1');
  await page.keyboard.press('Enter');
  const s = await readQuiz(page);
  assert.deepEqual([s.bar, s.title], ['checkbar bad', 'Answer: no'], 'a digit then Enter');
  await page.keyboard.press('Enter');
  assert.equal((await readQuiz(page)).prompt, 'Third?');
  await finish(o);
});

test('kickers: a boss begins with the warning sign, a quiz with its title', async () => {
  const o = await start();
  const { page, q } = o;
  const cases = [
    [1, 'Output Detective · 1 of 4'],
    [12, '⚠ Boss: Code Core · 1 of 6'],
  ];
  for (const [index, kicker] of cases) {
    await q(`openLevel(${index})`);
    assert.equal((await readQuiz(page)).kicker, kicker);
  }
  await finish(o);
});

test('leaving a quiz forgets it: reopening starts at the first question with no mistakes', async () => {
  const o = await start();
  const { page, q } = o;
  await openQuiz(o, TRAIL);
  await answerChoice(page, 'two');
  await page.getByRole('button', { name: 'Back to map' }).click();
  await page.getByRole('button', { name: /^Level 1:/ }).waitFor();
  await q('openLevel(1)');
  const s = await readQuiz(page);
  assert.deepEqual([s.kicker, s.prompt, s.check, s.bar], ['Test Trail · 1 of 4', 'First?', 'disabled', 'checkbar']);
  assert.deepEqual(await q('[cur.mistakes, cur.prog, game.energy]'), [0, 0, 4]);
  await finish(o);
});

test('a whole quiz can be played with Tab, Enter and Space alone', async () => {
  const o = await start({ storage: { 'quillora:stars': JSON.stringify({ coding: { c1: 1 } }) } });
  const { page, q } = o;
  await page.getByRole('button', { name: /^Level 2:/ }).focus();
  await page.keyboard.press('Enter');
  const qs = await q('QUIZ.cq1.qs');
  const focused = () => page.evaluate(() => {
    const el = document.activeElement;
    return el.classList.contains('opt') ? 'option ' + el.lastElementChild.textContent
      : el.classList.contains('answer-input') ? 'field' : el.textContent;
  });
  for (const [n, qn] of qs.entries()) {
    if (qn.type === 'input') {
      await page.waitForFunction(() => document.activeElement?.classList.contains('answer-input'));
      await page.keyboard.type(qn.answers[0]);
      await page.keyboard.press('Enter');
    } else {
      for (let k = 0; k <= qn.a; k++) await page.keyboard.press('Tab');
      assert.equal(await focused(), 'option ' + qn.opts[qn.a], `question ${n + 1}: Tab reaches the answer`);
      await page.keyboard.press('Space');
      for (let k = qn.a; k < qn.opts.length; k++) await page.keyboard.press('Tab');
      assert.equal(await focused(), 'Check', `question ${n + 1}: Tab goes on to Check`);
      await page.keyboard.press(n % 2 ? 'Enter' : 'Space');
    }
    assert.equal((await readQuiz(page)).bar, 'checkbar good', `question ${n + 1} judged right`);
    assert.equal(await focused(), 'Continue');
    await page.keyboard.press(n % 2 ? 'Space' : 'Enter');
  }
  await page.waitForFunction(() => document.activeElement?.id === 'resNext');
  const card = await readCard(page);
  assert.deepEqual([card.shown, card.title, card.stars], [true, 'Perfect!', '3 of 3 stars']);
  await page.keyboard.press('Enter');
  assert.equal(await q('cur.lv.id'), 'c2', 'the card moves on to the next level');
  await finish(o);
});

test('the coding world played from the map: every quiz right, every lab skipped', async () => {
  const o = await start();
  const { page, q } = o;
  const levels = await q('LEVELS.coding.map((lv) => ({ id: lv.id, kind: lv.kind, quiz: lv.quiz || null }))');
  await page.getByRole('button', { name: /^Level 1:/ }).click();
  for (const [i, lv] of levels.entries()) {
    assert.equal(await q('cur.i'), i, `level ${i + 1} is open`);
    if (lv.kind === 'lab') {
      await page.getByRole('button', { name: 'Skip and finish with 1 ★' }).click();
    } else {
      for (const [n, qn] of lv.quiz.qs.entries()) {
        const s = await readQuiz(page);
        const warn = lv.kind === 'boss' ? '⚠ ' : '';
        assert.equal(s.kicker, `${warn}${lv.quiz.title} · ${n + 1} of ${lv.quiz.qs.length}`);
        if (qn.type === 'input') await answerTyped(page, qn.answers[0]);
        else await answerChoice(page, qn.opts[qn.a]);
        assert.equal((await readQuiz(page)).bar, 'checkbar good', `${lv.id} question ${n + 1}`);
        await barButton(page, 'Continue').click();
      }
    }
    await page.locator('#resultModal').waitFor({ state: 'visible' });
    const card = await readCard(page);
    assert.equal(card.stars, lv.kind === 'lab' ? '1 of 3 stars' : '3 of 3 stars', lv.id);
    const last = i === levels.length - 1;
    await page.getByRole('button', { name: last ? 'World complete! 🏆' : 'Next level ▶' }).click();
  }
  await page.locator('#levelView').waitFor({ state: 'hidden' });
  assert.equal(await page.locator('#worldStats').textContent(), '13/13 · ★27/39');
  assert.equal(await page.locator('#gXp').textContent(), '290', '6 × 15 + 6 × 25 + 50 for the boss');
  await finish(o);
});

// Accessibility of the quiz overlay. Colour contrast is left out: the colours are the
// theme's own (the findings are listed with the project notes).
test('axe finds nothing in a quiz question, a typed question or a verdict', async () => {
  const o = await start();
  const { page } = o;
  await openQuiz(o, TRAIL);
  await injectAxe(page);
  const audit = async (what) => {
    const result = await page.evaluate(() => axe.run('#levelView', { rules: { 'color-contrast': { enabled: false } } }));
    assert.deepEqual(result.violations.map((v) => [v.id, v.nodes.map((n) => n.target.join(' '))]), [], what);
  };
  await audit('a choice question');
  await option(page, 'two').click();
  await audit('a chosen option');
  await barButton(page, 'Check').click();
  await audit('a wrong verdict');
  await barButton(page, 'Continue').click();
  await answerChoice(page, 'no');
  await audit('a right verdict');
  await barButton(page, 'Continue').click();
  await audit('a typed question');
  await finish(o);
});

// Every question of every world's quizzes, as the learner reads it: the box holds exactly
// the kicker, the prompt, the snippet when there is one, and the numbered options; no
// screen of the played quiz (question, verdict, card) shows a stray value.
test('every bank question reads as its own text, with nothing stray on any screen', async () => {
  const o = await start({ noThree: true });
  const { page, q } = o;
  const STRAY = /\bnull\b|\bundefined\b|\[object |\bNaN\b/;
  const lines = (text) => text.split('\n').map((l) => l.trim()).filter(Boolean);
  // Two questions are about undefined: the bank's own words are not stray.
  const own = (text, qn) => [qn.q, qn.code, qn.why, ...(qn.opts || []), ...(qn.answers || [])]
    .filter(Boolean).reduce((rest, words) => rest.split(words).join(''), text);
  // One round trip per question: read it, answer it right as a learner would, read the verdict.
  const play = (qn) => page.evaluate((qn) => {
    const box = document.querySelector('#lvBody .quiz').innerText;
    const screen = document.body.innerText;
    if (qn.type === 'input') {
      const field = document.querySelector('.answer-input');
      field.value = qn.answers[0];
      field.dispatchEvent(new Event('input'));
    } else {
      document.querySelectorAll('.opt')[qn.a].click();
    }
    const press = (name) => [...document.querySelectorAll('#checkbar button')].find((b) => b.textContent === name).click();
    press('Check');
    const verdict = document.body.innerText;
    press('Continue');
    return { box, screen, verdict };
  }, qn);
  let asked = 0;
  for (const t of ['coding', 'animation', 'robotics']) {
    const levels = await q(`setTrack('${t}'); LEVELS.${t}.map((lv) => ({ id: lv.id, kind: lv.kind, quiz: lv.quiz || null }))`);
    for (const [i, lv] of levels.entries()) {
      if (lv.kind === 'lab') continue;
      await q(`openLevel(${i})`);
      for (const [n, qn] of lv.quiz.qs.entries()) {
        const s = await play(qn);
        const warn = lv.kind === 'boss' ? '⚠ ' : '';
        const kicker = `${warn}${lv.quiz.title} · ${n + 1} of ${lv.quiz.qs.length}`.toUpperCase(); // shown in capitals
        const options = qn.type === 'input' ? [] : qn.opts.flatMap((text, k) => [String(k + 1), text]);
        const what = `${lv.id} question ${n + 1}`;
        assert.deepEqual(lines(s.box), lines([kicker, qn.q, qn.code ?? '', ...options].join('\n')), what);
        assert.doesNotMatch(own(s.screen, qn), STRAY, what);
        assert.doesNotMatch(own(s.verdict, qn), STRAY, `${what}, its verdict`);
        asked++;
      }
      await page.locator('#resultModal').waitFor({ state: 'visible' });
      // The last question still shows behind the card.
      assert.doesNotMatch(own(await page.locator('body').innerText(), lv.quiz.qs.at(-1)), STRAY, `${lv.id} card`);
    }
  }
  assert.equal(asked, 70, 'the whole bank was asked');
  await finish(o);
});

// Keyboard alone: the digits shown beside the answers choose them; typing a digit into
// the answer field stays typing. The wrong verdict's Continue reads at 4.5:1 or better.
test('digits 1 to 4 choose answers, and the wrong verdict\'s Continue is legible', async () => {
  const o = await start();
  const { page } = o;
  await openQuiz(o, TRAIL);
  await injectAxe(page);
  const pressed = async () => (await readQuiz(page)).options.map((x) => x.pressed).join(' ');
  await page.keyboard.press('2');
  assert.equal(await pressed(), 'false true false', '2 chooses the second answer');
  await page.keyboard.press('9');
  await page.keyboard.press('3');
  assert.equal(await pressed(), 'false false true', 'a digit without an answer does nothing; 3 chooses the third');
  assert.equal((await readQuiz(page)).check, 'enabled');
  await barButton(page, 'Check').click();
  assert.equal((await readQuiz(page)).bar, 'checkbar bad');
  await page.keyboard.press('1');
  assert.equal(await pressed(), 'false false true', 'after Check the answer is locked');
  const contrast = await page.evaluate(async () => {
    const r = await axe.run('#checkbar', { runOnly: ['color-contrast'] });
    return [r.violations.length, r.passes.flatMap((p) => p.nodes.map((n) => n.target.join(' ')))];
  });
  assert.deepEqual(contrast[0], 0);
  assert.ok(contrast[1].some((t) => t.startsWith('button')), `the Continue button was measured: ${contrast[1]}`);
  await barButton(page, 'Continue').click();
  await page.keyboard.press('1');
  assert.equal(await pressed(), 'true false', '1 of two answers on the next question');
  await barButton(page, 'Check').click();
  await barButton(page, 'Continue').click();
  await page.locator('.answer-input').focus();
  await page.keyboard.type('12');
  assert.equal((await readQuiz(page)).field.value, '12', 'digits typed into the field stay there');
  await finish(o);
});
