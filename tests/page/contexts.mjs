// Browser pages kept for the next test of the same file. A new page costs Chromium a
// renderer process of its own (about half a second of CPU, three times what sending a
// used page back to about:blank does), and a new context a window on top of that; a kept
// page keeps its renderer too (leaveForBlank). A page goes back to the pool only as a
// fresh one would start: its init scripts, listeners and routes removed, any other page
// of its context closed, its viewport and media reset, and the app's origins' storage
// cleared. (The tab's session storage stays: the page keeps nothing there, and what a
// test puts there is marked as its own.) A clock once installed stays for its context's
// life, so pages whose tests fake the clock from the start have a pool of their own,
// where each test installs it again at its own time; a context whose clock was faked
// partway through a test is closed instead.

const VIEW = { width: 1100, height: 860 };
const ORIGINS = ['http://127.0.0.1:47813', 'http://localhost:47813'];

const pools = new WeakMap(); // browser -> Map(kind -> [{ context, page, cdp }])
const owners = new WeakMap(); // context -> { browser, kind, page, cdp }
const timed = new WeakSet(); // contexts whose clock was faked partway through a test
const inits = new WeakMap(); // page -> init scripts' disposables
const listeners = new WeakMap(); // context -> [[event, fn]] the harness added

function poolOf(browser, kind) {
  if (!pools.has(browser)) pools.set(browser, new Map());
  const byKind = pools.get(browser);
  if (!byKind.has(kind)) byKind.set(kind, []);
  return byKind.get(kind);
}

// A page with nothing left from earlier tests, from the pool of its kind: touch screen
// or not, clock faked from the start or not.
export async function freshPage(browser, { touch = false, clock = false } = {}) {
  const kind = `${touch ? 'touch' : 'mouse'}/${clock ? 'clock' : 'real'}`;
  const pool = poolOf(browser, kind);
  if (pool.length) {
    const kept = pool.pop();
    owners.set(kept.context, { browser, kind, page: kept.page, cdp: kept.cdp });
    return kept;
  }
  const context = await browser.newContext({ viewport: VIEW, reducedMotion: 'reduce', hasTouch: touch });
  const page = await context.newPage();
  owners.set(context, { browser, kind, page, cdp: null });
  return { context, page };
}

export function markTimed(context) {
  timed.add(context);
}

// As page.addInitScript, but removed again before the page serves the next test.
export async function addInit(page, ...args) {
  const disposable = await page.addInitScript(...args);
  if (!inits.has(page)) inits.set(page, []);
  inits.get(page).push(disposable);
}

// As context.on, but removed again before its page serves the next test.
export function listen(context, event, fn) {
  context.on(event, fn);
  if (!listeners.has(context)) listeners.set(context, []);
  listeners.get(context).push([event, fn]);
}

// The page itself goes to about:blank, and the next test's app comes back into the same
// renderer. Sent from the browser instead (page.goto), each of the two navigations starts
// a renderer process of its own, which doubles what a test's page costs in CPU. A page
// that has not left within LEAVE_MS is sent from the browser after all.
const LEAVE_MS = 10000;

async function leaveForBlank(page) {
  try {
    await Promise.all([
      page.waitForURL('about:blank', { timeout: LEAVE_MS }),
      // A task after the answer, so that leaving cannot cut the evaluation short; posted
      // as a message, which a faked clock does not hold back as it does timers.
      page.evaluate(() => {
        const leave = new MessageChannel();
        leave.port1.onmessage = () => location.replace('about:blank');
        leave.port2.postMessage(0);
      }),
    ]);
  } catch (err) {
    await page.goto('about:blank');
  }
}

async function emptied(context, owner) {
  const { page } = owner;
  await context.unrouteAll({ behavior: 'ignoreErrors' });
  for (const p of context.pages()) if (p !== page) await p.close();
  await page.unrouteAll({ behavior: 'ignoreErrors' });
  for (const d of inits.get(page) || []) await d.dispose();
  inits.delete(page);
  // The only events the harness and the tests listen to.
  for (const event of ['pageerror', 'console']) page.removeAllListeners(event);
  // Leaves the app first, so that nothing it still runs can write after the clearing.
  await leaveForBlank(page);
  for (const [event, fn] of listeners.get(context) || []) context.off(event, fn);
  listeners.delete(context);
  const size = page.viewportSize();
  if (!size || size.width !== VIEW.width || size.height !== VIEW.height) await page.setViewportSize(VIEW);
  await page.emulateMedia({ reducedMotion: 'reduce', media: null, colorScheme: null });
  const cdp = owner.cdp || await context.newCDPSession(page);
  for (const origin of ORIGINS) {
    await cdp.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
  }
  return { context, page, cdp };
}

// Ends a test's context: its page back to the pool, emptied, or the context closed.
export async function releaseContext(context) {
  const owner = owners.get(context);
  if (!owner || timed.has(context) || owner.page.isClosed()) {
    await context.close();
    return;
  }
  try {
    poolOf(owner.browser, owner.kind).push(await emptied(context, owner));
  } catch (err) {
    await context.close().catch(() => {});
  }
}
