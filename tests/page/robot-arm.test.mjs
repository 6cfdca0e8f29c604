// The robot arm lab as a learner meets it: sliders move the joints, a tap in "Tap a
// target" mode solves the angles and the arm eases there, Flip elbow, the star and the
// catch. Frames come from Playwright's clock, 16 ms each.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, APP } from './harness.mjs';

const NOW = '2026-03-02T10:00:00Z';
// Everything before the arm lab played, so the map opens it.
const UNLOCKED = {
  'quillora:stars': JSON.stringify({ coding: {}, animation: {},
    robotics: { r1: 3, rq1: 3, r2: 3, r3: 3, rq2: 3, r4: 3, rq3: 3 } }),
};

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// random fixes where the stars land: r = 70 + 110 u, angle 25° + 130° v.
async function openArm(random) {
  const o = await openPage(browser, {
    clock: NOW, url: APP + '#robotics', storage: UNLOCKED,
    init: `Math.random = () => ${random};`,
  });
  await o.page.getByRole('button', { name: /^Level 8:/ }).click();
  await o.page.locator('canvas.sim').waitFor();
  await o.page.clock.runFor(50);
  return o;
}

const stats = async (page) => (await page.locator('#lvBody .stats').innerText()).replace(/\s+/g, ' ');
const message = (page) => page.locator('#lvBody .lab > p.status');
const status = (page) => page.locator('#lvBody .challenge .status');
const readouts = (page) => page.locator('#lvBody .controls output').allTextContents();

// A tap at arm coordinates, through the canvas's box on screen.
async function tapArm(page, x, y) {
  const canvas = page.locator('canvas.sim');
  await canvas.scrollIntoViewIfNeeded();
  const box = await canvas.boundingBox();
  await page.mouse.click(box.x + (200 + x) / 400 * box.width, box.y + (282 - y) / 300 * box.height);
}

async function mode(page, name) {
  await page.getByRole('button', { name, exact: true }).click();
}

test('played from the map: the lab, then the sliders catch the star for three stars', async () => {
  const o = await openArm(0.5);
  const { page } = o;
  const lab = await page.evaluate(() => {
    const labEl = document.querySelector('#lvBody .lab');
    return {
      parts: [...labEl.children].map((el) => el.tagName + (el.className ? '.' + el.className : '')),
      canvas: [labEl.querySelector('canvas').getAttribute('aria-label'), labEl.querySelector('canvas').width],
      labels: [...labEl.querySelectorAll('.controls label, .controls .lbl')].map((l) => l.textContent),
      pressed: [...labEl.querySelectorAll('.seg button')].map((b) => b.textContent + ':' + b.getAttribute('aria-pressed')),
      ranges: [...labEl.querySelectorAll('input[type=range]')].map((r) => [r.min, r.max, r.step, r.value].join(' ')),
      buttons: [...labEl.querySelectorAll('.row .btn')].map((b) => b.textContent),
      live: [labEl.lastElementChild.getAttribute('aria-live'), document.querySelector('#lvBody .challenge .status').getAttribute('aria-live')],
    };
  });
  assert.deepEqual(lab.parts, ['H3', 'CANVAS.sim', 'DIV.stats', 'DIV.controls', 'DIV.row', 'P.status']);
  assert.deepEqual(lab.canvas, ['Robot arm', 800]);
  assert.deepEqual(lab.labels, ['Mode', 'Shoulder', 'Elbow']);
  assert.deepEqual(lab.pressed, ['Sliders:true', 'Tap a target:false']);
  assert.deepEqual(lab.ranges, ['0 180 1 70', '-150 150 1 40']);
  assert.deepEqual(lab.buttons, ['Flip elbow', 'New star']);
  assert.deepEqual(lab.live, ['polite', 'polite']);
  assert.equal(await page.locator('#lvBody h2').textContent(), 'Robot arm kinematics');
  assert.equal(await stats(page), 'hand x 9 y 183 cm star x 0 y 125', 'the star straight up, 125 away');
  assert.deepEqual(await readouts(page), ['70°', '40°']);

  await page.locator('#lvBody input[type=range]').first().fill('48');
  await page.clock.runFor(50);
  assert.equal(await status(page).textContent(), '', 'not there yet');
  await page.locator('#lvBody input[type=range]').nth(1).fill('101');
  await page.clock.runFor(50);
  assert.deepEqual(await readouts(page), ['48°', '101°']);
  assert.equal(await stats(page), 'hand x 1 y 126 cm star x 0 y 125');
  assert.equal(await status(page).textContent(), 'You grabbed the star with forward kinematics. Lesson complete!');
  assert.equal(await status(page).getAttribute('class'), 'status pass');
  await page.clock.runFor(800);
  assert.equal(await page.locator('#resTitle').textContent(), 'Perfect!');
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quillora:stars')).robotics.r5);
  assert.equal(stored, 3);
  await finishPage(o);
});

