// Saved progress and the game economy as a learner meets them: what loads from local
// storage (also damaged or unusable storage), the energy meter and its refill clock,
// XP with the player level, the day streak, the heads-up bar and the toast.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, withPage as pageWith, assertClean } from './harness.mjs';

let browser;
let shared;
before(async () => { browser = await launchBrowser(); });
after(async () => {
  if (shared) {
    assertClean(shared);
    await shared.context.close();
  }
  await browser.close();
});

const MIN = 60000;
// Noon on 7 March 2024, local time, so that days and day keys are known.
const NOON = new Date(2024, 2, 7, 12, 0, 0).getTime();
const EMPTY_PROGRESS = { coding: {}, animation: {}, robotics: {} };

// three.js plays no part in these tests; leaving it out keeps page loads short.
function withPage(opts, fn) {
  return pageWith(browser, { noThree: true, ...opts }, fn);
}

// The heads-up bar as the learner reads it.
function hud(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const cells = (id) => [...document.getElementById(id).querySelectorAll('i')].map((i) => i.className);
    return {
      streak: text('gStreak'), xp: text('gXp'), lvl: text('gLvl'), refill: text('gRefill'),
      cells: cells('gEnergy'), lvEnergy: cells('lvEnergy'),
    };
  });
}

function cellsOn(n) {
  return Array.from({ length: 5 }, (_, i) => (i < n ? 'on' : ''));
}

// One page at noon shared by the cases that set the records themselves and never move
// the clock: page loads are the slow part of this file.
async function noonPage() {
  shared ??= await openPage(browser, { noThree: true, clock: NOON });
  return shared;
}

// Every saved-state entry in local storage, parsed.
function saved(page) {
  return page.evaluate(() => {
    const out = {};
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith('quillora:')) out[k] = JSON.parse(localStorage.getItem(k));
    }
    return out;
  });
}

function gameText(record) {
  return { 'quillora:game': JSON.stringify(record) };
}

// Runs the start-up loading again over the given storage, as a fresh page load would.
async function loadFrom({ page, q }, storage) {
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
  }, storage);
  return q('({ progress: loadProgress(), game: loadGame() })');
}

