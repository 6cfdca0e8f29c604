// Opens the joined page in Debian's Chromium as the launcher would serve it, with
// no network: the page's own address answers the built document and, at their paths,
// the files the launcher embeds (three.js, the web fonts), all with the launcher's
// headers; a request to another host fails and is recorded as unexpected (tests fail
// on it). The address is a real server in this file's own network namespace
// (app-server.mjs), or a route where a test holds back or replaces what it answers.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import assert from 'node:assert/strict';
import { assets, FONT_CSS_PATH, THREE_PATH } from '../../tools/page-assets.mjs';
import { assetHeaders, pageHeaders } from '../../tools/page-headers.mjs';
import { addInit, freshPage, listen, markTimed, releaseContext } from './contexts.mjs';
import { serveApp } from './app-server.mjs';
import { runInOwnNetwork } from '../../tools/own-network.mjs';

runInOwnNetwork();
// Required here rather than imported: an import is loaded (and scanned for its names)
// before the line above re-runs this file in its own network, so the process that only
// starts the other would load the whole library for nothing.
const { chromium } = createRequire(import.meta.url)('playwright-core');

export const APP = 'http://127.0.0.1:47813/';
// The launcher's own headers for a built page (made by the same code the build embeds
// with), policy included: a page feature the policy blocks fails its tests here.
export function headersFor(doc) {
  return Object.fromEntries(pageHeaders(doc.toString('utf8')));
}
const VIOLATION = 'quillora-test: policy violation: ';

export function pageFile(test = true) {
  const file = test ? process.env.QUILLORA_TEST_PAGE : process.env.QUILLORA_PAGE;
  assert.ok(file, 'run through CTest, which says where the built page is');
  return file;
}

// Both builds of the page load the same editor bundle, built beside them.
const ASSETS = new Map(assets(pageFile()).map((a) => [a.path, { ...a, headers: Object.fromEntries(assetHeaders(a)) }]));

