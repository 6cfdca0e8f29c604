// Playing a level from the map to the result card and back: scoring, rewards, the
// 700 ms card, leaving by every way out, and the clean-ups between levels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage as finish, tap, readCard, injectAxe } from './harness.mjs';


const NOW = new Date(2024, 2, 7, 10, 0, 0).getTime();
const TODAY = '2024-3-7';
const YESTERDAY = '2024-3-6';
const LONG_AGO = '2024-3-1';
const CODING_IDS = ['c1', 'cq1', 'c2', 'cq2', 'c3', 'cq3', 'c4', 'cq4', 'c5', 'cq5', 'c6', 'cq6'];

// Level 1 becomes a lab that passes or fails on command, runs a loop it registers for
// clean-up (behind one clean-up that throws) and has a text field to type in.
const TEST_LAB = `
  window.__ticks = 0;
  LEVELS.coding[0].lab.build = function (lab) {
    const loop = setInterval(() => { window.__ticks++; }, 100);
    onCleanup(() => { throw new Error('broken clean-up'); });
    onCleanup(() => clearInterval(loop));
    lab.append(
      h('button', { type: 'button', onclick: () => passChallenge() }, 'Pass'),
      h('button', { type: 'button', onclick: () => levelMistake() }, 'Fail'),
      h('input', { type: 'text', 'aria-label': 'Scratch pad' }));
  };`;

// The boss becomes one two-option question, so a mistake can be made on purpose.
const TEST_BOSS = `
  LEVELS.coding[12].quiz = { title: 'Test Core', boss: true,
    qs: [{ q: 'Pick Right', code: null, opts: ['Left', 'Right'], a: 1 }] };`;

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

function storage({ stars = {}, xp = 0, streak = 2, last = TODAY, energy = 3 } = {}) {
  return {
    'quillora:stars': JSON.stringify({ coding: stars, animation: {}, robotics: {} }),
    'quillora:game': JSON.stringify({ xp, streak, last, energy, eTs: NOW }),
  };
}

const start = (seed, opts = {}) =>
  openPage(browser, { clock: NOW, storage: storage(seed), setup: [TEST_LAB, TEST_BOSS], ...opts });

// Puts the saved records back to a seed without reloading: the same state a fresh load
// of that storage gives, at a fraction of the cost on a busy machine.
async function reset(o, seed) {
  const { stars = {}, xp = 0, streak = 2, last = TODAY, energy = 3 } = seed;
  await o.q(`(() => {
    if (cur) closeLevel();
    progress.coding = ${JSON.stringify(stars)};
    Object.assign(game, { xp: ${xp}, streak: ${streak}, last: '${last}', energy: ${energy}, eTs: Date.now() });
    saveAll();
    renderHud();
    renderMap();
  })()`);
}

function node(page, n) {
  return page.getByRole('button', { name: new RegExp('^Level ' + n + ':') });
}

async function openFromMap(o, n) {
  await tap(node(o.page, n));
  assert.equal(await o.page.locator('#levelView').isVisible(), true, 'the level overlay shows');
}

function press(page, name) {
  return tap(page.locator('#lvBody').getByRole('button', { name, exact: true }));
}

async function stored(page) {
  return page.evaluate(() => ({
    stars: JSON.parse(localStorage.getItem('quillora:stars')),
    game: JSON.parse(localStorage.getItem('quillora:game')),
  }));
}

async function litCells(page) {
  return page.locator('#gEnergy i.on').count();
}

// Counts, from now on, the writes of each saved record and the heads-up bar's redraws
// of the XP figure (each redraw puts its text anew).
function countWritesAndRedraws(page) {
  return page.evaluate(() => {
    const counts = { 'quillora:game': 0, 'quillora:stars': 0, hud: 0 };
    window.__counts = counts;
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (Object.hasOwn(counts, key)) counts[key]++;
      return setItem.call(this, key, value);
    };
    new MutationObserver((records) => { counts.hud += records.length; })
      .observe(document.getElementById('gXp'), { childList: true });
  });
}

// The observer's records are in by then: they come at the end of the click's task.
function readCounts(page) {
  return page.evaluate(() => ({ ...window.__counts }));
}