describe('loading saved progress', () => {
  test('empty storage: a fresh learner, and nothing is written until something changes', async () => {
    await withPage({ clock: NOON }, async ({ page, q }) => {
      assert.deepEqual(await hud(page), {
        streak: '0', xp: '0', lvl: '1', refill: '', cells: cellsOn(5), lvEnergy: cellsOn(5),
      });
      assert.deepEqual(await q('progress'), EMPTY_PROGRESS);
      assert.deepEqual(await q('[game.xp, game.streak, game.last, game.energy, game.eTs]'),
        [0, 0, null, 5, NOON]);
      await page.clock.runFor(5000);
      assert.deepEqual(await saved(page), {}, 'loading and the bar clock save nothing');
      await q('addXp(10)');
      const after = await saved(page);
      assert.deepEqual(after['quillora:stars'], EMPTY_PROGRESS);
      assert.equal(after['quillora:game'].xp, 10);
    });
  });

  const STARS_CASES = [
    {
      name: 'only the legacy record: each finished level counts three stars',
      storage: { 'quillora:progress': '{"coding":["c1","cq1"]}' },
      progress: { coding: { c1: 3, cq1: 3 }, animation: {}, robotics: {} },
    },
    {
      name: 'a stars record wins over the legacy one',
      storage: { 'quillora:stars': '{"coding":{"c2":1}}', 'quillora:progress': '{"coding":["c1"]}' },
      progress: { coding: { c2: 1 }, animation: {}, robotics: {} },
    },
    {
      name: 'a stars record that is not JSON falls back to the legacy one',
      storage: { 'quillora:stars': '{"coding":{"c2":', 'quillora:progress': '{"robotics":["r1"]}' },
      progress: { coding: {}, animation: {}, robotics: { r1: 3 } },
    },
    {
      name: 'a legacy record that is not JSON, or whose lists are not lists, adds nothing',
      storage: { 'quillora:progress': '{"coding":"c1","animation":7,"robotics":["r1",5,null]}' },
      progress: { coding: {}, animation: {}, robotics: { r1: 3 } },
    },
    {
      name: 'track entries that are not plain objects start empty; stars for unknown levels are dropped',
      storage: { 'quillora:stars': '{"coding":["c1"],"animation":"a1","robotics":{"r1":2,"zz9":3}}' },
      progress: { coding: {}, animation: {}, robotics: { r1: 2 } },
    },
    {
      name: 'a null track entry',
      storage: { 'quillora:stars': '{"coding":null,"animation":{"a1":3}}' },
      progress: { coding: {}, animation: { a1: 3 }, robotics: {} },
    },
  ];
  test('stars and legacy records', async (t) => {
    const opened = await noonPage();
    for (const c of STARS_CASES) {
      await t.test(c.name, async () => {
        assert.deepEqual((await loadFrom(opened, c.storage)).progress, c.progress);
      });
    }
  });

  test('after the first save the legacy record no longer matters', async () => {
    await withPage({ clock: NOON, storage: { 'quillora:progress': '{"coding":["c1"]}' } },
      async ({ page, q }) => {
        assert.deepEqual(await saved(page), { 'quillora:progress': { coding: ['c1'] } });
        await q('progress.coding.c2 = 2; saveAll()');
        assert.deepEqual(await saved(page), {
          'quillora:progress': { coding: ['c1'] },
          'quillora:stars': { coding: { c1: 3, c2: 2 }, animation: {}, robotics: {} },
          'quillora:game': { xp: 0, streak: 0, last: null, energy: 5, eTs: NOON },
        }, 'the first save writes both records and leaves the legacy one alone');
        await page.reload();
        assert.deepEqual(await q('progress.coding'), { c1: 3, c2: 2 });
        await page.evaluate(() => localStorage.setItem('quillora:progress', '{"coding":["c5"]}'));
        await page.reload();
        assert.deepEqual(await q('progress.coding'), { c1: 3, c2: 2 });
      });
  });

  // A damaged but valid JSON game record: a known field of the wrong type or out of
  // range reads as missing; everything else stands.
  const GAME_CASES = [
    { name: 'xp as text', stored: { xp: '95' }, expect: { xp: 0 } },
    { name: 'negative xp', stored: { xp: -20 }, expect: { xp: 0 } },
    { name: 'fractional xp', stored: { xp: 12.5, streak: 2, last: '2024-3-7' }, expect: { xp: 0, streak: 2, last: '2024-3-7' } },
    { name: 'streak as text', stored: { streak: '4', last: '2024-3-6' }, expect: { streak: 0, last: '2024-3-6' } },
    { name: 'negative streak', stored: { streak: -1, xp: 40 }, expect: { streak: 0, xp: 40 } },
    { name: 'last not a day key', stored: { last: 'yesterday', streak: 3 }, expect: { last: null, streak: 3 } },
    { name: 'last with leading zeros', stored: { last: '2024-03-07' }, expect: { last: null } },
    { name: 'last on a day that does not exist', stored: { last: '2024-2-30' }, expect: { last: null } },
    { name: 'last as a number', stored: { last: 20240307 }, expect: { last: null } },
    { name: 'energy as text: a full meter', stored: { energy: '2', eTs: NOON - 25 * MIN }, expect: { energy: 5, eTs: NOON } },
    { name: 'energy null: a full meter', stored: { energy: null }, expect: { energy: 5, eTs: NOON } },
    { name: 'energy below empty: a full meter', stored: { energy: -3, eTs: NOON - MIN }, expect: { energy: 5, eTs: NOON } },
    { name: 'energy in part cells: a full meter', stored: { energy: 2.5, eTs: NOON - MIN }, expect: { energy: 5, eTs: NOON } },
    { name: 'eTs as text: the clock starts at load', stored: { energy: 2, eTs: 'soon' }, expect: { energy: 2, eTs: NOON } },
    { name: 'eTs missing', stored: { energy: 1 }, expect: { energy: 1, eTs: NOON } },
    { name: 'a record that is a list', stored: [1, 2], expect: { xp: 0, energy: 5 } },
    { name: 'a sound record loads as stored', stored: { xp: 250, streak: 6, last: '2024-3-6', energy: 3, eTs: NOON - 4 * MIN },
      expect: { xp: 250, streak: 6, last: '2024-3-6', energy: 3, eTs: NOON - 4 * MIN } },
  ];
  test('game record: damaged known fields read as missing', async (t) => {
    const opened = await noonPage();
    for (const c of GAME_CASES) {
      await t.test(c.name, async () => {
        const { game } = await loadFrom(opened, gameText(c.stored));
        const seen = Object.fromEntries(Object.keys(c.expect).map((k) => [k, game[k]]));
        assert.deepEqual(seen, c.expect);
      });
    }
  });

  test('damaged fields do not spread: XP grows as a number and the refill clock runs', async () => {
    const storage = gameText({ xp: '95', energy: 2, eTs: 'x' });
    await withPage({ clock: NOON, storage }, async ({ page, q }) => {
      await q('addXp(20)');
      assert.deepEqual(await hud(page).then((s) => [s.xp, s.lvl, s.cells]), ['20', '1', cellsOn(2)]);
      await page.clock.runFor(10 * MIN);
      assert.deepEqual((await hud(page)).cells, cellsOn(3), 'a cell came back after ten minutes');
      assert.equal(await q('hasEnergy()'), true);
    });
  });

  test('unknown fields of the game record are kept and saved back', async () => {
    const storage = { 'quillora:game': '{"xp":40,"badge":"gold","__proto__":{"energy":0},"eTs":"bad"}' };
    await withPage({ clock: NOON, storage }, async ({ page, q }) => {
      assert.equal(await q('Object.getPrototypeOf(game) === Object.prototype'), true);
      assert.equal(await q('game.energy'), 5, 'a stored "__proto__" does not lend fields to the record');
      await q('addXp(5)');
      const text = await page.evaluate(() => localStorage.getItem('quillora:game'));
      const back = JSON.parse(text);
      assert.equal(back.badge, 'gold');
      assert.equal(back.xp, 45);
      assert.ok(text.includes('"__proto__":{"energy":0}'), text);
      assert.equal(back.eTs, NOON, 'a damaged known field is replaced, not saved back');
    });
  });
});

