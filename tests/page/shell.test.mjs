// The page frame as a learner meets it: document head and fixed regions, choosing a
// world by tab or URL fragment, the heartbeat, the element builder and a quiet global scope.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchBrowser, openPage, withPage as pageWith, assertClean, pageFile, APP } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const TRACK_TABS = ['coding', 'animation', 'robotics'];
const ACCENT = { coding: '#3fe0ff', animation: '#c77dff', robotics: '#ff9a4a' };
const ACCENT_RGB = { coding: 'rgb(63, 224, 255)', animation: 'rgb(199, 125, 255)', robotics: 'rgb(255, 154, 74)' };
const IDS = ['gStreak', 'gEnergy', 'gRefill', 'gXp', 'gLvl', 'worldName', 'worldStats', 'world',
  'cnt-coding', 'cnt-animation', 'cnt-robotics', 'levelView', 'lvClose', 'lvProg', 'lvEnergy',
  'lvScroll', 'coachSpr', 'coachText', 'lvBody', 'checkbar', 'resultModal', 'resSpr', 'resTitle',
  'resStars', 'resXp', 'resNext', 'resMap', 'toast'];

// three.js is left out unless a case asks for it: it is the slowest part of a load, and
// the frame does not use it (one case checks the page boots either way).
function withPage(opts, fn) {
  return pageWith(browser, { noThree: true, timeout: 60000, ...opts }, fn);
}

// What the learner sees as the selected world.
async function shownWorld({ page, q }) {
  return page.evaluate(async (qTrack) => ({
    body: document.body.dataset.track,
    selected: [...document.querySelectorAll('[role="tab"][aria-selected="true"]')].map((t) => t.dataset.track),
    unselected: [...document.querySelectorAll('[role="tab"][aria-selected="false"]')].length,
    nameColour: getComputedStyle(document.getElementById('worldName')).color,
  })).then(async (seen) => ({ ...seen, state: await q('state.track'), accent: await q("cssVar('--accent')") }));
}

function assertWorld(seen, track, why) {
  assert.deepEqual(seen, {
    body: track, selected: [track], unselected: 2, nameColour: ACCENT_RGB[track],
    state: track, accent: ACCENT[track],
  }, why);
}

// Sets the fragment and resolves after the page's own hashchange handler has run.
function changeFragment(page, fragment) {
  return page.evaluate((f) => new Promise((done) => {
    addEventListener('hashchange', () => done(), { once: true });
    location.hash = f;
  }), fragment);
}

// Records every map drawing with the track it was drawn for: a drawing starts by
// emptying the world.
function countMaps(q) {
  return q(`(() => {
    const world = document.getElementById('world');
    const empty = world.replaceChildren;
    window.__maps = [];
    world.replaceChildren = function (...args) { window.__maps.push(state.track); return empty.apply(this, args); };
  })()`);
}