test('a first pass with no mistakes gives 3 stars, 25 XP and a cell back, then the card', async () => {
  const o = await start({ energy: 3 });
  const { page } = o;
  await openFromMap(o, 1);
  await countWritesAndRedraws(page);
  await press(page, 'Pass');
  await press(page, 'Pass'); // a second pass scores nothing more
  assert.deepEqual(await readCounts(page), { 'quillora:game': 1, 'quillora:stars': 1, hud: 1 },
    'XP, the daily goal and the cell back are saved once and drawn once');
  const saved = await stored(page);
  assert.deepEqual(saved.stars.coding, { c1: 3 });
  assert.equal(saved.game.xp, 25);
  assert.equal(saved.game.energy, 4);
  assert.equal(await litCells(page), 4);
  assert.equal(await page.locator('#lvProg').evaluate((el) => el.style.width), '100%');

  await page.clock.runFor(699);
  assert.equal((await readCard(page)).shown, false, 'no card before 700 ms');
  await page.clock.runFor(1);
  assert.deepEqual(await readCard(page), {
    shown: true,
    title: 'Perfect!',
    earned: [true, true, true],
    stars: '3 of 3 stars',
    reward: ['+25 XP · +1 energy'],
    next: 'Next level ▶',
    nextFocused: true,
  });
  assert.equal(await page.locator('#gXp').textContent(), '25');
  await finish(o);
});

test('mistakes decide the stars, cost a cell each, and ask for a clean replay', async () => {
  const cases = [
    { fails: 1, stars: 2, title: 'Great job!', xp: 20 },
    { fails: 2, stars: 2, title: 'Great job!', xp: 20 },
    { fails: 3, stars: 1, title: 'Level cleared!', xp: 15 },
  ];
  const o = await start();
  const { page } = o;
  for (const c of cases) {
    await reset(o, { energy: 5 });
    await openFromMap(o, 1);
    for (let k = 0; k < c.fails; k++) await press(page, 'Fail');
    assert.equal(await litCells(page), 5 - c.fails, `${c.fails} mistakes spend ${c.fails} cells`);
    await press(page, 'Pass');
    await page.clock.runFor(700);
    const card = await readCard(page);
    assert.equal(card.title, c.title, `${c.fails} mistakes`);
    assert.equal(card.earned.filter(Boolean).length, c.stars, `${c.fails} mistakes`);
    assert.equal(card.stars, `${c.stars} of 3 stars`);
    assert.deepEqual(card.reward, [`+${c.xp} XP · +1 energy`, 'Replay with no mistakes for 3 stars.']);
    const saved = await stored(page);
    assert.equal(saved.stars.coding.c1, c.stars);
    assert.equal(saved.game.energy, 5 - c.fails + 1);
  }
  assert.deepEqual(await o.q('[0, 1, 2, 3, 10].map(starsFor)'), [3, 2, 2, 1, 1]);
  await finish(o);
});

test('the reward line names a level up first, then a streak, then the replay hint; +1 energy only when a cell is given', async () => {
  const cases = [
    { name: 'level up with the streak also rising', seed: { xp: 90, streak: 6, last: LONG_AGO }, fails: 0,
      reward: ['+25 XP · +1 energy', '🏅 LEVEL UP! You reached level 2'] },
    { name: 'level up after a mistake', seed: { xp: 185, last: TODAY }, fails: 1,
      reward: ['+20 XP · +1 energy', '🏅 LEVEL UP! You reached level 3'] },
    { name: 'a streak grown from yesterday', seed: { xp: 0, streak: 4, last: YESTERDAY }, fails: 1,
      reward: ['+20 XP · +1 energy', '🔥 5 day streak!'] },
    { name: 'a streak restarted after a gap', seed: { xp: 0, streak: 9, last: LONG_AGO }, fails: 0,
      reward: ['+25 XP · +1 energy', '🔥 1 day streak!'] },
    { name: 'nothing new and a clean run', seed: { xp: 40, last: TODAY }, fails: 0,
      reward: ['+25 XP · +1 energy'] },
    { name: 'a full meter, which gets no cell', seed: { xp: 40, last: TODAY, energy: 5 }, fails: 0,
      reward: ['+25 XP'] },
  ];
  const o = await start();
  const { page } = o;
  for (const c of cases) {
    await reset(o, c.seed);
    await openFromMap(o, 1);
    for (let k = 0; k < c.fails; k++) await press(page, 'Fail');
    await press(page, 'Pass');
    await page.clock.runFor(700);
    assert.deepEqual((await readCard(page)).reward, c.reward, c.name);
  }
  await finish(o);
});