describe('unusable storage', () => {
  const SEED = {
    'quillora:game': JSON.stringify({ xp: 130, streak: 2, last: '2024-3-7', energy: 5 }),
    'quillora:stars': '{"coding":{"c1":2}}',
  };
  const FAILURES = [
    {
      name: 'full: every write is refused',
      init: () => {
        Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };
      },
      loads: true,
    },
    {
      name: 'broken: every call throws',
      init: () => {
        for (const m of ['getItem', 'setItem', 'removeItem', 'key', 'clear']) {
          Storage.prototype[m] = function () { throw new Error('storage broken'); };
        }
      },
      loads: false,
    },
    {
      name: 'disabled: even reaching local storage throws',
      init: () => {
        Object.defineProperty(window, 'localStorage', {
          get() { throw new DOMException('denied', 'SecurityError'); },
        });
      },
      loads: false,
    },
  ];
  for (const f of FAILURES) {
    test(`storage ${f.name}: the app runs on from memory`, async () => {
      await withPage({ clock: NOON, storage: SEED, init: f.init }, async ({ page, q }) => {
        const start = await hud(page);
        assert.deepEqual([start.xp, start.lvl, start.streak],
          f.loads ? ['130', '2', '2'] : ['0', '1', '0']);
        assert.equal(await q('store.get("quillora:draft:c1", "starter")'), 'starter');
        await q('loseEnergy(); addXp(80); progress.coding.c3 = 3; saveAll(); toast("still here")');
        const now = await hud(page);
        assert.deepEqual([now.xp, now.cells], [f.loads ? '210' : '80', cellsOn(4)]);
        assert.equal(await page.textContent('#toast'), 'still here');
        assert.equal(await q('progress.coding.c3'), 3);
        await page.clock.runFor(10 * MIN);
        assert.deepEqual((await hud(page)).cells, cellsOn(5));
      });
    });
  }

  test('corrupt JSON under each key reads as absent', async () => {
    const storage = {
      'quillora:stars': '{"coding":', 'quillora:game': 'xp=40', 'quillora:progress': 'nope',
      'quillora:draft:c1': '"unterminated',
    };
    await withPage({ clock: NOON, storage }, async ({ page, q }) => {
      assert.deepEqual(await q('progress'), EMPTY_PROGRESS);
      assert.deepEqual(await hud(page), {
        streak: '0', xp: '0', lvl: '1', refill: '', cells: cellsOn(5), lvEnergy: cellsOn(5),
      });
      assert.equal(await q('store.get("quillora:draft:c1", "let x = 1;")'), 'let x = 1;');
      assert.equal(await q('store.get("quillora:draft:c9", "absent")'), 'absent');
    });
  });
});

