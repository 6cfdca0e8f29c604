// The shared lab controls, used inside a lab as the lessons use them: sliders, segmented
// choices, colour pickers, the code editor and the double-resolution canvas.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage as finish, tap } from './harness.mjs';

// Level 1 becomes a lab that lays out one of each control and logs every call back.
const CONTROLS_LAB = `window.__calls = [];
  LEVELS.coding[0].lab.build = function (lab) {
    const log = (name) => (v) => window.__calls.push([name, v]);
    const box = h('div', { class: 'controls' });
    const canvas = h('canvas', { class: 'graph' });
    const code = editor('code-c1', 'ab', false);
    code.addEventListener('input', () => window.__calls.push(['edit', code.value]));
    lab.append(box, code, editor('code-x', '', true), canvas);
    hiDpi(canvas, 400, 300);
    window.__ctl = {
      speed: slider(box, 'Speed', 0, 10, 0.5, 1, log('speed')),
      angle: slider(box, 'Angle', -180, 180, 1, 0, log('angle'), (v) => v + '°'),
      shape: seg(box, 'Shape', ['Cube', 'Ball', 'Cone'], 'Torus', log('shape')),
      light: seg(box, 'Light', ['Sun', 'Lamp'], 'Lamp', log('light')),
    };
    colorCtl(box, 'Colour', '#ff8800', log('colour'));
  };
  openLevel(0);`;

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// The screen claims three device pixels per CSS pixel; the canvas must not care.
const start = () => openPage(browser, {
  init: () => Object.defineProperty(window, 'devicePixelRatio', { get: () => 3 }),
  setup: CONTROLS_LAB,
});

function readout(page, label) {
  return page.getByLabel(label).evaluate((input) => input.parentNode.querySelector('output').textContent);
}

function pressed(page, group) {
  return page.getByRole('group', { name: group }).getByRole('button')
    .evaluateAll((bs) => bs.map((b) => b.getAttribute('aria-pressed')));
}

test('a slider calls back when moved, and set() moves it silently', async () => {
  const o = await start();
  const { page, q } = o;
  const speed = page.getByLabel('Speed');
  assert.deepEqual(await speed.evaluate((i) => [i.type, i.min, i.max, i.step, i.value]), ['range', '0', '10', '0.5', '1']);
  assert.equal(await readout(page, 'Speed'), '1', 'shortest number text by default');
  assert.equal(await readout(page, 'Angle'), '0°', 'the given format');

  await speed.focus();
  await page.keyboard.press('ArrowRight');
  assert.equal(await readout(page, 'Speed'), '1.5');
  assert.deepEqual(await q('window.__calls'), [['speed', 1.5]], 'a number, not text');

  await q('__ctl.speed.set(4); __ctl.angle.set(-90)');
  assert.equal(await speed.inputValue(), '4');
  assert.equal(await readout(page, 'Speed'), '4');
  assert.equal(await readout(page, 'Angle'), '-90°');
  assert.equal(await q('__ctl.angle.input === document.getElementById("ctl" + (uid - 3))'), true, 'the handle holds the input');
  assert.deepEqual(await q('window.__calls'), [['speed', 1.5]], 'set() calls nobody back');
  await finish(o);
});

test('each control takes the next ctl id, tying its label to its input', async () => {
  const o = await start();
  const { page } = o;
  const ids = await page.locator('#lvBody .ctl').evaluateAll((rows) => rows.map((r) => {
    const input = r.querySelector('input, .seg');
    const label = r.querySelector('label, .lbl');
    return [label.htmlFor || label.id, input.id || input.getAttribute('aria-labelledby')];
  }));
  const numbers = ids.map(([a, b]) => {
    assert.equal(a, b);
    assert.match(a, /^ctl\d+$/);
    return Number(a.slice(3));
  });
  assert.deepEqual(numbers, numbers.map((n, k) => numbers[0] + k), 'consecutive, in creation order');
  await finish(o);
});

test('a segmented choice shows one pressed option, or none when the value matches none', async () => {
  const o = await start();
  const { page, q } = o;
  assert.deepEqual(await pressed(page, 'Shape'), ['false', 'false', 'false'], 'Torus is not an option');
  assert.deepEqual(await pressed(page, 'Light'), ['false', 'true']);
  assert.equal(await q('__ctl.shape === document.querySelector("[aria-labelledby]")'), true, 'returns the group');

  const shape = page.getByRole('group', { name: 'Shape' });
  await tap(shape.getByRole('button', { name: 'Ball' }));
  assert.deepEqual(await pressed(page, 'Shape'), ['false', 'true', 'false']);
  await tap(shape.getByRole('button', { name: 'Ball' }));
  await tap(shape.getByRole('button', { name: 'Cone' }));
  assert.deepEqual(await pressed(page, 'Shape'), ['false', 'false', 'true']);
  assert.deepEqual(await pressed(page, 'Light'), ['false', 'true'], 'groups are independent');
  assert.deepEqual(await q('window.__calls'), [['shape', 'Ball'], ['shape', 'Ball'], ['shape', 'Cone']],
    'pressing the pressed option calls back again');
  await finish(o);
});

test('a colour picker reports the chosen colour', async () => {
  const o = await start();
  const { page, q } = o;
  const colour = page.getByLabel('Colour');
  assert.equal(await colour.inputValue(), '#ff8800');
  await colour.fill('#3fe0ff');
  assert.deepEqual(await q('window.__calls'), [['colour', '#3fe0ff']]);
  await finish(o);
});

test('Tab and Shift+Tab in the editor write two spaces over the selection and keep the focus', async () => {
  const o = await start();
  const { page, q } = o;
  const code = page.locator('#code-c1');
  assert.deepEqual(await code.evaluate((t) => [t.className, t.getAttribute('aria-label'), t.spellcheck, t.value]),
    ['editor', 'Code editor', false, 'ab']);
  assert.equal(await page.locator('#code-x').getAttribute('class'), 'editor small');

  const cases = [
    { key: 'Tab', from: 1, to: 1, text: 'a  b', caret: 3 },
    { key: 'Shift+Tab', from: 1, to: 1, text: 'a  b', caret: 3 },
    { key: 'Tab', from: 0, to: 2, text: '  ', caret: 2 },
    { key: 'Shift+Tab', from: 1, to: 2, text: 'a  ', caret: 3 },
  ];
  for (const c of cases) {
    await code.evaluate((t, c) => { t.value = 'ab'; t.focus(); t.setSelectionRange(c.from, c.to); }, c);
    await q('window.__calls = []');
    await page.keyboard.press(c.key);
    const after = await code.evaluate((t) => [t.value, t.selectionStart, t.selectionEnd, document.activeElement === t]);
    assert.deepEqual(after, [c.text, c.caret, c.caret, true], `${c.key} over ${c.from}..${c.to}`);
    assert.deepEqual(await q('window.__calls'), [['edit', c.text]], 'the edit reaches the listener');
  }
  await page.keyboard.type('x');
  assert.equal(await code.inputValue(), 'a  x', 'typing goes on after the spaces');
  await finish(o);
});

test('a canvas set up for 400 × 300 units gets an 800 × 600 buffer on any screen', async () => {
  const o = await start();
  const { page } = o;
  assert.equal(await page.evaluate(() => devicePixelRatio), 3);
  assert.deepEqual(await page.locator('#lvBody canvas').evaluate((c) => [c.width, c.height]), [800, 600]);
  await finish(o);
});
