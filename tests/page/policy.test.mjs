// The page under the launcher's security policy: everything it uses is allowed (a
// Blob worker running built code, eval, the heartbeat, three.js and the fonts from its
// own address), while outside resources, an inline script the build did not make and
// framing by another site are blocked, and the harness notices.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchBrowser, openPage, finishPage, assertClean, headersFor, pageFile } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser({ webgl: true }); });
after(async () => { await browser.close(); });

test('the page, three.js, workers, eval and the heartbeat all run under the policy', async () => {
  const policy = headersFor(readFileSync(pageFile()))['Content-Security-Policy'];
  assert.match(policy, /frame-ancestors 'none'/);
  const scriptSrc = policy.split(';').map((d) => d.trim()).find((d) => d.startsWith('script-src '));
  assert.match(scriptSrc, /^script-src 'self' 'sha256-[A-Za-z0-9+/]{43}=' 'unsafe-eval'$/, 'the one inline script by its hash');
  assert.doesNotMatch(policy, /https?:|\*/, 'no other host');
  const opened = await openPage(browser);
  const { page, q } = opened;
  await page.waitForFunction(() => typeof THREE === 'object', null, { timeout: 60000 });
  assert.equal(await q('typeof h'), 'function', 'the inline script ran');
  assert.equal(await page.evaluate(() => crossOriginIsolated && typeof SharedArrayBuffer), 'function',
    'cross-origin isolated, with shared memory');
  assert.equal(await q('eval("6 * 7") + new Function("return 1")()'), 43);
  const fromWorker = await page.evaluate(() => new Promise((resolve, reject) => {
    const src = 'postMessage(new Function("return 6 * 7")());'
      + 'fetch("http://127.0.0.1:47813/ping").then((r) => postMessage(r.status));';
    const worker = new Worker(URL.createObjectURL(new Blob([src], { type: 'text/javascript' })));
    const got = [];
    worker.onmessage = (e) => { got.push(e.data); if (got.length === 2) resolve(got); };
    worker.onerror = (e) => reject(new Error(e.message));
  }));
  assert.deepEqual(fromWorker, [42, 204]);
  assert.ok(opened.pings.length >= 2, 'the page and its worker reached /ping');
  await finishPage(opened);
});

test('outside images, scripts and a foreign frame are blocked, and reported', async () => {
  const opened = await openPage(browser, { noThree: true });
  const { page } = opened;
  await page.evaluate(() => {
    document.body.append(Object.assign(document.createElement('img'), { src: 'https://example.com/a.png' }));
    document.body.append(Object.assign(document.createElement('script'), { src: 'https://cdn.example/x.js' }));
  });
  for (let i = 0; i < 50 && opened.violations.length < 2; i++) await page.waitForTimeout(50);
  assert.deepEqual(opened.violations.map((v) => v.split(' ')[0]).sort(), ['img-src', 'script-src-elem']);
  assert.deepEqual(opened.unexpected, [], 'blocked before any request left the page');
  assert.throws(() => assertClean(opened), /security policy/);
  await opened.context.close();

  // Another site framing the app gets an empty frame, not the page.
  const framer = await openPage(browser, { noThree: true });
  await framer.page.route('http://evil.example/', (route) => route.fulfill({
    status: 200, contentType: 'text/html', body: '<iframe src="http://127.0.0.1:47813/"></iframe>',
  }));
  await framer.page.goto('http://evil.example/');
  await framer.page.waitForTimeout(500);
  const inner = framer.page.frames().find((f) => f !== framer.page.mainFrame());
  const shown = await inner.evaluate(() => document.getElementById('gXp') !== null).catch(() => false);
  assert.equal(shown, false, 'the app rendered inside a foreign frame');
  await framer.context.close();
});

test('a three.js file that is not the expected build is not run, and the 3D lessons fall back', async () => {
  const opened = await openPage(browser, {
    threeBody: 'window.THREE = { tampered: true };',
    url: 'http://127.0.0.1:47813/#animation',
  });
  const { page, q } = opened;
  assert.equal(await page.evaluate(() => typeof THREE), 'undefined', 'the changed file ran');
  await q('openLevel(0)');
  await page.waitForFunction(() => !/Loading 3D/.test(document.getElementById('lvBody').innerText));
  const text = await page.evaluate(() => document.getElementById('lvBody').innerText);
  assert.doesNotMatch(text, /Loading 3D/);
  assert.match(text, /needs 3D graphics/, 'the fallback text shows');
  assert.match(text, /Finish level ✓/i, 'the lesson can still be finished');
  assert.equal(await page.locator('#lvBody canvas').count(), 0, 'no scene was built');
  // The browser reports the refused file as a console error, not a page error.
  await finishPage(opened);
});

test('an inline script the build did not make is refused', async () => {
  const opened = await openPage(browser, { noThree: true });
  const { page } = opened;
  await page.evaluate(() => {
    const s = document.createElement('script');
    s.textContent = 'window.injected = 1;';
    document.body.append(s);
  });
  for (let i = 0; i < 50 && opened.violations.length < 1; i++) await page.waitForTimeout(50);
  assert.equal(await page.evaluate(() => typeof window.injected), 'undefined', 'the injected script ran');
  assert.deepEqual(opened.violations.map((v) => v.split(' ')[0]), ['script-src-elem']);
  assert.throws(() => assertClean(opened), /security policy/);
  await opened.context.close();
});

test("the end card's outside links still open, in a window of their own", async () => {
  const opened = await openPage(browser, { noThree: true });
  const { page, context } = opened;
  const link = page.locator('.endcard a').first();
  await link.scrollIntoViewIfNeeded();
  const href = await link.getAttribute('href');
  assert.match(href, /^https:/);
  // The outside site, answered here: the harness refuses every other host.
  await context.route(href, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<title>outside</title>' }));
  const [popup] = await Promise.all([context.waitForEvent('page'), link.click()]);
  await popup.waitForLoadState();
  assert.equal(popup.url(), href);
  assert.equal(await popup.title(), 'outside');
  assert.equal(await popup.evaluate(() => window.opener), null, 'no tie back to the app');
  await finishPage(opened);
});