describe('energy meter', () => {
  const SYNC_CASES = [
    { name: '2 cells, 25 minutes ago: 4 cells, 5 minutes towards the next',
      energy: 2, ago: 25 * MIN, cells: 4, eTs: NOON - 5 * MIN, refill: '5:00' },
    { name: '4 cells, 15 minutes ago: full, clock held at now',
      energy: 4, ago: 15 * MIN, cells: 5, eTs: NOON, refill: '' },
    { name: '0 cells, 9:59 ago: still empty, one second to go',
      energy: 0, ago: 9 * MIN + 59000, cells: 0, eTs: NOON - (9 * MIN + 59000), refill: '0:01' },
    { name: 'a clock that went backwards: the refill time is held at now, never later',
      energy: 3, ago: -30 * MIN, cells: 3, eTs: NOON, refill: '10:00' },
  ];
  test('the refill clock brings cells back by whole periods', async (t) => {
    const { page, q } = await noonPage();
    for (const c of SYNC_CASES) {
      await t.test(c.name, async () => {
        await q(`game.energy = ${c.energy}; game.eTs = ${NOON - c.ago}; renderHud()`);
        const shown = await hud(page);
        assert.deepEqual([shown.cells, shown.lvEnergy, shown.refill],
          [cellsOn(c.cells), cellsOn(c.cells), c.refill]);
        assert.deepEqual(await q('[game.energy, game.eTs, hasEnergy()]'), [c.cells, c.eTs, c.cells > 0]);
      });
    }
  });

  test('a mistake from full starts a fresh countdown; the next one leaves it running', async () => {
    await withPage({ clock: NOON }, async ({ page, q }) => {
      await q('loseEnergy()');
      let shown = await hud(page);
      assert.deepEqual([shown.cells, shown.lvEnergy, shown.refill], [cellsOn(4), cellsOn(4), '10:00']);
      assert.equal((await saved(page))['quillora:game'].energy, 4, 'a mistake is saved at once');
      await page.clock.runFor(1000);
      assert.equal((await hud(page)).refill, '9:59', 'the bar ticks every second');
      await page.clock.runFor(59000);
      await q('loseEnergy()');
      shown = await hud(page);
      assert.deepEqual([shown.cells, shown.refill], [cellsOn(3), '9:00']);
      const stored = (await saved(page))['quillora:game'];
      assert.deepEqual([stored.energy, stored.eTs], [3, NOON]);
      // The refilled cell shows within a second of falling due, without a save.
      await page.clock.runFor(9 * MIN);
      shown = await hud(page);
      assert.deepEqual([shown.cells, shown.lvEnergy, shown.refill], [cellsOn(4), cellsOn(4), '10:00']);
      assert.equal((await saved(page))['quillora:game'].energy, 3);
    });
  });

  test('the meter never drops below empty, and an empty meter refuses checks', async () => {
    await withPage({ clock: NOON, storage: gameText({ energy: 1, eTs: NOON }) }, async ({ page, q }) => {
      await q('loseEnergy(); loseEnergy()');
      assert.deepEqual(await q('[game.energy, hasEnergy()]'), [0, false]);
      assert.equal((await hud(page)).refill, '10:00', 'the countdown kept running from the first loss');
      await page.clock.runFor(10 * MIN);
      assert.deepEqual(await q('[game.energy, hasEnergy(), refillText()]'), [1, true, '10:00']);
    });
  });

  test('gaining a cell: part-way keeps the time spent; filling the meter stops the countdown', async () => {
    await withPage({ clock: NOON, storage: gameText({ energy: 2, eTs: NOON - 4 * MIN }) }, async ({ page, q }) => {
      await q('gainEnergy()');
      let shown = await hud(page);
      assert.deepEqual([shown.cells, shown.refill], [cellsOn(3), '6:00']);
      await q('gainEnergy()');
      assert.equal((await hud(page)).refill, '6:00');
      await q('gainEnergy()');
      shown = await hud(page);
      assert.deepEqual([shown.cells, shown.refill], [cellsOn(5), '']);
      assert.deepEqual((await saved(page))['quillora:game'].eTs, NOON);
      await q('gainEnergy()');
      assert.equal(await q('game.energy'), 5, 'never more than five');
      await page.clock.runFor(3000);
      await q('loseEnergy()');
      assert.deepEqual([await q('game.energy'), (await hud(page)).refill], [4, '10:00']);
    });
  });
});