async function until(check, what, ms = 20000) {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
// Polled on a timer, not on frames: with software rendering on a busy machine frames are slow.
const POLL = { polling: 50, timeout: 20000 };
const settle = () => new Promise((r) => setTimeout(r, 250));

test('the document head and every fixed region are in the markup', async () => {
  await withPage({ noThree: false }, async ({ page }) => {
    // three.js and the editor come after boot, once the page is idle.
    await page.waitForFunction(() => typeof THREE === 'object');
    assert.equal(await page.evaluate(() => THREE.REVISION), '128');
    const doc = readFileSync(pageFile(false), 'utf8');
    // Parsed without running anything, so later drawing cannot hide a markup fault.
    const found = await page.evaluate((text) => {
      const d = new DOMParser().parseFromString(text, 'text/html');
      const attr = (sel, name) => d.querySelector(sel)?.getAttribute(name) ?? null;
      const txt = (sel) => d.querySelector(sel)?.textContent.trim() ?? null;
      // The fonts' style sheet is only preloaded in the markup: a style sheet link would block the first paint.
      const fonts = d.querySelector('link[rel="preload"][as="style"]')?.href || '';
      return {
        lang: d.documentElement.lang,
        charset: d.characterSet,
        title: d.title,
        viewport: attr('meta[name="viewport"]', 'content'),
        theme: attr('meta[name="theme-color"]', 'content'),
        preconnect: [...d.querySelectorAll('link[rel="preconnect"]')].map((l) => [l.href, l.hasAttribute('crossorigin')]),
        fonts,
        blockingSheets: d.querySelectorAll('link[rel="stylesheet"]').length,
        bodyTrack: d.body.dataset.track,
        order: [...d.body.children].map((e) => e.id || `${e.tagName.toLowerCase()}.${e.className}`),
        // The libraries are fetched by the script after boot; the editor's path names its version.
        scripts: [...d.querySelectorAll('script')].map((s) => s.src || s.type || 'inline'),
        editorLib: /^\/assets\/editor-[0-9a-f]{12}\/editor\.js$/.test(attr('meta[name="editor-lib"]', 'content')),
        hud: [attr('.hud .pill:nth-child(1)', 'title'), attr('.hud .pill:nth-child(2)', 'title'),
          attr('.hudgrp + .hudgrp .pill:nth-child(1)', 'title'), attr('.pill.lvl', 'title')],
        streak: [txt('#gStreak'), attr('.hud .pill [aria-hidden="true"]', 'aria-hidden'), txt('.hud .sr')],
        numbers: [txt('#gXp'), txt('#gLvl'), txt('.pill.lvl'), attr('#gEnergy', 'aria-label'), attr('#lvEnergy', 'aria-label')],
        world: [txt('#worldName'), d.querySelector('main.mapwrap #world') !== null],
        tablist: [attr('nav.tabbar', 'role'), attr('nav.tabbar', 'aria-label'),
          attr('nav.tabbar > [role="tablist"]', 'aria-label')],
        tabs: [...d.querySelectorAll('nav.tabbar [role="tab"]')].map((t) => [t.dataset.track,
          t.querySelector('.tl')?.textContent, t.querySelector('[id^="cnt-"]')?.id,
          t.style.getPropertyValue('--tc').trim(), t.querySelector('svg[aria-hidden="true"]')?.getAttribute('viewBox')]),
        level: ['hidden', 'role', 'aria-modal', 'aria-label'].map((a) => attr('section#levelView.level', a)),
        close: [txt('#lvClose'), attr('#lvClose', 'aria-label')],
        progHidden: d.querySelector('#lvProg')?.parentElement.getAttribute('aria-hidden'),
        coach: [attr('#coachSpr', 'class'), attr('.bubble', 'aria-live'), txt('.bubble > b.name'),
          d.querySelector('.bubble > b.name + #coachText') !== null,
          d.querySelector('#lvScroll .coach + #lvBody') !== null],
        checkbar: [attr('#checkbar', 'hidden'), attr('#checkbar', 'class'), d.querySelector('#levelView > #checkbar:last-child') !== null],
        modal: [attr('#resultModal', 'class'), attr('#resultModal', 'hidden')],
        card: ['role', 'aria-modal', 'aria-labelledby'].map((a) => attr('#resultModal [role="dialog"]', a)),
        result: [attr('#resSpr', 'class'), txt('#resTitle'), attr('#resStars', 'aria-label'),
          [...d.querySelectorAll('#resStars > span')].map((s) => s.textContent).join(''),
          txt('#resNext'), txt('#resMap')],
        toast: [attr('#toast', 'role'), attr('#toast', 'aria-live')],
      };
    }, doc);
    assert.deepEqual(found, {
      lang: 'en',
      charset: 'UTF-8',
      title: 'Quillora',
      viewport: 'width=device-width, initial-scale=1, viewport-fit=cover',
      theme: '#060a13',
      preconnect: [],
      fonts: 'http://127.0.0.1:47813/assets/fonts-v1/fonts.css',
      blockingSheets: 0,
      bodyTrack: 'coding',
      order: ['header.hud', 'nav.tabbar', 'main.mapwrap', 'levelView', 'resultModal', 'toast', 'script.'],
      scripts: ['inline'],
      editorLib: true,
      hud: ['Day streak', 'Energy: one cell recharges every 10 minutes', 'Total XP', 'Your level'],
      streak: ['0', 'true', 'day streak'],
      numbers: ['0', '1', 'LV 1', 'Energy', 'Energy'],
      world: ['Code City', true],
      tablist: [null, 'Worlds', 'Worlds'],
      tabs: [
        ['coding', 'Coding', 'cnt-coding', 'var(--c-coding)', '0 0 24 24'],
        ['animation', '3D Animation', 'cnt-animation', 'var(--c-anim)', '0 0 24 24'],
        ['robotics', 'Robotics', 'cnt-robotics', 'var(--c-robot)', '0 0 24 24'],
      ],
      level: ['', 'dialog', 'true', 'Level'],
      close: ['✕', 'Back to map'],
      progHidden: 'true',
      coach: ['spr bob', 'polite', 'Davurevi', true, true],
      checkbar: ['', 'checkbar', true],
      modal: ['modal', ''],
      card: ['dialog', 'true', 'resTitle'],
      result: ['spr jump', 'Level complete!', 'Stars', '★★★', 'Next level', 'Back to map'],
      toast: ['status', 'polite'],
    });

    // After boot, every id the script looks up is still there exactly once.
    const counts = await page.evaluate((ids) => ids.filter((id) => document.querySelectorAll(`[id="${id}"]`).length !== 1), IDS);
    assert.deepEqual(counts, [], 'ids missing or repeated');
    assert.equal(await page.title(), 'Quillora');
  });
});

test('the fragment picks the world at load; anything but an own track name shows coding', async () => {
  const cases = [
    ['#robotics', 'robotics'],
    ['', 'coding'],
    ['#space', 'coding'],
    ['#constructor', 'coding'],
    ['#toString', 'coding'],
  ];
  await withPage({ url: 'about:blank' }, async (opened) => {
    for (const [fragment, track] of cases) {
      // By way of a blank page, so every case is a fresh load rather than a fragment change.
      await opened.page.goto('about:blank');
      await opened.page.goto(APP + fragment);
      assertWorld(await shownWorld(opened), track, `loaded with "${fragment}"`);
    }
  });
});

test('a later fragment switches worlds only when it names a track', async () => {
  await withPage({ url: `${APP}#animation` }, async (opened) => {
    const { page, q } = opened;
    await countMaps(q);
    for (const ignored of ['nowhere', 'Robotics', 'constructor', 'toString', '__proto__', 'hasOwnProperty', '']) {
      await changeFragment(page, ignored);
      assertWorld(await shownWorld(opened), 'animation', `after "#${ignored}"`);
    }
    assert.deepEqual(await q('window.__maps'), [], 'ignored fragments draw nothing');
    await changeFragment(page, 'robotics');
    assertWorld(await shownWorld(opened), 'robotics', 'after "#robotics"');
    assert.deepEqual(await q('window.__maps'), ['robotics']);
  });
});

test('a fragment change closes an open level before switching worlds', async () => {
  await withPage({ url: `${APP}#coding` }, async (opened) => {
    const { page, q } = opened;
    await q('openLevel(0)');
    assert.equal(await page.isVisible('#levelView'), true);
    await countMaps(q);
    await changeFragment(page, 'robotics');
    const after = await page.evaluate(() => [document.getElementById('levelView').hidden,
      document.body.classList.contains('in-level')]);
    assert.deepEqual(after, [true, false], 'the level is closed');
    assert.equal(await q('cur'), null);
    assertWorld(await shownWorld(opened), 'robotics');
    // Closing draws the old world, then the switch draws the new one.
    assert.deepEqual(await q('window.__maps'), ['coding', 'robotics']);

    await q('openLevel(0)');
    await changeFragment(page, 'nowhere');
    assert.equal(await page.isVisible('#levelView'), true, 'an ignored fragment leaves the level open');
    assert.equal(await q('cur.t'), 'robotics');
  });
});

test('tabs: the selected one redraws its world, another one switches through the fragment', async () => {
  for (const start of ['', '#coding']) {
    await withPage({ url: APP + start }, async (opened) => {
      const { page, q } = opened;
      await countMaps(q);
      await page.evaluate(() => scrollTo(0, 0));
      await page.click('[role="tab"][data-track="coding"]');
      await page.waitForFunction(() => window.__maps.length === 1, null, POLL);
      await settle();
      assert.deepEqual(await q('window.__maps'), ['coding'], `selected tab, starting at "${start}"`);
      assert.ok(await page.evaluate(() => scrollY > 0), 'scrolled back down to the current level');
      assert.equal(new URL(page.url()).hash, '#coding');
      assertWorld(await shownWorld(opened), 'coding');

      await page.click('[role="tab"][data-track="robotics"]');
      await page.waitForFunction(() => document.body.dataset.track === 'robotics', null, POLL);
      await settle();
      assert.equal(new URL(page.url()).hash, '#robotics');
      assert.deepEqual(await q('window.__maps'), ['coding', 'robotics'], 'one drawing per click');
      assertWorld(await shownWorld(opened), 'robotics');

      await page.click('[role="tab"][data-track="robotics"]');
      await page.waitForFunction(() => window.__maps.length === 3, null, POLL);
      assertWorld(await shownWorld(opened), 'robotics');
    });
  }
});

// Where no worker can be made, the page's own timer beats.
const NO_WORKER = () => { delete window.Worker; };

test('heartbeat: a GET of /ping at once and then every 4000 ms under 127.0.0.1', async () => {
  await withPage({ noThree: false, clock: Date.parse('2025-03-10T09:00:00Z'), init: NO_WORKER }, async ({ page, pings }) => {
    assert.equal(await page.evaluate(() => Date.now()), Date.parse('2025-03-10T09:00:00Z'));
    await until(() => pings.length === 1, 'the first heartbeat');
    const steps = [[3999, 1], [1, 2], [4000, 3], [12000, 6]];
    for (const [ms, total] of steps) {
      await page.clock.runFor(ms);
      await until(() => pings.length >= total, `${total} heartbeats`);
      await settle();
      assert.equal(pings.length, total, `after ${ms} ms more`);
    }
    assert.ok(pings.every((p) => p.method === 'GET' && p.host === '127.0.0.1'));
  });
});

test('heartbeat asks for no caching and shrugs off a failed request', async () => {
  for (const fail of [false, true]) {
    const init = (failing) => {
      delete window.Worker;
      const real = window.fetch;
      window.__beats = [];
      window.fetch = function (url, options) {
        window.__beats.push([String(url), options && options.cache]);
        return failing ? Promise.reject(new TypeError('Failed to fetch')) : real.call(this, url, options);
      };
    };
    await withPage({ clock: Date.parse('2025-03-10T09:00:00Z'), init: `(${init})(${fail})` }, async ({ page, pings, q }) => {
      await page.clock.runFor(8000);
      await settle();
      // The page also asks once for the launcher's copy of the records; only beats count here.
      const beats = (await page.evaluate(() => window.__beats)).filter(([url]) => url === '/ping');
      assert.deepEqual(beats, Array(3).fill(['/ping', 'no-store']));
      assert.equal(pings.length, fail ? 0 : 3);
      assert.equal(await q('state.track'), 'coding', 'the page carries on');
    });
  }
});

// A hidden or busy window runs its own timers late or not at all, so the beats after the
// first come from a worker: they keep coming in real time while the page's clock stands.
test('heartbeats keep coming every 4 s from a worker while the page\'s own timers stand still', async () => {
  await withPage({ clock: Date.parse('2025-03-10T09:00:00Z') }, async ({ page, pings }) => {
    await until(() => pings.length >= 4, 'four heartbeats', 20000);
    // Gaps as this busy test process sees them; the real-window test holds them to 5 s.
    const gaps = pings.slice(1).map((p, i) => p.time - pings[i].time);
    assert.ok(gaps.slice(-2).every((gap) => gap > 3000), `gaps of ${gaps} ms`);
    assert.ok(pings.every((p) => p.method === 'GET' && p.host === '127.0.0.1'));
    assert.equal(await page.evaluate(() => Date.now()), Date.parse('2025-03-10T09:00:00Z'), 'the page\'s clock stood');
  });
});

test('a window that becomes visible again beats at once', async () => {
  // Without a worker, so that every beat here is the page's own.
  await withPage({ clock: Date.parse('2025-03-10T09:00:00Z'), init: NO_WORKER }, async ({ page, pings }) => {
    await until(() => pings.length === 1, 'the first heartbeat');
    const show = (state) => page.evaluate((v) => {
      Object.defineProperty(document, 'visibilityState', { value: v, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
    await show('hidden');
    await settle();
    assert.equal(pings.length, 1, 'hiding sends nothing');
    await show('visible');
    await until(() => pings.length === 2, 'a heartbeat on becoming visible', 1500);
  });
});

test('served under localhost the page works but sends no heartbeat', async () => {
  await withPage({ url: 'http://localhost:47813/#animation', clock: Date.parse('2025-03-10T09:00:00Z') }, async (opened) => {
    const { page, pings } = opened;
    await page.clock.runFor(20000);
    await settle();
    assert.equal(pings.length, 0);
    assertWorld(await shownWorld(opened), 'animation');
    await page.click('[role="tab"][data-track="coding"]');
    await page.waitForFunction(() => document.body.dataset.track === 'coding', null, POLL);
  });
});

test('without three.js the page still boots, switches worlds and beats', async () => {
  await withPage({ noThree: true, url: `${APP}#robotics` }, async (opened) => {
    const { page, pings } = opened;
    assert.equal(await page.evaluate(() => typeof THREE), 'undefined');
    assertWorld(await shownWorld(opened), 'robotics');
    await until(() => pings.length >= 1, 'a heartbeat');
    await page.click('[role="tab"][data-track="animation"]');
    await page.waitForFunction(() => document.body.dataset.track === 'animation', null, POLL);
  });
});

test('h builds elements from attributes and children', async () => {
  await withPage({}, async ({ q }) => {
    const built = await q(`(() => {
      const seen = (el) => ({
        tag: el.tagName.toLowerCase(),
        attrs: Object.fromEntries([...el.attributes].map((a) => [a.name, a.value])),
        kids: [...el.childNodes].map((n) => n.nodeType === 3 ? 'text:' + n.data : n.tagName.toLowerCase()),
      });
      let clicks = 0;
      const edge = h('button', { hidden: true, title: false, onclick: () => { clicks++; } }, 'a', null, [h('i'), h('b')]);
      edge.click();
      return {
        edge: seen(edge), clicks,
        classes: seen(h('p', { class: 'tag dim', 'data-x': 5, 'aria-label': 'Level 1' }, 3, 0, undefined)),
        text: seen(h('p', { text: '<b>plain</b>' })),
        html: seen(h('p', { html: '<b>bold</b><i>x</i>' })),
        laterWins: seen(h('p', { html: '<b>gone</b>', text: 'kept' })),
        noAttrs: seen(h('p', 'first', h('i'))),
        noAttrsNode: seen(h('p', h('i'), 'second')),
        noAttrsList: seen(h('p', ['x', h('b')])),
        nothing: seen(h('input', null, null)),
        skipped: seen(h('input', { disabled: false, name: null, id: undefined, value: 0 })),
        dollar: [$('#lvBody') === document.getElementById('lvBody'), $('.no-such-thing')],
        helpers: [PI === Math.PI, clamp(5, 0, 3), clamp(-2, 0, 3), clamp(1.5, 0, 3), nextUid()],
      };
    })()`);
    assert.deepEqual(built.edge, { tag: 'button', attrs: { hidden: '' }, kids: ['text:a', 'i', 'b'] });
    assert.equal(built.clicks, 1);
    assert.deepEqual(built.classes, { tag: 'p', attrs: { class: 'tag dim', 'data-x': '5', 'aria-label': 'Level 1' }, kids: ['text:3', 'text:0'] });
    assert.deepEqual(built.text, { tag: 'p', attrs: {}, kids: ['text:<b>plain</b>'] });
    assert.deepEqual(built.html, { tag: 'p', attrs: {}, kids: ['b', 'i'] });
    assert.deepEqual(built.laterWins, { tag: 'p', attrs: {}, kids: ['text:kept'] });
    assert.deepEqual(built.noAttrs, { tag: 'p', attrs: {}, kids: ['text:first', 'i'] });
    assert.deepEqual(built.noAttrsNode, { tag: 'p', attrs: {}, kids: ['i', 'text:second'] });
    assert.deepEqual(built.noAttrsList, { tag: 'p', attrs: {}, kids: ['text:x', 'b'] });
    assert.deepEqual(built.nothing, { tag: 'input', attrs: {}, kids: [] });
    assert.deepEqual(built.skipped, { tag: 'input', attrs: { value: '0' }, kids: [] });
    assert.deepEqual(built.dollar, [true, null]);
    assert.deepEqual(built.helpers.slice(0, 4), [true, 3, 0, 1.5]);
    assert.equal(typeof built.helpers[4], 'number');
  });
});

test('the shipped page puts nothing on window', async () => {
  const ownNames = async (opts) => {
    const opened = await openPage(browser, { noThree: true, ...opts });
    try {
      assertClean(opened);
      return await opened.page.evaluate(() => Object.getOwnPropertyNames(window));
    } finally {
      await opened.context.close();
    }
  };
  const blankContext = await browser.newContext();
  let blank;
  try {
    // Cross-origin isolated like the app, which gives it the same globals (SharedArrayBuffer).
    await blankContext.route('**/*', (route) => route.fulfill({
      status: 200, contentType: 'text/html', body: '<!doctype html><title>blank</title><body></body>',
      headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
    }));
    const page = await blankContext.newPage();
    await page.goto(APP);
    blank = new Set(await page.evaluate(() => Object.getOwnPropertyNames(window)));
  } finally {
    await blankContext.close();
  }
  const added = (names) => names.filter((n) => !blank.has(n));
  assert.deepEqual(added(await ownNames({ test: false })), []);
  // The test build's one hook shows the comparison would see a leak.
  assert.deepEqual(added(await ownNames({ test: true })), ['__q']);
});

test('a test\'s code sees the test interface and the browser alone, as strict code that cannot rebind it', async () => {
  await withPage({}, async ({ q }) => {
    const seen = await q(`[typeof saveAll, typeof cur, typeof document, typeof ORDER, typeof editorLibrary,
      typeof interface_exports, typeof names, (function () { return this; })() === undefined]`);
    assert.deepEqual(seen, ['function', 'object', 'object', 'undefined', 'undefined', 'undefined', 'undefined', true]);
    assert.equal(await q('var kept = 1; let also = 2; kept + also'), 3, 'the value of its last statement');
    assert.equal(await q('typeof kept + typeof also'), 'undefinedundefined', 'its declarations stay inside');
    assert.equal(await q('try { saveAll = null; } catch (e) { e.name }'), 'TypeError');
    assert.equal(await q('typeof saveAll'), 'function');
  });
});

const THEME_CASES = [
  { reducedMotion: 'no-preference', viewport: { width: 1100, height: 860 }, narrow: false,
    motion: { coach: 'bob', result: 'jump', ring: 'ping', star: 'pop', fill: '0.4s' } },
  { reducedMotion: 'reduce', viewport: { width: 390, height: 844 }, narrow: true,
    motion: { coach: 'none', result: 'none', ring: 'none', star: 'none', fill: '0s' } },
];

test('theme: stacking, tab colours, motion, narrow screens and the toast', async () => {
  for (const { reducedMotion, viewport, narrow, motion } of THEME_CASES) {
    const why = `${viewport.width} px, motion ${reducedMotion}`;
    await withPage({ url: `${APP}#animation`, reducedMotion, viewport }, async ({ page, q }) => {
      const z = await page.evaluate(() => Object.fromEntries(
        ['.hud', '.banner', '.tabbar', '#levelView', '#resultModal', '#toast', '#checkbar']
          .map((s) => [s, getComputedStyle(document.querySelector(s)).zIndex])));
      assert.deepEqual(z, { '.hud': '20', '.banner': '6', '.tabbar': '20', '#levelView': '30',
        '#resultModal': '40', '#toast': '50', '#checkbar': '8' }, why);

      const colours = await page.evaluate(() => [true, false].map((on) =>
        getComputedStyle(document.querySelector(`[aria-selected="${on}"] .tl`)).color));
      assert.deepEqual(colours, [ACCENT_RGB.animation, 'rgb(142, 163, 200)'], 'selected tab in its own colour, others muted');

      const moving = await page.evaluate(() => {
        const css = (sel, pseudo) => getComputedStyle(document.querySelector(sel), pseudo);
        document.querySelector('#resStars span').classList.add('on');
        return {
          coach: css('#coachSpr').animationName,
          result: css('#resSpr').animationName,
          ring: css('.node.current', '::after').animationName,
          star: css('#resStars span.on').animationName,
          fill: css('#lvProg').transitionDuration,
        };
      });
      assert.deepEqual(moving, motion, why);

      // Rows and prompt as the lab controls and quiz would build them.
      const sized = await page.evaluate(() => {
        const add = (tag, cls) => Object.assign(document.body.appendChild(document.createElement(tag)), { className: cls });
        const cols = (el) => getComputedStyle(el).gridTemplateColumns.split(' ');
        return { row: cols(add('div', 'ctl')), wide: cols(add('div', 'ctl wide')),
          prompt: getComputedStyle(add('p', 'q-prompt')).fontSize };
      });
      if (narrow) {
        assert.deepEqual([sized.row[0], sized.row.length, sized.row[2]], ['88px', 3, '50px']);
        assert.deepEqual([sized.wide[0], sized.wide.length], ['88px', 2]);
        assert.equal(sized.prompt, '21px');
      } else {
        assert.deepEqual([sized.row[0], sized.row[2], sized.wide[0]], ['110px', '56px', '110px']);
        assert.equal(sized.prompt, '23px');
      }

      const toastLooks = () => page.evaluate(() => {
        const css = getComputedStyle(document.getElementById('toast'));
        return [css.opacity, css.transform, css.pointerEvents];
      });
      assert.deepEqual(await page.evaluate(() => {
        const css = getComputedStyle(document.getElementById('toast'));
        return [css.transitionProperty, css.transitionDuration];
      }), ['transform, opacity', '0.3s, 0.2s']);
      // End states without waiting for the fades, which crawl under software rendering.
      await page.addStyleTag({ content: '#toast { transition: none !important; }' });
      assert.deepEqual(await toastLooks(), ['0', 'matrix(1, 0, 0, 1, 0, 30)', 'none'], 'hidden: lower and clear');
      for (const text of ['Hi', '🔒 Finish level 3 first to unlock this one. '.repeat(3)]) {
        await q(`toast(${JSON.stringify(text)})`);
        assert.deepEqual(await toastLooks(), ['1', 'none', 'none'], 'shown: in place');
        const box = await page.evaluate(() => {
          const r = document.getElementById('toast').getBoundingClientRect();
          return { mid: r.left + r.width / 2, width: r.width, bottom: innerHeight - r.bottom };
        });
        assert.ok(Math.abs(box.mid - viewport.width / 2) <= 1, `toast centred (${why}): ${box.mid}`);
        assert.ok(box.width <= viewport.width * 0.9 + 0.5, `toast at most 90 % wide (${why}): ${box.width}`);
        assert.equal(box.bottom, 90);
      }
    });
  }
});

// A slow font style sheet must not hold up the first paint or the map: the page paints
// and boots in the fallback fonts while the fonts' style sheet is still on its way, and
// applies it when it comes. The sheet is held back until the map shows: a sheet that
// blocked would keep the map away for good.
test('a slow font style sheet holds up nothing: the map shows before the fonts come', async () => {
  await withPage({ holdFonts: true, waitUntil: 'commit' }, async ({ page, releaseFonts }) => {
    await page.getByRole('button', { name: /^Level 1:/ }).waitFor({ state: 'visible', timeout: 60000 });
    await page.evaluate(() => new Promise((painted) => new PerformanceObserver((list) => {
      if (list.getEntries().some((e) => e.name === 'first-contentful-paint')) painted();
    }).observe({ type: 'paint', buffered: true })));
    const fontsIn = () => page.evaluate(() => [...document.styleSheets].some((s) => /\/assets\/fonts-v1\/fonts\.css$/.test(s.href || '')));
    assert.equal(await fontsIn(), false, 'drawn and painted while the fonts are still on their way');
    releaseFonts();
    await page.waitForFunction(() => [...document.styleSheets].some((s) => /\/assets\/fonts-v1\/fonts\.css$/.test(s.href || '')),
      null, { polling: 100, timeout: 30000 });
  });
});

test('the heads-up pills are named, and the countdown says it is the time to the next cell', async () => {
  const at = Date.parse('2025-03-10T09:00:00Z');
  const storage = { 'quillora:game': JSON.stringify({ xp: 0, streak: 0, last: null, energy: 3, eTs: at - 61000 }) };
  await withPage({ clock: at, storage }, async ({ page }) => {
    for (const name of ['Day streak', 'Energy: one cell recharges every 10 minutes', 'Total XP', 'Your level']) {
      assert.equal(await page.getByRole('group', { name, exact: true }).count(), 1, name);
    }
    const shown = () => page.locator('#gRefill').evaluate((el) =>
      (el.textContent ? getComputedStyle(el, '::before').content : '') + el.textContent);
    assert.equal(await shown(), '"+1 in "8:59');
    await page.evaluate(() => window.__q('game.energy = 5; renderHud()'));
    assert.equal(await shown(), '', 'a full meter shows no countdown and no label');
    // The bar is brought up to date every second, yet with nothing new it is left alone:
    // the same text written again is laid out and painted again, every second.
    await page.evaluate(() => {
      window.__hudChanges = [];
      new MutationObserver((records) => window.__hudChanges.push(...records.map((r) => r.target.id || r.target.parentElement?.id)))
        .observe(document.querySelector('header.hud'), { subtree: true, childList: true, attributes: true, characterData: true });
    });
    await page.clock.runFor(5000);
    assert.deepEqual(await page.evaluate(() => window.__hudChanges), [], 'an idle bar is not rewritten');
  });
});
