// Browser contexts kept for the next page of the same file. A new context costs Chromium
// about three times what a fresh page in a used one does (a window of its own with its
// own helper renderer), and most tests open several pages. A context goes back to the
// pool only as a fresh one would start: its pages closed, its routes removed and the
// app's origins' storage cleared; one whose clock was faked is closed instead, since a
// clock once installed stays for the context's life.

const VIEW = { width: 1100, height: 860 };
const ORIGINS = ['http://127.0.0.1:47813', 'http://localhost:47813'];

const pools = new WeakMap(); // browser -> Map(touch -> [{ context, page }])
const owners = new WeakMap(); // context -> { browser, touch }
const timed = new WeakSet(); // contexts whose clock was faked

function poolOf(browser, touch) {
  if (!pools.has(browser)) pools.set(browser, new Map());
  const byKind = pools.get(browser);
  if (!byKind.has(touch)) byKind.set(touch, []);
  return byKind.get(touch);
}

// A fresh page in a context with nothing left from earlier pages. A test that fakes the
// clock gets a context of its own.
export async function freshPage(browser, { touch = false, clock = false } = {}) {
  const pool = poolOf(browser, touch);
  if (!clock && pool.length) return pool.pop();
  const context = await browser.newContext({ viewport: VIEW, reducedMotion: 'reduce', hasTouch: touch });
  owners.set(context, { browser, touch });
  const page = await context.newPage();
  return { context, page };
}

export function markTimed(context) {
  timed.add(context);
}

// Ends a test's context: back to the pool, emptied, or closed.
export async function releaseContext(context) {
  const owner = owners.get(context);
  if (!owner || timed.has(context) || !context.pages().length) {
    await context.close();
    return;
  }
  try {
    await context.unrouteAll({ behavior: 'ignoreErrors' });
    for (const p of context.pages()) await p.close();
    // Cleared through the next page, once the closed ones can write nothing more.
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    for (const origin of ORIGINS) await cdp.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
    await cdp.detach();
    poolOf(owner.browser, owner.touch).push({ context, page });
  } catch (err) {
    await context.close().catch(() => {});
  }
}