describe('XP, player level and day streak', () => {
  const XP_CASES = [
    { from: 95, add: 10, xp: '105', lvl: '2', levelUp: true },
    { from: 0, add: 99, xp: '99', lvl: '1', levelUp: false },
    { from: 199, add: 1, xp: '200', lvl: '3', levelUp: true },
    { from: 150, add: 5, xp: '155', lvl: '2', levelUp: false },
    { from: 90, add: 220, xp: '310', lvl: '4', levelUp: true },
  ];
  test('XP and the player level', async () => {
    const { page, q } = await noonPage();
    // Earlier cases wrote storage behind this page's back; each save builds on what is stored.
    await page.evaluate(() => localStorage.clear());
    for (const c of XP_CASES) {
      const got = await q(`game.xp = ${c.from}; addXp(${c.add})`);
      const shown = await hud(page);
      assert.deepEqual([got.levelUp, shown.xp, shown.lvl], [c.levelUp, c.xp, c.lvl], `${c.from} + ${c.add}`);
      assert.equal((await saved(page))['quillora:game'].xp, Number(c.xp));
    }
  });

  const STREAK_CASES = [
    { name: 'fed yesterday: it stands and grows', streak: 4, last: '2024-3-6', shows: '4', after: 5 },
    { name: 'fed three days ago: it shows 0 and restarts at 1', streak: 9, last: '2024-3-4', shows: '0', after: 1 },
    { name: 'never fed', streak: 0, last: null, shows: '0', after: 1 },
    { name: 'fed in the future (clock moved back): restarts at 1', streak: 3, last: '2024-3-9', shows: '0', after: 1 },
  ];
  test('streak: a second XP on the same day does not grow it', async (t) => {
    const { page, q } = await noonPage();
    for (const c of STREAK_CASES) {
      await t.test(c.name, async () => {
        await q(`game.streak = ${c.streak}; game.last = ${JSON.stringify(c.last)}; renderHud()`);
        assert.equal((await hud(page)).streak, c.shows);
        assert.equal((await q('addXp(15)')).streakUp, true);
        assert.equal((await hud(page)).streak, String(c.after));
        assert.equal((await q('addXp(15)')).streakUp, false);
        assert.equal((await hud(page)).streak, String(c.after));
        const stored = (await saved(page))['quillora:game'];
        assert.deepEqual([stored.streak, stored.last], [c.after, '2024-3-7']);
      });
    }
  });

  test('the streak across midnight and after missed days', async () => {
    const late = new Date(2024, 2, 7, 23, 59, 30).getTime();
    const storage = gameText({ streak: 2, last: '2024-3-7' });
    await withPage({ clock: late, storage }, async ({ page, q }) => {
      assert.equal((await hud(page)).streak, '2');
      await page.clock.runFor(MIN);
      assert.equal((await hud(page)).streak, '2', 'fed yesterday still counts today');
      assert.deepEqual(await q('addXp(5)'), { streakUp: true, levelUp: false });
      assert.equal((await hud(page)).streak, '3');
      assert.equal((await saved(page))['quillora:game'].last, '2024-3-8');
      await page.clock.fastForward(2 * 24 * 60 * MIN);
      await page.clock.runFor(1000);
      assert.equal((await hud(page)).streak, '0', 'a missed day shows as 0 within a second');
      assert.equal((await saved(page))['quillora:game'].streak, 3, 'but is not cleared in storage');
    });
  });

  test('day keys: local calendar dates without leading zeros', async () => {
    const { q } = await noonPage();
    assert.deepEqual(await q(`[
      dayKey(new Date(2024, 2, 7, 0, 0, 0)), dayKey(new Date(2024, 2, 7, 23, 59, 59)),
      dayKey(new Date(2024, 11, 31)), dayKey(new Date(2025, 0, 1)), dayKey(new Date(2024, 9, 10))]`),
    ['2024-3-7', '2024-3-7', '2024-12-31', '2025-1-1', '2024-10-10']);
  });
});

