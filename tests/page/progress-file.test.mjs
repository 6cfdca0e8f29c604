// Keeping progress safe in a file: saved from the world banner's menu, loaded back in a
// browser that has none, bad or foreign files refused with the reason and nothing
// changed, and a question before older progress replaces newer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage as finish, tap } from './harness.mjs';

const NOW = new Date(2024, 2, 7, 10, 0, 0).getTime();
const STARS = { coding: { c1: 3, cq1: 2, c2: 1 }, animation: { a1: 2 }, robotics: {} };
const GAME = { xp: 120, streak: 3, last: '2024-3-7', energy: 4, eTs: NOW - 60000 };
const SEEDED = {
  'quillora:stars': JSON.stringify(STARS),
  'quillora:game': JSON.stringify(GAME),
  'quillora:draft:c1': JSON.stringify('print("mine");'),
};

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const start = (storage) => openPage(browser, { clock: NOW, noThree: true, storage });

// Opens the menu and presses one of its items.
async function pressItem(page, name) {
  await tap(page.getByRole('button', { name: 'Save or load progress' }));
  const item = page.getByRole('button', { name, exact: true });
  await item.waitFor({ state: 'visible' }); // a busy machine draws the open menu late
  await tap(item);
}

async function saveFile(page) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    pressItem(page, 'Save progress to a file'),
  ]);
  const chunks = [];
  for await (const c of await download.createReadStream()) chunks.push(c);
  return { name: download.suggestedFilename(), text: Buffer.concat(chunks).toString('utf8') };
}

async function loadFile(page, text, name = 'progress.json') {
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    pressItem(page, 'Load progress from a file'),
  ]);
  await chooser.setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
}

// Everything the records decide, as the learner and the storage hold it.
function seen(page) {
  return page.evaluate(() => ({
    stats: document.getElementById('worldStats').textContent,
    xp: document.getElementById('gXp').textContent,
    stars: localStorage.getItem('quillora:stars'),
    game: localStorage.getItem('quillora:game'),
    draft: localStorage.getItem('quillora:draft:c1'),
  }));
}

async function toastSays(page) {
  await page.waitForFunction(() => document.getElementById('toast').classList.contains('show'), null, { polling: 50 });
  return page.locator('#toast').textContent();
}

test('saved progress loads back into a browser that has none: stars, XP, streak and drafts', async () => {
  const home = await start(SEEDED);
  const file = await saveFile(home.page);
  assert.equal(file.name, 'quillora-progress-2024-3-7.json');
  const data = JSON.parse(file.text);
  assert.equal(data.app, 'quillora-progress');
  assert.equal(data.version, 1);
  assert.deepEqual(data.stars, STARS);
  assert.deepEqual(data.game, GAME);
  assert.deepEqual(data.drafts, { c1: 'print("mine");' });
  assert.match(await toastSays(home.page), /quillora-progress-2024-3-7\.json/);
  await finish(home);

  const away = await start();
  assert.equal((await seen(away.page)).stats, '0/13 · ★0/39');
  await loadFile(away.page, file.text, file.name);
  assert.equal(await toastSays(away.page), '📂 Progress loaded from quillora-progress-2024-3-7.json.');
  const after = await seen(away.page);
  assert.deepEqual([after.stats, after.xp], ['3/13 · ★6/39', '120']);
  assert.deepEqual(JSON.parse(after.stars), STARS);
  assert.deepEqual(JSON.parse(after.game), GAME);
  assert.equal(after.draft, JSON.stringify('print("mine");'));
  assert.equal(await away.page.locator('#gStreak').textContent(), '3');
  assert.equal(await away.page.getByRole('button', { name: /^Level 4:/ }).getAttribute('aria-current'), 'step');
  await finish(away);
});