test('tapping a target: solve, ease, flip, too far, below the floor, never through it', async () => {
  // A star the hand never comes within catching distance of on its way between the
  // targets below (the elbow that keeps the arm above the floor swings it past x -149 y 91).
  const o = await openArm(0.5);
  const { page } = o;
  assert.equal(await stats(page), 'hand x 9 y 183 cm star x 0 y 125');
  await tapArm(page, 100, 100);
  await page.clock.runFor(50);
  assert.equal(await message(page).textContent(), '', 'a click in Sliders mode does nothing');
  assert.equal(await stats(page), 'hand x 9 y 183 cm star x 0 y 125');

  await mode(page, 'Tap a target');
  assert.equal(await message(page).textContent(), 'Click anywhere above the floor. The arm works out its own joint angles.');
  assert.equal(await message(page).getAttribute('class'), 'status');
  const cases = [
    // [tap x, y, message, readouts once eased, hand once eased]
    [100, 100, 'Solved: shoulder 82°, elbow -88°.', ['82°', '-88°'], 'hand x 100 y 100'],
    ['flip', null, 'Solved: shoulder 8°, elbow 88°.', ['8°', '88°'], 'hand x 100 y 100'],
    ['flip', null, 'Solved: shoulder 82°, elbow -88°.', ['82°', '-88°'], 'hand x 100 y 100'],
    // Elbow down would take the upper arm through the floor (shoulder 192°): the other elbow.
    [-150, 50, 'Solved: shoulder 131°, elbow 72°. The other elbow would have gone through the floor.', ['131°', '72°'], 'hand x -150 y 50'],
    ['knob', null, null, null, null],
    [60, -10, 'Solved: shoulder 55°, elbow -147°. The other elbow would have gone through the floor.', ['55°', '-147°'], 'hand x 60 y 5'],
    // Next to the shoulder the arm folds as far as it goes, 25 from the shoulder.
    [0, 10, /^Solved: shoulder \d+°, elbow -180°\.$/, /^\d+°,-180°$/, 25],
  ];
  for (const [x, y, text, angles, hand] of cases) {
    if (x === 'knob') {
      const knob = await page.locator('#lvBody input[type=range]').first().inputValue();
      assert.equal(knob, '131', 'the shoulder stays within its range, above the floor');
      continue;
    }
    if (x === 'flip') await page.getByRole('button', { name: 'Flip elbow' }).click();
    else await tapArm(page, x, y);
    await page.clock.runFor(1200);
    if (text instanceof RegExp) {
      assert.match(await message(page).textContent(), text);
      assert.match((await readouts(page)).join(), angles);
      const [hx, hy] = (await stats(page)).match(/hand x (-?\d+) y (-?\d+)/).slice(1).map(Number);
      assert.ok(Math.abs(Math.hypot(hx, hy) - hand) < 1, `folded: ${hx}, ${hy}`);
      continue;
    }
    assert.equal(await message(page).textContent(), text, `${x} ${y}`);
    assert.deepEqual(await readouts(page), angles, text);
    assert.ok((await stats(page)).startsWith(hand + ' cm'), `${text}: ${await stats(page)}`);
  }

  await tapArm(page, -199, 150);
  assert.equal(await message(page).textContent(), 'Too far: the arm can reach 195 cm. It points toward the target instead.');
  assert.equal(await message(page).getAttribute('class'), 'status fail');
  await page.clock.runFor(1200);
  const s = (await stats(page)).match(/hand x (-?\d+) y (-?\d+)/).slice(1).map(Number);
  assert.ok(Math.abs(Math.hypot(s[0], s[1]) - 195) < 1, `stretched almost straight: ${s}`);
  assert.ok(Math.abs(Math.atan2(s[1], s[0]) - Math.atan2(150, -199)) < 0.02, `toward the target: ${s}`);
  assert.equal(await status(page).textContent(), '', 'the star was never caught');
  await finishPage(o);
});

