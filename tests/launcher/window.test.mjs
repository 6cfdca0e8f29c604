// A real app window: under Xvfb the launcher starts a real Chromium onto the shipped
// page, whose heartbeats keep it alive past the start grace; once the browser is
// killed the launcher ends 20 to 26 s after the last heartbeat.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import {
  STILL_WINDOW_ARGS, isRunning, lapse, performance, startLauncher, startXvfb, tempDir, waitListening,
} from './launcher.mjs';

// Required once launcher.mjs has moved this file into its own network, not imported:
// an import would load the library in the process that only starts the other too.
const { chromium } = createRequire(import.meta.url)('playwright-core');
const APP = 'http://127.0.0.1:47813/';
const DEBUG_PORT = 9222;  // the browser's own, inside this test's network namespace
const PAST_GRACE_MS = 90000;
// Observed heartbeats reach the test a little after they reach the launcher.
const OBSERVE_MS = 250;
const SLACK_MS = 1000;

const dir = tempDir('window');
let xvfb;
let launcher;
let cdp;

after(async () => {
  await cdp?.close().catch(() => {});
  killBrowser();
  launcher?.stop();
  xvfb?.kill('SIGKILL');
  rmSync(dir, { recursive: true, force: true });
});

// `chromium` for the launcher to find: Debian's Chromium with what running as root
// in a container needs, a fresh profile, a debugging port to watch the page, and no
// emulated GPU or idle animations.
function writeBrowserWrapper() {
  mkdirSync(join(dir, 'bin'));
  mkdirSync(join(dir, 'home'));
  writeFileSync(join(dir, 'bin', 'chromium'), `#!/bin/sh
export PATH=/usr/bin:/bin HOME=${dir}/home
cut -d' ' -f5 /proc/$$/stat > ${dir}/browser.pgid
exec /usr/bin/chromium --no-sandbox --test-type --user-data-dir=${dir}/profile \\
  --no-first-run --disable-background-networking --disable-component-update \\
  ${STILL_WINDOW_ARGS.join(' ')} \\
  --remote-debugging-port=${DEBUG_PORT} "$@"
`, { mode: 0o755 });
}

function browserGroup() {
  try {
    return Number(readFileSync(join(dir, 'browser.pgid'), 'utf8'));
  } catch {
    return 0;
  }
}

function killBrowser() {
  const group = browserGroup();
  if (group > 1) {
    try { process.kill(-group, 'SIGKILL'); } catch { /* already gone */ }
  }
}

// Attaches to the running browser and resolves to the app page, retrying while the
// browser starts.
async function attachToApp() {
  const end = performance.now() + 60000;
  for (;;) {
    try {
      cdp ??= await chromium.connectOverCDP(`http://127.0.0.1:${DEBUG_PORT}`);
      const page = cdp.contexts().flatMap((c) => c.pages()).find((p) => p.url() === APP);
      if (page) return page;
    } catch { /* not listening yet */ }
    assert.ok(performance.now() < end, 'no app window appeared within a minute');
    await lapse(250);
  }
}

test('the window keeps the launcher alive with heartbeats; closing it ends it', async (t) => {
  const x = startXvfb();
  xvfb = x.proc;
  const display = await x.display;
  writeBrowserWrapper();
  launcher = startLauncher({ path: join(dir, 'bin'), env: { DISPLAY: display, HOME: join(dir, 'home') } });
  await waitListening(launcher);

  const page = await attachToApp();
  // Attaching sets the page's motion preference back to none.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const pings = [];
  page.on('request', (req) => {
    if (new URL(req.url()).pathname === '/ping') pings.push({ at: performance.now(), method: req.method() });
  });
  // An app window of the asked size (Xvfb has no window manager to change it).
  assert.deepEqual(await page.evaluate(() => [outerWidth, outerHeight]), [1100, 860]);

  await lapse(launcher.startedAt + PAST_GRACE_MS - performance.now());
  assert.ok(isRunning(launcher), 'the launcher ended although the window was open');
  // At boot the page beats once itself and its heartbeat worker beats at once too;
  // from the worker's first beat on they come every 4 s.
  const steady = pings.slice(1);
  const gaps = steady.slice(1).map((p, i) => p.at - steady[i].at);
  t.diagnostic(`${pings.length} heartbeats seen, gaps ${Math.min(...gaps).toFixed(0)}-${Math.max(...gaps).toFixed(0)} ms`);
  assert.ok(pings.length >= 10, `only ${pings.length} heartbeats seen`);
  assert.ok(pings.every((p) => p.method === 'GET'));
  // One late beat on a busy machine shortens the gap after it, while a second beating
  // timer would halve every gap: the gaps are judged one by one against the limit that
  // keeps the launcher alive, and on average against the 4 s rhythm.
  for (const gap of gaps) assert.ok(gap > 2000 && gap < 5500, `a heartbeat gap of ${gap} ms`);
  const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
  assert.ok(mean > 3700 && mean < 4300, `heartbeats every ${mean.toFixed(0)} ms on average`);

  const killedAt = performance.now();
  killBrowser();
  const end = await Promise.race([launcher.exited, lapse(40000)]);
  assert.ok(end, 'the launcher still runs 40 s after the window closed');
  assert.deepEqual([end.code, end.signal], [0, null]);
  const lastPing = pings.at(-1).at;
  assert.ok(killedAt - lastPing < 5500, 'heartbeats stopped before the window was closed');
  const seconds = (end.at - lastPing) / 1000;
  t.diagnostic(`ended ${seconds.toFixed(2)} s after the last heartbeat`);
  assert.ok(seconds > 20 - OBSERVE_MS / 1000 && seconds <= 26 + SLACK_MS / 1000,
    `ended ${seconds} s after the last heartbeat`);
});