test('replays keep the best stars and give 5 XP; skipping gives 1 star', async () => {
  const cases = [
    { name: 'a clean replay of a 2-star level', had: 2, act: 'Pass', xp: 5, kept: 3, shown: 3, title: 'Perfect!' },
    { name: 'a skipped replay of a 3-star level', had: 3, act: 'Skip and finish with 1 ★', xp: 5, kept: 3, shown: 1, title: 'Level cleared!' },
    { name: 'a skip on the first visit', had: 0, act: 'Skip and finish with 1 ★', xp: 15, kept: 1, shown: 1, title: 'Level cleared!' },
  ];
  const o = await start();
  const { page } = o;
  for (const c of cases) {
    await reset(o, { stars: c.had ? { c1: c.had } : {}, xp: 100, last: TODAY });
    await openFromMap(o, 1);
    await press(page, c.act);
    await page.clock.runFor(700);
    const card = await readCard(page);
    assert.equal(card.title, c.title, c.name);
    assert.deepEqual(card.earned, [0, 1, 2].map((k) => k < c.shown), c.name);
    assert.deepEqual(card.reward, [`+${c.xp} XP · +1 energy`], c.name + ': no second line');
    const saved = await stored(page);
    assert.equal(saved.stars.coding.c1, c.kept, c.name);
    assert.equal(saved.game.xp, 100 + c.xp, c.name);
  }
  await finish(o);
});

test('a boss won with one mistake: 2 stars, 40 XP, and the last card leads back to the map', async () => {
  const before = Object.fromEntries(CODING_IDS.map((id) => [id, 3]));
  const o = await start({ stars: before, xp: 300, last: TODAY, energy: 2 });
  const { page } = o;
  await openFromMap(o, 13);
  const bar = page.locator('#checkbar');
  await tap(page.getByRole('button', { name: /Left/ }));
  await tap(bar.getByRole('button', { name: 'Check' }));
  await tap(bar.getByRole('button', { name: 'Continue' }));
  await tap(page.getByRole('button', { name: /Right/ }));
  await tap(bar.getByRole('button', { name: 'Check' }));
  await tap(bar.getByRole('button', { name: 'Continue' }));
  await page.clock.runFor(700);
  const card = await readCard(page);
  assert.equal(card.title, 'Great job!');
  assert.deepEqual(card.earned, [true, true, false]);
  assert.deepEqual(card.reward, ['+40 XP · +1 energy', 'Replay with no mistakes for 3 stars.']);
  assert.equal(card.next, 'World complete! 🏆');
  const saved = await stored(page);
  assert.equal(saved.stars.coding.cboss, 2);
  assert.equal(saved.game.xp, 340);
  assert.equal(saved.game.energy, 2, 'one cell spent on the mistake, one given back');

  await tap(page.locator('#resNext'));
  assert.equal(await page.locator('#levelView').isVisible(), false);
  assert.equal(await page.locator('#resultModal').isVisible(), false);
  assert.equal(await o.q('cur'), null);
  await finish(o);
});

test('leaving within 700 ms shows no card, over the map or over the next level, and keeps the rewards', async () => {
  const ways = [
    { name: 'the ✕ button', leave: (page) => tap(page.locator('#lvClose')) },
    { name: 'Escape, then level 2 at once', leave: async (page) => {
      await page.keyboard.press('Escape');
      await tap(node(page, 2));
    } },
    { name: 'Escape, then the same level again', leave: async (page) => {
      await page.keyboard.press('Escape');
      await tap(node(page, 1));
    } },
  ];
  const o = await start();
  const { page } = o;
  for (const way of ways) {
    await reset(o, { energy: 3 });
    await openFromMap(o, 1);
    await press(page, 'Pass');
    await page.clock.runFor(400);
    await way.leave(page);
    await page.clock.runFor(2000);
    assert.equal((await readCard(page)).shown, false, way.name);
    const saved = await stored(page);
    assert.equal(saved.stars.coding.c1, 3, way.name);
    assert.equal(saved.game.xp, 25, way.name);
    assert.equal(saved.game.energy, 4, way.name);
  }
  await finish(o);
});

test('Escape and "Back to map" leave the level, from the result card and from a text field', async () => {
  const o = await start();
  const { page } = o;
  const inLevel = () => page.evaluate(() => document.body.classList.contains('in-level'));

  await openFromMap(o, 1);
  await page.getByRole('textbox', { name: 'Scratch pad' }).fill('typing');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#levelView').isVisible(), false, 'closed while typing');
  assert.equal(await inLevel(), false);

  await openFromMap(o, 1);
  await press(page, 'Pass');
  await page.clock.runFor(700);
  assert.equal((await readCard(page)).shown, true);
  await page.keyboard.press('Escape');
  assert.equal((await readCard(page)).shown, false);
  assert.equal(await page.locator('#levelView').isVisible(), false);
  assert.equal(await inLevel(), false);
  assert.equal(await o.q('cur'), null);
  assert.equal(await node(page, 2).isVisible(), true, 'the map is back');

  await openFromMap(o, 1);
  await press(page, 'Pass');
  await page.clock.runFor(700);
  await tap(page.locator('#resultModal').getByRole('button', { name: 'Back to map' }));
  assert.equal((await readCard(page)).shown, false);
  assert.equal(await page.locator('#levelView').isVisible(), false);
  assert.equal(await o.q('cur'), null);
  await finish(o);
});

