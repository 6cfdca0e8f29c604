// Sound, celebrations, the first welcome, the daily goal ring and practice rounds,
// each played from the map.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage as finish, tap, readCard } from './harness.mjs';

// Level 2 (cq1) becomes one two-option question, so a wrong answer can be given on purpose.
const TEST_QUIZ = `
  LEVELS.coding[1].quiz = { title: 'Test Quiz',
    qs: [{ q: 'Pick Right', code: null, opts: ['Left', 'Right'], a: 1, why: 'Right is right.' }] };`;

// Counts what Web Audio is asked to make: contexts and oscillators.
function countAudio() {
  window.__audio = { contexts: 0, oscillators: 0 };
  const Real = window.AudioContext;
  if (!Real) return;
  window.AudioContext = class extends Real {
    constructor(...a) { super(...a); window.__audio.contexts++; }
    createOscillator() { window.__audio.oscillators++; return super.createOscillator(); }
  };
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

function storage({ xp = 0, energy = 5, extra = {}, stars = { c1: 3 } } = {}) {
  return {
    'quillora:stars': JSON.stringify({ coding: stars, animation: {}, robotics: {} }),
    'quillora:game': JSON.stringify({ xp, streak: 0, last: null, energy, eTs: Date.now(), ...extra }),
  };
}

// Pages open with reduced motion; the celebrations' cases say which they play under (an
// idle page with motion costs the machine five times the CPU).
const start = (seed, opts = {}) => openPage(browser, { storage: storage(seed), setup: TEST_QUIZ, reducedMotion: 'reduce', ...opts });

// Plays the open one-question quiz: the wrong answer first when asked, then the right one.
async function playQuiz(page, { wrongFirst = false } = {}) {
  for (const pickText of wrongFirst ? ['Left', 'Right'] : ['Right']) {
    await tap(page.getByRole('button', { name: pickText }));
    await tap(page.getByRole('button', { name: 'Check' }));
    await tap(page.getByRole('button', { name: 'Continue' }));
  }
}

async function toMap(page) {
  await page.waitForFunction(() => !document.getElementById('resultModal').hidden);
  await tap(page.locator('#resMap'));
}

const openQuizLevel = (page) => tap(page.getByRole('button', { name: /^Level 2:/ }));
const audio = (page) => page.evaluate(() => window.__audio);
const gameField = (page, k) => page.evaluate((key) => JSON.parse(localStorage.getItem('quillora:game'))[key], k);

test('sound: nothing is made before the first gesture; the switch is named, keyboard reachable and remembered', async () => {
  const o = await start({}, { init: countAudio });
  const { page, q } = o;
  await q('playSound("right"); playSound("pass")');
  assert.deepEqual(await audio(page), { contexts: 0, oscillators: 0 }, 'no audio before the learner acts');
  await openQuizLevel(page);
  await playQuiz(page, { wrongFirst: true });
  const heard = await audio(page);
  assert.equal(heard.contexts, 1, 'one context, made at the first gesture');
  assert.ok(heard.oscillators >= 4, 'a wrong and a right answer sound');
  await toMap(page);
  await page.reload(); // Tab from the top of the page
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press('Tab'); // the daily goal ring
  await page.keyboard.press('Tab');
  const sw = page.getByRole('button', { name: 'Sound' });
  assert.equal(await sw.evaluate((el) => el === document.activeElement), true, 'reached by Tab');
  assert.equal(await sw.getAttribute('aria-pressed'), 'true', 'on by default');
  await page.keyboard.press('Enter');
  assert.equal(await sw.getAttribute('aria-pressed'), 'false');
  await q(TEST_QUIZ);
  assert.equal(await gameField(page, 'sound'), false, 'kept in the saved game record');
  await openQuizLevel(page);
  await playQuiz(page, { wrongFirst: true });
  assert.equal((await audio(page)).oscillators, 0, 'switched off: silent');
  await page.reload();
  assert.equal(await page.getByRole('button', { name: 'Sound' }).getAttribute('aria-pressed'), 'false', 'remembered');
  await finish(o);
});

test('sound: without Web Audio the game plays on silently', async () => {
  const o = await start({}, { init: () => { delete window.AudioContext; delete window.webkitAudioContext; } });
  await openQuizLevel(o.page);
  await playQuiz(o.page, { wrongFirst: true });
  await o.page.waitForFunction(() => !document.getElementById('resultModal').hidden);
  await finish(o);
});

const PARTY_CASES = [
  { name: 'a level up', seed: { xp: 95, extra: { goal: 50 } }, title: 'Level 2!', lines: [/stronger/] },
  { name: 'the daily goal', seed: { xp: 0, extra: { goal: 20 } }, title: 'Daily goal reached!', lines: [/^🎯 You earned 25 XP today: your goal of 20 XP is reached\.$/] },
  { name: 'a finished world', seed: { stars: Object.fromEntries(['c1', 'c2', 'cq2', 'c3', 'cq3', 'c4', 'cq4', 'c5', 'cq5', 'c6', 'cq6', 'cboss'].map((id) => [id, 3])), extra: { goal: 50 } }, title: 'Code City complete!', lines: [/whole world/] },
];

// Every earned star on the result card is what the learner sees at its centre.
function starsInSight(page) {
  return page.evaluate(() => [...document.querySelectorAll('#resStars span.on')].map((star) => {
    const r = star.getBoundingClientRect();
    return star.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
  }));
}

// Plays the quiz to its card, checks nothing covers the stars, then leaves the card.
// A page on Playwright's clock moves it past the card's delay.
async function passAndLeaveCard(page, leave, clocked = false) {
  await openQuizLevel(page);
  await playQuiz(page);
  if (clocked) await page.clock.runFor(700);
  await page.waitForFunction(() => !document.getElementById('resultModal').hidden);
  // Once the stars have popped in (and flown, with motion).
  await page.waitForFunction(() => document.activeElement === document.getElementById('resNext')
    && document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity));
  assert.deepEqual(await starsInSight(page), [true, true, true], 'the card and its stars come first, uncovered');
  await leave();
  await page.waitForSelector('#celebration');
}

