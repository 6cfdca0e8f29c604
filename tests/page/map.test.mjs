// The world map as the learner meets it: which levels are open, finished or locked,
// the lit road, banner and tab counters, the end card, Davurevi beside the level to
// play, where the map scrolls, and what clicking a level does.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, injectAxe, tap } from './harness.mjs';


const ORDER = {
  coding: ['c1', 'cq1', 'c2', 'cq2', 'c3', 'cq3', 'c4', 'cq4', 'c5', 'cq5', 'c6', 'cq6', 'cboss'],
  animation: ['a1', 'aq1', 'a2', 'aq2', 'a3', 'a4', 'aq3', 'a5', 'a6', 'aq4', 'aboss'],
  robotics: ['r1', 'rq1', 'r2', 'r3', 'rq2', 'r4', 'rq3', 'r5', 'rq4', 'rboss'],
};
const WIDE = { width: 1100, height: 860 };
const NARROW = { width: 390, height: 844 };

let browser;
let fresh; // a fresh coding world, for the checks that change nothing
before(async () => {
  browser = await launchBrowser();
  fresh = await open('coding');
});
after(async () => {
  await finishPage(fresh);
  await browser.close();
});

// Opens the page on world t with the given stars per track ({coding: {c1: 2}}).
// Reduced motion stills the ring and Davurevi, so an idle map draws no frames; on a
// busy machine the waits for a steady element get generous time.
async function open(t, stars = {}, viewport = WIDE, on = browser) {
  const record = { coding: {}, animation: {}, robotics: {}, ...stars };
  const o = await openPage(on, {
    url: 'http://127.0.0.1:47813/#' + t,
    viewport,
    reducedMotion: 'reduce',
    storage: { 'quillora:stars': JSON.stringify(record) },
  });
  o.page.setDefaultTimeout(90000);
  return o;
}

// Every level stars ids[k] = 1 + (k mod 3).
function starred(ids) {
  return Object.fromEntries(ids.map((id, k) => [id, 1 + (k % 3)]));
}

// What the map shows, read from the page as a learner (or a screen reader) would see it.
function readMap(page) {
  return page.evaluate(() => {
    const nodes = [...document.querySelectorAll('#world .node')];
    const lit = document.querySelector('#world .road .lit');
    return {
      height: document.getElementById('world').getBoundingClientRect().height,
      name: document.getElementById('worldName').textContent,
      stats: document.getElementById('worldStats').textContent,
      counters: ['coding', 'animation', 'robotics']
        .map((t) => document.getElementById('cnt-' + t).textContent),
      labels: nodes.map((n) => n.getAttribute('aria-label')),
      states: nodes.map((n) => ['done', 'todo', 'locked'].find((s) => n.classList.contains(s))),
      current: nodes.findIndex((n) => n.classList.contains('current')),
      currents: nodes.filter((n) => n.classList.contains('current')).length,
      earned: nodes.map((n) => n.querySelectorAll('.nstars .on').length),
      starRows: nodes.map((n) => n.querySelectorAll('.nstars').length),
      locks: nodes.map((n) => n.querySelectorAll('.lock').length),
      lit: lit ? lit.getAttribute('d') : null,
      avatars: document.querySelectorAll('#world .avatar').length,
      endcard: document.querySelector('#world .endcard h2').textContent,
    };
  });
}

// The first and last points of SVG path data.
function ends(d) {
  const nums = d.replace(/[MC]/g, ' ').trim().split(/\s+/).map(Number);
  return [nums.slice(0, 2), nums.slice(-2)];
}

function node(page, n) {
  return page.getByRole('button', { name: new RegExp('^Level ' + n + ':') });
}

async function switchTo(page, t) {
  await page.click(`.tabbar [data-track="${t}"]`);
  await page.waitForFunction((track) => document.body.dataset.track === track, t);
}

// How far the window is from putting level n's centre 55 % down the view, as far as
// the page can scroll.
function scrollMiss(page, n) {
  return node(page, n).evaluate((el) => {
    const r = el.getBoundingClientRect();
    const centre = r.top + r.height / 2 + scrollY;
    const most = document.documentElement.scrollHeight - innerHeight;
    return Math.abs(scrollY - Math.max(0, Math.min(most, centre - 0.55 * innerHeight)));
  });
}

