// The command lab's queue on the real robot model: speeds, one entry per frame, bumps
// at the edge, the finish verdict, and the reading of raw "cmd" messages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseCmd, cmdExecution, cmdFrame, cmdVerdict } from '../../page/src/worlds/robotics/commands.js';
import { plural } from '../../page/src/core/words.js';
import { ROBOTICS_LESSONS } from '../../page/src/worlds/robotics/lessons.js';
import { robotModel } from '../../page/src/worlds/robotics/sim.js';

const CMD_SIM = ROBOTICS_LESSONS.find((L) => L.id === 'r2').sim;

// Plays the pairs from START at a fixed frame step until the finish; returns what happened.
function play(pairs, dt = 1 / 60) {
  const sim = robotModel(CMD_SIM);
  const ex = cmdExecution(pairs);
  const events = [];
  let frames = 0;
  while (ex.on && frames < 100000) {
    frames += 1;
    const ev = cmdFrame(ex, sim, dt);
    if (ev) events.push(ev);
  }
  const S = sim.S;
  const d = Math.hypot(S.x - CMD_SIM.start.x, S.y - CMD_SIM.start.y);
  return { S, ex, events, frames, d, verdict: cmdVerdict(ex.travelled, d) };
}

const repeat = (n, list) => Array.from({ length: n }, () => list).flat();

test('programs end where their commands lead', () => {
  const cases = [
    { name: 'the starter', pairs: [['forward', 100], ['turnRight', 90], ['forward', 100]],
      travelled: 200, d: 141.42, at: [180, 130], pass: false, text: 'Ended 141 cm from START. End within 10 cm of START.' },
    { name: 'a square', pairs: repeat(4, [['forward', 100], ['turnRight', 90]]),
      travelled: 400, d: 0, at: [80, 230], pass: true, text: 'Back home! Lesson complete.' },
    { name: 'nothing', pairs: [],
      travelled: 0, d: 0, at: [80, 230], pass: false, text: 'Drive at least 200 cm in total, then come back to START.' },
    { name: 'forward -50 backs away', pairs: [['forward', -50]],
      travelled: 50, d: 50, at: [80, 280], pass: false, text: 'Drive at least 200 cm in total, then come back to START.' },
    { name: 'back -50 goes forward', pairs: [['back', -50]],
      travelled: 50, d: 50, at: [80, 180], pass: false, text: 'Drive at least 200 cm in total, then come back to START.' },
    { name: 'turnLeft -90 turns right', pairs: [['turnLeft', -90], ['forward', 100]],
      travelled: 100, d: 100, at: [180, 230], pass: false, text: 'Drive at least 200 cm in total, then come back to START.' },
    { name: 'zeros do nothing', pairs: [['forward', 0], ['turnLeft', 0], ['back', 0]],
      travelled: 0, d: 0, at: [80, 230], pass: false, text: 'Drive at least 200 cm in total, then come back to START.' },
    { name: 'out and back, exactly 200', pairs: [['forward', 100], ['turnLeft', 180], ['forward', 100]],
      travelled: 200, d: 0, at: [80, 230], pass: true, text: 'Back home! Lesson complete.' },
  ];
  for (const c of cases) {
    const r = play(c.pairs);
    assert.ok(Math.abs(r.ex.travelled - c.travelled) < 1e-6, `${c.name}: travelled ${r.ex.travelled}`);
    assert.ok(Math.abs(r.d - c.d) < 0.01, `${c.name}: ended ${r.d} from start`);
    assert.ok(Math.abs(r.S.x - c.at[0]) < 1e-6 && Math.abs(r.S.y - c.at[1]) < 1e-6, `${c.name}: at ${r.S.x}, ${r.S.y}`);
    assert.equal(r.verdict.pass, c.pass, c.name);
    assert.equal(r.verdict.text, c.text, c.name);
    assert.deepEqual(r.events, ['finish'], c.name);
  }
});

