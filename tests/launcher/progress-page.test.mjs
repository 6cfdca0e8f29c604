// The real page served by the real launcher keeps its records in the launcher's copy on
// disk too: a browser with nothing stored (cleared data, another browser) gets every star
// back, and a browser that has records seeds an empty copy.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { fakeOpener, request, startLauncher, tempDir, waitListening, waitPortFree } from './launcher.mjs';
import { launchBrowser } from '../page/harness.mjs';

const APP = 'http://127.0.0.1:47813/';
const OWN = { Origin: 'http://127.0.0.1:47813', 'Sec-Fetch-Site': 'same-origin' };
const STARS = { coding: { c1: 3, cq1: 2, c2: 1 }, animation: { a1: 2 }, robotics: {} };
const DRAFT = 'let name = "Ada";\nprint("Hi " + name);';
const opener = fakeOpener();
const homes = [];
let launcher;
let browser;

async function restart() {
  if (launcher) {
    launcher.stop();
    await launcher.exited;
  }
  await waitPortFree();
  const home = tempDir('data');
  homes.push(home);
  launcher = startLauncher({ path: opener.dir, env: { XDG_DATA_HOME: home } });
  await waitListening(launcher);
}

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  launcher?.stop();
  opener.remove();
  for (const home of homes) rmSync(home, { recursive: true, force: true });
});

async function diskCopy() {
  const res = await request('/progress', { headers: OWN });
  assert.equal(res.status, 200);
  return { rev: Number(/^"(\d+)"$/.exec(res.headers.etag)[1]), doc: JSON.parse(res.body.toString()) };
}

// A fresh browser profile on the app, with `storage` in its local storage before load.
async function openApp(storage = null) {
  const context = await browser.newContext({ reducedMotion: 'reduce', viewport: { width: 1100, height: 860 } });
  if (storage) {
    await context.addInitScript((items) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
    }, storage);
  }
  const page = await context.newPage();
  await page.goto(APP);
  return { context, page };
}

const storedStars = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quillora:stars') || 'null'));

async function waitFor(check, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await check();
    if (got) return got;
    assert.ok(Date.now() < end, `timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test('records in the browser seed an empty disk copy, and a browser with nothing stored gets every star back', async () => {
  await restart();
  assert.equal((await diskCopy()).doc, null);
  const seeded = await openApp({
    'quillora:stars': JSON.stringify(STARS),
    'quillora:game': JSON.stringify({ xp: 140, streak: 0, last: null, energy: 5, eTs: Date.now() }),
    'quillora:draft:c2': JSON.stringify(DRAFT),
  });
  const copy = await waitFor(async () => {
    const got = await diskCopy();
    return got.doc !== null && got;
  }, 'the page to seed the disk copy');
  assert.deepEqual(copy.doc.records['quillora:stars'], STARS);
  assert.equal(copy.doc.records['quillora:game'].xp, 140);
  assert.equal(copy.doc.records['quillora:draft:c2'], DRAFT);

  // Browsing data cleared: the same window reloads with nothing stored.
  await seeded.page.evaluate(() => localStorage.clear());
  await seeded.page.reload();
  await waitFor(async () => (await storedStars(seeded.page))?.coding?.c1 === 3, 'stars back after clearing');
  assert.deepEqual(await storedStars(seeded.page), STARS);
  await seeded.context.close();

  // Another browser profile altogether: stars, XP and the draft come back, and are shown.
  const other = await openApp();
  await waitFor(async () => (await storedStars(other.page))?.animation?.a1 === 2, 'stars in another browser');
  assert.deepEqual(await storedStars(other.page), STARS);
  await waitFor(async () => (await other.page.locator('#gXp').innerText()).trim() === '140', 'the XP shown');
  const draft = await other.page.evaluate(() => JSON.parse(localStorage.getItem('quillora:draft:c2')));
  assert.equal(draft, DRAFT);
  await other.context.close();
});