test('a fresh coding world: only level 1 open and current, no lit road, nothing earned', async () => {
  const m = await readMap(fresh.page);
  assert.equal(m.height, 1860);
  assert.equal(m.name, 'Code City');
  assert.equal(m.stats, '0/13 · ★0/39');
  assert.deepEqual(m.counters, ['0/13', '0/11', '0/10']);
  assert.deepEqual(m.states, ['todo', ...Array(12).fill('locked')]);
  assert.equal(m.current, 0);
  assert.equal(m.currents, 1);
  assert.equal(m.lit, null, 'no lit road while level 1 is current');
  assert.deepEqual(m.starRows, [1, ...Array(12).fill(0)], 'stars only on open levels');
  assert.deepEqual(m.locks, [0, ...Array(12).fill(1)]);
  assert.equal(m.avatars, 1);
  assert.equal(m.endcard, 'End of Code City');
  assert.equal(m.labels[0], 'Level 1: Your first program');
  assert.equal(m.labels[1], 'Level 2: Output Detective (quiz), locked');
  assert.equal(m.labels[12], 'Level 13: Boss: Code Core (boss), locked');
});

test('clicking a locked level only shows the toast naming the level before it', async () => {
  const later = await open('coding', { coding: { c1: 3, cq1: 1 } });
  const cases = [[fresh, 2, 1], [later, 4, 3], [later, 13, 12]];
  for (const [o, n, previous] of cases) {
    await node(o.page, n).click();
    assert.equal(await o.page.textContent('#toast'), `🔒 Finish level ${previous} first to unlock this one.`);
    assert.ok(await o.page.locator('#toast.show').isVisible(), 'the toast shows');
    assert.equal(await o.q('cur'), null, 'no level opened');
    assert.ok(await o.page.locator('#levelView').isHidden());
  }
  await finishPage(later);
});

test('clicking an open level opens it in the level overlay', async () => {
  const o = await open('robotics', { robotics: { r1: 2 } });
  for (const n of [1, 2]) {
    await node(o.page, n).click();
    await o.page.locator('#levelView').waitFor({ state: 'visible' });
    assert.deepEqual(JSON.parse(await o.q('JSON.stringify([cur.t, cur.i])')), ['robotics', n - 1]);
    await o.page.click('#lvClose');
    await o.page.locator('#levelView').waitFor({ state: 'hidden' });
  }
  await finishPage(o);
});

test('finishing level 1 with 2 stars lights the road to level 2, now current', async () => {
  const o = await open('coding', { coding: { c1: 2 } });
  const m = await readMap(o.page);
  assert.deepEqual(m.states.slice(0, 3), ['done', 'todo', 'locked']);
  assert.equal(m.earned[0], 2);
  assert.equal(m.labels[0], 'Level 1: Your first program, 2 stars');
  assert.equal(m.current, 1);
  assert.equal(m.labels[1], 'Level 2: Output Detective (quiz)');
  assert.deepEqual(ends(m.lit), [[232.5, 1740], [307.3, 1620]], 'lit road from level 1 to level 2');
  assert.equal(m.stats, '1/13 · ★2/39');
  assert.deepEqual(m.counters, ['1/13', '0/11', '0/10']);
  await finishPage(o);
});

test('a finished world: complete end card, road lit to its end, no current level, scrolled to the boss', async () => {
  const o = await open('coding', Object.fromEntries(Object.keys(ORDER).map((t) => [t, starred(ORDER[t])])));
  for (const t of ['animation', 'robotics', 'coding']) {
    await o.page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await switchTo(o.page, t);
    const m = await readMap(o.page);
    assert.equal(m.endcard, 'World complete! 🏆', t);
    assert.equal(m.current, -1, t);
    assert.equal(m.avatars, 0, t);
    assert.ok(m.states.every((s) => s === 'done'), t);
    assert.deepEqual(ends(m.lit)[1], [200, 190], `${t} lit road reaches the end point`);
    assert.ok(await scrollMiss(o.page, ORDER[t].length) < 1.5, `${t} scrolled to the boss`);
    const boss = await node(o.page, ORDER[t].length).boundingBox();
    assert.ok(boss.y > 100 && boss.y + boss.height < WIDE.height - 90, `${t} boss in view between the bars`);
  }
  await finishPage(o);
});