const VARIANTS = [
  { motion: 'no-preference', touch: false, hint: 'Press any key or click to continue' },
  { motion: 'reduce', touch: false, hint: 'Press any key or click to continue' },
  { motion: 'reduce', touch: true, hint: 'Tap anywhere to continue' },
];

for (const v of VARIANTS) {
  for (const c of PARTY_CASES) {
    if (v.touch && c !== PARTY_CASES[1]) continue;
    const how = v.touch ? 'touch' : v.motion;
    test(`celebration for ${c.name} (${how}): after the card, dismissed by any ${v.touch ? 'tap' : 'key'}`, async () => {
      const o = await start(c.seed, { party: true, reducedMotion: v.motion, touch: v.touch });
      const { page } = o;
      await passAndLeaveCard(page, () => (v.touch ? page.locator('#resMap').tap() : tap(page.locator('#resMap'))));
      const seen = await page.evaluate(() => ({
        title: document.getElementById('partyTitle').textContent,
        lines: [...document.querySelectorAll('#celebration p:not(.partyhint)')].map((p) => p.textContent),
        hint: document.querySelector('#celebration .partyhint').textContent,
        focused: document.getElementById('celebration').contains(document.activeElement),
        canvas: document.querySelector('#celebration canvas') !== null,
        dancing: document.querySelector('#celebration .spr').classList.contains('dance'),
        text: document.getElementById('celebration').innerText,
      }));
      assert.equal(seen.title, c.title);
      c.lines.forEach((line, k) => assert.match(seen.lines[k], line));
      assert.equal(seen.hint, v.hint);
      assert.equal(seen.focused, true, 'the keyboard is on the celebration');
      assert.deepEqual([seen.canvas, seen.dancing], v.motion === 'reduce' ? [false, false] : [true, true]);
      assert.doesNotMatch(seen.text, /undefined|null|NaN|\[object/);
      if (v.touch) await page.touchscreen.tap(20, 400);
      else await page.keyboard.press('x');
      assert.equal(await page.locator('#celebration').count(), 0, 'gone');
      assert.equal(await page.locator('#levelView').isVisible(), false, 'back on the map');
      assert.equal(await page.locator('#world').isVisible(), true);
      await finish(o);
    });
  }
}

// The lowest painted row of the confetti canvas, read from a copy a tenth its size (in
// the canvas's pixels, to 10 px); -1 when bare.
function lowestConfetti() {
  const canvas = document.querySelector('#celebration canvas');
  if (!canvas) return -1;
  const w = Math.ceil(canvas.width / 10);
  const hgt = Math.ceil(canvas.height / 10);
  const small = Object.assign(document.createElement('canvas'), { width: w, height: hgt });
  const ctx = small.getContext('2d');
  ctx.drawImage(canvas, 0, 0, w, hgt);
  const data = ctx.getImageData(0, 0, w, hgt).data;
  for (let y = hgt - 1; y >= 0; y--) {
    for (let x = 0; x < w; x++) if (data[(y * w + x) * 4 + 3] > 0) return y * 10;
  }
  return -1;
}

// The confetti's frames follow Playwright's clock here, so a busy machine cannot let
// its few seconds pass between two looks.
test('confetti falls: pieces are drawn and move down frame by frame', async () => {
  const o = await start(PARTY_CASES[0].seed, { party: true, clock: Date.now(), reducedMotion: 'no-preference' });
  const { page } = o;
  await passAndLeaveCard(page, () => tap(page.locator('#resNext')), true);
  // The first frame may come late on a loaded machine: look every 50 ms for up to a second.
  let first = -1;
  for (let looks = 0; first < 0 && looks < 20; looks++) {
    await page.clock.runFor(50);
    first = await page.evaluate(lowestConfetti);
  }
  const lows = [first];
  for (const ms of [300, 300]) {
    await page.clock.runFor(ms);
    lows.push(await page.evaluate(lowestConfetti));
  }
  assert.ok(lows[0] >= 0, 'pieces are drawn');
  assert.ok(lows[1] > lows[0] + 20 && lows[2] > lows[1] + 20, `falling: lowest piece at ${lows.join(', ')}`);
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#celebration').count(), 0);
  assert.equal(await page.locator('#levelView').isVisible(), true, 'the next level, opened from the card, waits under it');
  await finish(o);
});

test('no celebration when nothing more than the level was earned', async () => {
  const o = await start({ extra: { goal: 50 } }, { party: true, reducedMotion: 'no-preference' });
  await openQuizLevel(o.page);
  await playQuiz(o.page);
  await o.page.waitForFunction(() => !document.getElementById('resultModal').hidden);
  await o.page.waitForTimeout(300);
  assert.equal(await o.page.locator('#celebration').count(), 0);
  await finish(o);
});

test('the first welcome: four steps, skippable, shown once and not over saved records', async () => {
  const o = await openPage(browser, { reducedMotion: 'no-preference', welcome: true });
  const { page } = o;
  const step = () => page.evaluate(() => document.querySelector('#welcome .kicker')?.textContent ?? null);
  assert.equal(await step(), 'Welcome · 1 of 4');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'welcomeNext');
  await page.keyboard.press('Enter');
  assert.equal(await step(), 'Welcome · 2 of 4');
  await tap(page.locator('#welcomeSkip'));
  assert.equal(await step(), null, 'skipped');
  assert.notEqual(await page.evaluate(() => localStorage.getItem('quillora:game')), null, 'seen: the records are saved');
  assert.equal(await gameField(page, 'goal'), 50, 'skipped: the default goal is kept');
  await page.reload();
  assert.equal(await step(), null, 'never again');
  await finish(o);

  const every = await openPage(browser, { reducedMotion: 'no-preference', welcome: true });
  for (const n of [1, 2, 3]) {
    assert.equal(await every.page.evaluate(() => document.querySelector('#welcome .kicker').textContent), `Welcome · ${n} of 4`);
    await tap(every.page.locator('#welcomeNext'));
  }
  const choices = every.page.locator('#welcome .goalpick button');
  assert.deepEqual((await choices.allInnerTexts()).map((t) => t.replace(/\s+/g, ' ')), ['Casual 20 XP', 'Regular 50 XP', 'Serious 100 XP']);
  assert.equal(await every.page.locator('#welcome [aria-pressed="true"]').innerText().then((t) => t.replace(/\s+/g, ' ')), 'Regular 50 XP', 'the default, picked');
  assert.equal(await every.page.locator('#welcomeSkip').count(), 0, 'the last step only goes on');
  await tap(every.page.getByRole('button', { name: 'Casual 20 XP' }));
  await tap(every.page.getByRole('button', { name: "Let's go!" }));
  assert.equal(await every.page.locator('#welcome').count(), 0);
  assert.equal(await gameField(every.page, 'goal'), 20, 'the learner\'s pick is saved');
  assert.equal(await every.page.getByRole('button', { name: /^Daily goal:/ }).getAttribute('aria-label'), 'Daily goal: 0 / 20 XP today');
  await finish(every);

  const loaded = await openPage(browser, { reducedMotion: 'no-preference', welcome: true, storage: storage() });
  assert.equal(await loaded.page.locator('#welcome').count(), 0, 'saved records: no welcome');
  await finish(loaded);
});

