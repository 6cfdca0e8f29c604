// The manual drive lab as a learner meets it: the arena, the readout, the pad and the
// arrow keys, the far room, and what stops when the level closes. Time is Playwright's
// clock, so every frame is 16 ms of simulated driving.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, APP } from './harness.mjs';
import { KEEP_SIM } from './robot-browser.mjs';

const NOW = '2026-03-02T10:00:00Z';

// Counts window key listeners, so a test can see them go.
function countKeyListeners() {
  window.__keys = 0;
  const add = window.addEventListener.bind(window);
  const remove = window.removeEventListener.bind(window);
  window.addEventListener = (t, f, o) => { if (t === 'keydown' || t === 'keyup') window.__keys++; return add(t, f, o); };
  window.removeEventListener = (t, f, o) => { if (t === 'keydown' || t === 'keyup') window.__keys--; return remove(t, f, o); };
}

function pose(page) {
  return page.evaluate(() => {
    const S = window.__sim.S;
    return { x: S.x, y: S.y, deg: S.a * 180 / Math.PI, bumps: S.bumps };
  });
}

// Counts frame requests, so a test can see the loop stop. Run after load, not as an init
// script: the faked clock puts its own requestAnimationFrame in place after those.
function countFrames() {
  window.__rafs = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) => { window.__rafs++; return raf(f); };
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// Runs the clock to the next display frame. Where the page's clock stands between frames
// after loading varies from run to run; a lab opened there carries a different share of a
// step from its first frame, and the same hold then makes a step more or less: enough,
// over a long drive planned to the millisecond, to miss the far room's doorway.
async function toNextFrame(page) {
  await page.evaluate(() => { requestAnimationFrame(() => { window.__frameAt = performance.now(); }); });
  await page.clock.runFor(16);
  const since = await page.evaluate(() => performance.now() - window.__frameAt);
  if (since > 0) await page.clock.runFor(16 - since);
}

async function openDrive(opts = {}) {
  const o = await openPage(browser, { clock: NOW, url: APP + '#robotics', init: countKeyListeners, ...opts });
  await o.q(KEEP_SIM);
  await o.page.evaluate(countFrames);
  await toNextFrame(o.page);
  await o.page.getByRole('button', { name: /^Level 1:/ }).click();
  await o.page.locator('canvas.sim').waitFor();
  // The web fonts come after the page (the first test of a file waits longest for them);
  // one arriving mid-drive would move the pad under a held pointer, which the pad follows.
  await o.page.evaluate(() => document.fonts.ready.then(() => true));
  return o;
}

// The readout as read on screen, its items one space-separated line.
const stats = async (page) => (await page.locator('#lvBody .stats').innerText()).replace(/\s+/g, ' ');
const status = (page) => page.locator('#lvBody .challenge .status');
const pad = (page, label) => page.getByRole('button', { name: label, exact: true });

