// Progress that survives: a damaged or hostile stored value, a full storage, a second
// window busy while the first saves, cleared browsing data. The launcher's copy of the
// records is the small stand-in of launcher-copy.mjs, routed at /progress.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { launchBrowser, openPage, finishPage } from './harness.mjs';
import { routeLauncherCopy } from './launcher-copy.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const NOON = new Date(2024, 2, 7, 12, 0, 0).getTime();
const MIN = 60000;
const SET_ASIDE = '⚠ Some saved progress could not be read, so it was put aside. Everything else is here.';
const REFUSED = '⚠ This browser would not save your progress, but Quillora\'s copy on this computer has it all.';
const NOT_SAVED = '⚠ Your progress is not being saved right now. Keep this window open: it saves again as soon as it can.';

// Every text the toast showed since load (a page's own record, made before its script runs).
function recordToasts() {
  window.__toasts = [];
  new MutationObserver(() => {
    const t = document.getElementById('toast');
    const text = t && t.textContent;
    if (text && window.__toasts[window.__toasts.length - 1] !== text) window.__toasts.push(text);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

function shown(page) {
  return page.evaluate(() => ({
    stats: document.getElementById('worldStats').textContent,
    xp: document.getElementById('gXp').textContent,
    lvl: document.getElementById('gLvl').textContent,
    refill: document.getElementById('gRefill').textContent,
    cells: document.querySelectorAll('#gEnergy i.on').length,
    nodes: document.querySelectorAll('#world .node').length,
    toasts: window.__toasts,
    warning: document.getElementById('saveWarn')?.textContent ?? null,
  }));
}

function stored(page, key) {
  return page.evaluate((k) => JSON.parse(localStorage.getItem(k)), key);
}

// Polled from here: a window's saves reach the other window and the copy in their own time.
async function until(check, what, ms = 15000) {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) assert.fail('waited in vain for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The page served with the launcher's copy: opened, routed, then loaded again.
async function withCopy(opts, doc = null) {
  const opened = await openPage(browser, { noThree: true, ...opts });
  const copy = await routeLauncherCopy(opened.context, { doc });
  await opened.page.reload();
  await opened.page.waitForFunction(() => typeof window.__q === 'function');
  await until(() => opened.q('saveState?.disk === "ok"'), 'the launcher\'s copy read');
  return { opened, copy };
}

const DEEP = '['.repeat(9000) + ']'.repeat(9000);

test('a stored value nested 9000 deep: boot draws the map, beats, tells once and keeps the text aside', async () => {
  const text = `{"coding":{"c1":3,"c2":${DEEP}}}`;
  const o = await openPage(browser, { noThree: true, init: recordToasts, storage: { 'quillora:stars': text } });
  const { page, q } = o;
  const seen = await shown(page);
  assert.deepEqual([seen.stats, seen.nodes > 10, seen.toasts], ['1/13 · ★3/39', true, [SET_ASIDE]]);
  await until(() => o.pings.length > 0, 'a heartbeat');
  assert.equal(await page.evaluate(() => localStorage.getItem('quillora:aside:quillora:stars')), text);
  // Saving works and writes only what is sound; the damaged text is not told again.
  await q('openLevel(2); completeLevel(2); closeLevel(); addXp(5)');
  assert.deepEqual((await stored(page, 'quillora:stars')).coding, { c1: 3, c2: 2 });
  assert.deepEqual((await shown(page)).toasts, [SET_ASIDE]);
  await finishPage(o);
});

// Values a damaged store, a clock moved back or a hand-edited file leave behind.
const HOSTILE = [
  { name: 'XP of 1e308', storage: { 'quillora:game': '{"xp":1e308,"streak":1,"last":"2024-3-7"}' },
    want: { xp: '0', lvl: '1' }, aside: 'quillora:game' },
  { name: 'a star of 99', storage: { 'quillora:stars': '{"coding":{"c1":99,"cq1":2}}' },
    want: { stats: '1/13 · ★2/39' }, aside: 'quillora:stars' },
  { name: 'an energy time a day ahead (the clock moved back)', storage: { 'quillora:game': JSON.stringify({ energy: 2, eTs: NOON + 24 * 60 * MIN }) },
    want: { refill: '10:00', cells: 2 }, aside: null },
  { name: 'XP as a list 9000 deep', storage: { 'quillora:game': `{"xp":${DEEP},"energy":3,"eTs":${NOON}}` },
    want: { xp: '0', cells: 3 }, aside: 'quillora:game' },
  { name: 'an unknown game field 9000 deep', storage: { 'quillora:game': `{"xp":40,"deco":${DEEP}}` },
    want: { xp: '40' }, aside: 'quillora:game' },
  { name: 'a draft too long to be typed', storage: { 'quillora:draft:c1': JSON.stringify('x'.repeat(30000)) },
    want: {}, aside: 'quillora:draft:c1', draft: true },
];

test('hostile stored values read within bounds, and each is kept aside', async (t) => {
  for (const c of HOSTILE) {
    await t.test(c.name, async () => {
      const o = await openPage(browser, { noThree: true, clock: NOON, init: recordToasts, storage: c.storage });
      const { page, q } = o;
      if (c.draft) assert.equal(await q('store.get("quillora:draft:c1", "starter")'), 'starter');
      const seen = await shown(page);
      for (const [k, v] of Object.entries(c.want)) assert.equal(seen[k], v, k);
      const key = c.aside && 'quillora:aside:' + c.aside;
      if (key) {
        assert.equal(await page.evaluate((k) => localStorage.getItem(k), key), Object.values(c.storage)[0]);
        assert.deepEqual((await shown(page)).toasts, [SET_ASIDE]);
      }
      // Whatever was read saves back as sound JSON.
      await q('loseEnergy(); addXp(10)');
      const game = await stored(page, 'quillora:game');
      assert.ok(Number.isInteger(game.xp) && game.xp <= 10000000 && game.eTs <= NOON, JSON.stringify(game));
      await finishPage(o);
    });
  }
});

// Fills local storage until it takes nothing more, as 5 MB of other keys would.
function fillStorage(page) {
  return page.evaluate(() => {
    let size = 1 << 20;
    for (let i = 0; size >= 1; i++) {
      try {
        localStorage.setItem('filler' + i, 'x'.repeat(size));
      } catch (e) {
        size >>= 1;
      }
    }
  });
}

test('full storage: the learner is told once, the launcher\'s copy holds the star, and with both refusing a warning stays', async () => {
  const { opened: o, copy } = await withCopy({ init: recordToasts });
  const { page, q } = o;
  await fillStorage(page);
  await q('openLevel(0); completeLevel(3); closeLevel()');
  await until(() => copy.records()?.['quillora:stars']?.coding?.c1 === 3, 'the star on disk');
  assert.equal(copy.records()['quillora:game'].xp, 25);
  let seen = await shown(page);
  assert.deepEqual([seen.stats, seen.xp, seen.warning], ['1/13 · ★3/39', '25', null]);
  assert.deepEqual(seen.toasts.filter((m) => m === REFUSED), [REFUSED], 'told once');
  assert.equal(await stored(page, 'quillora:stars'), null, 'the browser took nothing');

  copy.refuse = true;
  await q('openLevel(1); completeLevel(2); closeLevel()');
  await until(async () => (await shown(page)).warning === NOT_SAVED, 'the warning');
  await page.waitForTimeout(300);
  assert.equal((await shown(page)).warning, NOT_SAVED, 'it stays');
  copy.refuse = false;
  await q('loseEnergy()'); // the next save reaches the copy with everything held back
  await until(async () => (await shown(page)).warning === null, 'the warning gone');
  const disk = copy.records();
  assert.deepEqual(disk['quillora:stars'].coding, { c1: 3, cq1: 2 });
  assert.equal(disk['quillora:game'].xp, 45);
  assert.equal(disk['quillora:game'].energy, 4);
  await finishPage(o);
});

test('without the launcher, storage refusing a write shows the warning until a save is taken', async () => {
  const o = await openPage(browser, { noThree: true });
  const { page, q } = o;
  await fillStorage(page);
  await q('addXp(10)');
  assert.equal((await shown(page)).warning, NOT_SAVED);
  await page.evaluate(() => { for (let i = 0; i < 4; i++) localStorage.removeItem('filler' + i); });
  await q('addXp(10)');
  assert.equal((await shown(page)).warning, null);
  assert.equal((await stored(page, 'quillora:game')).xp, 20, 'both gains, once each');
  await finishPage(o);
});

// The second window is held busy 400 ms, then finishes a level within the same task,
// while the first finishes another. With the launcher's copy everything each earned is
// kept everywhere. Without it the busy window reads a stale local storage; the stars
// still come back whole (a window takes in the other's stale copy and writes back what
// it lacks).
for (const launcher of [true, false]) {
  test(`two windows, one busy while the other saves: ${launcher ? 'both stars and both XP are kept, in storage and on disk' : 'without the launcher, both stars are kept'}`, async () => {
    const { opened: first, copy } = launcher ? await withCopy({}) : { opened: await openPage(browser, { noThree: true }) };
    const page = await first.context.newPage();
    await page.goto(first.page.url());
    await page.waitForFunction(() => typeof window.__q === 'function');
    const second = (src) => page.evaluate((s) => window.__q(s), src);
    await second('closeWelcome(false)');
    const busy = second(`(() => {
      const end = performance.now() + 400;
      while (performance.now() < end) { /* busy */ }
      openLevel(1); completeLevel(2); closeLevel();
    })()`);
    await new Promise((r) => setTimeout(r, 100));
    await first.q('openLevel(0); completeLevel(3); closeLevel()');
    await busy;
    const want = { c1: 3, cq1: 2 };
    let seen = null; // what the last look found, for a failure to show
    const settled = async () => {
      const local = await stored(page, 'quillora:stars');
      if (!launcher) return isDeepStrictEqual((seen = local).coding, want);
      const disk = copy.records();
      const game = await stored(page, 'quillora:game');
      seen = { disk: [disk['quillora:stars'].coding, disk['quillora:game'].xp], local: [local.coding, game.xp] };
      return isDeepStrictEqual(disk['quillora:stars'].coding, want) && disk['quillora:game'].xp === 45
        && isDeepStrictEqual(local.coding, want) && game.xp === 45;
    };
    await until(settled, 'both levels everywhere').catch((err) => {
      err.message += ` (last seen: ${JSON.stringify(seen)})`;
      throw err;
    });
    for (const p of [first.page, page]) {
      await until(async () => (await shown(p)).stats === '2/13 · ★5/39', 'both windows showing both levels');
      if (launcher) await until(async () => (await shown(p)).xp === '45', 'both windows showing 45 XP');
    }
    await finishPage(first);
  });
}

test('cleared browsing data: progress comes back from the launcher\'s copy, every star and draft', async () => {
  const stars = { coding: { c1: 3, cq1: 2, c2: 1 }, animation: { a1: 2 }, robotics: { r1: 3 } };
  const doc = { v: 1, records: {
    'quillora:stars': stars,
    'quillora:game': { xp: 140, streak: 2, last: dayKeyOf(NOON), energy: 5, eTs: NOON },
    'quillora:draft:c1': 'print("kept");',
  } };
  const { opened: o } = await withCopy({ welcome: true }, doc);
  const { page } = o;
  await until(async () => (await shown(page)).stats === '3/13 · ★6/39', 'the restored map');
  assert.equal((await shown(page)).xp, '140');
  assert.equal(await page.locator('#welcome').count(), 0, 'no first welcome for a learner who has progress');
  assert.deepEqual(await stored(page, 'quillora:stars'), stars);
  assert.equal(await stored(page, 'quillora:draft:c1'), 'print("kept");');
  await finishPage(o);
});

function dayKeyOf(t) {
  const d = new Date(t);
  return d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate();
}

const SEED_CASES = [
  {
    name: 'no copy yet: it is seeded from local storage',
    local: { coding: { c1: 3 }, animation: { a1: 2 } }, localXp: 60, disk: null,
    stars: { coding: { c1: 3 }, animation: { a1: 2 }, robotics: {} }, xp: 60,
  },
  {
    name: 'both hold progress: the best of each, everywhere',
    local: { coding: { c1: 3 }, animation: { a1: 2 } }, localXp: 60,
    disk: { coding: { c1: 1, cq1: 2 }, robotics: { r1: 3 } }, diskXp: 80,
    stars: { coding: { c1: 3, cq1: 2 }, animation: { a1: 2 }, robotics: { r1: 3 } }, xp: 80,
  },
];

test('at boot local storage and the launcher\'s copy meet', async (t) => {
  for (const c of SEED_CASES) {
    await t.test(c.name, async () => {
      const game = (xp) => ({ xp, streak: 1, last: '2024-3-6', energy: 5, eTs: 0 });
      const storage = { 'quillora:stars': JSON.stringify(c.local), 'quillora:game': JSON.stringify(game(c.localXp)) };
      const doc = c.disk && { v: 1, records: { 'quillora:stars': c.disk, 'quillora:game': game(c.diskXp) } };
      const { opened: o, copy } = await withCopy({ storage }, doc);
      const settled = async () => isDeepStrictEqual(copy.records()?.['quillora:stars'], c.stars)
        && isDeepStrictEqual({ coding: {}, animation: {}, robotics: {}, ...await stored(o.page, 'quillora:stars') }, c.stars)
        && copy.records()['quillora:game'].xp === c.xp && (await stored(o.page, 'quillora:game')).xp === c.xp;
      await until(settled, 'the same records in both stores');
      assert.equal((await shown(o.page)).xp, String(c.xp));
      await finishPage(o);
    });
  }
});

test('a boot that fails part-way still beats and says so instead of showing an empty map', async () => {
  const breakBanner = () => {
    const append = Element.prototype.append;
    Element.prototype.append = function (...items) {
      if (this.classList && this.classList.contains('banner')) throw new Error('the banner is broken');
      return append.apply(this, items);
    };
  };
  const o = await openPage(browser, { noThree: true, init: breakBanner });
  await until(() => o.pings.length > 0, 'a heartbeat');
  assert.equal(await o.page.locator('#world [role="alert"]').textContent(),
    'Quillora could not start properly. Your saved progress is untouched: close this window and start Quillora again.');
  await finishPage(o);
});
