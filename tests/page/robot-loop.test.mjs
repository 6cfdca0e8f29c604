// The sensor-loop lab as a learner meets it (lessons r3 and r4): the live sensor view,
// the stats line, runs of the learner's loop(s) with their errors, the lap and the
// 20-second challenges, a never-ending program stopped, and an arena whose drawing fails.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, finishPage, tap, codeText, markedLine } from './harness.mjs';
import { R3, R4, RUN, openLab as openLabIn, read, runProgram, seconds, until } from './loop-lab.mjs';

const MUST = 'loop(s) must return something like { left: 50, right: 50 }';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const openLab = (index, opts) => openLabIn(browser, index, opts);

test('r4: clamped motors, results that are not two numbers, then the starter laps and passes', async () => {
  const o = await openLab(R4);
  const { page } = o;
  await page.clock.runFor(50);
  let r = await read(o);
  assert.equal(r.view, 's = {"distance": 139, "time": 0, "lineLeft": true, "lineRight": true}');
  assert.equal(r.stats, 'time 0.0 s motors 0 / 0 lap 0%', 'time, motors and lap; no bumps on the line');
  assert.equal(r.run, 'Run ▶');
  await runProgram(o, 'function loop(s) { return { left: 500, right: -500 }; }');
  await seconds(page, 0.2);
  r = await read(o);
  assert.match(r.stats, /motors 100 \/ -100/);
  assert.equal(r.msg, '');
  assert.equal(r.run, 'Stop ■');
  const bad = ['{ left: "50", right: 50 }', '{ left: NaN, right: 50 }', '{ left: 50, right: -Infinity }',
    '{ left: 50 }', 'undefined', '[50, 50]'];
  for (const result of bad) {
    await runProgram(o, `function loop(s) { return s.time > 0.1 ? ${result} : { left: 80, right: 80 }; }`);
    await seconds(page, 0.3);
    r = await read(o);
    assert.equal(r.msg, MUST, result);
    assert.equal(r.msgClass, 'status fail', result);
    assert.match(r.stats, /motors 0 \/ 0/, `${result}: the motors stop`);
    assert.equal(r.run, 'Run ▶', result);
  }
  // The starter, back by Reset code.
  await tap(page.getByRole('button', { name: 'Reset code' }));
  await tap(page.locator(RUN));
  await until(page, (btn) => document.querySelector(btn).textContent === 'Stop ■', RUN, 'the starter to start');
  await seconds(page, 5);
  r = await read(o);
  const share = Number(/lap (\d+)%/.exec(r.stats)[1]);
  assert.ok(share > 10 && share < 100, `a share of the lap after 5 s: ${r.stats}`);
  assert.match(r.view, /^s = \{"distance": \d+, "time": \d+(\.\d)?, "lineLeft": (true|false), "lineRight": (true|false)\}$/);
  assert.equal(r.status, '');
  assert.equal(await o.q('cur.done'), false);
  await seconds(page, 13); // the starter's lap takes about 16 s
  r = await read(o);
  assert.match(r.status, /^Full lap in \d+\.\d s\. Lesson complete! Can you make it faster\?$/);
  assert.equal(r.statusClass, 'status pass');
  assert.match(r.stats, /lap 100%/);
  assert.equal(r.run, 'Stop ■', 'the run goes on after the pass');
  assert.equal(await o.q('cur.done'), true);
  assert.equal(await o.q('progress.robotics.r4'), 3);
  await finishPage(o);
});