// The middle of a pad button, scrolled into view, for the mouse.
async function padPoint(page, label) {
  await pad(page, label).scrollIntoViewIfNeeded();
  const box = await pad(page, label).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Holds a pad button down with the mouse for ms of the clock.
async function hold(page, label, ms) {
  const p = await padPoint(page, label);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.clock.runFor(ms);
  await page.mouse.up();
}

async function holdKey(page, key, ms) {
  await page.keyboard.down(key);
  await page.clock.runFor(ms);
  await page.keyboard.up(key);
}

// The colour at an arena point, read from the canvas's buffer (2 pixels per unit).
function pixel(page, x, y) {
  return page.evaluate(([px, py]) => [...document.querySelector('canvas.sim').getContext('2d')
    .getImageData(px * 2, py * 2, 1, 1).data].slice(0, 3), [x, y]);
}

function cssRgb(page, name) {
  return page.evaluate((n) => {
    const c = document.createElement('canvas').getContext('2d');
    c.fillStyle = getComputedStyle(document.body).getPropertyValue(n).trim();
    c.fillRect(0, 0, 1, 1);
    return [...c.getImageData(0, 0, 1, 1).data].slice(0, 3);
  }, name);
}

test('played from the map: the lab, a drive through the room with a bump, the pass and three stars', async () => {
  const o = await openDrive();
  const { page } = o;
  const lab = await page.evaluate(() => {
    const labEl = document.querySelector('#lvBody .lab');
    return {
      parts: [...labEl.children].map((el) => el.tagName + (el.className ? '.' + el.className : '')),
      heading: labEl.querySelector('h3').textContent,
      canvas: [labEl.querySelector('canvas').getAttribute('aria-label'), labEl.querySelector('canvas').width,
        labEl.querySelector('canvas').height],
      live: labEl.querySelector('.stats').getAttribute('aria-live'),
      hint: labEl.querySelector('.hint').textContent,
      pad: [...labEl.querySelectorAll('.pad button')].map((b) => [b.className, b.getAttribute('aria-label'), b.textContent, b.type]),
      reset: labEl.querySelector('.row .btn').textContent,
      challenge: document.querySelector('#lvBody .challenge').innerText,
      title: document.querySelector('#lvBody h2').textContent,
      goal: document.querySelector('#lvBody .goal').textContent,
    };
  });
  assert.deepEqual(lab.parts, ['H3', 'CANVAS.sim', 'DIV.stats', 'P.hint', 'DIV.pad', 'DIV.row']);
  assert.equal(lab.heading, 'Try it');
  assert.deepEqual(lab.canvas, ['Robot simulator', 800, 600]);
  assert.equal(lab.live, 'off');
  assert.equal(lab.hint, 'Hold a button to drive. On a computer you can use the arrow keys.');
  assert.deepEqual(lab.pad, [['up', 'Forward', '▲', 'button'], ['down', 'Backward', '▼', 'button'],
    ['left', 'Turn left', '◀', 'button'], ['right', 'Turn right', '▶', 'button']]);
  assert.equal(lab.reset, 'Reset robot');
  assert.match(lab.challenge, /^CHALLENGE\n+Drive from the bottom-left corner into the room on the far right/);
  assert.equal(lab.title, 'Sense, think, act');
  assert.equal(lab.goal, 'Mission: Meet your robot and drive it by hand.');
  await page.clock.runFor(100);
  assert.equal(await stats(page), 'distance 200 cm motors 0 / 0 bumps 0');

  // Back into the bottom edge first: one bump, and the pass still earns three stars.
  await hold(page, 'Backward', 1000);
  assert.match(await stats(page), /bumps 1$/);
  // Up through the doorway, round the middle wall from above, then down into the far room.
  const plan = [['Forward', 2193], ['ArrowRight', 465], ['Forward', 1984], ['ArrowLeft', 465],
    ['ArrowUp', 1350], ['Turn right', 465], ['Forward', 1111], ['ArrowRight', 310]];
  for (const [move, ms] of plan) {
    if (move.startsWith('Arrow')) await holdKey(page, move, ms);
    else await hold(page, move, ms);
  }
  assert.equal(await status(page).textContent(), '', 'not in the far room yet');
  await hold(page, 'Forward', 2400);
  assert.equal(await status(page).textContent(), 'You made it to the far room. Lesson complete!');
  assert.equal(await status(page).getAttribute('class'), 'status pass');
  assert.match(await stats(page), /bumps 1$/, 'no wall touched on the way');
  await tapReset(page);
  assert.equal(await stats(page), 'distance 200 cm motors 0 / 0 bumps 0');
  assert.equal(await status(page).textContent(), 'You made it to the far room. Lesson complete!', 'reset keeps the message');
  await page.clock.runFor(800);
  assert.equal(await page.locator('#resTitle').textContent(), 'Perfect!');
  assert.equal(await page.locator('#resStars').getAttribute('aria-label'), '3 of 3 stars');
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quillora:stars')).robotics);
  assert.deepEqual(stored, { r1: 3 });

  // Opening the level again replaces its listeners; closing it removes them and stops the loop.
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: /^Level 1:/ }).click();
  await page.locator('canvas.sim').waitFor();
  assert.equal(await page.evaluate(() => window.__keys), 2, 'one pair of key listeners, the old pair removed');
  const rafs = () => page.evaluate(() => window.__rafs);
  const opened = await rafs();
  await page.clock.runFor(100);
  assert.ok(await rafs() > opened, 'the open level asks for frames');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.__keys), 0, 'key listeners removed when the level closes');
  const before = await rafs();
  await page.clock.runFor(500);
  assert.equal(await rafs(), before, 'the frame loop stopped with the level');
  await finishPage(o);
});

