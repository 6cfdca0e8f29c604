// The command-program lab (lesson r2) as a learner meets it: the program runs in the
// code runner, its commands are played on the robot, and the finish is judged. Also the
// runs that overlap, late results, and messages the program sends past the checks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { APP, launchBrowser, openPage, finishPage, tap, codeText, markedLine, stepClock } from './harness.mjs';

const NOW = '2026-03-02T10:00:00Z';
const R2 = 2;
const SHORT = 'Drive at least 200 cm in total, then come back to START.';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// Opens r2 from the robotics map, as the next level after those already played.
async function openLab() {
  const stars = { coding: {}, animation: {}, robotics: { r1: 3, rq1: 3 } };
  const o = await openPage(browser, { clock: NOW, url: APP + '#robotics', storage: { 'quillora:stars': JSON.stringify(stars) } });
  await tap(o.page.locator('.mapwrap .node.current'));
  assert.equal(await o.q('cur.lv.id'), 'r2');
  return o;
}

function read(o) {
  return o.page.evaluate(() => ({
    lines: [...document.querySelector('#lvBody pre.console').childNodes].map((n) => n.textContent)
      .join('').split('\n').slice(0, -1),
    errs: [...document.querySelectorAll('#lvBody pre.console .err')].map((n) => n.textContent),
    status: document.querySelector('#lvBody .challenge .status').textContent,
    statusClass: document.querySelector('#lvBody .challenge .status').className,
  }));
}

// Simulated seconds in frames of 0.05 s, the frame step's cap.
function seconds(page, n) {
  return stepClock(page, Math.round(n / 0.05), 50);
}

