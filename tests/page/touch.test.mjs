// Touch screens: every control a finger meets on the map and in a lab is at least 44 by
// 44 CSS px where the pointer is coarse, while a mouse screen keeps the compact look.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, APP, tap } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// Width and height of every element the selector finds, rounded to whole px.
const sizes = (page, sel) => page.locator(sel).evaluateAll((els) => els.map((el) => {
  const r = el.getBoundingClientRect();
  return [Math.round(r.width), Math.round(r.height)];
}));

async function measure(opts) {
  const o = await openPage(browser, { url: APP + '#robotics', ...opts });
  const { page } = o;
  const found = {};
  found.endcard = await sizes(page, '#world .endcard a');
  found.menuButton = await sizes(page, '#progressBtn');
  await page.locator('#progressBtn').click();
  found.menuItems = await sizes(page, '.pmenu button');
  await page.keyboard.press('Escape');
  await o.q(`openLevel(LEVELS.robotics.findIndex((lv) => lv.id === 'r5'))`);
  await page.locator('#lvBody .seg button').first().waitFor();
  found.choices = await sizes(page, '#lvBody .seg button');
  found.close = await sizes(page, '#lvClose');
  await finishPage(o);
  return found;
}

test('a touch screen: every control is at least 44 px each way', async () => {
  const found = await measure({ touch: true, viewport: { width: 390, height: 844 } });
  for (const [what, list] of Object.entries(found)) {
    assert.ok(list.length > 0, `${what} were measured`);
    for (const [w, hgt] of list) assert.ok(w >= 44 && hgt >= 44, `${what}: ${w} x ${hgt}`);
  }
});

test('a mouse screen keeps the compact controls', async () => {
  const found = await measure({});
  assert.deepEqual(found.menuButton, [[30, 28]]);
  assert.deepEqual(found.close, [[42, 42]]);
  assert.ok(found.choices.every(([, hgt]) => hgt === 38), `choices: ${found.choices}`);
  assert.ok(found.endcard.every(([, hgt]) => hgt < 44), `end card links: ${found.endcard}`);
});

// On a phone the code samples and the live sensor values fit the column: nothing to swipe.
test('code samples and the sensor view fit a 390 px screen', async () => {
  const o = await openPage(browser, { touch: true, viewport: { width: 390, height: 844 } });
  const { page } = o;
  const cases = [['robotics', 'r4'], ['animation', 'a1'], ['animation', 'a6']];
  for (const [t, id] of cases) {
    await o.q(`closeLevel(); setTrack('${t}'); openLevel(LEVELS.${t}.findIndex((lv) => lv.id === '${id}'))`);
    await page.locator('#lvBody pre.snippet').first().waitFor();
    await page.waitForTimeout(100);
    const wide = await page.locator('#lvBody pre.snippet').evaluateAll((els) => els.map((el) => [el.scrollWidth, el.clientWidth]));
    assert.ok(wide.length > 0, id);
    for (const [scroll, width] of wide) assert.ok(scroll <= width, `${id}: ${scroll} px of code in ${width} px`);
  }
  await finishPage(o);
});

// Words for a gesture name the one the learner makes: a finger swipes and taps, a mouse
// drags and clicks. Read in the first welcome and in a3 (its scene's hint and the coach).
test('gesture words follow the pointer: swipe and tap on touch, drag and click with a mouse', async () => {
  const a3Open = { animation: { a1: 3, aq1: 3, a2: 3, aq2: 3 } };
  const cases = [
    [{ touch: true, viewport: { width: 390, height: 844 } }, 'Tap', 'Swipe'],
    [{ viewport: { width: 1100, height: 860 } }, 'Click', 'Drag'],
  ];
  for (const [screen, press, turn] of cases) {
    const first = await openPage(browser, { ...screen, welcome: true });
    await tap(first.page.locator('#welcomeNext'));
    assert.equal(await first.page.locator('#welcome .wtext p').textContent(),
      `The glowing level on the road is where you are. ${press} it to play. I wait beside it.`);
    await finishPage(first);
    const o = await openPage(browser, { ...screen, url: APP + '#animation', storage: { 'quillora:stars': JSON.stringify(a3Open) } });
    await tap(o.page.locator('.mapwrap .node.current'));
    await o.page.locator('#lvBody p.hint').waitFor();
    assert.equal(await o.page.locator('#lvBody p.hint').textContent(), `${turn} sideways on the scene to walk the camera around.`);
    assert.equal(await o.page.locator('#coachText').textContent(),
      `${press} an example, then edit the code. The object updates while you type!`);
    await finishPage(o);
  }
});