test('holding Forward: straight up at 63 cm/s to the top edge, red while pushing, one bump', async () => {
  const o = await openDrive();
  const { page } = o;
  const robot = await cssRgb(page, '--c-robot');
  const bad = await cssRgb(page, '--bad');
  await page.clock.runFor(50);
  assert.deepEqual(await pixel(page, 65, 250), robot, 'the robot at its start');
  const p = await padPoint(page, 'Forward');
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.clock.runFor(1600);
  // 100 frames of 16 ms: 100.8 cm up, so the centre is at y 149.2 and the ray ends at 150.
  assert.equal(await stats(page), 'distance 138 cm motors 70 / 70 bumps 0');
  assert.equal(await pad(page, 'Forward').getAttribute('class'), 'up on');
  assert.deepEqual(await pixel(page, 65, 149), robot);
  await page.clock.runFor(3000);
  assert.equal(await stats(page), 'distance 1 cm motors 70 / 70 bumps 1');
  assert.deepEqual(await pixel(page, 65, 14), bad, 'red while it keeps pushing');
  await page.mouse.up();
  await page.clock.runFor(50);
  assert.equal(await pad(page, 'Forward').getAttribute('class'), 'up');
  assert.equal(await stats(page), 'distance 1 cm motors 0 / 0 bumps 1');
  assert.deepEqual(await pixel(page, 65, 14), robot, 'standing still clears the red');
  await tapReset(page);
  assert.equal(await stats(page), 'distance 200 cm motors 0 / 0 bumps 0');
  assert.deepEqual(await pixel(page, 65, 250), robot, 'back at the start');
  await finishPage(o);
});

async function tapReset(page) {
  await page.getByRole('button', { name: 'Reset robot' }).click();
  await page.clock.runFor(50);
}

test('the last move pressed wins, by button or key; released earlier ones change nothing', async () => {
  const o = await openDrive();
  const { page } = o;
  const motors = async () => (await stats(page)).match(/motors (\S+ \/ \S+)/)[1];
  const p = await padPoint(page, 'Turn left');
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.clock.runFor(50);
  assert.equal(await motors(), '-45 / 45');
  await page.keyboard.down('ArrowUp');
  await page.clock.runFor(50);
  assert.equal(await motors(), '70 / 70', 'the key pressed later wins');
  await page.mouse.up();
  await page.clock.runFor(50);
  assert.equal(await motors(), '70 / 70', 'releasing the earlier button keeps the later move');
  await page.keyboard.down('ArrowDown');
  await page.clock.runFor(50);
  assert.equal(await motors(), '-55 / -55');
  await page.keyboard.up('ArrowUp');
  await page.clock.runFor(50);
  assert.equal(await motors(), '-55 / -55');
  await page.keyboard.down('ArrowRight');
  await page.keyboard.press('a');
  await page.clock.runFor(50);
  assert.equal(await motors(), '45 / -45', 'other keys change nothing');
  await page.keyboard.up('ArrowDown');
  await page.keyboard.up('ArrowRight');
  await page.clock.runFor(50);
  assert.equal(await motors(), '0 / 0');

  // Leaving the button while held lets go of it.
  const fwd = await padPoint(page, 'Forward');
  await page.mouse.move(fwd.x, fwd.y);
  await page.mouse.down();
  await page.clock.runFor(50);
  assert.equal(await motors(), '70 / 70');
  await page.mouse.move(fwd.x, fwd.y - 100);
  await page.clock.runFor(50);
  assert.equal(await motors(), '0 / 0');
  assert.equal(await pad(page, 'Forward').getAttribute('class'), 'up');
  await page.mouse.up();
  const menu = await pad(page, 'Forward').evaluate((b) => !b.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })));
  assert.equal(menu, true, 'a long press opens no menu');

  // While typing, the arrows keep their usual meaning.
  await page.evaluate(() => {
    const ta = document.createElement('textarea');
    ta.id = 'typing';
    ta.value = 'one\ntwo';
    document.getElementById('lvBody').append(ta);
    ta.focus();
    ta.setSelectionRange(7, 7);
  });
  await page.keyboard.down('ArrowUp');
  await page.clock.runFor(50);
  assert.equal(await motors(), '0 / 0');
  assert.ok(await page.evaluate(() => document.getElementById('typing').selectionStart) <= 3, 'the caret moved up a line');
  await page.keyboard.up('ArrowUp');
  // And in a code editor: the arrows move its caret, the robot stays.
  await o.q(`document.getElementById('lvBody').append(editor('code-typing', 'one\\ntwo', false).dom)`);
  await page.locator('#code-typing').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.down('ArrowUp');
  await page.clock.runFor(50);
  assert.equal(await motors(), '0 / 0');
  await page.keyboard.up('ArrowUp');
  await page.keyboard.type('X');
  assert.equal(await o.q(`editorIn(document.querySelector('#code-typing').closest('.cm-editor')).value`), 'oneX\ntwo',
    'the caret moved up a line');
  await finishPage(o);
});