test("the goal ring: says what it counts, opens the goal choice, fills with today's XP and empties at midnight", async () => {
  const late = new Date(2024, 2, 7, 23, 50, 0).getTime();
  const o = await start({}, { clock: late });
  const { page } = o;
  const ring = () => page.evaluate(() => [document.getElementById('gGoalPill').getAttribute('aria-label'),
    parseFloat(document.getElementById('gGoalArc').style.strokeDasharray)]);
  const ringButton = page.getByRole('button', { name: /^Daily goal:/ });
  assert.deepEqual(await ring(), ['Daily goal: 0 / 50 XP today', 0], 'the default asks for more than a first level');
  assert.equal((await ringButton.innerText()).replace(/\s+/g, ' ').trim(), '0 / 50 XP today');
  await ringButton.focus();
  await page.keyboard.press('Enter');
  const pressed = page.locator('#goalPop [aria-pressed="true"]');
  assert.equal(await pressed.evaluate((b) => b === document.activeElement), true, 'the choice opens on the goal in force');
  assert.equal((await pressed.innerText()).replace(/\s+/g, ' '), 'Regular 50 XP');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#goalPop').isVisible(), false);
  assert.equal(await ringButton.evaluate((b) => b === document.activeElement), true, 'back on the ring');
  await tap(ringButton);
  await tap(page.locator('#goalPop').getByRole('button', { name: 'Serious 100 XP' }));
  assert.equal(await page.locator('#goalPop').isVisible(), false, 'a choice closes it');
  assert.deepEqual(await ring(), ['Daily goal: 0 / 100 XP today', 0]);
  assert.equal(await gameField(page, 'goal'), 100);
  await tap(page.locator('#progressBtn'));
  await tap(page.locator('#progressMenu').getByRole('button', { name: 'Regular 50 XP' }));
  assert.deepEqual(await ring(), ['Daily goal: 0 / 50 XP today', 0], 'the menu still offers it too');
  assert.equal(await gameField(page, 'goal'), 50);
  const steps = [[25, 50], [30, 60], [35, 70]];
  for (const [xp, arc] of steps) {
    await openQuizLevel(page);
    await playQuiz(page);
    await page.clock.runFor(700);
    await toMap(page);
    assert.deepEqual(await ring(), [`Daily goal: ${xp} / 50 XP today`, arc]);
  }
  await page.clock.runFor(11 * 60 * 1000);
  assert.deepEqual(await ring(), ['Daily goal: 0 / 50 XP today', 0], 'a new day starts empty');
  await finish(o);
});

