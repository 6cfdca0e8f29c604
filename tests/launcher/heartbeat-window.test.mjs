// The heartbeat in a real Chromium under Xvfb, kept alive by the real launcher: beats
// keep coming at most 5 s apart while the page is hidden past the browser's throttling
// grace and while its thread is held for 40 s; a page shown again beats at once; and
// closing the browser still ends the launcher 20 to 26 s after the last beat.
//
// Hidden: with no window manager under Xvfb nothing can be minimised, so the page is put
// in a tab of a normal window and another tab is brought in front of it, which hides it
// just as minimising does. The browser's grace before it throttles a hidden page's timers
// to one wake-up a minute is cut from 5 minutes to 10 s by a feature switch.
//
// Beats are seen through a small forwarding server in front of the launcher, and the
// page is looked at through the browser's debugging port with bare protocol calls only.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import http from 'node:http';
import {
  HOST, PORT, STILL_WINDOW_ARGS, isRunning, lapse, performance, startLauncher, startXvfb, tempDir,
  waitListening,
} from './launcher.mjs';

const { ws: WebSocket } = createRequire(import.meta.url)('playwright-core/lib/utilsBundle');

const FORWARD_PORT = PORT + 1;
const PAGE_URL = `http://${HOST}:${FORWARD_PORT}/`;
const DEBUG_PORT = 9223;
const GRACE_S = 10;
const MAX_GAP_MS = 5000;
const OBSERVE_MS = 500; // a beat reaches this busy test process a little late
const SLACK_MS = 1000;
const HOLD_MS = 40000;
const HOLD_PATH = '/hold';

const dir = tempDir('heartbeat-window');
const beats = []; // performance.now() of each /ping that reached the launcher
let xvfb;
let launcher;
let forwarder;

after(() => {
  killBrowser();
  launcher?.stop();
  xvfb?.kill('SIGKILL');
  forwarder?.close();
  rmSync(dir, { recursive: true, force: true });
});

// Passes every request on to the launcher as if sent to it, noting each heartbeat;
// answers HOLD_PATH itself, HOLD_MS late.
function startForwarder() {
  forwarder = http.createServer((req, res) => {
    const path = new URL(req.url, PAGE_URL).pathname;
    if (path === HOLD_PATH) {
      setTimeout(() => res.end('held'), HOLD_MS);
      return;
    }
    if (path === '/ping') beats.push(performance.now());
    const up = http.request({ host: HOST, port: PORT, path: req.url, method: req.method,
      headers: { ...req.headers, host: `${HOST}:${PORT}` }, agent: false }, (answer) => {
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    });
    up.on('error', () => res.destroy());
    req.pipe(up);
  });
  return new Promise((resolve) => forwarder.listen(FORWARD_PORT, HOST, resolve));
}

// `chromium` for the launcher: the page opens in a tab of a normal window (an app window
// has no tabs to put in front of it), with the short throttling grace, no emulated GPU
// and no idle animations.
function browserArgs() {
  return ['--no-sandbox', '--test-type', `--user-data-dir=${dir}/profile`, '--no-first-run',
    '--disable-background-networking', '--disable-component-update',
    ...STILL_WINDOW_ARGS,
    `--enable-features=IntensiveWakeUpThrottling:grace_period_seconds/${GRACE_S}`,
    `--remote-debugging-port=${DEBUG_PORT}`];
}

function writeBrowserWrapper() {
  mkdirSync(join(dir, 'bin'));
  mkdirSync(join(dir, 'home'));
  writeFileSync(join(dir, 'bin', 'chromium'), `#!/bin/sh
export PATH=/usr/bin:/bin HOME=${dir}/home
cut -d' ' -f5 /proc/$$/stat > ${dir}/browser.pgid
exec /usr/bin/chromium ${browserArgs().join(' ')} --window-size=1100,860 ${PAGE_URL}
`, { mode: 0o755 });
}

function killBrowser() {
  let group = 0;
  try { group = Number(readFileSync(join(dir, 'browser.pgid'), 'utf8')); } catch { /* never started */ }
  if (group > 1) {
    try { process.kill(-group, 'SIGKILL'); } catch { /* already gone */ }
  }
}

function getJson(path) {
  return new Promise((resolve, reject) => {
    http.get({ host: HOST, port: DEBUG_PORT, path, agent: false }, (res) => {
      let text = '';
      res.on('data', (d) => { text += d; });
      res.on('end', () => { try { resolve(JSON.parse(text)); } catch { resolve(text); } });
    }).on('error', reject);
  });
}

async function pageTargets() {
  return (await getJson('/json/list')).filter((t) => t.type === 'page');
}