const good = { app: 'quillora-progress', version: 1, stars: STARS, game: GAME, drafts: {} };
const BAD_FILES = [
  { name: 'not JSON', text: 'PK\u0003\u0004 zip bytes', why: 'That file is not Quillora progress.' },
  { name: 'another program\'s JSON', text: '{"version":1,"stars":{}}', why: 'That file is not Quillora progress.' },
  { name: 'a JSON list', text: '[1,2,3]', why: 'That file is not Quillora progress.' },
  { name: 'a newer format', file: { ...good, version: 2 }, why: 'That progress file comes from a newer Quillora.' },
  { name: 'no version', file: { ...good, version: undefined }, why: 'That progress file is damaged: its format is unknown.' },
  { name: 'stars out of range', file: { ...good, stars: { coding: { c1: 7 } } },
    why: 'That progress file is damaged: its coding stars are not 1 to 3.' },
  { name: 'a track that is not a record', file: { ...good, stars: { robotics: ['r1'] } },
    why: 'That progress file is damaged: its robotics stars are not a record.' },
  { name: 'XP as text', file: { ...good, game: { ...GAME, xp: 'lots' } },
    why: 'That progress file is damaged: its xp is not valid.' },
  { name: 'energy past full', file: { ...good, game: { ...GAME, energy: 9 } },
    why: 'That progress file is damaged: its energy is not valid.' },
  { name: 'no game record', file: { ...good, game: undefined }, why: 'That progress file is damaged: it has no game record.' },
  { name: 'a draft that is not text', file: { ...good, drafts: { c1: 42 } },
    why: 'That progress file is damaged: its drafts are not texts.' },
  // Found in the wild: an unknown field nested 8000 deep loaded, then broke every later save.
  { name: 'an unknown field nested 8000 deep', text: JSON.stringify({ ...good, extra: 0 }).replace('"extra":0', `"extra":${'['.repeat(8000)}${']'.repeat(8000)}`),
    why: 'That progress file is damaged: it is nested too deeply.' },
  { name: 'an unknown game field nested 12 deep', file: { ...good, game: { ...GAME, deco: JSON.parse('['.repeat(12) + ']'.repeat(12)) } },
    why: 'That progress file is damaged: its deco is not valid.' },
  { name: 'XP past any real total', text: JSON.stringify({ ...good, game: { ...GAME, xp: 0 } }).replace('"xp":0', '"xp":1e308'),
    why: 'That progress file is damaged: its xp is not valid.' },
  { name: 'stars for a level that does not exist', file: { ...good, stars: { coding: { c99: 3 } } },
    why: 'That progress file is damaged: its coding stars name levels that do not exist.' },
  { name: 'a world that does not exist', file: { ...good, stars: { ...STARS, music: {} } },
    why: 'That progress file is damaged: its stars name a world that does not exist.' },
];

test('a bad or foreign file changes nothing and the toast says why', async () => {
  const o = await start(SEEDED);
  const { page } = o;
  const before = await seen(page);
  for (const c of BAD_FILES) {
    await loadFile(page, c.text ?? JSON.stringify(c.file));
    assert.equal(await toastSays(page), `⚠ ${c.why} Nothing was changed.`, c.name);
    assert.deepEqual(await seen(page), before, c.name);
    await page.clock.runFor(2500); // the toast goes, so the next one is its own
  }
  await o.q('addXp(5)');
  assert.equal(JSON.parse((await seen(page)).game).xp, 125, 'saves keep working');
  await finish(o);
});

test('older progress from a file asks before it replaces newer progress here', async () => {
  const o = await start(SEEDED);
  const { page } = o;
  const older = JSON.stringify({ ...good, stars: { coding: { c1: 1 } }, game: { ...GAME, xp: 15 } });
  const asked = [];
  for (const answer of [false, true]) {
    page.once('dialog', (d) => {
      asked.push(d.message());
      return answer ? d.accept() : d.dismiss();
    });
    await loadFile(page, older);
    await toastSays(page);
    const now = await seen(page);
    assert.deepEqual([now.stats, now.xp], answer ? ['1/13 · ★1/39', '15'] : ['3/13 · ★6/39', '120']);
    await page.clock.runFor(2500);
  }
  assert.deepEqual(asked, Array(2).fill([
    'The file has less than the progress here. Loading it would lose:',
    '• Code City, level 1 (Your first program): ★3 → ★1',
    '• Code City, level 2 (Output Detective): ★2 → no stars',
    '• Code City, level 3 (Variables and math): ★1 → no stars',
    '• Polygon Peaks, level 1 (Scene, camera, mesh): ★2 → no stars',
    '• 105 XP (120 XP here, 15 XP in the file)',
    'Replace the progress here with the file\'s?'].join('\n')));
  await finish(o);
});