test('stars on a later level keep it finished while the current level is the first without stars', async () => {
  const o = await open('coding', { coding: { c1: 3, c2: 1 } });
  const m = await readMap(o.page);
  assert.deepEqual(m.states.slice(0, 5), ['done', 'todo', 'done', 'todo', 'locked']);
  assert.equal(m.current, 1);
  assert.equal(m.labels[2], 'Level 3: Variables and math, 1 star');
  assert.equal(m.stats, '2/13 · ★4/39');
  await node(o.page, 3).click();
  await o.page.locator('#levelView').waitFor({ state: 'visible' });
  assert.equal(await o.q('cur.i'), 2, 'the later finished level still opens');
  await finishPage(o);
});

test('the boss: crown and BOSS badge, quizzes their QUIZ badge, and the boss label once it is open', async () => {
  const o = await open('coding', { coding: starred(ORDER.coding.slice(0, 12)) });
  const boss = node(o.page, 13);
  assert.equal(await boss.getAttribute('aria-label'), 'Level 13: Boss: Code Core (boss)');
  assert.equal((await boss.innerText()).split('\n')[0], '♛', 'the crown on its face');
  assert.equal(await boss.getAttribute('aria-current'), 'step');
  const badges = await o.page.$$eval('#world .badge', (els) => els.map((el) => {
    const b = el.getBoundingClientRect();
    const n = el.previousElementSibling.getBoundingClientRect();
    return [el.textContent, el.previousElementSibling.getAttribute('aria-label').split(':')[0],
      Math.round(b.right - n.right), Math.round(n.top - b.top)];
  }));
  const quizLevels = [2, 4, 6, 8, 10, 12];
  assert.deepEqual(badges, [
    ...quizLevels.map((n) => ['QUIZ', 'Level ' + n, 14, 10]),
    ['BOSS', 'Level 13', 14, 10],
  ], 'one badge per quiz and boss, 14 px beyond and 10 px above the corner');
  await finishPage(o);
});

test('smoothPath draws a Catmull-Rom curve with one decimal', async () => {
  const cases = [
    [[[0, 0], [60, 0]], 'M0.0 0.0 C10.0 0.0 50.0 0.0 60.0 0.0'],
    [[[0, 0], [60, 0], [60, 60]], 'M0.0 0.0 C10.0 0.0 50.0 -10.0 60.0 0.0 C70.0 10.0 60.0 50.0 60.0 60.0'],
    [[[1.25, 2], [3.33, 4]], 'M1.3 2.0 C1.6 2.3 3.0 3.7 3.3 4.0'],
  ];
  for (const [pts, want] of cases) {
    const arg = JSON.stringify(pts.map(([x, y]) => ({ x, y })));
    assert.equal(await fresh.q(`smoothPath(${arg})`), want);
  }
});

test('tab counters and star totals count only levels of the world, and each world has its height', async () => {
  const o = await open('coding', {
    coding: { c1: 3, cq1: 1, old: 3 },
    animation: { a1: 2 },
    robotics: { zz: 1 },
  });
  const cases = [
    ['coding', 'Code City', '2/13 · ★4/39', 1860],
    ['animation', 'Polygon Peaks', '1/11 · ★2/33', 1620],
    ['robotics', 'Robot Factory', '0/10 · ★0/30', 1500],
  ];
  for (const [t, name, stats, height] of cases) {
    await o.page.click(`.tabbar [data-track="${t}"]`);
    await o.page.waitForFunction((w) => document.getElementById('worldName').textContent === w, name);
    const m = await readMap(o.page);
    assert.deepEqual([m.stats, m.height], [stats, height], t);
    assert.deepEqual(m.counters, ['2/13', '1/11', '0/10'], t);
    assert.equal(m.labels.length, ORDER[t].length);
  }
  assert.deepEqual(JSON.parse(await o.q('JSON.stringify(["coding","animation","robotics"].map((t) => [trackCount(t), starCount(t)]))')),
    [[2, 4], [1, 2], [0, 0]]);
  await finishPage(o);
});