// A headless machine has no GPU, and emulating one (SwiftShader) costs a core or two for
// every frame the page composites while anything on it moves. So files that draw WebGL
// get the emulated GPU for WebGL alone ({ webgl: true }), their frames put together on the
// CPU as the rest draw.
const SWIFTSHADER = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
// Debian's headless shell of the same Chromium: Blink, V8 and the compositor as in the
// app's window, without the window's own interface, which the full browser's headless
// mode builds for every page (a fifth more CPU per browser file, and hidden address-bar
// pop-ups besides).
export function launchBrowser({ webgl = false } = {}) {
  const drawing = webgl ? [...SWIFTSHADER, '--disable-gpu-compositing'] : ['--disable-gpu'];
  return chromium.launch({
    executablePath: '/usr/bin/chromium-headless-shell',
    headless: true,
    args: ['--no-sandbox', ...drawing, '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
}

// The app's own address, as the launcher serves it.
function isApp(url) {
  return url.port === '47813' && (url.hostname === '127.0.0.1' || url.hostname === 'localhost');
}

// Pages whose files a test holds back, refuses or replaces, and the shipped build, are
// answered by a route; the rest by the server, with the browser's cache on.
function routed(opts) {
  return opts.test === false || opts.holdThree || opts.noThree || opts.threeBody !== undefined
    || opts.holdFonts || opts.holdEditor;
}

// Options: url (default the app address), test (the test build with window.__q, default
//   true), noThree (three.js's request fails), storage ({key: text} put in local storage before the
//   first load), clock (a time: Playwright's clock is installed and paused there before
//   load), viewport ({width, height}), init (a function run in the page before its
//   scripts, as addInitScript), reducedMotion ('reduce' unless a test of motion says
//   'no-preference': the endless idle animations cost every test frames of CPU), setup (script source, or a list of them,
//   run in the page as q does after load: test stubs and fixtures), holdFonts (the
//   web-font style sheet is answered only once releaseFonts() is called), welcome (leave the
//   first welcome open), party (keep the celebrations), waitUntil
//   (the load state to wait for, as page.goto; default load), timeout (Playwright's
//   default wait for this page, in ms; 90 s when absent), holdThree (three.js's answer,
//   or its failure
//   with noThree, waits until the test calls release(); the load returns as soon as the
//   page's script has run, without waiting for the load event), threeBody (what is
//   answered for three.js in place of the real library), holdEditor (the code editor's
//   bundle is answered only once releaseEditor() is called, or fails with noEditor; without
//   it the page is returned with the bundle loaded, so labs open at once).
// Returns { page, context, pings, unexpected, errors, violations, q, releaseFonts, release,
//   releaseEditor }
// where q(src) evaluates src in the page as strict code that sees the names the test
// interface (page/test/interface.js) exports, and returns its value (test build only).
export async function openPage(browser, opts = {}) {
  // A touch screen: (pointer: coarse) matches.
  const { context, page } = await freshPage(browser, { touch: Boolean(opts.touch), clock: opts.clock !== undefined });
  if (opts.viewport) await page.setViewportSize(opts.viewport);
  if (opts.reducedMotion) await page.emulateMedia({ reducedMotion: opts.reducedMotion });
  // Waits for a steady layout take long when CTest runs files side by side on two cores.
  page.setDefaultTimeout(opts.timeout || 90000);
  const doc = readFileSync(pageFile(opts.test !== false));
  const headers = headersFor(doc);
  const pings = [];
  const unexpected = [];
  const errors = [];
  let releaseFonts = () => {};
  const fontsReleased = new Promise((r) => { releaseFonts = r; });
  const violations = [];
  let release = () => {};
  const held = opts.holdThree ? new Promise((r) => { release = r; }) : null;
  let releaseEditor = () => {};
  const editorHeld = opts.holdEditor ? new Promise((r) => { releaseEditor = r; }) : null;
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.text().startsWith(VIOLATION)) violations.push(m.text().slice(VIOLATION.length));
  });
  await addInit(page, (prefix) => {
    const report = console.error.bind(console);
    addEventListener('securitypolicyviolation', (e) => {
      report(`${prefix}${e.violatedDirective} blocked ${e.blockedURI || 'inline'}`
        + ` at ${e.sourceFile || '?'}:${e.lineNumber}`);
    }, true);
  }, VIOLATION);
  if (routed(opts)) {
    await context.route('**/*', async (route) => {
      const req = route.request();
      const url = new URL(req.url());
      if (isApp(url)) {
        if (url.pathname === '/ping') {
          pings.push({ time: Date.now(), method: req.method(), host: url.hostname });
          return route.fulfill({ status: 204, headers: { 'X-Quillora': '1' }, body: '' });
        }
        const asset = ASSETS.get(url.pathname);
        if (!asset) return route.fulfill({ status: 200, headers, body: doc });
        return serveAsset(route, asset, { ...opts, held, fontsReleased, editorHeld });
      }
      if (url.protocol === 'data:' || url.protocol === 'blob:') return route.continue();
      unexpected.push(req.url());
      return route.abort();
    });
  } else {
    await serveApp({ doc, headers, assets: ASSETS });
    listen(context, 'request', (req) => {
      const url = new URL(req.url());
      if (isApp(url) && url.pathname === '/ping') pings.push({ time: Date.now(), method: req.method(), host: url.hostname });
    });
    // Nothing but the app's address answers here: a request elsewhere that a test did
    // not route itself fails. One the browser stopped before it left is not counted.
    listen(context, 'requestfailed', (req) => {
      const url = new URL(req.url());
      if (isApp(url) || url.protocol === 'data:' || url.protocol === 'blob:') return;
      if (!/BLOCKED_BY/.test(req.failure()?.errorText || '')) unexpected.push(req.url());
    });
  }
  if (opts.storage) {
    // Seeded on this test's first load only, not on its reloads.
    await addInit(page, ([items, mark]) => {
      if (sessionStorage.getItem('__seeded') === mark) return;
      sessionStorage.setItem('__seeded', mark);
      for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
    }, [opts.storage, String(Math.random())]);
  }
  if (opts.init) await addInit(page, opts.init);
  if (opts.clock !== undefined) {
    // Installed a minute earlier: the clock runs until paused, and pausing at a time
    // already passed (even by a millisecond, as on a loaded machine) throws.
    await page.clock.install({ time: new Date(opts.clock).getTime() - 60000 });
    await page.clock.pauseAt(opts.clock);
  }
  if (held) {
    await page.goto(opts.url || APP, { waitUntil: 'commit' });
    await page.waitForFunction(() => typeof window.__q === 'function');
  } else {
    await page.goto(opts.url || APP, { waitUntil: opts.waitUntil || 'load' });
  }
  const q = (src) => page.evaluate((s) => window.__q(s), src);
  // A page with no saved records opens with the first welcome over it, and a level up or
  // the daily goal brings a celebration over the result card: tests of other things close
  // the welcome unseen (nothing saved) and go without celebrations unless they ask.
  if (opts.test !== false && !(opts.url || APP).startsWith('about:')) {
    await page.waitForFunction(() => typeof window.__q === 'function');
    if (!opts.welcome) await q('closeWelcome(false)');
    if (!opts.party) await q('goWithoutCelebrations()');
    if (!opts.holdEditor) await q('loadEditorLib().then(() => true)');
  }
  for (const src of [].concat(opts.setup ?? [])) await q(src);
  return { page, context, pings, unexpected, errors, violations, q, releaseFonts, release, releaseEditor };
}

