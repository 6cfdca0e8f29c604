// The lab frame as a learner meets it: the briefing, the activity area handed to the
// lesson's or the track's builder, the challenge box of 3D lessons, and the finish button.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage as finish, freezeClock, readCard, injectAxe } from './harness.mjs';


// The frame is tested on its own: the worlds' real labs and their texts are taken out,
// so every lab starts as one not built yet, and each case puts in what it needs. A builder
// that marks the activity area records what it was handed. On window, as declarations
// inside a strict eval stay inside it.
const STUB = `for (const t of Object.values(TRACKS)) {
    if (t !== TRACKS.animation) t.build = undefined;
    for (const L of t.lessons) ['build', 'explain', 'challenge'].forEach((k) => delete L[k]);
  }
  window.__builds = [];
  window.stubBuild = function (by) {
    return function (lab, L, art) {
      window.__builds.push({ by, id: L.id, labClass: lab.className, inArticle: lab.parentNode === art,
        article: art.className, empty: lab.childNodes.length === 0 });
      lab.append(h('h3', { text: 'Try it' }), h('p', { class: 'hint', text: 'built by ' + by }));
    };
  };`;

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const start = (opts = {}) => openPage(browser, { setup: STUB, timeout: 90000, ...opts });

function lesson(track, id) {
  return `TRACKS.${track}.lessons.find((L) => L.id === '${id}')`;
}

// The article as the learner reads it, part by part.
function readLesson(page) {
  return page.evaluate(() => {
    const art = document.querySelector('#lvBody article.lesson');
    const part = (el) => el.tagName === 'HEADER' ? 'header' : el.tagName === 'BUTTON' ? 'button' : el.className;
    return {
      parts: [...art.children].map(part),
      kicker: art.querySelector('header .kicker').textContent,
      title: art.querySelector('header h2').textContent,
      goal: art.querySelector('header .goal')?.textContent ?? null,
      explain: art.querySelector('.explain')?.innerHTML ?? null,
      challenge: art.querySelector(':scope > .challenge')?.innerHTML ?? null,
      finish: art.lastElementChild.textContent,
      finishClass: art.lastElementChild.className,
    };
  });
}

test('the briefing: world and level, title, mission as text, explanation as markup', async () => {
  const o = await start();
  const { page, q } = o;
  await q(`Object.assign(${lesson('coding', 'c2')}, {
    goal: 'Add <b>two</b> numbers.',
    explain: '<p>A <code>let</code> makes a box.</p><ul><li>one</li><li>two</li></ul>' }); openLevel(2)`);
  const s = await readLesson(page);
  assert.deepEqual(s.parts, ['header', 'explain', 'lab', 'button']);
  assert.equal(s.kicker, 'Code City · Level 3', 'quizzes count in the level number');
  assert.equal(s.title, 'Variables and math');
  assert.equal(s.goal, 'Mission: Add <b>two</b> numbers.', 'the goal is plain text');
  assert.equal(s.explain, '<p>A <code>let</code> makes a box.</p><ul><li>one</li><li>two</li></ul>');
  await finish(o);
});

test('every world names itself and counts levels in map order', async () => {
  const o = await start();
  const { page, q } = o;
  const cases = [
    ['coding', 10, 'Code City · Level 11', 'Lists (arrays)'],
    ['animation', 5, 'Polygon Peaks · Level 6', 'Keyframes and easing'],
    ['robotics', 3, 'Robot Factory · Level 4', 'Reacting with sensors'],
  ];
  for (const [track, i, kicker, title] of cases) {
    await q(`state.track = '${track}'; openLevel(${i})`);
    const s = await readLesson(page);
    assert.deepEqual([s.kicker, s.title], [kicker, title]);
  }
  await finish(o);
});

test('a lab not built yet opens from the map and is skipped once for 1 star', async () => {
  const o = await start();
  const { page, q } = o;
  await page.getByRole('button', { name: /^Level 1:/ }).click();
  const s = await readLesson(page);
  assert.deepEqual(s.parts, ['header', 'lab', 'button'], 'nothing but the frame and the way out');
  assert.equal(s.finishClass, 'btn ghost');
  const skip = page.getByRole('button', { name: 'Skip and finish with 1 ★' });
  await skip.dblclick();
  await page.locator('#resultModal').waitFor({ state: 'visible' });
  const card = await readCard(page);
  assert.deepEqual([card.title, card.stars], ['Level cleared!', '1 of 3 stars']);
  assert.deepEqual(await q('[progress.coding.c1, game.xp]'), [1, 15], 'scored once');
  await finish(o);
});