test('a file with as much XP but fewer stars names each level it would take stars from', async () => {
  const o = await start(SEEDED);
  const { page } = o;
  const fewer = JSON.stringify({ ...good, stars: { coding: { c1: 3, cq1: 1 } } });
  let asked = '';
  page.once('dialog', (d) => {
    asked = d.message();
    return d.dismiss();
  });
  await loadFile(page, fewer);
  assert.equal(await toastSays(page), 'Nothing was changed.');
  assert.equal(asked, ['The file has less than the progress here. Loading it would lose:',
    '• Code City, level 2 (Output Detective): ★2 → ★1',
    '• Code City, level 3 (Variables and math): ★1 → no stars',
    '• Polygon Peaks, level 1 (Scene, camera, mesh): ★2 → no stars',
    'Replace the progress here with the file\'s?'].join('\n'));
  assert.equal((await seen(page)).stats, '3/13 · ★6/39', 'nothing changed');
  // A file with as much of everything loads without a question.
  await page.clock.runFor(2500);
  await loadFile(page, JSON.stringify({ ...good, stars: { ...STARS, robotics: { r1: 1 } } }));
  assert.match(await toastSays(page), /^📂 Progress loaded/);
  await finish(o);
});

test('the menu is reached by Tab, opened by Enter, closed by Escape, and named for screen readers', async () => {
  const o = await start(SEEDED);
  const { page } = o;
  await page.evaluate(() => document.activeElement?.blur());
  const stops = [];
  for (let i = 0; i < 2; i++) {
    await page.keyboard.press('Tab');
    stops.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(stops, ['gGoalPill', 'gSound'], 'the heads-up bar\'s goal ring and sound switch first');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('role')), 'tab', 'then the world tabs, one stop');
  await page.keyboard.press('Tab');
  const toggle = page.getByRole('button', { name: 'Save or load progress' });
  assert.equal(await toggle.evaluate((el) => el === document.activeElement), true, 'the first Tab stop on the map');
  await page.keyboard.press('Enter');
  assert.equal(await toggle.getAttribute('aria-expanded'), 'true');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Save progress to a file');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Load progress from a file');
  await page.keyboard.press('Escape');
  assert.equal(await toggle.getAttribute('aria-expanded'), 'false');
  assert.equal(await page.locator('#progressMenu').isVisible(), false);
  assert.equal(await toggle.evaluate((el) => el === document.activeElement), true, 'focus back on the menu button');
  await finish(o);
});

test('a file the browser will not store is not reported loaded, and nothing here changes', async () => {
  const refuseGame = () => {
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (k === 'quillora:game' && window.__refuse) throw new DOMException('full', 'QuotaExceededError');
      return set.call(this, k, v);
    };
  };
  const o = await openPage(browser, { clock: NOW, noThree: true, storage: SEEDED, init: refuseGame });
  const { page } = o;
  const before = await seen(page);
  await page.evaluate(() => { window.__refuse = true; });
  const richer = { ...good, stars: { ...STARS, robotics: { r1: 3 } }, game: { ...GAME, xp: 300 } };
  await loadFile(page, JSON.stringify(richer));
  assert.equal(await toastSays(page), '⚠ This browser would not save that progress, so it was not loaded. Nothing was changed.');
  assert.deepEqual(await seen(page), before);
  await finish(o);
});