// One of the launcher's files, or what a test puts in its place: three.js may fail, be
// replaced or wait for release(); the font style sheet may wait for releaseFonts(); the
// editor's bundle may wait for releaseEditor(), and then fail.
async function serveAsset(route, asset, opts) {
  const fulfill = (body) => route.fulfill({ status: 200, headers: asset.headers, body });
  if (asset.path === THREE_PATH) {
    if (opts.held) await opts.held;
    const answer = opts.noThree ? route.abort()
      : fulfill(opts.threeBody === undefined ? asset.bytes : opts.threeBody);
    // A held answer may come after the test has closed the page.
    return opts.held ? answer.catch(() => {}) : answer;
  }
  if (asset.path.startsWith('/assets/editor-') && opts.editorHeld) {
    return opts.editorHeld.then(() => (opts.noEditor ? route.abort() : fulfill(asset.bytes))).catch(() => {});
  }
  if (asset.path === FONT_CSS_PATH && opts.holdFonts) {
    return opts.fontsReleased.then(() => fulfill(asset.bytes).catch(() => {}));
  }
  return fulfill(asset.bytes);
}

// Opens a page, runs fn with it, checks it stayed clean and closes it, also on failure.
export async function withPage(browser, opts, fn) {
  const opened = await openPage(browser, opts);
  try {
    await fn(opened);
    assertClean(opened);
  } finally {
    await releaseContext(opened.context);
  }
}

// Fake, paused time from here on: installed after load at the page's own time (or at),
// and paused a minute on, so a slow machine cannot leave the pause behind the clock's start.
export async function freezeClock(page, at) {
  markTimed(page.context());
  const now = at ?? await page.evaluate(() => Date.now());
  await page.clock.install({ time: now });
  await page.clock.pauseAt(now + 60000);
}

// Moves a faked clock on `steps` times by `ms`, from inside the page through the clock's own
// controller (Playwright's __pwClock), with one turn of the page's task queue after each
// step, as between two calls from outside. Each page.clock call from outside is a round
// trip and leaves an init script in the context that every later page of it replays: a
// loop of small steps costs far more that way.
export async function stepClock(page, steps, ms) {
  await page.evaluate(async ([steps, ms]) => {
    const { controller } = globalThis.__pwClock;
    const turn = new MessageChannel();
    for (let i = 0; i < steps; i++) {
      await controller.fastForward(ms);
      await new Promise((go) => { turn.port1.onmessage = go; turn.port2.postMessage(0); });
    }
    turn.port1.close();
  }, [steps, ms]);
}

// What the learner sees on the result card.
export function readCard(page) {
  return page.evaluate(() => {
    const modal = document.getElementById('resultModal');
    const stars = document.getElementById('resStars');
    return {
      shown: !modal.hidden && modal.getBoundingClientRect().height > 0,
      title: document.getElementById('resTitle').textContent,
      earned: [...stars.children].map((s) => s.classList.contains('on')),
      stars: stars.getAttribute('aria-label'),
      reward: document.getElementById('resXp').innerText.split('\n').filter(Boolean),
      next: document.getElementById('resNext').textContent,
      nextFocused: document.activeElement === document.getElementById('resNext'),
    };
  });
}

// Every page ends its test with this: no script error, no request outside the page,
// nothing the page's security policy blocked.
export function assertClean(opened) {
  assert.deepEqual(opened.errors, [], 'no uncaught errors in the page');
  assert.deepEqual(opened.unexpected, [], 'no requests outside the page');
  assert.deepEqual(opened.violations, [], 'nothing blocked by the security policy');
}

// Ends a test's page: checks it stayed clean, then gives its context back for the next page.
export async function finishPage(opened) {
  assertClean(opened);
  await releaseContext(opened.context);
}

// A real mouse click at the element, without Playwright's wait for a steady layout,
// which takes seconds on a busy machine. The browser still hit-tests the point, so
// anything covering the element takes the click instead.
export function tap(locator) {
  return locator.click({ force: true });
}

// The page's record of a code editor, as source for q(), by a selector of its box (.cm-editor).
export function editorAt(box = '#lvBody .cm-editor') {
  return `editorIn(document.querySelector(${JSON.stringify(box)}))`;
}

// A code editor's text as the page reads it.
export function codeText(opened, box) {
  return opened.q(`${editorAt(box)}.value`);
}

// Sets a code editor's text as one change, as Reset does; for steps that must happen
// without a pause between them. Typing goes through the editor itself (locator.fill).
export function setCodeText(opened, text, box) {
  return opened.q(`${editorAt(box)}.value = ${JSON.stringify(text)}`);
}

// The line the code editor marks as wrong: its number among the shown lines and its
// hover text, or null.
export function markedLine(page) {
  return page.evaluate(() => {
    const line = document.querySelector('#lvBody .cm-errorLine');
    if (!line) return null;
    return { line: [...document.querySelectorAll('#lvBody .cm-line')].indexOf(line) + 1, title: line.title };
  });
}

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Puts the accessibility checker axe-core into the page. The page's policy admits no
// inline script but its own, so the checker is evaluated from outside, as dev tools do.
export async function injectAxe(page) {
  await page.evaluate(`${AXE_SOURCE}\n;window.axe = axe; 0`);
}