test('the lesson\'s own builder wins over the track\'s and gets the activity area', async () => {
  const o = await start();
  const { page, q } = o;
  await q(`TRACKS.coding.build = stubBuild('track');
    ${lesson('coding', 'c2')}.build = stubBuild('lesson');
    ${lesson('robotics', 'r1')}.build = stubBuild('lesson')`);
  const cases = [
    ['coding', 0, 'c1', 'track'],
    ['coding', 2, 'c2', 'lesson'],
    ['robotics', 0, 'r1', 'lesson'],
  ];
  for (const [track, i, id, by] of cases) {
    await q(`state.track = '${track}'; openLevel(${i})`);
    const s = await readLesson(page);
    assert.deepEqual(s.parts, ['header', 'lab', 'button'], id);
    assert.equal(s.finish, 'Skip and finish with 1 ★', id + ' is not a 3D lesson');
    assert.equal(await page.locator('#lvBody .hint').textContent(), 'built by ' + by, id);
  }
  assert.deepEqual(await q('window.__builds'), cases.map(([, , id, by]) => (
    { by, id, labClass: 'lab', inArticle: true, article: 'lesson', empty: true })), 'called once per opening');
  await finish(o);
});

test('a builder\'s challenge box sits before the skip button', async () => {
  const o = await start();
  const { page, q } = o;
  await q(`${lesson('coding', 'c1')}.challenge = 'Print <code>Hi</code>.';
    ${lesson('coding', 'c1')}.build = (lab, L, art) => art.append(challengeBox(L, h('p', { class: 'status' })));
    openLevel(0)`);
  const s = await readLesson(page);
  assert.deepEqual(s.parts, ['header', 'lab', 'challenge', 'button']);
  assert.equal(s.challenge, '<h3>Challenge</h3><p>Print <code>Hi</code>.</p><p class="status"></p>');
  await finish(o);
});

test('a 3D lesson gets the challenge box from the frame and finishes with 3 stars', async () => {
  const o = await start({ url: 'http://127.0.0.1:47813/#animation' });
  const { page, q } = o;
  await q(`TRACKS.animation.build = stubBuild('viewport');
    Object.assign(${lesson('animation', 'a1')}, { explain: '<p>Meshes.</p>', challenge: 'Make it <b>spin</b>.' })`);
  await page.getByRole('button', { name: /^Level 1:/ }).click();
  const s = await readLesson(page);
  assert.deepEqual(s.parts, ['header', 'explain', 'lab', 'challenge', 'button']);
  assert.equal(s.challenge, '<h3>Challenge</h3><p>Make it <b>spin</b>.</p>');
  assert.deepEqual([s.finish, s.finishClass], ['Finish level ✓', 'bigbtn']);
  await page.getByRole('button', { name: 'Finish level ✓' }).click();
  await page.locator('#resultModal').waitFor({ state: 'visible' });
  const card = await readCard(page);
  assert.deepEqual([card.title, card.stars], ['Perfect!', '3 of 3 stars']);
  assert.deepEqual(await q('[progress.animation.a1, game.xp]'), [3, 25]);
  await finish(o);
});

test('finishing after the challenge was passed scores nothing more', async () => {
  const o = await start();
  const { page, q } = o;
  await freezeClock(page); // the result card, which would cover the level, stays away
  await q(`${lesson('coding', 'c1')}.build = (lab) => lab.append(
      h('button', { type: 'button', onclick: () => passChallenge() }, 'Pass'));
    openLevel(0)`);
  await page.getByRole('button', { name: 'Pass', exact: true }).click();
  await page.getByRole('button', { name: 'Skip and finish with 1 ★' }).click();
  assert.deepEqual(await q('[progress.coding.c1, game.xp]'), [3, 25]);
  await finish(o);
});

test('a builder that throws still leaves a skippable level', async () => {
  const o = await start();
  const { page, q } = o;
  await q(`${lesson('coding', 'c1')}.build = () => { throw new Error('broken lab'); }; openLevel(0)`);
  const s = await readLesson(page);
  assert.deepEqual(s.parts, ['header', 'lab', 'button']);
  assert.equal(await page.locator('#lvBody .lab .status.fail').textContent(),
    'This lab could not start. You can still finish the level below.');
  await page.getByRole('button', { name: 'Skip and finish with 1 ★' }).click();
  assert.equal(await q('progress.coding.c1'), 1);
  await finish(o);
});

// Colour contrast is left out: the colours are the theme's own (listed with the project notes).
test('axe finds nothing in a lab briefing with every kind of control', async () => {
  const o = await start();
  const { page, q } = o;
  await q(`Object.assign(${lesson('coding', 'c1')}, {
      goal: 'Try the controls.', explain: '<p>Use <code>print</code>.</p>', challenge: 'Do it.',
      build(lab, L, art) {
        lab.append(h('h3', { text: 'Try it' }));
        const box = h('div', { class: 'controls' });
        lab.append(box, editor('code-c1', 'print(1);', false).dom, h('pre', { class: 'console', text: 'ok' }));
        slider(box, 'Speed', 0, 10, 1, 5, () => {});
        seg(box, 'Shape', ['Cube', 'Ball'], 'Cube', () => {});
        colorCtl(box, 'Colour', '#ff8800', () => {});
        art.append(challengeBox(L, h('p', { class: 'status' })));
      } }); openLevel(0)`);
  await injectAxe(page);
  const result = await page.evaluate(() => axe.run('#levelView', { rules: { 'color-contrast': { enabled: false } } }));
  assert.deepEqual(result.violations.map((v) => [v.id, v.nodes.map((n) => n.target.join(' '))]), []);
  await finish(o);
});