// Runs the program and waits until its result is shown. The worker runs in real time;
// the page's own timers and frames are paused, so the waiting is done from here.
async function run(o, text, until = /commands? sent to the robot\.$|^\w*Error\b|^Stopped|^Line \d+: /) {
  await o.page.fill('#lvBody .cm-content', text);
  await tap(o.page.getByRole('button', { name: 'Run ▶' }));
  for (let i = 0; i < 300; i++) {
    if ((await read(o)).lines.some((l) => until.test(l))) return;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  assert.fail(`no result for: ${text}`);
}

test('programs are collected, played and judged', async () => {
  const o = await openLab();
  const { page, q } = o;
  assert.deepEqual((await read(o)).lines, ['Press Run to send your program to the robot.']);
  const starter = await q(`TRACKS.robotics.lessons.find((L) => L.id === 'r2').starter`);
  assert.equal(await codeText(o), starter);
  const cases = [
    { name: 'empty', text: '// only a comment', secs: 0.1,
      lines: ['0 commands sent to the robot.', 'Done. Travelled 0 cm, ended 0 cm from start.'], status: SHORT, cls: 'fail' },
    { name: 'the starter', text: starter, secs: 3.5,
      lines: ['3 commands sent to the robot.', 'Done. Travelled 200 cm, ended 141 cm from start.'],
      status: 'Ended 141 cm from START. End within 10 cm of START.', cls: 'fail' },
    { name: 'prints come first, in order', text: 'print("a"); forward(-30); console.log("b", 1); forward(0); turnLeft(-90);', secs: 1.5,
      lines: ['a', 'b 1', '3 commands sent to the robot.', 'Done. Travelled 30 cm, ended 30 cm from start.'], status: SHORT, cls: 'fail' },
    { name: 'forward 300 bumps at the top edge', text: 'forward(300); turnRight(90); forward(20);', secs: 4,
      lines: null, status: /^Ended 21\d cm from START\. End within 10 cm of START\.$/, cls: 'fail' },
    { name: 'nearly home', text: 'forward(100); back(80);', secs: 3,
      lines: ['2 commands sent to the robot.', 'Done. Travelled 180 cm, ended 20 cm from start.'], status: SHORT, cls: 'fail' },
    { name: 'nearly home and far enough', text: 'forward(120); back(100);', secs: 3.5,
      lines: ['2 commands sent to the robot.', 'Done. Travelled 220 cm, ended 20 cm from start.'],
      status: 'So close. End within 10 cm of START.', cls: 'fail' },
    { name: 'bad arguments stop everything', text: 'forward(50);\nturnLeft("90");', secs: 1,
      lines: ['Line 2: turnLeft() needs a number, like turnLeft(50)'], status: '', cls: '', mark: 2 },
    { name: 'no argument', text: 'back();', secs: 0.2,
      lines: ['Line 1: back() needs a number, like back(50)'], status: '', cls: '', mark: 1 },
    { name: 'NaN', text: 'turnRight(0 / 0);', secs: 0.2,
      lines: ['Line 1: turnRight() needs a number, like turnRight(50)'], status: '', cls: '', mark: 1 },
    { name: 'an infinity', text: 'forward(1 / 0);', secs: 0.2,
      lines: ['Line 1: forward() needs a number, like forward(50)'], status: '', cls: '', mark: 1 },
    { name: '401 commands', text: 'for (let i = 0; i < 401; i++) turnLeft(1);', secs: 0.2,
      lines: ['Line 1: Too many moves (more than 400).'], status: '', cls: '', mark: 1 },
    { name: 'a syntax error names the learner\'s place', text: 'forward(50);\nforward(100;', secs: 0.2,
      lines: ['Line 2: the `(` here is never closed. Add `)` at the end of what it holds.', 'SyntaxError: Unexpected token'],
      status: '', cls: '', mark: 2, coach: /\( needs a \)/ },
    { name: 'a misspelt command', text: 'forward(50);\nturnleft(90);', secs: 0.2,
      lines: ['Line 2: JavaScript does not know `turnleft`. Did you mean `turnLeft`?', 'ReferenceError: turnleft is not defined'],
      status: '', cls: '', mark: 2, coach: /name/ },
    { name: 'a thrown error', text: 'forward(50);\n\nthrow new RangeError("no");', secs: 0.2,
      lines: ['Line 3: RangeError: no'], status: '', cls: '', mark: 3 },

    { name: 'raw messages past the checks', text: 'send("cmd", "fly"); send("cmd", \'["forward", 1e999]\'); send("cmd", 7); forward(10);',
      secs: 0.5, lines: ['Skipped a "cmd" message the robot could not read: send it a pair like ["forward", 50].',
        '1 command sent to the robot.', 'Done. Travelled 10 cm, ended 10 cm from start.'], status: SHORT, cls: 'fail' },
    { name: 'a square', text: 'for (let i = 0; i < 4; i++) {\n  forward(100);\n  turnRight(90);\n}', secs: 6.5,
      lines: ['8 commands sent to the robot.', 'Done. Travelled 400 cm, ended 0 cm from start.'],
      status: 'Back home! Lesson complete.', cls: 'pass' },
  ];
  // A program that never ends: the worker stops it on its own clock, the page at its
  // limit on the paused one, which is moved on here.
  await page.fill('#lvBody .cm-content', 'forward(50);\nlet n = 0;\nwhile (n >= 0) {\n  n++;\n}');
  await tap(page.getByRole('button', { name: 'Run ▶' }));
  await page.waitForTimeout(2600);
  await page.clock.runFor(2600);
  for (let i = 0; i < 100 && !(await read(o)).lines.length; i++) await new Promise((ok) => setTimeout(ok, 100));
  const stopped = 'Stopped: your program ran too long. (line 3)';
  assert.deepEqual((await read(o)).lines, [stopped]);
  assert.deepEqual(await markedLine(page), { line: 3, title: stopped });
  assert.doesNotMatch(await q(`$('#coachText').textContent`), /quotes|brackets/, 'the time-out has its own coach line');
  assert.match(await q(`$('#coachText').textContent`), /loop/);
  for (const c of cases) {
    await run(o, c.text);
    await seconds(page, c.secs);
    const r = await read(o);
    if (c.name.startsWith('forward 300')) {
      assert.equal(r.lines[0], '3 commands sent to the robot.');
      assert.equal(r.lines[1], 'Bump! The robot hit the edge and skipped the rest of that move.');
      assert.match(r.lines[2], /^Done\. Travelled 2(1[5-9]|2\d|3[0-8]) cm, ended 21\d cm from start\.$/, 'only the distance driven counts');
      assert.equal(r.lines.length, 3);
    } else {
      assert.deepEqual(r.lines, c.lines, c.name);
    }
    if (c.status instanceof RegExp) assert.match(r.status, c.status, c.name);
    else assert.equal(r.status, c.status, c.name);
    assert.equal(r.statusClass, c.cls ? 'status ' + c.cls : 'status', c.name);
    const title = c.mark && (c.lines.length > 1 ? `${c.lines[0]} (${c.lines[1]})` : c.lines[0]);
    assert.deepEqual(await markedLine(page), c.mark ? { line: c.mark, title } : null, c.name);
    if (c.coach) assert.match(await q(`$('#coachText').textContent`), c.coach, c.name);
  }
  assert.equal(await q('cur.done'), true, 'the square passed the level');
  assert.equal(await q('progress.robotics.r2'), 3);
  // 400 commands are all accepted.
  await q('closeLevel(); openLevel(2)');
  await run(o, 'for (let i = 0; i < 400; i++) turnLeft(0);');
  assert.deepEqual((await read(o)).lines, ['400 commands sent to the robot.']);
  await finishPage(o);
});

test('a new Run wins over one still collecting or moving, and a closed level ignores its late run', async () => {
  const o = await openLab();
  const { page, q } = o;
  const slow = 'const t0 = Date.now(); while (Date.now() - t0 < 1200) {}\nprint("slow"); forward(100); forward(100);';
  // Run pressed again while the first program is still being collected.
  await page.fill('#lvBody .cm-content', slow);
  await tap(page.getByRole('button', { name: 'Run ▶' }));
  await run(o, 'forward(10); back(10);');
  await seconds(page, 1);
  await page.waitForTimeout(1500); // the slow program would have reported by now
  await seconds(page, 3);
  let r = await read(o);
  assert.deepEqual(r.lines, ['2 commands sent to the robot.', 'Done. Travelled 20 cm, ended 0 cm from start.']);
  // Run pressed again while the robot is moving: back to START, console and status cleared.
  await run(o, 'forward(150); back(150);');
  await seconds(page, 1);
  await run(o, 'forward(150); back(150);');
  r = await read(o);
  assert.deepEqual(r.lines, ['2 commands sent to the robot.']);
  assert.equal(r.status, '');
  await seconds(page, 4);
  assert.deepEqual((await read(o)).lines, ['2 commands sent to the robot.', 'Done. Travelled 300 cm, ended 0 cm from start.']);
  assert.equal((await read(o)).status, 'Back home! Lesson complete.');
  // A run still collecting when its level closes does nothing in the level opened next.
  await q('closeLevel(); openLevel(2)');
  await page.fill('#lvBody .cm-content', slow.replace('print("slow");', 'throw new Error("late");'));
  await tap(page.getByRole('button', { name: 'Run ▶' }));
  await q('closeLevel(); openLevel(2)');
  const coachBefore = await q(`$('#coachText').textContent`);
  await page.waitForTimeout(1800);
  await seconds(page, 3);
  r = await read(o);
  assert.deepEqual(r.lines, ['Press Run to send your program to the robot.']);
  assert.equal(r.status, '');
  assert.equal(await q(`$('#coachText').textContent`), coachBefore, 'no coach line from the late run');
  // Every edit is kept as the draft at once; Reset code brings the starter back.
  await page.fill('#lvBody .cm-content', 'forward(1); // mine');
  assert.equal(await q(`store.get('quillora:draft:r2')`), 'forward(1); // mine');
  await q('closeLevel(); openLevel(2)');
  assert.equal(await codeText(o), 'forward(1); // mine');
  await tap(page.getByRole('button', { name: 'Reset code' }));
  const starter = await q(`TRACKS.robotics.lessons.find((L) => L.id === 'r2').starter`);
  assert.equal(await codeText(o), starter);
  assert.equal(await q(`store.get('quillora:draft:r2')`), starter);
  await finishPage(o);
});
