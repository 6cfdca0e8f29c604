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
    code.onChange(() => window.__calls.push(['edit', code.value]));
    lab.append(box, code.dom, editor('code-x', '', true).dom, canvas);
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
  assert.equal(await q('__ctl.angle.input === document.getElementById("ctl" + (nextUid() - 4))'), true, 'the handle holds the input');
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

// The editor's text and which element has the focus.
const edState = (o) => o.q(`[editorIn(document.querySelector('#code-c1').closest('.cm-editor')).value,
  document.activeElement.id || document.activeElement.className]`);

test('the editor: typing with bracket help and auto-indent, Tab indents, Escape then Tab leaves, undo', async () => {
  const o = await start();
  const { page, q } = o;
  const code = page.locator('#code-c1');
  const look = (sel) => page.locator(sel).evaluate((el) => {
    const box = el.closest('.cm-editor');
    return [el.getAttribute('aria-label'), el.getAttribute('contenteditable'), el.getAttribute('spellcheck'),
      [...box.classList].filter((c) => !c.startsWith('\u037c')).join(' ')];
  });
  assert.deepEqual(await look('#code-c1'), ['Code editor', 'true', 'false', 'cm-editor editor']);
  assert.deepEqual(await look('#code-x'), ['Code editor', 'true', 'false', 'cm-editor editor small']);
  assert.equal(await page.getByRole('textbox', { name: 'Code editor' }).count(), 2, 'named for assistive technology');

  await code.click();
  await page.keyboard.press('Control+End');
  await q('window.__calls = []');
  await page.keyboard.type('(');
  assert.deepEqual(await edState(o), ['ab()', 'code-c1'], 'a bracket closes itself');
  assert.deepEqual(await q('window.__calls'), [['edit', 'ab()']], 'each change reaches the listener');
  await page.keyboard.press('Control+a');
  await page.keyboard.type('if (x) {');
  await page.keyboard.press('Enter');
  await page.keyboard.type('y;');
  assert.deepEqual(await edState(o), ['if (x) {\n  y;\n}', 'code-c1'], 'Enter inside braces indents by two');

  const TABS = [
    ['Tab', 'if (x) {\n    y;\n}'],
    ['Shift+Tab', 'if (x) {\n  y;\n}'],
    ['Shift+Tab', 'if (x) {\ny;\n}'],
  ];
  for (const [key, text] of TABS) {
    await page.keyboard.press(key);
    assert.deepEqual(await edState(o), [text, 'code-c1'], key + ' indents the line and keeps the focus');
  }
  for (let i = 0; i < 8; i++) await page.keyboard.press('Control+z');
  assert.deepEqual(await edState(o), ['ab', 'code-c1'], 'undo steps back to the first text');
  await page.keyboard.press('Control+Shift+z');
  assert.notEqual((await edState(o))[0], 'ab', 'and redo forward again');

  // Escape lets go: the level stays open and Tab moves on; Shift+Tab comes back the same way.
  await page.keyboard.press('Escape');
  assert.equal(await q('!!cur'), true, 'Escape in the editor does not close the level');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'code-x', 'Escape then Tab leaves the editor');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'code-c1', 'Escape then Shift+Tab leaves it backwards');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'code-c1', 'without Escape, Tab stays and indents');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Escape');
  assert.equal(await q('!!cur'), false, 'Escape anywhere else closes the level');
  await finish(o);
});

test('a canvas set up for 400 × 300 units gets an 800 × 600 buffer on any screen', async () => {
  const o = await start();
  const { page } = o;
  assert.equal(await page.evaluate(() => devicePixelRatio), 3);
  assert.deepEqual(await page.locator('#lvBody canvas').evaluate((c) => [c.width, c.height]), [800, 600]);
  await finish(o);
});