// Evaluates an expression in the page with one bare protocol call, so that nothing the
// debugger could set up (focus emulation and the like) keeps the page counted as shown.
async function inPage(expression) {
  const target = (await pageTargets()).find((t) => t.url.startsWith(PAGE_URL));
  assert.ok(target, 'the page is open');
  const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
  await new Promise((resolve, reject) => { socket.once('open', resolve); socket.once('error', reject); });
  try {
    const reply = new Promise((resolve) => socket.on('message', (m) => {
      const msg = JSON.parse(m);
      if (msg.id === 1) resolve(msg);
    }));
    socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true } }));
    const msg = await reply;
    return msg.result.result.value;
  } finally {
    socket.close();
  }
}

async function until(check, what, ms) {
  const end = performance.now() + ms;
  while (!(await check())) {
    assert.ok(performance.now() < end, `timed out waiting for ${what}`);
    await lapse(100);
  }
}

// The largest gap between beats from `from` to `to`, counting the edges of the span.
function largestGap(from, to) {
  const inside = beats.filter((b) => b >= from && b <= to);
  const marks = [beats.filter((b) => b < from).at(-1) ?? from, ...inside, to];
  return Math.max(...marks.slice(1).map((m, i) => m - marks[i]));
}

test('beats keep a hidden and a busy page\'s launcher alive; closing the browser ends it', async (t) => {
  const x = startXvfb();
  xvfb = x.proc;
  const display = await x.display;
  await startForwarder();
  writeBrowserWrapper();
  launcher = startLauncher({ path: join(dir, 'bin'), env: { DISPLAY: display, HOME: join(dir, 'home') } });
  await waitListening(launcher);
  await until(async () => beats.length >= 2, 'the page\'s first beats', 60000);

  // Hidden: another tab in front, for the grace and most of a minute after it. The page
  // is not looked at until the end: a debugger attached to it lifts the throttling.
  spawn('/usr/bin/chromium', [...browserArgs(), 'about:blank'],
    { env: { PATH: '/usr/bin:/bin', HOME: join(dir, 'home'), DISPLAY: display }, stdio: 'ignore' });
  await until(async () => (await pageTargets()).some((x) => x.url === 'about:blank'), 'a tab in front', 20000);
  const hiddenAt = performance.now();
  await lapse((GRACE_S + 50) * 1000);
  const hiddenGap = largestGap(hiddenAt, performance.now());
  t.diagnostic(`hidden ${((performance.now() - hiddenAt) / 1000).toFixed(0)} s: largest gap ${hiddenGap.toFixed(0)} ms`);
  assert.equal(await inPage('document.visibilityState'), 'hidden', 'the page was hidden all along');
  assert.ok(isRunning(launcher), 'the launcher ended while the page was hidden');
  assert.ok(hiddenGap <= MAX_GAP_MS + OBSERVE_MS, `a gap of ${hiddenGap} ms between beats while hidden`);

  // Shown again: the tab in front closes, and a beat goes out at once.
  const front = (await pageTargets()).find((x) => x.url === 'about:blank');
  const beatsBefore = beats.length;
  await getJson(`/json/close/${front.id}`);
  await until(async () => (await inPage('document.visibilityState')) === 'visible', 'the page to be shown', 20000);
  const shownAt = performance.now();
  await until(async () => beats.length > beatsBefore, 'a beat once shown', 5000);
  t.diagnostic(`first beat ${(beats.at(-1) - shownAt).toFixed(0)} ms after the page was seen shown`);
  assert.ok(beats.at(-1) - shownAt < 1500, 'a beat at once when shown');

  // Busy: the page's own thread held for 40 s, waiting on a synchronous request (as a
  // long task holds it, without spinning a core the other tests need).
  const busyAt = performance.now();
  const held = await inPage(`(() => {
    const req = new XMLHttpRequest();
    req.open('GET', '${HOLD_PATH}', false);
    req.send();
    return req.responseText;
  })()`);
  const busyFor = performance.now() - busyAt;
  const busyGap = largestGap(busyAt, performance.now());
  t.diagnostic(`busy ${(busyFor / 1000).toFixed(0)} s: largest gap ${busyGap.toFixed(0)} ms`);
  assert.equal(held, 'held');
  assert.ok(busyFor >= HOLD_MS - OBSERVE_MS, `the page's thread was held ${busyFor} ms`);
  assert.ok(isRunning(launcher), 'the launcher ended while the page was busy');
  assert.ok(busyGap <= MAX_GAP_MS + OBSERVE_MS, `a gap of ${busyGap} ms between beats while busy`);

  // Closed: the launcher ends 20 to 26 s after the last beat.
  killBrowser();
  const end = await Promise.race([launcher.exited, lapse(40000)]);
  assert.ok(end, 'the launcher still runs 40 s after the browser closed');
  assert.deepEqual([end.code, end.signal], [0, null]);
  const seconds = (end.at - beats.at(-1)) / 1000;
  t.diagnostic(`ended ${seconds.toFixed(2)} s after the last beat`);
  assert.ok(seconds > 20 - OBSERVE_MS / 1000 && seconds <= 26 + SLACK_MS / 1000, `ended ${seconds} s after the last beat`);
});
