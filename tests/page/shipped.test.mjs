// The shipped page is minified: code that is sent to a worker as its own source text,
// and learner code run through the guard's parser, must work there as in the test build.
// Played from the map only, since the shipped page lets no test code in.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { APP, launchBrowser, openPage, finishPage, tap } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

test('a coding run prints from its worker in the shipped page', async () => {
  const o = await openPage(browser, { test: false });
  assert.equal(await o.page.evaluate(() => typeof window.__q), 'undefined');
  // A first start greets the learner; Skip goes straight to the map.
  await o.page.getByRole('button', { name: 'Skip' }).click();
  await tap(o.page.locator('.mapwrap .node.current'));
  await tap(o.page.getByRole('button', { name: 'Run ▶' }));
  await o.page.waitForFunction(() => document.querySelector('pre.console').textContent.includes('Hello'));
  assert.match(await o.page.locator('pre.console').innerText(), /Hello/);
  await finishPage(o);
});

test('the sensor loop runs through the guard in the shipped page and the robot moves', async () => {
  const stars = { coding: {}, animation: {}, robotics: { r1: 3, rq1: 3, r2: 3 } };
  const o = await openPage(browser, { test: false, url: APP + '#robotics', storage: { 'quillora:stars': JSON.stringify(stars) } });
  await tap(o.page.locator('.mapwrap .node.current'));
  const stats = () => o.page.locator('#lvBody .lab .stats').innerText();
  const before = await stats();
  await tap(o.page.locator('#lvBody .lab .row .btn.primary'));
  await o.page.waitForFunction((first) => document.querySelector('#lvBody .lab .stats').innerText !== first, before);
  assert.notEqual(await stats(), before);
  assert.doesNotMatch(await o.page.locator('#lvBody .lab > p.status').innerText(), /Error/);
  await finishPage(o);
});