test('every redraw scrolls the current level to 55 % of the view, wherever the learner had scrolled', async () => {
  const o = await open('coding', { coding: { c1: 1, cq1: 1, c2: 1, cq2: 1 } });
  assert.ok(await scrollMiss(o.page, 5) < 1.5);
  assert.ok(await o.page.evaluate(() => scrollY) > 500, 'far enough down to be a real scroll');
  const cases = [['coding', 5, 'the selected tab again'], ['animation', 1, 'another world'], ['coding', 5, 'back again']];
  for (const [t, n, what] of cases) {
    await o.page.evaluate(() => window.scrollTo(0, 0));
    await o.page.click(`.tabbar [data-track="${t}"]`);
    await o.page.waitForFunction(() => scrollY > 0);
    assert.ok(await scrollMiss(o.page, n) < 1.5, what);
  }
  await finishPage(o);
});

test('the end card links open outside the app in a new window, without a handle on it', async () => {
  const links = await fresh.page.$$eval('#world .endcard a', (as) =>
    as.map((a) => [a.textContent, a.getAttribute('href'), a.target, a.rel]));
  assert.deepEqual(links.map(([title]) => title), ['freeCodeCamp: free full courses',
    'MDN: learn web development', 'Scratch: block coding for beginners']);
  for (const [, href, target, rel] of links) {
    assert.match(href, /^https:\/\//);
    assert.equal(target, '_blank');
    assert.ok(rel.split(' ').includes('noopener'));
  }
});

// Layout: at both sizes, in every world, no decoration or title tag sits on a level
// button or runs off the side of the world, and Davurevi stands beside the current level.
test('decorations and tags stay clear of the levels and inside the world; the avatar stands beside the current one', async () => {
  const partial = Object.fromEntries(Object.keys(ORDER).map((t) => [t, starred(ORDER[t].slice(0, 4))]));
  for (const viewport of [WIDE, NARROW]) {
    const o = await open('coding', partial, viewport);
    for (const t of Object.keys(ORDER)) {
      await switchTo(o.page, t);
      const clashes = await o.page.evaluate(() => {
        const world = document.getElementById('world').getBoundingClientRect();
        const box = (el) => el.getBoundingClientRect();
        const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        const nodes = [...document.querySelectorAll('#world .node')].map(box);
        const out = [];
        for (const el of document.querySelectorAll('#world .deco, #world .tag')) {
          const b = box(el);
          const hit = nodes.findIndex((n) => meet(n, b));
          if (hit >= 0) out.push(`${el.className} ${el.textContent} on level ${hit + 1}`);
          if (b.left < Math.min(0, world.left) || b.right > Math.max(innerWidth, world.right)) {
            out.push(`${el.className} ${el.textContent} off the side`);
          }
        }
        return out;
      });
      assert.deepEqual(clashes, [], `${t} at ${viewport.width}`);
      // Layout boxes, not drawn ones: Davurevi bobs up and down.
      const side = await o.page.evaluate(() => {
        const cur = document.querySelector('#world .node.current');
        const av = document.querySelector('#world .avatar');
        const mid = (el) => [el.offsetLeft + el.offsetWidth / 2, el.offsetTop + el.offsetHeight / 2];
        return { gap: Math.abs(mid(av)[0] - mid(cur)[0]), feet: av.offsetTop + av.offsetHeight - mid(cur)[1] };
      });
      assert.ok(side.gap > 30, `${t}: the avatar stands beside the current level`);
      assert.ok(Math.abs(side.feet - 38) < 1.5, `${t}: its feet 38 px below the level's centre`);
    }
    await finishPage(o);
  }
});

// Findings that come from what the look fixes: the colours of locked levels (and the
// locked boss) and of dimmed tags, and the tab bar, a nav element whose role is tablist,
// which therefore is no navigation landmark. Everything else must pass.
const FIXED_COLOURS = new Set(['#3e4d74', '#5b4a7a', '#56658c']);

function isFixed(v, n) {
  return v.id === 'color-contrast' && FIXED_COLOURS.has(n.fg);
}

// Where the practice stop is and what a click at its middle and near its corners hits.
function practiceSpot(page) {
  return page.evaluate(() => {
    const b = document.getElementById('practiceBtn').getBoundingClientRect();
    const bar = document.querySelector('.tabbar').getBoundingClientRect();
    const points = [[0.5, 0.5], [0.1, 0.2], [0.9, 0.2], [0.1, 0.8], [0.9, 0.8]];
    const hits = points.map(([fx, fy]) => document.elementFromPoint(b.left + fx * b.width, b.top + fy * b.height)
      ?.closest('#practiceBtn') !== null);
    return { inside: b.left >= 0 && b.right <= innerWidth && b.top >= 0, clearOfBar: b.bottom <= bar.top, hits };
  });
}

test('the practice stop stays in full view above the tab bar wherever the road is scrolled; the meter says its count', async () => {
  const game = { xp: 50, streak: 0, last: null, energy: 3, eTs: Date.now(), missed: [{ q: 'cq1:0', right: 0 }] };
  const storage = {
    'quillora:stars': JSON.stringify({ coding: starred(ORDER.coding.slice(0, 8)), animation: {}, robotics: {} }),
    'quillora:game': JSON.stringify(game),
  };
  for (const [viewport, touch] of [[WIDE, false], [NARROW, true]]) {
    const o = await openPage(browser, { viewport, touch, reducedMotion: 'reduce', storage });
    const { page } = o;
    const size = viewport.width + 'x' + viewport.height;
    assert.equal(await page.locator('#gEnergy').getAttribute('aria-label'), 'Energy: 3 of 5', size + ': on the map');
    for (const where of ['current level', 'top', 'bottom']) {
      if (where === 'top') await page.evaluate(() => scrollTo(0, 0));
      if (where === 'bottom') await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
      assert.deepEqual(await practiceSpot(page), { inside: true, clearOfBar: true, hits: [true, true, true, true, true] },
        `${size}, scrolled to the ${where}`);
    }
    await tap(page.locator('#practiceBtn'));
    assert.equal(await page.locator('.quiz .kicker').textContent(), 'Practice · 1 of 1');
    assert.equal(await page.locator('#lvEnergy').getAttribute('aria-label'), 'Energy: 3 of 5', size + ': in a level');
    await finishPage(o);
  }
});

test('axe finds nothing on the map beyond the fixed colours; the tab bar keeps its landmark', async () => {
  // A fresh, a partial and a finished world.
  const o = await open('coding', { animation: { a1: 2, aq1: 3, a2: 1 }, robotics: starred(ORDER.robotics) });
  await injectAxe(o.page);
  for (const t of ['coding', 'animation', 'robotics']) {
    await switchTo(o.page, t);
    const violations = await o.page.evaluate(async () => {
      const r = await window.axe.run(document, { resultTypes: ['violations'] });
      return r.violations.map((v) => ({
        id: v.id,
        nodes: v.nodes.map((n) => ({ target: n.target.join(' '), fg: (n.any[0]?.data || {}).fgColor })),
      }));
    });
    const left = violations.flatMap((v) => v.nodes.filter((n) => !isFixed(v, n)).map((n) => `${v.id}: ${n.target}`));
    assert.deepEqual(left, [], t);
  }
  await finishPage(o);
});

// The band from the window's top to the banner's lower edge is solid: whatever part of
// the map scrolls under it, it looks the same. Compared pixel for pixel, so drawn with
// the emulated GPU throughout.
// The largest difference of any colour channel between two PNG pictures of the same size,
// read in the page (its policy admits data: images).
function largestDifference(page, a, b) {
  return page.evaluate(async (pngs) => {
    const pixels = await Promise.all(pngs.map(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height).data;
    }));
    if (pixels[0].length !== pixels[1].length) return Infinity;
    let most = 0;
    for (let i = 0; i < pixels[0].length; i++) most = Math.max(most, Math.abs(pixels[0][i] - pixels[1][i]));
    return most;
  }, [a.toString('base64'), b.toString('base64')]);
}

