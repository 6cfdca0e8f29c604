// Opens the joined page in Debian's Chromium as the launcher would serve it, with
// no network: the page's own address is answered from the built document,
// three.js's CDN address from the npm package, the web fonts are refused, and any
// other outside request is recorded as unexpected (tests fail on it).
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import assert from 'node:assert/strict';

const require = createRequire(import.meta.url);
export const APP = 'http://127.0.0.1:47813/';
const THREE_JS = readFileSync(require.resolve('three/build/three.min.js'));
const FONT_HOSTS = new Set(['fonts.googleapis.com', 'fonts.gstatic.com']);
// The launcher's own headers for the page (the same file is built into it), policy
// included: a page feature the policy blocks fails its tests here.
export const PAGE_HEADERS = Object.fromEntries(
  readFileSync(new URL('../../launcher/page_headers.txt', import.meta.url), 'utf8')
    .split('\n').filter((l) => l.trim() && !l.startsWith('#'))
    .map((l) => [l.slice(0, l.indexOf(':')), l.slice(l.indexOf(':') + 1).trim()]));
const VIOLATION = 'quillora-test: policy violation: ';

export function pageFile(test = true) {
  const file = test ? process.env.QUILLORA_TEST_PAGE : process.env.QUILLORA_PAGE;
  assert.ok(file, 'run through CTest, which says where the built page is');
  return file;
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
}

// Options: url (default the app address), test (the test build with window.__q, default
//   true), noThree (the CDN fails), storage ({key: text} put in local storage before the
//   first load), clock (a time: Playwright's clock is installed and paused there before
//   load), viewport ({width, height}), init (a function run in the page before its
//   scripts, as addInitScript), reducedMotion, setup (script source, or a list of them,
//   run inside the page's scope after load: test stubs and fixtures), holdFonts (the
//   web-font service answers, with an empty style sheet, only once releaseFonts() is
//   called; refused when absent), waitUntil
//   (the load state to wait for, as page.goto; default load), timeout (Playwright's
//   default wait for this page, in ms; 90 s when absent), holdThree (three.js's answer,
//   or its failure
//   with noThree, waits until the test calls release(); the load returns as soon as the
//   page's script has run, without waiting for the load event), threeBody (what the
//   CDN answers for three.js in place of the real library).
// Returns { page, context, pings, unexpected, errors, violations, q, releaseFonts, release }
// where q(src) evaluates src inside the page's script scope (test build only) and returns
// the result.
export async function openPage(browser, opts = {}) {
  const context = await browser.newContext({
    viewport: opts.viewport || { width: 1100, height: 860 },
    reducedMotion: opts.reducedMotion || 'no-preference',
    hasTouch: Boolean(opts.touch), // a touch screen: (pointer: coarse) matches
  });
  const page = await context.newPage();
  // Waits for a steady layout take long when CTest runs files side by side on two cores.
  page.setDefaultTimeout(opts.timeout || 90000);
  const doc = readFileSync(pageFile(opts.test !== false));
  const pings = [];
  const unexpected = [];
  const errors = [];
  let releaseFonts = () => {};
  const fontsReleased = new Promise((r) => { releaseFonts = r; });
  const violations = [];
  let release = () => {};
  const held = opts.holdThree ? new Promise((r) => { release = r; }) : null;
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.text().startsWith(VIOLATION)) violations.push(m.text().slice(VIOLATION.length));
  });
  await page.addInitScript((prefix) => {
    const report = console.error.bind(console);
    addEventListener('securitypolicyviolation', (e) => {
      report(`${prefix}${e.violatedDirective} blocked ${e.blockedURI || 'inline'}`
        + ` at ${e.sourceFile || '?'}:${e.lineNumber}`);
    }, true);
  }, VIOLATION);
  await context.route('**/*', async (route) => {
    const req = route.request();
    const url = new URL(req.url());
    if (url.port === '47813' && (url.hostname === '127.0.0.1' || url.hostname === 'localhost')) {
      if (url.pathname === '/ping') {
        pings.push({ time: Date.now(), method: req.method(), host: url.hostname });
        return route.fulfill({ status: 204, body: '' });
      }
      return route.fulfill({
        status: 200,
        headers: PAGE_HEADERS,
        body: doc,
      });
    }
    if (/\/three(\.min)?\.js$/.test(url.pathname)) {
      if (held) await held;
      const answer = opts.noThree ? route.abort()
        : route.fulfill({
          status: 200,
          contentType: 'text/javascript',
          // The CDN answers cross-origin requests; the page checks the bytes it gets.
          headers: { 'Access-Control-Allow-Origin': '*' },
          body: opts.threeBody === undefined ? THREE_JS : opts.threeBody,
        });
      // A held answer may come after the test has closed the page.
      return held ? answer.catch(() => {}) : answer;
    }
    if (FONT_HOSTS.has(url.hostname)) {
      if (!opts.holdFonts) return route.abort();
      // A slow font service: the style sheet comes when the test says, naming no font files.
      return fontsReleased.then(() =>
        route.fulfill({ status: 200, contentType: 'text/css', body: '/* fonts */' }).catch(() => {}));
    }
    if (url.protocol === 'data:' || url.protocol === 'blob:') return route.continue();
    unexpected.push(req.url());
    return route.abort();
  });
  if (opts.storage) {
    await page.addInitScript((items) => {
      if (sessionStorage.getItem('__seeded')) return;
      sessionStorage.setItem('__seeded', '1');
      for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
    }, opts.storage);
  }
  if (opts.init) await page.addInitScript(opts.init);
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
  for (const src of [].concat(opts.setup ?? [])) await q(src);
  return { page, context, pings, unexpected, errors, violations, q, releaseFonts, release };
}

// Opens a page, runs fn with it, checks it stayed clean and closes it, also on failure.
export async function withPage(browser, opts, fn) {
  const opened = await openPage(browser, opts);
  try {
    await fn(opened);
    assertClean(opened);
  } finally {
    await opened.context.close();
  }
}

// Fake, paused time from here on: installed after load at the page's own time (or at),
// and paused a minute on, so a slow machine cannot leave the pause behind the clock's start.
export async function freezeClock(page, at) {
  const now = at ?? await page.evaluate(() => Date.now());
  await page.clock.install({ time: now });
  await page.clock.pauseAt(now + 60000);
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

// Ends a test's page: checks it stayed clean, then closes its context.
export async function finishPage(opened) {
  assertClean(opened);
  await opened.context.close();
}

// A real mouse click at the element, without Playwright's wait for a steady layout,
// which takes seconds on a busy machine. The browser still hit-tests the point, so
// anything covering the element takes the click instead.
export function tap(locator) {
  return locator.click({ force: true });
}
