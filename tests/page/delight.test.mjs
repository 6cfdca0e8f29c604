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

// The celebrations are motion: these pages keep it unless a case says otherwise.
const start = (seed, opts = {}) => openPage(browser, { storage: storage(seed), setup: TEST_QUIZ, reducedMotion: 'no-preference', ...opts });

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
  { name: 'a level up', seed: { xp: 95, extra: { goal: 50 } }, title: 'Level 2!' },
  { name: 'the daily goal', seed: { xp: 0, extra: { goal: 20 } }, title: 'Daily goal reached!' },
  { name: 'a finished world', seed: { stars: Object.fromEntries(['c1', 'c2', 'cq2', 'c3', 'cq3', 'c4', 'cq4', 'c5', 'cq5', 'c6', 'cq6', 'cboss'].map((id) => [id, 3])), extra: { goal: 50 } }, title: 'Code City complete!' },
];

for (const motion of ['no-preference', 'reduce']) {
  for (const c of PARTY_CASES) {
    test(`celebration for ${c.name} (${motion}): shown over the card, dismissed by any key`, async () => {
      const o = await start(c.seed, { party: true, reducedMotion: motion });
      const { page } = o;
      await openQuizLevel(page);
      await playQuiz(page);
      await page.waitForSelector('#celebration');
      const seen = await page.evaluate(() => ({
        title: document.getElementById('partyTitle').textContent,
        focused: document.getElementById('celebration').contains(document.activeElement),
        canvas: document.querySelector('#celebration canvas') !== null,
        dancing: document.querySelector('#celebration .spr').classList.contains('dance'),
        text: document.getElementById('celebration').innerText,
      }));
      assert.equal(seen.title, c.title);
      assert.equal(seen.focused, true, 'the keyboard is on the celebration');
      assert.deepEqual([seen.canvas, seen.dancing], motion === 'reduce' ? [false, false] : [true, true]);
      assert.doesNotMatch(seen.text, /undefined|null|NaN|\[object/);
      await page.keyboard.press('x');
      assert.equal(await page.locator('#celebration').count(), 0, 'gone');
      assert.equal((await readCard(page)).nextFocused, true, 'back on the result card');
      assert.equal(await page.locator('#levelView').isVisible(), true, 'the key did nothing else');
      await finish(o);
    });
  }
}

test('no celebration when nothing more than the level was earned', async () => {
  const o = await start({ extra: { goal: 50 } }, { party: true });
  await openQuizLevel(o.page);
  await playQuiz(o.page);
  await o.page.waitForFunction(() => !document.getElementById('resultModal').hidden);
  await o.page.waitForTimeout(300);
  assert.equal(await o.page.locator('#celebration').count(), 0);
  await finish(o);
});

test('the first welcome: three steps, skippable, shown once and not over saved records', async () => {
  const o = await openPage(browser, { reducedMotion: 'no-preference', welcome: true });
  const { page } = o;
  const step = () => page.evaluate(() => document.querySelector('#welcome .kicker')?.textContent ?? null);
  assert.equal(await step(), 'Welcome · 1 of 3');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'welcomeNext');
  await page.keyboard.press('Enter');
  assert.equal(await step(), 'Welcome · 2 of 3');
  await tap(page.locator('#welcomeSkip'));
  assert.equal(await step(), null, 'skipped');
  assert.notEqual(await page.evaluate(() => localStorage.getItem('quillora:game')), null, 'seen: the records are saved');
  await page.reload();
  assert.equal(await step(), null, 'never again');
  await finish(o);

  const every = await openPage(browser, { reducedMotion: 'no-preference', welcome: true });
  for (const n of [1, 2]) {
    assert.equal(await every.page.evaluate(() => document.querySelector('#welcome .kicker').textContent), `Welcome · ${n} of 3`);
    await tap(every.page.locator('#welcomeNext'));
  }
  assert.equal(await every.page.locator('#welcomeSkip').count(), 0, 'the last step only goes on');
  await tap(every.page.getByRole('button', { name: "Let's go!" }));
  assert.equal(await every.page.locator('#welcome').count(), 0);
  await finish(every);

  const loaded = await openPage(browser, { reducedMotion: 'no-preference', welcome: true, storage: storage() });
  assert.equal(await loaded.page.locator('#welcome').count(), 0, 'saved records: no welcome');
  await finish(loaded);
});

test("the goal ring fills with today's XP, step by step, and empties at midnight", async () => {
  const late = new Date(2024, 2, 7, 23, 50, 0).getTime();
  const o = await start({}, { clock: late });
  const { page } = o;
  const ring = () => page.evaluate(() => [document.getElementById('gGoalPill').getAttribute('aria-label'),
    parseFloat(document.getElementById('gGoalArc').style.strokeDasharray)]);
  assert.deepEqual(await ring(), ['Daily goal: 0 of 20 XP today', 0]);
  await tap(page.locator('#progressBtn'));
  await tap(page.getByRole('button', { name: 'Daily goal 50 XP' }));
  assert.deepEqual(await ring(), ['Daily goal: 0 of 50 XP today', 0]);
  assert.equal(await gameField(page, 'goal'), 50);
  const steps = [[25, 50], [30, 60], [35, 70]];
  for (const [xp, arc] of steps) {
    await openQuizLevel(page);
    await playQuiz(page);
    await page.clock.runFor(700);
    await toMap(page);
    assert.deepEqual(await ring(), [`Daily goal: ${xp} of 50 XP today`, arc]);
  }
  await page.clock.runFor(11 * 60 * 1000);
  assert.deepEqual(await ring(), ['Daily goal: 0 of 50 XP today', 0], 'a new day starts empty');
  await finish(o);
});

test('practice: fed by a wrong answer, free of energy, refills one cell, dropped after two right answers', async () => {
  const o = await start({ energy: 2 });
  const { page } = o;
  const practice = page.locator('#practiceBtn');
  const cells = () => page.evaluate(() => document.querySelectorAll('#gCells i.on').length);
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