test('sliders during easing, Flip in Sliders mode, the catch by tapping and a new star', async () => {
  const o = await openArm(0.95);
  const { page } = o;
  const ranges = page.locator('#lvBody input[type=range]');
  await mode(page, 'Tap a target');
  await tapArm(page, 100, 100);
  await page.clock.runFor(32);
  await ranges.nth(1).fill('0');
  await page.clock.runFor(1200);
  assert.deepEqual(await readouts(page), ['82°', '0°'], 'the dragged elbow stays; the shoulder finishes');
  assert.ok((await stats(page)).startsWith('hand x 27 y 193 cm'));

  await tapArm(page, 100, 100);
  await page.clock.runFor(32);
  await ranges.nth(0).fill('120');
  await page.clock.runFor(600);
  const stopped = await readouts(page);
  assert.equal(stopped[0], '120°');
  const elbow = parseInt(stopped[1], 10);
  assert.ok(elbow < 0 && elbow > -88, `the elbow stopped on its way: ${elbow}`);
  await page.clock.runFor(600);
  assert.deepEqual(await readouts(page), stopped, 'no easing after the Shoulder slider moved');

  await mode(page, 'Sliders');
  assert.equal(await message(page).textContent(), '');
  await tapArm(page, -100, 50);
  await page.clock.runFor(50);
  assert.equal(await message(page).textContent(), '', 'no tap in Sliders mode');
  await page.getByRole('button', { name: 'Flip elbow' }).click();
  assert.equal(await message(page).textContent(), 'Solved: shoulder 8°, elbow 88°.', 'Flip solves the earlier target again');
  await page.clock.runFor(1200);
  assert.deepEqual(await readouts(page), ['8°', '88°']);

  // Caught by a tap on the star, then caught again after New star, in the mode of the moment.
  await mode(page, 'Tap a target');
  await tapArm(page, -149, 91);
  await page.clock.runFor(450);
  assert.equal(await status(page).textContent(), 'Star reached. Lesson complete!');
  await mode(page, 'Sliders');
  await page.getByRole('button', { name: 'New star' }).click();
  await page.clock.runFor(50);
  assert.equal(await status(page).textContent(), 'You grabbed the star with forward kinematics. Lesson complete!');
  await page.clock.runFor(800);
  assert.equal(await page.locator('#resStars').getAttribute('aria-label'), '3 of 3 stars');
  await finishPage(o);
});

test('Flip elbow before any tap shows the other elbow for the same hand, and never through the floor', async () => {
  const o = await openArm(0.95);
  const { page } = o;
  const flipBtn = page.getByRole('button', { name: 'Flip elbow' });
  const cases = [
    ['Flipped: shoulder 105°, elbow -40°. The hand stays where it was.', ['105°', '-40°']],
    ['Flipped: shoulder 70°, elbow 40°. The hand stays where it was.', ['70°', '40°']],
  ];
  for (const [text, angles] of cases) {
    await flipBtn.click();
    assert.equal(await message(page).textContent(), text);
    await page.clock.runFor(1200);
    assert.deepEqual(await readouts(page), angles, text);
    assert.ok((await stats(page)).startsWith('hand x 9 y 183 cm'), await stats(page));
  }
  // Low over the floor with the elbow bent down, the mirror would dip below it.
  const ranges = page.locator('#lvBody input[type=range]');
  await ranges.nth(0).fill('5');
  await ranges.nth(1).fill('-40');
  await page.clock.runFor(50);
  await flipBtn.click();
  assert.equal(await message(page).textContent(), 'The other elbow would go through the floor here. Raise the shoulder first.');
  assert.equal(await message(page).getAttribute('class'), 'status fail');
  await page.clock.runFor(1200);
  assert.deepEqual(await readouts(page), ['5°', '-40°'], 'the arm stays put');
  await finishPage(o);
});