describe('toast', () => {
  test('shows for 2.4 s; a second message replaces the first and gets its own time', async () => {
    await withPage({ clock: NOON }, async ({ page, q }) => {
      const seen = () => page.evaluate(() => {
        const t = document.getElementById('toast');
        return [t.textContent, t.classList.contains('show')];
      });
      assert.deepEqual(await seen(), ['', false]);
      await q('toast("🔒 Finish level 1 first to unlock this one.")');
      assert.deepEqual(await seen(), ['🔒 Finish level 1 first to unlock this one.', true]);
      await page.clock.runFor(2000);
      await q('toast("<b>plain</b> text")');
      assert.deepEqual(await seen(), ['<b>plain</b> text', true]);
      assert.equal(await page.evaluate(() => document.querySelector('#toast b')), null, 'set as text');
      await page.clock.runFor(2300);
      assert.deepEqual(await seen(), ['<b>plain</b> text', true], 'the first hide was cancelled');
      await page.clock.runFor(200);
      assert.deepEqual(await seen(), ['<b>plain</b> text', false]);
    });
  });
});

describe('two windows', () => {
  // A second start opens a second window onto the same storage: each adopts what the
  // other saves, so levels finished alternately in both are all kept.
  test('levels finished alternately in two windows are all kept, and both show them', async () => {
    await withPage({ clock: NOON }, async (first) => {
      const page = await first.context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(first.page.url());
      const second = { page, q: (src) => page.evaluate((s) => window.__q(s), src) };
      const finish = (w, i, stars) => w.q(`openLevel(${i}); completeLevel(${stars}); closeLevel()`);
      // Polled from here: the paused clock holds the page's own timers and frames.
      const shows = async (w, stats, xp) => {
        const seen = () => w.page.evaluate(() => [document.getElementById('worldStats').textContent,
          document.getElementById('gXp').textContent]);
        const end = Date.now() + 10000;
        while (Date.now() < end && String(await seen()) !== String([stats, xp])) await new Promise((r) => setTimeout(r, 50));
        assert.deepEqual(await seen(), [stats, xp]);
      };

      await finish(first, 0, 3); // 25 XP
      await shows(second, '1/13 · ★3/39', '25');
      await finish(second, 1, 2); // 20 XP
      await shows(first, '2/13 · ★5/39', '45');
      await finish(first, 2, 1); // 15 XP
      await shows(second, '3/13 · ★6/39', '60');
      await finish(second, 3, 3); // 25 XP

      const want = { c1: 3, cq1: 2, c2: 1, cq2: 3 };
      await shows(first, '4/13 · ★9/39', '85');
      for (const w of [first, second]) {
        assert.deepEqual(await w.q('JSON.parse(JSON.stringify(progress.coding))'), want);
        assert.equal(await w.page.getByRole('button', { name: /^Level 5:/ }).getAttribute('aria-current'), 'step',
          'level 5 is current in both windows');
      }
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quillora:stars')));
      assert.deepEqual(stored.coding, want);
      assert.deepEqual(errors, []);
    });
  });
});
