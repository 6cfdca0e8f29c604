// The quiz bank as the page holds it: every quiz the map names, the questions each one
// asks, right answers that really are right, and snippets that do what the bank says.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { launchBrowser, openPage, assertClean } from './harness.mjs';

// Question forms: a choice of n options whose k-th (from 1) is right, or a typed answer.
// Right answers are the texts the learner is shown after "Answer: ". opts, where given,
// is the full option list the curriculum fixes.
const choice = (n, k, right, opts) => ({ n, k, right, opts });
const typed = (right) => ({ typed: true, right });

const CURRICULUM = {
  cq1: ['Output Detective', [
    choice(4, 1, 'Hi!'),
    choice(4, 2, 'print("Hello");'),
    choice(4, 2, 'They are comments the computer skips'),
    typed('14'),
  ]],
  cq2: ['Variable Vault', [
    typed('8'),
    choice(4, 2, '34'),
    choice(4, 3, 'robotSpeed'),
    choice(4, 2, 'Puts 10 into the box named x'),
  ]],
  cq3: ['Decision Gates', [
    choice(4, 2, 'OK'),
    choice(2, 2, 'false', ['true', 'false']),
    choice(2, 1, 'true', ['true', 'false']),
    choice(4, 2, 'not equal'),
  ]],
  cq4: ['Loop Runner', [
    typed('3'),
    typed('10'),
    choice(4, 2, 'It never ends, because i > 0 is always true'),
    choice(4, 2, 'in a loop, over and over'),
  ]],
  cq5: ['Bug Hunt', [
    choice(4, 1, 'Missing closing quote'),
    choice(4, 2, 'The closing } brace is missing'),
    choice(4, 1, 'It is missing return'),
    choice(4, 1, 'Counting starts at 0, so the last item is list[2]'),
  ]],
  cq6: ['Array Arcade', [
    typed(null), // the first robot name of the snippet's list, as written there
    typed('4'),
    typed('3'),
    choice(4, 1, 'for (const x of list)'),
  ]],
  cboss: ['Boss: Code Core', [
    typed('12'),
    typed('9'),
    choice(3, 2, 'warm', ['hot', 'warm', 'cold']),
    typed('9'),
    choice(4, 1, 'let'),
    choice(4, 1, '10'),
  ]],
  aq1: ['Scene Scanner', [
    choice(4, 1, 'a geometry and a material'),
    choice(4, 2, 'Your eye in the world'),
    choice(4, 1, 'tiny flat triangles'),
  ]],
  aq2: ['Transform Trials', [
    choice(3, 2, 'Y (green)'),
    choice(4, 1, 'π (about 3.14)'),
    choice(3, 3, 'scale', ['position', 'rotation', 'scale']),
    choice(4, 1, 'Moves it 2 units right'),
  ]],
  aq3: ['Motion Lab', [
    choice(3, 2, '60 pictures a second'),
    choice(4, 2, '-1 and 1'),
    choice(4, 1, 'important poses the animator sets'),
    choice(4, 4, 'Bounce', ['Linear', 'Ease in-out', 'Overshoot', 'Bounce']),
  ]],
  aq4: ['Light & Family', [
    choice(3, 1, 'glossy and shiny'),
    choice(3, 1, 'low, near the horizon'),
    choice(3, 1, 'also moves the Moon'),
    choice(3, 1, 'So moving the shoulder moves the whole arm'),
  ]],
  aboss: ['Boss: Polygon Titan', [
    choice(4, 1, 'It spins around the up axis'),
    choice(4, 1, 'Up and down, 2 units each way'),
    choice(3, 1, 'start slow, speed up, end slow'),
    choice(3, 1, 'there is nothing around it to reflect'),
    choice(3, 1, 'the triangles that build the shape'),
  ]],
  rq1: ['Robot Basics', [
    choice(3, 2, 'Sense, think, act'),
    choice(3, 1, 'Spin the wheels in opposite directions'),
    choice(3, 1, 'how far away things are'),
  ]],
  rq2: ['Program Pilot', [
    choice(4, 1, 'A square'),
    choice(4, 3, '120°'),
    choice(4, 1, 'Spins right'),
    choice(3, 2, '60 times every second'),
  ]],
  rq3: ['Line Logic', [
    choice(3, 1, 'Left', ['Left', 'Right', 'Straight']),
    choice(3, 1, 'the left wheel slower'),
    choice(3, 1, 'bang-bang control'),
    choice(3, 1, 'smoothly, based on how far off the line it is'),
  ]],
  rq4: ['Arm Academy', [
    choice(3, 1, 'forward kinematics'),
    choice(2, 2, 'inverse kinematics', ['forward kinematics', 'inverse kinematics']),
    choice(3, 1, 'The elbow can bend up or down'),
    choice(3, 1, 'it is farther than both links added together'),
  ]],
  rboss: ['Boss: Mega Mech', [
    choice(3, 1, 'Drives straight', ['Drives straight', 'Turns left', 'Turns right']),
    choice(3, 1, 'Sense', ['Sense', 'Think', 'Act']),
    choice(3, 1, 'Back at the start'),
    choice(3, 1, '{ left: -60, right: -60 }'),
    choice(3, 1, 'Straight up'),
  ]],
};
const BOSSES = ['cboss', 'aboss', 'rboss'];