test('painting: the ray warns below 30, the robot turns red on a refused move, a wiped canvas comes back, sensor dots show the line', async () => {
  const o = await openDrive();
  const { page, q } = o;
  const [good, bad, robot] = [await cssRgb(page, '--good'), await cssRgb(page, '--bad'), await cssRgb(page, '--c-robot')];
  // Facing right toward the partition at x 130; the ray's first dash starts at the rim.
  const cases = [[88.5, 30, good], [89.5, 29, bad], [65, 53, good]];
  for (const [x, reading, colour] of cases) {
    await page.evaluate((px) => { Object.assign(window.__sim.S, { x: px, y: 250, a: 0 }); window.__sim.draw(); }, x);
    assert.equal(await page.evaluate(() => window.__sim.sensors().distance), reading);
    assert.deepEqual(await pixel(page, x + 14, 250), colour, `ray at a reading of ${reading}`);
  }
  await page.evaluate(() => { window.__sim.moveTo(136, 250); window.__sim.draw(); });
  assert.deepEqual(await pixel(page, 65, 250), bad, 'refused: painted red where it stands');
  await page.evaluate(() => { window.__sim.moveTo(80, 250); window.__sim.draw(); });
  assert.deepEqual(await pixel(page, 80, 250), robot);
  // The lab paints only what changed; a canvas the browser wiped (to save memory) is
  // painted again by the next frame, though nothing moved.
  await page.evaluate(() => {
    const c = document.querySelector('canvas.sim');
    c.getContext('2d').clearRect(0, 0, c.width, c.height);
    c.dispatchEvent(new Event('contextrestored'));
  });
  await page.clock.runFor(50);
  assert.deepEqual(await pixel(page, 80, 250), robot, 'painted again after a wipe');

  // A line lesson's sensor dots: green over the line, red off it.
  const dots = await q(`(() => {
    const c = simCanvas('t');
    document.getElementById('lvBody').append(c);
    const sim = createSim(c, { start: { x: 350, y: 150, a: -PI / 2 }, walls: [], track: { cx: 200, cy: 150, rx: 150, ry: 95 } });
    const ctx = c.getContext('2d');
    const at = (x, y) => [...ctx.getImageData(x * 2, y * 2, 1, 1).data].slice(0, 3);
    sim.draw();
    const centred = [at(345, 140), at(355, 140)];
    sim.S.x = 345;
    sim.draw();
    return { centred, shifted: [at(340, 140), at(350, 140)], size: [c.width, c.height] };
  })()`);
  assert.deepEqual(dots.centred, [good, good]);
  assert.deepEqual(dots.shifted, [bad, good]);
  assert.deepEqual(dots.size, [800, 600]);
  await finishPage(o);
});

// A finger that slides across the pad: the button under it drives, none off the pad.
// The touches go through Chromium's own input pipeline, which captures a touch to the
// button it began on.
test('the pad follows the finger: slide from Forward onto Backward, then off the pad', async () => {
  const o = await openDrive();
  const { page } = o;
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [],
  });
  const motors = async () => (await stats(page)).match(/motors (\S+ \/ \S+)/)[1];
  const on = () => page.evaluate(() => [...document.querySelectorAll('.pad button.on')].map((b) => b.className));
  const up = await padPoint(page, 'Forward');
  const down = await padPoint(page, 'Backward');
  const cases = [
    ['touchStart', up, '70 / 70', ['up on']],
    ['touchMove', { x: up.x, y: (up.y + down.y) / 2 - 6 }, '70 / 70', ['up on']],
    ['touchMove', down, '-55 / -55', ['down on']],
    ['touchMove', { x: down.x + 200, y: down.y }, '0 / 0', []],
    ['touchMove', down, '-55 / -55', ['down on']],
    ['touchEnd', null, '0 / 0', []],
  ];
  for (const [type, p, want, lit] of cases) {
    await touch(type, p);
    // The browser hands moves over with its next frame, which a busy machine can delay:
    // give the pad a moment to hear it, then judge what it shows and drives.
    await page.waitForFunction((names) => JSON.stringify([...document.querySelectorAll('.pad button.on')]
      .map((b) => b.className)) === JSON.stringify(names), lit, { timeout: 10000 }).catch(() => {});
    await page.clock.runFor(50);
    assert.equal(await motors(), want, `${type} ${p ? Math.round(p.y) : ''}`);
    assert.deepEqual(await on(), lit, type);
  }
  await finishPage(o);
});