test('the next level starts fresh and stops what the previous level left running', async () => {
  const o = await start();
  const { page } = o;
  await openFromMap(o, 1);
  await page.clock.runFor(1000);
  assert.ok(await page.evaluate(() => window.__ticks) >= 9, 'the lab loop runs while open');
  await press(page, 'Fail');
  await press(page, 'Pass');
  await page.clock.runFor(700);
  await tap(page.locator('#resNext'));

  const ticks = await page.evaluate(() => window.__ticks);
  await page.clock.runFor(1000);
  assert.equal(await page.evaluate(() => window.__ticks), ticks, 'the loop stopped despite a clean-up that threw');
  assert.equal((await readCard(page)).shown, false);
  assert.deepEqual(await o.q('({ i: cur.i, id: cur.lv.id, mistakes: cur.mistakes, done: cur.done, prog: cur.prog })'),
    { i: 1, id: 'cq1', mistakes: 0, done: false, prog: 0 });
  assert.equal(await page.locator('#lvProg').evaluate((el) => el.style.width), '0%');
  assert.match(await page.locator('#lvBody .kicker').first().textContent(), /1 of \d+$/);

  const ran = await o.q(`(() => {
    const ran = [];
    onCleanup(() => ran.push('a'));
    onCleanup(() => { throw new Error('x'); });
    onCleanup(() => ran.push('c'));
    runCleanup();
    runCleanup();
    return ran;
  })()`);
  assert.deepEqual(ran, ['a', 'c'], 'each clean-up runs once, in order, past one that throws');
  await finish(o);
});

test('the level overlay and the result card have no accessibility violations', async () => {
  // Real timers here: axe schedules its own work and would wait on a paused clock.
  const o = await openPage(browser, { storage: storage({ xp: 90, last: LONG_AGO }) });
  const { page } = o;
  await o.q(TEST_LAB);
  await injectAxe(page);
  const violations = (sel) => page.evaluate(async (sel) => {
    const found = await window.axe.run(sel);
    return found.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
  }, sel);

  await openFromMap(o, 1);
  assert.deepEqual(await violations('#levelView'), []);
  await press(page, 'Fail');
  await press(page, 'Pass');
  await page.waitForFunction(() => !document.getElementById('resultModal').hidden, null, { polling: 100 });
  assert.deepEqual(await violations('#resultModal'), []);
  await finish(o);
});

test('keyboard: leaving a level by any way out puts the focus back on its button', async () => {
  const ways = [
    { name: 'the ✕ button', leave: (page) => tap(page.locator('#lvClose')) },
    { name: 'Escape', leave: (page) => page.keyboard.press('Escape') },
    { name: '"Back to map" on the card', leave: async (page) => {
      await press(page, 'Pass');
      await page.clock.runFor(700);
      await page.keyboard.press('Tab'); // from "Next level" to "Back to map"
      await page.keyboard.press('Enter');
    } },
  ];
  const o = await start({ stars: { c1: 3, cq1: 2, c2: 1 } });
  const { page } = o;
  const focused = () => page.evaluate(() => document.activeElement.getAttribute('aria-label'));
  for (const [n, way] of ways.entries()) {
    // Back on the level's button, Enter opens it again.
    if (n === 0) await openFromMap(o, 1);
    else await page.keyboard.press('Enter');
    assert.equal(await page.locator('#levelView').isVisible(), true, `opened before ${way.name}`);
    await way.leave(page);
    assert.equal(await page.locator('#levelView').isVisible(), false, way.name);
    assert.match(await focused() ?? 'nothing', /^Level 1: /, way.name);
    const box = await page.evaluate(() => {
      const r = document.activeElement.getBoundingClientRect();
      const bar = document.querySelector('.tabbar').getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, barTop: bar.top };
    });
    assert.ok(box.top > 98 && box.bottom < box.barTop, `the focused button is in sight at ${JSON.stringify(box)}`);
  }
  await finish(o);
});

test('keyboard: the first Tab stops on the map reach the current level before any outside link', async () => {
  const o = await start({ stars: { c1: 3, cq1: 2, c2: 1 } });
  const { page } = o;
  await page.evaluate(() => document.activeElement?.blur());
  const stops = [];
  for (let n = 0; n < 30; n++) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => {
      const el = document.activeElement;
      return { tag: el.tagName, label: el.getAttribute('aria-label') || el.textContent.trim(),
        current: el.getAttribute('aria-current') === 'step' };
    });
    stops.push(at);
    if (at.current) break;
  }
  assert.match(stops.at(-1).label, /^Level 4: /, 'the current level is reached');
  assert.deepEqual(stops.filter((s) => s.tag === 'A'), [], 'no outside link before it');
  await finish(o);
});