test('r3: programs that do not start, errors inside loop, Stop, and the draft', async () => {
  const o = await openLab(R3);
  const { page, q } = o;
  await page.clock.runFor(50);
  let r = await read(o);
  assert.equal(r.view, 's = {"distance": 200, "time": 0}');
  assert.equal(r.stats, 'time 0.0 s motors 0 / 0 travelled 0 cm bumps 0', 'time, motors and bumps; no lap share');
  // A run that moves the robot, then Stop: everything stays where it is.
  await runProgram(o, 'function loop(s) { return { left: 60, right: 60 }; }');
  await seconds(page, 1);
  await tap(page.locator(RUN));
  await page.clock.runFor(20);
  r = await read(o);
  assert.equal(r.msg, 'Stopped.');
  assert.equal(r.msgClass, 'status');
  assert.equal(r.run, 'Run ▶');
  const stopped = r.stats;
  assert.match(stopped, /^time 1\.0 s motors 0 \/ 0 travelled \d+ cm bumps 0$/);
  const before = r.view;
  await page.clock.runFor(500);
  assert.equal((await read(o)).stats, stopped, 'time stays frozen after Stop');
  // Programs that cannot start leave the robot where it stopped.
  const cases = [
    ['// mine\nfunction loop(s) { return { left: 1, right: 1 };',
      /^Line 2: the `\{` here is never closed\. Add a `\}` where this block ends\. \(SyntaxError: Unexpected token\)$/, 2],
    ['function loop(s) {\n  with (s) {}\n}', /^Line 2: JavaScript cannot read this line near column 3\. .* \(SyntaxError: 'with' in strict mode\)$/, 2],
    ['function lop(s) { return { left: 1, right: 1 }; }', /^Error: Write a function called loop\(s\)\.$/, 0],
    ['const loop = 5;', /^Error: Write a function called loop\(s\)\.$/, 0],
    ['undeclared = 3; function loop(s) { return { left: 1, right: 1 }; }', /^Line 1: JavaScript does not know `undeclared`\. /, 1],
    ['let a = 1;\nthrow new Error("at the top"); function loop() {}', /^Error: at the top \(line 2\)$/, 2],
  ];
  for (const [text, msg, mark] of cases) {
    await runProgram(o, text);
    await page.clock.runFor(100);
    r = await read(o);
    assert.match(r.msg, msg, text);
    assert.deepEqual(await markedLine(page), mark ? { line: mark, title: r.msg } : null, text);
    assert.equal(r.msgClass, 'status fail', text);
    assert.equal(r.view, before, `${text}: the robot is not reset`);
    assert.equal(r.run, 'Run ▶');
  }
  // A throw inside loop stops the run during the frames; the next Run starts at time 0.
  await runProgram(o, 'function loop(s) { if (s.time > 0.5) throw new RangeError("too far"); return { left: 50, right: 50 }; }');
  await seconds(page, 0.1);
  assert.match((await read(o)).stats, /^time 0\.1 s/, 'a new run starts over at time 0');
  await seconds(page, 1);
  r = await read(o);
  assert.equal(r.msg, 'Error inside loop: too far (line 1)');
  assert.deepEqual(await markedLine(page), { line: 1, title: r.msg });
  assert.equal(r.msgClass, 'status fail');
  // A misspelt name inside loop is said in plain words, with the name it most likely meant.
  await runProgram(o, 'function loop(s) {\n  if (distance < 30) return { left: -50, right: 50 };\n  return { left: 50, right: 50 };\n}');
  await seconds(page, 0.1);
  r = await read(o);
  assert.equal(r.msg, 'Line 2: JavaScript does not know `distance`. Did you mean `s.distance`? (ReferenceError: distance is not defined)');
  assert.deepEqual(await markedLine(page), { line: 2, title: r.msg });
  assert.match(await q(`$('#coachText').textContent`), /name/);
  // Every edit is the draft at once; Reset code brings back the starter.
  await page.fill('#lvBody .cm-content', 'function loop(s) { return { left: 9, right: 9 }; } // mine');
  assert.equal(await q(`store.get('quillora:draft:r3')`), 'function loop(s) { return { left: 9, right: 9 }; } // mine');
  await q('closeLevel(); openLevel(3)');
  assert.equal(await codeText(o), 'function loop(s) { return { left: 9, right: 9 }; } // mine');
  await tap(page.getByRole('button', { name: 'Reset code' }));
  const starter = await q(`TRACKS.robotics.lessons.find((L) => L.id === 'r3').starter`);
  assert.equal(await codeText(o), starter);
  assert.equal(await q(`store.get('quillora:draft:r3')`), starter);
  await finishPage(o);
});

test('r3: the run ends at 20 s with the bumps its verdict counts, and each new Run is judged afresh', async () => {
  const o = await openLab(R3);
  const { page } = o;
  // Straight into the top edge: one bump, pushing on counts no more; backing off after
  // 20 s would let it creep up to the edge again, if the run went on.
  await runProgram(o, `function loop(s) {
    if (s.time > 20.2 && s.time < 22.2) return { left: -100, right: -100 };
    return { left: 100, right: 100 };
  }`);
  await seconds(page, 19);
  let r = await read(o);
  assert.equal(r.status, '', 'nothing before 20 s');
  assert.match(r.stats, /bumps 1$/);
  await seconds(page, 3);
  r = await read(o);
  assert.equal(r.status, '1 bump in 20 seconds. Tweak your code and run again.');
  assert.equal(r.statusClass, 'status fail');
  assert.equal(r.run, 'Run ▶', 'the run is over');
  assert.match(r.stats, /^time 20\.0 s motors 0 \/ 0 .* bumps 1$/, 'the counter agrees with the verdict');
  // Spinning on the spot never touches a wall, but it explores nothing.
  await runProgram(o, 'function loop(s) { return { left: 50, right: -50 }; }');
  assert.equal((await read(o)).status, '', 'a new Run clears the last verdict');
  await seconds(page, 20.5);
  r = await read(o);
  assert.match(r.status, /^Zero bumps, but the robot travelled only \d+ cm in 20 seconds\./, JSON.stringify(r));
  assert.equal(r.statusClass, 'status fail');
  assert.equal(r.run, 'Run ▶');
  assert.equal(await o.q('progress.robotics.r3'), undefined, 'no stars for standing still');
  // The briefing's first idea, turning earlier, at an ordinary speed.
  await runProgram(o, `function loop(s) {
    if (s.distance < 60) return { left: 50, right: -50 };
    return { left: 60, right: 60 };
  }`);
  await seconds(page, 20.5);
  r = await read(o);
  assert.equal(r.status, '20 seconds with zero bumps. Lesson complete!', JSON.stringify(r));
  assert.equal(r.statusClass, 'status pass');
  assert.match(r.stats, /^time 20\.0 s .* bumps 0$/);
  assert.equal(await o.q('progress.robotics.r3'), 3);
  await finishPage(o);
});

