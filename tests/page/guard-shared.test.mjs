// The guard in the page as the launcher serves it: cross-origin isolated, so a timer
// worker raises a shared flag at the deadline and the checks read it. Here the clock's
// deadline is pushed out of reach, so only the flag can end a program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, withPage } from './harness.mjs';
import { HOSTILE } from '../unit/guard-hostile.mjs';

const BUDGET = 60;
// Slack for a loaded machine; a guard that fails holds the thread forever.
const SLACK = 600;

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// Compiles `body`, arms the guard for `ms` with the clock out of the game, and runs it.
const runFlagOnly = (body, ms) => `(() => {
  const fn = guardCompile([], ${JSON.stringify(body)});
  guardArm(${ms});
  guardState.deadline = Infinity;
  const start = performance.now();
  try {
    return { value: fn(), took: performance.now() - start, flag: guardState.flag !== null };
  } catch (e) {
    return { timedOut: isGuardTimeout(e), took: performance.now() - start, flag: guardState.flag !== null };
  }
})()`;

async function flagReady(page, q) {
  assert.equal(await page.evaluate(() => crossOriginIsolated), true);
  await q('guardArm(1)');
  await page.waitForFunction(() => window.__q('guardTimer.ready'), null, { polling: 50, timeout: 30000 });
}

test('hostile programs hand the thread back within their budget by the shared flag alone', async () => {
  await withPage(browser, { noThree: true }, async ({ page, q }) => {
    await flagReady(page, q);
    for (const [name, body] of HOSTILE) {
      const r = await q(runFlagOnly(body, BUDGET));
      assert.equal(r.flag, true, `${name}: the flag was in use`);
      assert.equal(r.timedOut, true, `${name}: ${JSON.stringify(r)}`);
      assert.ok(r.took < BUDGET + SLACK, `${name}: ${r.took.toFixed(0)} ms`);
    }
  });
});

test('a new arming replaces the last one, and a spent one stays spent until armed again', async () => {
  await withPage(browser, { noThree: true }, async ({ page, q }) => {
    await flagReady(page, q);
    // The first arming's timer ends while the second one's program runs: it must not count.
    await q('guardArm(20)');
    const sum = 'let s = 0; for (let i = 0; i < 3e6; i++) { s += i % 7; } return s;';
    await q('guardArm(20); guardArm(5000); guardState.deadline = Infinity');
    await page.waitForTimeout(100);
    assert.deepEqual(await q(`(() => { const f = guardCompile([], ${JSON.stringify(sum)}); return f(); })()`),
      await page.evaluate((b) => Function(b)(), sum));
    const spent = await q(runFlagOnly('for (;;);', 0));
    assert.equal(spent.timedOut, true, 'armed with no time, it trips at once');
    assert.equal(await q(`(() => { const f = guardCompile(['x'], 'return x * 2;');
      try { f(2); return 'ran'; } catch (e) { return isGuardTimeout(e); } })()`), true, 'still spent');
    assert.equal((await q(runFlagOnly('return 42;', 1000))).value, 42, 'armed again, code runs');
  });
});