test('the ring on a phone keeps its numbers and unit, and a tap opens the choice', async () => {
  const o = await start({}, { viewport: { width: 390, height: 844 }, touch: true });
  const { page } = o;
  const ringButton = page.getByRole('button', { name: /^Daily goal:/ });
  assert.equal((await ringButton.innerText()).replace(/\s+/g, ' ').trim(), '0 / 50 XP today');
  const [box, bar] = await page.evaluate(() => [document.getElementById('gSound').getBoundingClientRect().right, innerWidth]);
  assert.ok(box <= bar, 'the whole bar fits');
  await ringButton.tap();
  const choices = page.locator('#goalPop button');
  assert.equal(await choices.count(), 3);
  for (const box of await choices.evaluateAll((bs) => bs.map((b) => b.getBoundingClientRect().toJSON()))) {
    assert.ok(box.left >= 0 && box.right <= 390 && box.height >= 44, JSON.stringify(box));
  }
  await finish(o);
});

// Passes a level with the goal lines' random pick pinned to the last of each list (just
// before the answer is judged); returns what the coach says about the goal.
async function goalLineAfter(page, { level, answer, judge }) {
  await tap(page.getByRole('button', { name: level }));
  await answer();
  await page.evaluate(() => { Math.random = () => 0.999; });
  await judge();
  const said = await page.waitForFunction(() => {
    const text = document.getElementById('coachText').textContent;
    return text.includes('🎯') && text;
  });
  return said.jsonValue();
}

test("no 'see you tomorrow' in a learner's first session; a returning learner may hear it", async () => {
  // A new learner picks the small goal and meets it with the very first level.
  const fresh = await openPage(browser, {});
  const { page } = fresh;
  await tap(page.getByRole('button', { name: /^Daily goal:/ }));
  await tap(page.locator('#goalPop').getByRole('button', { name: 'Casual 20 XP' }));
  assert.doesNotMatch(await goalLineAfter(page, {
    level: /^Level 1:/,
    answer: () => page.locator('#lvBody .cm-content').fill('print("Ready");\nprint("Set");\nprint("Go!");'),
    judge: () => tap(page.getByRole('button', { name: 'Check my answer' })),
  }), /tomorrow/i);
  await finish(fresh);
  const back = await start({ extra: { goal: 20 } });
  assert.match(await goalLineAfter(back.page, {
    level: /^Level 2:/,
    answer: () => tap(back.page.getByRole('button', { name: 'Right' })),
    judge: async () => {
      await tap(back.page.getByRole('button', { name: 'Check' }));
      await tap(back.page.getByRole('button', { name: 'Continue' }));
    },
  }), /See you tomorrow/);
  await finish(back);
});