test('a loop or a top level that never ends is stopped, and the level and the map still respond', async () => {
  // Real time: the guard reads the clock while the learner's code runs.
  const o = await openLab(R3, {});
  const { page } = o;
  const cases = [
    ['function loop(s) {\n  while (true) {\n  }\n}', 'Error inside loop: ', 2],
    ['function loop(s) { while (true) { try { for (;;) {} } catch (e) {} } }', 'Error inside loop: ', 1],
    ['for (;;);\nfunction loop(s) { return { left: 1, right: 1 }; }', 'Error: ', 1],
  ];
  for (const [text, prefix, line] of cases) {
    await o.q(`$('#lvBody .lab > p.status').textContent = ''`);
    await runProgram(o, text);
    await page.waitForFunction(() => document.querySelector('#lvBody .lab > p.status').textContent !== '');
    const r = await read(o);
    assert.equal(r.msg, prefix + `Your code ran too long. Is there a loop that never ends? (line ${line})`, text);
    assert.deepEqual(await markedLine(page), { line, title: r.msg }, text);
    assert.match(await o.q(`$('#coachText').textContent`), /loop|going/, 'the coach\'s time-out line, not quotes and brackets');
    assert.equal(r.msgClass, 'status fail');
    assert.equal(r.run, 'Run ▶');
  }
  // The frame loop still runs: a good program drives the robot.
  await runProgram(o, 'function loop(s) { return { left: 50, right: -50 }; }');
  await page.waitForFunction(() => /^time [1-9]/.test(document.querySelector('#lvBody .stats').innerText));
  assert.equal((await read(o)).msg, '');
  // Back to the map, which answers a click on a level.
  await tap(page.locator('#lvClose'));
  await page.waitForFunction(() => !document.body.classList.contains('in-level'));
  await page.locator('.mapwrap .node.current').click();
  await page.waitForFunction(() => document.body.classList.contains('in-level'));
  await finishPage(o);
});

test('an arena whose drawing fails says so, stops the run, and is drawn again once the code changes', async () => {
  const o = await openLab(R3);
  const { page } = o;
  await runProgram(o, 'function loop(s) { return { left: 50, right: 50 }; }');
  await seconds(page, 0.5);
  await page.evaluate(() => {
    const sim = window.__sim;
    sim.keptDraw = sim.draw;
    sim.draw = () => { throw new TypeError('the floor is missing'); };
  });
  await page.clock.runFor(50);
  let r = await read(o);
  assert.equal(r.msg, 'The arena could not be drawn: the floor is missing. Change your code and it will be drawn again.');
  assert.equal(r.msgClass, 'status fail');
  assert.equal(r.run, 'Run ▶', 'the run stopped');
  // Nothing is drawn while it fails, yet the page goes on.
  await page.evaluate(() => { window.__sim.draw = () => { window.__drawn = (window.__drawn || 0) + 1; }; });
  await page.clock.runFor(200);
  assert.equal(await page.evaluate(() => window.__drawn), undefined, 'not drawn again before the code changes');
  await page.fill('#lvBody .cm-content', 'function loop(s) { return { left: 60, right: 60 }; }');
  await page.clock.runFor(50);
  assert.ok(await page.evaluate(() => window.__drawn) > 0, 'drawn again after a change of code');
  await page.evaluate(() => { window.__sim.draw = window.__sim.keptDraw; });
  await runProgram(o, 'function loop(s) { return { left: 60, right: 60 }; }');
  await seconds(page, 0.5);
  r = await read(o);
  assert.equal(r.msg, '');
  assert.match(r.stats, /^time 0\.5 s/);
  await finishPage(o);
});