test('moves run at 90 cm/s and turns at 220 degrees/s, one entry per frame', () => {
  // 90 cm in 1 s at 0.05 s a frame is 20 frames; 110 degrees is 10 frames; a zero entry
  // still takes its own frame, and the finish one more.
  const r = play([['forward', 90], ['turnRight', 110], ['back', 0]], 0.05);
  assert.equal(r.frames, 20 + 10 + 1 + 1);
  assert.ok(Math.abs(r.S.a - (-Math.PI / 2 + 110 * Math.PI / 180)) < 1e-9);
  // Frame time left over when an entry ends is not carried over to the next one.
  const odd = play([['forward', 1], ['forward', 1]], 0.05);
  assert.equal(odd.frames, 3);
  assert.ok(Math.abs(odd.ex.travelled - 2) < 1e-9);
});

test('forward 300 stops at the top edge with one bump and the next command goes on from there', () => {
  const r = play([['forward', 300], ['turnRight', 90], ['forward', 20]]);
  assert.deepEqual(r.events, ['bump', 'finish']);
  assert.ok(r.ex.travelled > 217 && r.ex.travelled < 239, `only the distance driven: ${r.ex.travelled}`);
  assert.ok(Math.abs(r.ex.travelled - 20 - (230 - r.S.y)) < 1e-9, 'the count matches the ground covered');
  assert.ok(r.S.y >= 12 && r.S.y < 14, `at the edge: ${r.S.y}`);
  assert.ok(Math.abs(r.S.x - 100) < 1e-9, `x ${r.S.x}`);
  assert.equal(r.S.bumps, 1);
});

test('the 200 cm goal forgives the frame arithmetic but not a real shortfall', () => {
  const cases = [
    [200 - 1e-9, 0, true, 'Back home! Lesson complete.'],
    [200, 10, true, 'Back home! Lesson complete.'],
    [200, 10.001, false, 'So close. End within 10 cm of START.'],
    [200, 30, false, 'So close. End within 10 cm of START.'],
    [200, 30.01, false, 'Ended 30 cm from START. End within 10 cm of START.'],
    [350, 141.42, false, 'Ended 141 cm from START. End within 10 cm of START.'],
    [199.99, 0, false, 'Drive at least 200 cm in total, then come back to START.'],
    [199.5, 3, false, 'Drive at least 200 cm in total, then come back to START.'],
  ];
  for (const [travelled, d, pass, text] of cases) {
    const v = cmdVerdict(travelled, d);
    assert.equal(v.pass, pass, `${travelled} cm, ${d} from start`);
    assert.equal(v.text, text);
  }
  assert.equal(cmdVerdict(199.5, 140.6).line, 'Done. Travelled 200 cm, ended 141 cm from start.');
  // Exactly 200 cm out and back passes at any steady frame rate.
  // At 0.0171 and 0.013 s a frame the steps sum a hair short of 200.
  for (const dt of [1 / 30, 1 / 60, 0.0137, 0.0171, 0.013, 0.05]) {
    const r = play([['forward', 50], ['forward', 50], ['turnRight', 180], ['back', -100]], dt);
    assert.equal(r.verdict.pass, true, `dt ${dt}: travelled ${r.ex.travelled}`);
  }
});

test('only a JSON pair of a command name and a finite number is a command', () => {
  const good = [
    ['["forward",50]', ['forward', 50]],
    ['["back", -2.5]', ['back', -2.5]],
    ['["turnLeft",0]', ['turnLeft', 0]],
    ['["turnRight",90]', ['turnRight', 90]],
  ];
  for (const [text, pair] of good) assert.deepEqual(parseCmd(text), pair, text);
  const bad = ['forward 50', '["jump",50]', '["forward","50"]', '["forward",1e999]', '["forward",null]',
    '["forward"]', '["forward",50,1]', '{"0":"forward","1":50}', '["toString",1]', '', 'null',
    ['forward', 50], 50, null, undefined, { t: 'forward' }];
  for (const text of bad) assert.equal(parseCmd(text), null, JSON.stringify(text) ?? String(text));
});

test('counts are worded singular or plural', () => {
  const cases = [[0, 'commands'], [1, 'command'], [2, 'commands'], [400, 'commands']];
  for (const [n, word] of cases) assert.equal(plural(n, 'command'), n + ' ' + word);
  assert.equal(plural(1, 'bump'), '1 bump');
  assert.equal(plural(3, 'try', 'tries'), '3 tries');
});