test('practice: fed by a wrong answer, free of energy, refills one cell, dropped after two right answers', async () => {
  const o = await start({ energy: 2 });
  const { page } = o;
  const practice = page.locator('#practiceBtn');
  const cells = () => page.evaluate(() => document.querySelectorAll('#gEnergy i.on').length);
  assert.equal(await practice.getAttribute('aria-label'), 'Practice: nothing to practise yet');
  await tap(practice);
  assert.match(await page.locator('#toast').textContent(), /Nothing to practise yet/);
  await openQuizLevel(page);
  await playQuiz(page, { wrongFirst: true });
  await toMap(page);
  assert.equal(await cells(), 2, 'one cell lost, one back for the pass');
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('quillora:game')).missed),
    [{ q: 'cq1:0', right: 1 }], 'kept in the saved records; the replay in the level counts once');
  assert.equal(await practice.getAttribute('aria-label'), 'Practice: 1 question to practise');
  await o.q('game.energy = 0; saveAll(); renderHud()');
  await tap(practice);
  await playQuiz(page, { wrongFirst: true });
  assert.equal(await cells(), 1, 'a wrong answer costs nothing and the round gives one cell');
  assert.match(await page.locator('#lvBody').innerText(), /Round complete! \+1 energy/);
  await tap(page.locator('#lvPracticeBack'));
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('quillora:game')).missed),
    [{ q: 'cq1:0', right: 1 }], 'missed again: counted afresh');
  await tap(practice);
  await playQuiz(page);
  await tap(page.locator('#lvPracticeBack'));
  assert.equal(await practice.getAttribute('aria-label'), 'Practice: nothing to practise yet', 'two right answers drop it');
  assert.equal(await cells(), 2, 'each finished round gave one cell');
  await finish(o);
});

test('practice: the round and the badge agree on what is left, and a full meter is promised no cell', async () => {
  const o = await start({ energy: 5, extra: { missed: [{ q: 'cq1:0', right: 0 }] } });
  const { page } = o;
  const practice = page.locator('#practiceBtn');
  const cases = [
    { done: 'Round complete!', left: '1 question left to practise. A question leaves the list after 2 right answers in a row.',
      label: 'Practice: 1 question to practise', badge: '1' },
    { done: 'Round complete!', left: 'Nothing left to practise.', label: 'Practice: nothing to practise yet', badge: null },
  ];
  for (const c of cases) {
    await tap(practice);
    await playQuiz(page);
    assert.equal(await page.locator('.practice-done .q-prompt').textContent(), c.done, 'the meter was full: no "+1 energy"');
    assert.notEqual(await page.locator('#coachText').textContent(), 'Practice complete! Here is a fresh energy cell. 🔋');
    assert.equal(await page.locator('.practice-left').textContent(), c.left);
    await tap(page.locator('#lvPracticeBack'));
    assert.equal(await practice.getAttribute('aria-label'), c.label);
    assert.equal(await practice.locator('.pcount').count() ? await practice.locator('.pcount').textContent() : null, c.badge);
  }
  await finish(o);
});

test('the habit fields travel: a second window adopts them, the progress file carries them', async () => {
  const seed = { extra: { goal: 50, sound: false, missed: [{ q: 'cq1:0', right: 1 }] } };
  const o = await start({});
  const other = await o.context.newPage();
  await other.goto(o.page.url());
  await other.waitForFunction(() => typeof window.__q === 'function');
  await o.page.evaluate((text) => localStorage.setItem('quillora:game', text), storage(seed)['quillora:game']);
  await other.waitForFunction(() => document.getElementById('gSound').getAttribute('aria-pressed') === 'false');
  assert.equal(await other.evaluate(() => window.__q('[game.goal, game.missed.length]').join()), '50,1');
  await other.close();
  await o.q('adoptRecord(game, loadGame())');
  const file = JSON.parse(await o.q('progressFileText()'));
  assert.deepEqual([file.version, file.game.goal, file.game.sound, file.game.missed], [1, 50, false, seed.extra.missed]);
  const back = await o.q(`readProgressFile(${JSON.stringify(JSON.stringify(file))}).game`);
  assert.deepEqual([back.goal, back.sound, back.missed], [50, false, seed.extra.missed]);
  await finish(o);
});