// Drawn on the CPU, the same picture can come out a colour level apart between two frames:
// the band may differ by 2 levels, far below any part of the map showing through.
test('nothing of the map shows between the heads-up bar and the banner while it scrolls', async () => {
  for (const viewport of [WIDE, NARROW]) {
    const o = await open('coding', {}, viewport);
    const band = async (y) => {
      await o.page.evaluate((top) => window.scrollTo({ top, behavior: 'instant' }), y);
      return o.page.screenshot({ clip: { x: 0, y: 0, width: viewport.width, height: 98 }, animations: 'disabled' });
    };
    // The web fonts may swap in after boot: the band is compared once they have.
    await o.page.evaluate(() => document.fonts.ready.then(() => true));
    const first = await band(300);
    for (const y of [700, 1000, 1300]) {
      const most = await largestDifference(o.page, first, await band(y));
      assert.ok(most <= 2, `scrolled to ${y} at ${viewport.width}: a colour differs by ${most} levels`);
    }
    await finishPage(o);
  }
});

// Keyboard alone: the world tabs are one tab stop, reached before the map, and the arrow
// keys, Home and End move between them and open each world.
test('the world tabs: one tab stop before the map, arrow keys between them', async () => {
  const o = await open('coding', { coding: starred(ORDER.coding.slice(0, 3)) });
  const { page } = o;
  const focused = () => page.evaluate(() => {
    const el = document.activeElement;
    return el.getAttribute('role') === 'tab' ? 'tab:' + el.dataset.track : el.closest('main.mapwrap') ? 'map' : el.tagName;
  });
  let presses = 0;
  while (!(await focused()).startsWith('tab:') && presses < 40) {
    await page.keyboard.press('Tab');
    presses += 1;
    assert.notEqual(await focused(), 'map', `press ${presses} reached the map before the tabs`);
  }
  assert.equal(await focused(), 'tab:coding', 'the selected world is the tab stop');
  assert.ok(presses <= 3, `${presses} presses to the tabs`);
  const selected = () => page.evaluate(() => [document.body.dataset.track,
    [...document.querySelectorAll('[role="tab"]')].map((t) => t.getAttribute('aria-selected') + '/' + t.tabIndex).join(' ')]);
  const cases = [
    ['ArrowRight', 'animation', 'false/-1 true/0 false/-1'],
    ['ArrowRight', 'robotics', 'false/-1 false/-1 true/0'],
    ['ArrowRight', 'coding', 'true/0 false/-1 false/-1'],
    ['ArrowLeft', 'robotics', 'false/-1 false/-1 true/0'],
    ['Home', 'coding', 'true/0 false/-1 false/-1'],
    ['End', 'robotics', 'false/-1 false/-1 true/0'],
  ];
  for (const [key, t, tabs] of cases) {
    await page.keyboard.press(key);
    assert.equal(await focused(), 'tab:' + t, key);
    // The world opens through the fragment, whose change is reported a moment later.
    await page.waitForFunction((want) => document.body.dataset.track === want, t);
    assert.deepEqual(await selected(), [t, tabs], key);
  }
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'map', 'one Tab leaves the tab bar for the map');
  assert.equal(await page.evaluate(() => document.querySelector('.tabbar').tagName + ' ' + document.querySelector('.tabbar').getAttribute('aria-label')), 'NAV Worlds');
  await finishPage(o);
});

// The "⋯" menu on the banner opens and closes over the map where the learner has scrolled
// to, by mouse and by keys.
test('the banner menu opens and closes without scrolling the map', async () => {
  const { page } = fresh;
  const y0 = await page.evaluate(() => scrollY);
  assert.ok(y0 > 100, `the map is scrolled to its current level (${y0})`);
  // Clicked where it shows, as a hand on the mouse would: a locator's click first
  // scrolls the sticky banner "into view" itself.
  const box = await page.locator('#progressBtn').boundingBox();
  const click = () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  const steps = [
    ['a click opens it', click, true],
    ['Escape closes it', () => page.keyboard.press('Escape'), false],
    ['Enter opens it', () => page.keyboard.press('Enter'), true],
    ['Escape closes it again', () => page.keyboard.press('Escape'), false],
    ['a click opens it again', click, true],
    ['a second click closes it', click, false],
  ];
  for (const [what, act, open] of steps) {
    await act();
    assert.equal(await page.locator('#progressMenu').isVisible(), open, what);
    assert.equal(await page.evaluate(() => scrollY), y0, what);
  }
});
