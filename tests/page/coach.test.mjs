// Davurevi's coach strip as the learner sees it: opening lines, moods and motion per
// event, the shake that plays again on every wrong answer, the progress nudge of a good
// run, and lines that are always plain text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage as finish, tap } from './harness.mjs';

// Level 2 becomes a one-question quiz, so wrong answers can be given on purpose.
const TEST_QUIZ = `
  LEVELS.coding[1].quiz = { title: 'Test Trail',
    qs: [{ q: 'Pick Right', code: null, opts: ['Left', 'Right'], a: 1 }] };`;

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// Davurevi's shakes and jumps are motion: these pages keep it.
const start = () => openPage(browser, { setup: TEST_QUIZ, reducedMotion: 'no-preference' });

// The portrait's markup for a mood, as the page holds it once parsed.
function drawn(o, mood) {
  return o.q(`(() => { const d = document.createElement('div'); d.innerHTML = davurevi('${mood}'); return d.innerHTML; })()`);
}

function readCoach(page) {
  return page.evaluate(() => {
    const spr = document.getElementById('coachSpr');
    return {
      cls: spr.className,
      svg: spr.innerHTML,
      text: document.getElementById('coachText').textContent,
      motions: spr.getAnimations().map((a) => a.animationName),
    };
  });
}

test('each level opens with its own line, or one for its kind, in the talking mood', async () => {
  const o = await start();
  const cases = [
    { i: 0, lines: ["Hi, I'm Davurevi! 👋 Your first mission: make me talk. Press Run ▶ on the code below."] },
    { i: 2, lines: ['Variables are like my memory chips. Run the code, then change robots to 10!'] },
    { i: 1, lines: ['Quiz time! Pick an answer, then press Check.', 'Brain scan starting… Choose an answer and press Check!'] },
    { i: 12, lines: ["⚠ BOSS LEVEL! Every mistake drains a battery cell. Let's do this!"] },
  ];
  const talk = await drawn(o, 'talk');
  for (const c of cases) {
    await o.q(`openLevel(${c.i})`);
    const seen = await readCoach(o.page);
    assert.ok(c.lines.includes(seen.text), `level ${c.i + 1} opens with "${seen.text}"`);
    assert.equal(seen.cls, 'spr bob');
    assert.equal(seen.svg, talk);
  }
  await finish(o);
});

test('each event sets its mood, motion and one of its lines', async () => {
  const o = await start();
  await o.q('openLevel(0)');
  const cases = [
    { ev: 'run', mood: 'happy', cls: 'spr jump' },
    { ev: 'correct', mood: 'happy', cls: 'spr jump' },
    { ev: 'error', mood: 'oops', cls: 'spr shake' },
    { ev: 'fail', mood: 'oops', cls: 'spr shake' },
    { ev: 'wrong', mood: 'oops', cls: 'spr shake' },
    { ev: 'noEnergy', mood: 'oops', cls: 'spr shake' },
    // Each kind of coding mistake has lines of its own.
    { ev: 'errNames', mood: 'oops', cls: 'spr shake' },
    { ev: 'errBrackets', mood: 'oops', cls: 'spr shake' },
  ];
  for (const c of cases) {
    await o.q(`coachEvent('${c.ev}')`);
    const seen = await readCoach(o.page);
    assert.equal(seen.cls, c.cls, c.ev);
    assert.equal(seen.svg, await drawn(o, c.mood), c.ev + ' draws ' + c.mood);
    assert.ok((await o.q(`LINES['${c.ev}']`)).includes(seen.text), c.ev + ' says one of its lines');
  }
  assert.equal((await o.q('LINES.noEnergy'))[0],
    'My batteries are empty! 🔋 Practise questions you missed to earn a cell now, or wait: one cell recharges every 10 minutes.');

  // Moods asked for directly: cheering jumps, talking and idling bob.
  for (const [mood, cls] of [['cheer', 'spr jump'], ['talk', 'spr bob'], ['idle', 'spr bob']]) {
    await o.q(`coach('${mood}', 'x')`);
    assert.equal((await readCoach(o.page)).cls, cls, mood);
  }
  await finish(o);
});

test('a second wrong answer shakes Davurevi again; a right one makes it jump', async () => {
  const o = await start();
  const { page } = o;
  const bar = page.locator('#checkbar');
  const answer = async (option) => {
    await tap(page.getByRole('button', { name: new RegExp(option) }));
    await tap(bar.getByRole('button', { name: 'Check' }));
  };
  await o.q('openLevel(1)');
  // Stretched so that no motion can end between two answers, however slow the machine.
  await page.evaluate(() => { document.getElementById('coachSpr').style.animationDuration = '60s'; });

  await answer('Left');
  assert.deepEqual((await readCoach(page)).motions, ['shake']);
  await page.evaluate(() => { window.__firstShake = document.getElementById('coachSpr').getAnimations()[0]; });

  await tap(bar.getByRole('button', { name: 'Continue' }));
  await answer('Left');
  // The same shake carrying on would not be a second one.
  const again = await page.evaluate(() => {
    const now = document.getElementById('coachSpr').getAnimations();
    return { names: now.map((a) => a.animationName), fresh: now.length > 0 && now[0] !== window.__firstShake };
  });
  assert.deepEqual(again, { names: ['shake'], fresh: true }, 'the shake plays again from the start');

  await tap(bar.getByRole('button', { name: 'Continue' }));
  await answer('Right');
  const seen = await readCoach(page);
  assert.equal(seen.cls, 'spr jump');
  assert.deepEqual(seen.motions, ['jump']);
  await finish(o);
});

test('a good run raises the progress bar to half and never lowers it', async () => {
  const o = await start();
  const width = () => o.page.locator('#lvProg').evaluate((el) => el.style.width);
  await o.q('openLevel(0)');
  const steps = [
    { before: null, after: '50%' },
    { before: 0.75, after: '75%' },
    { before: 1, after: '100%' },
  ];
  for (const s of steps) {
    if (s.before !== null) await o.q(`setProg(${s.before})`);
    await o.q('coachEvent("run")');
    assert.equal(await width(), s.after);
    assert.equal(await o.q('cur.prog'), s.before === null ? 0.5 : s.before);
  }
  await finish(o);
});

test('with no level open, events change nothing', async () => {
  const o = await start();
  await o.q('openLevel(0)');
  const open = await readCoach(o.page);
  await o.q('closeLevel()');
  await o.q('coachEvent("run"); coachEvent("wrong")');
  const after = await readCoach(o.page);
  assert.equal(after.text, open.text);
  assert.equal(after.cls, open.cls);
  assert.equal(await o.page.locator('#lvProg').evaluate((el) => el.style.width), '0%');
  await finish(o);
});

test('markup in a line shows as written', async () => {
  const o = await start();
  const line = '<b>bold</b> & <img src="x" onerror="window.__ran = 1"> "quoted"';
  await o.q(`openLevel(0); coach('talk', ${JSON.stringify(line)})`);
  const shown = await o.page.evaluate(() => {
    const el = document.getElementById('coachText');
    return { text: el.innerText, elements: el.children.length, ran: window.__ran };
  });
  assert.deepEqual(shown, { text: line, elements: 0, ran: undefined });
  await finish(o);
});