// The play order of the three worlds as the map lays them out.
const MAP_ORDER = {
  coding: 'c1 cq1 c2 cq2 c3 cq3 c4 cq4 c5 cq5 c6 cq6 cboss',
  animation: 'a1 aq1 a2 aq2 a3 a4 aq3 a5 a6 aq4 aboss',
  robotics: 'r1 rq1 r2 r3 rq2 r4 rq3 r5 rq4 rboss',
};
const isQuizId = (id) => /^[car](q\d+|boss)$/.test(id);

// The quiz engine's comparison: trim, lower case, then drop one quote at each end.
function norm(text) {
  return text.trim().toLowerCase().replace(/^["']/, '').replace(/["']$/, '');
}

let browser;
let opened;
let bank;
let live;

before(async () => {
  browser = await launchBrowser();
  opened = await openPage(browser);
  bank = await opened.q('QUIZ');
  live = await opened.q(`({
    order: Object.fromEntries(Object.entries(LEVELS).map(([t, list]) => [t, list.map((lv) => lv.id)])),
    labs: typeof TRACKS === 'undefined' ? null : Object.fromEntries(Object.entries(TRACKS)
      .map(([t, tr]) => [t, (tr.lessons || []).map((l) => l.id)])),
    bosses: typeof LEVELS === 'undefined' ? null : Object.values(LEVELS).flat()
      .filter((lv) => lv.kind === 'boss').map((lv) => lv.id),
    easings: typeof EASE === 'undefined' ? null : Object.keys(EASE),
  })`);
});

after(async () => {
  if (opened) assertClean(opened);
  await browser?.close();
});

function* questions() {
  for (const [id, [, rows]] of Object.entries(CURRICULUM)) {
    for (let i = 0; i < rows.length; i++) yield { key: `${id}.${i + 1}`, want: rows[i], qn: bank[id].qs[i] };
  }
}

const rightText = (qn) => (qn.type === 'input' ? qn.answers[0] : qn.opts[qn.a]);

test('the bank holds 17 quizzes and 70 questions, each titled and sized as the map expects', () => {
  assert.deepEqual(Object.keys(bank).sort(), Object.keys(CURRICULUM).sort());
  let total = 0;
  for (const [id, [title, rows]] of Object.entries(CURRICULUM)) {
    const quiz = bank[id];
    assert.equal(quiz.title, title, id);
    assert.equal(quiz.qs.length, rows.length, `${id} question count`);
    if (BOSSES.includes(id)) assert.equal(quiz.boss, true, `${id} is a boss`);
    else assert.ok(!('boss' in quiz), `${id} carries no boss flag`);
    total += quiz.qs.length;
  }
  assert.equal(total, 70);
  assert.equal(Object.values(bank).filter((quiz) => quiz.boss).length, 3);
});

test('every question has its form and the right answer the curriculum binds', () => {
  for (const { key, want, qn } of questions()) {
    assert.equal(typeof qn.q, 'string', key);
    assert.ok(qn.q.trim(), `${key} has a prompt`);
    assert.ok(qn.code === null || (typeof qn.code === 'string' && qn.code.trim()), `${key} code`);
    assert.ok(typeof qn.why === 'string' && /^\S.*[.!]$/.test(qn.why), `${key} explains itself`);
    if (want.typed) {
      assert.deepEqual(Object.keys(qn).sort(), ['answers', 'code', 'q', 'type', 'why'], key);
      assert.equal(qn.type, 'input', key);
      assert.equal(qn.answers.length, 1, `${key} accepts exactly one answer`);
      if (want.right !== null) assert.equal(qn.answers[0], want.right, key);
      continue;
    }
    assert.deepEqual(Object.keys(qn).sort(), ['a', 'code', 'opts', 'q', 'why'], key);
    assert.equal(qn.opts.length, want.n, `${key} option count`);
    assert.ok(Number.isInteger(qn.a) && qn.a >= 0 && qn.a < qn.opts.length, `${key} a inside opts`);
    assert.equal(qn.a, want.k - 1, `${key} right option's place`);
    assert.equal(qn.opts[qn.a], want.right, key);
    assert.ok(qn.opts.every((o) => typeof o === 'string' && o.trim() === o && o), `${key} options`);
    assert.equal(new Set(qn.opts.map((o) => o.toLowerCase())).size, qn.opts.length, `${key} options all differ`);
    if (want.opts) assert.deepEqual(qn.opts, want.opts, key);
  }
});

test('snippets are laid out in two-space steps, with no tabs or loose blank lines', () => {
  for (const { key, qn } of questions()) {
    if (qn.code === null) continue;
    const lines = qn.code.split('\n');
    assert.ok(lines[0].trim() && lines.at(-1).trim(), `${key} has no blank first or last line`);
    for (const line of lines) {
      assert.doesNotMatch(line, /\t|\s$/, `${key}: ${JSON.stringify(line)}`);
      assert.equal(line.match(/^ */)[0].length % 2, 0, `${key}: ${JSON.stringify(line)}`);
    }
  }
});

// Ways of typing an answer and whether the engine must take them (for the shown answer A).
const TYPINGS = [
  [(a) => a, true],
  [(a) => a.toLowerCase(), true],
  [(a) => a.toUpperCase(), true],
  [(a) => `"${a}"`, true],
  [(a) => `'${a}'`, true],
  [(a) => `  ${a}  `, true],
  [(a) => `"${a}'`, true],
  [(a) => `${a}"`, true],
  [(a) => `" ${a}"`, false],
  [(a) => `${a}.`, false],
  [(a) => (/^\d+$/.test(a) ? `${a}.0` : `${a}!`), false],
];

test('typed answers are reachable through the engine\'s normalisation', async () => {
  // The engine's own judge where it is built, else the rule it follows.
  const hasJudge = await opened.q("typeof isRightAnswer === 'function'");
  const judge = hasJudge
    ? (qn, text) => opened.q(`isRightAnswer(${JSON.stringify(qn)}, ${JSON.stringify(text)})`)
    : (qn, text) => qn.answers.some((a) => norm(a) === norm(text));
  for (const { key, qn } of questions()) {
    if (qn.type !== 'input') continue;
    const shown = qn.answers[0];
    assert.ok(norm(shown), `${key} answer is not blank`);
    // What the learner is shown is exactly what they would type: no quotes or spaces to strip.
    assert.equal(norm(shown), shown.toLowerCase(), `${key} answer has nothing to strip`);
    for (const [type, taken] of TYPINGS) {
      const text = type(shown);
      assert.equal(await judge(qn, text), taken, `${key}: ${JSON.stringify(text)}`);
    }
  }
});

test('every quiz the map names is in the bank, once, and each world ends in its boss', () => {
  const written = Object.fromEntries(Object.entries(MAP_ORDER).map(([t, ids]) => [t, ids.split(' ')]));
  const check = (order, isQuiz, source) => {
    const quizIds = Object.entries(order).flatMap(([t, ids]) => ids.filter((id) => isQuiz(t, id)));
    assert.deepEqual([...quizIds].sort(), Object.keys(bank).sort(), `${source}: quiz ids`);
    for (const [t, ids] of Object.entries(order)) {
      assert.ok(bank[ids.at(-1)]?.boss, `${source}: ${t} ends in a boss`);
    }
  };
  check(written, (t, id) => isQuizId(id), 'map order');
  if (!live.order) return;
  // Once the catalogue is built, its order counts: anything that is not a lab must be a quiz.
  const isQuiz = live.labs ? (t, id) => !live.labs[t].includes(id) : (t, id) => isQuizId(id);
  check(live.order, isQuiz, 'ORDER');
  if (live.bosses) assert.deepEqual(live.bosses.sort(), [...BOSSES].sort(), 'boss levels on the map');
});

test('the easing question names the easings the keyframe lesson offers', (t) => {
  if (!live.easings) return t.skip('the easing table is not built yet');
  assert.deepEqual(bank.aq3.qs[3].opts, live.easings);
});

// ---- Running the snippets ----------------------------------------------------------

class EndlessOutput extends Error {}

// print as the coding lab formats it: text as it is, anything else as JSON.
function fmt(v) {
  if (typeof v === 'string') return v;
  try {
    const json = JSON.stringify(v);
    return json === undefined ? String(v) : json;
  } catch {
    return String(v);
  }
}

// Runs a snippet with print (and console.log) captured; returns the printed lines and the
// snippet's globals. A program that prints without end is stopped.
function run(code, globals = {}) {
  const out = [];
  const print = (...vs) => {
    if (out.length >= 1000) throw new EndlessOutput();
    out.push(vs.map(fmt).join(' '));
  };
  const ctx = vm.createContext({ print, console: { log: print }, ...globals });
  vm.runInContext(code, ctx, { timeout: 2000 });
  return { out, ctx };
}

const tryRun = (code, globals) => {
  try {
    return run(code, globals).out;
  } catch {
    return null;
  }
};

// The whole output is the right answer, and no wrong option is.
function printsRight(qn) {
  const printed = run(qn.code).out.join('\n');
  assert.equal(printed, rightText(qn));
  if (qn.opts) assert.equal(qn.opts.filter((o) => o === printed).length, 1);
}

// The snippet fails to compile as shown, and the named mend makes it print `expected`.
const compileBug = (mend, expected) => (qn) => {
  assert.throws(() => new vm.Script(qn.code), { name: 'SyntaxError' });
  assert.deepEqual(run(mend(qn.code)).out, [expected]);
};

// The snippet prints undefined, and the named mend makes it print `expected`.
const undefinedBug = (mend, expected) => (qn) => {
  assert.deepEqual(run(qn.code).out, ['undefined']);
  assert.deepEqual(run(mend(qn.code)).out, [expected]);
};

// Only the right option, run as a program, does what the question asks.
const onlyRightOption = (wrap, expected) => (qn) => {
  const results = qn.opts.map((o) => JSON.stringify(tryRun(wrap(o))));
  results.forEach((r, i) => assert.equal(r === JSON.stringify(expected), i === qn.a, `${qn.opts[i]}: ${r}`));
};

// A turtle for the command-program snippets: start at (0, 0) facing +y, angles in degrees.
function drive(code) {
  const at = { x: 0, y: 0, heading: 90 };
  const stops = [{ x: 0, y: 0 }];
  const move = (cm) => {
    const rad = (at.heading * Math.PI) / 180;
    at.x += cm * Math.cos(rad);
    at.y += cm * Math.sin(rad);
    stops.push({ x: at.x, y: at.y });
  };
  run(code, {
    forward: move,
    back: (cm) => move(-cm),
    turnLeft: (d) => { at.heading += d; },
    turnRight: (d) => { at.heading -= d; },
  });
  return stops;
}
const gap = (p, r) => Math.hypot(p.x - r.x, p.y - r.y);
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} vs ${b}`);

// The robot brain of a snippet.
const brainOf = (code) => run(code).ctx.loop;
const SENSORS = { distance: 200, time: 0, lineLeft: false, lineRight: false };

// A three.js-like object for the 3D snippets, run over a few frames.
function frames(code, times) {
  const obj = { position: { x: 0, y: 0, z: 0 }, rotation: { x: 0, y: 0, z: 0 }, scale: { x: 1, y: 1, z: 1 } };
  const ctx = vm.createContext({ obj, cube: obj, t: 0 });
  const frame = new vm.Script(code);
  return times.map((t) => {
    ctx.t = t;
    frame.runInContext(ctx, { timeout: 2000 });
    return structuredClone(obj);
  });
}
const TIMES = Array.from({ length: 200 }, (_, i) => i * 0.05);

// Every snippet in the bank, checked against what its question claims.
const SNIPPETS = {
  'cq1.1': printsRight,
  'cq1.4': printsRight,
  'cq2.1': printsRight,
  'cq2.2': printsRight,
  'cq3.1': printsRight,
  'cq3.2': (qn) => assert.equal(String(vm.runInNewContext(qn.code)), rightText(qn)),
  'cq3.3': (qn) => assert.equal(String(vm.runInNewContext(qn.code)), rightText(qn)),
  'cq4.1': (qn) => assert.equal(String(run(qn.code).out.length), rightText(qn)),
  'cq4.2': (qn) => {
    const { out } = run(qn.code);
    assert.deepEqual(out, ['2', '4', '6', '8', '10']);
    assert.equal(out.at(-1), rightText(qn));
  },
  'cq4.3': (qn) => assert.throws(() => run(qn.code), EndlessOutput),
  'cq5.1': compileBug((c) => c.replace('Hello)', 'Hello")'), 'Hello'),
  'cq5.2': compileBug((c) => `${c}\n}`, 'Win'),
  'cq5.3': undefinedBug((c) => c.replace('  n * 2;', '  return n * 2;'), '8'),
  'cq5.4': undefinedBug((c) => c.replace('list[3]', 'list[2]'), '30'),
  'cq6.1': (qn) => {
    const list = JSON.parse(qn.code.match(/\[[^\]]*\]/)[0]);
    assert.equal(list.length, 3);
    assert.deepEqual(run(qn.code).out, [list[0]]);
    assert.equal(qn.answers[0], list[0]);
  },
  'cq6.2': printsRight,
  'cq6.3': printsRight,
  'cboss.1': printsRight,
  'cboss.2': printsRight,
  'cboss.3': printsRight,
  'cboss.4': printsRight,
  'cboss.6': printsRight,
  'aq2.4': (qn) => {
    const [after] = frames(qn.code, [0]);
    assert.deepEqual(after.position, { x: 2, y: 0, z: 0 });
  },
  'aboss.1': (qn) => {
    const seen = frames(qn.code, TIMES);
    seen.forEach((s, i) => {
      assert.equal(s.rotation.y, TIMES[i]);
      assert.deepEqual([s.rotation.x, s.rotation.z, s.position], [0, 0, { x: 0, y: 0, z: 0 }]);
    });
  },
  'aboss.2': (qn) => {
    const ys = frames(qn.code, TIMES).map((s) => s.position.y);
    assert.ok(Math.max(...ys) > 1.99 && Math.min(...ys) < -1.99, 'swings 2 units each way');
    assert.ok(ys.every((y) => Math.abs(y) <= 2));
  },
  'rq2.1': (qn) => {
    const stops = drive(qn.code);
    assert.equal(stops.length, 5);
    for (let i = 0; i < 4; i++) near(gap(stops[i], stops[i + 1]), 100, `side ${i + 1}`);
    near(gap(stops[0], stops[4]), 0, 'back at the start');
    near(gap(stops[0], stops[2]), 100 * Math.SQRT2, 'first diagonal');
    near(gap(stops[1], stops[3]), 100 * Math.SQRT2, 'second diagonal');
  },
  'rq2.3': (qn) => {
    const loop = brainOf(qn.code);
    const wall = loop({ ...SENSORS, distance: 20 });
    assert.ok(wall.left > 0 && wall.right < 0 && wall.left === -wall.right, 'spins clockwise');
    const open = loop({ ...SENSORS, distance: 150 });
    assert.ok(open.left === open.right && open.left > 0, 'drives straight when clear');
  },
  'rboss.1': (qn) => {
    const loop = brainOf(qn.code);
    const both = loop({ ...SENSORS, lineLeft: true, lineRight: true });
    assert.ok(both.left === both.right && both.left > 0, 'straight ahead');
    const left = loop({ ...SENSORS, lineLeft: true });
    assert.ok(left.left < left.right, 'only the left sensor steers left');
  },
  'rboss.3': (qn) => {
    const stops = drive(qn.code);
    near(gap(stops[0], stops.at(-1)), 0, 'back at the start');
    near(gap(stops[0], stops[1]), 50, 'first leg');
  },
};

// Option lists that are themselves code: only the right one works.
const OPTIONS = {
  'cq1.2': onlyRightOption((o) => o, ['Hello']),
  'cq2.3': onlyRightOption((o) => `let ${o} = 1;`, []),
  'cq6.4': onlyRightOption((o) => `const list = [1, 2, 3];\n${o} {\n  print(x);\n}`, ['1', '2', '3']),
  'rboss.4': (qn) => {
    const speeds = qn.opts.map((o) => vm.runInNewContext(`(${o})`));
    speeds.forEach((s, i) => assert.equal(s.left < 0 && s.right < 0, i === qn.a, qn.opts[i]));
  },
};

test('every snippet does what its question says, and the right answer follows from it', async (t) => {
  const unchecked = [...questions()].filter(({ key, qn }) => qn.code !== null && !SNIPPETS[key]);
  assert.deepEqual(unchecked.map((x) => x.key), [], 'every snippet has a check');
  for (const { key, qn } of questions()) {
    if (SNIPPETS[key]) await t.test(key, () => SNIPPETS[key](qn));
  }
});

test('where the options are code, only the right one does what is asked', async (t) => {
  for (const { key, qn } of questions()) {
    if (OPTIONS[key]) await t.test(key, () => OPTIONS[key](qn));
  }
});
