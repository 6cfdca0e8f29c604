// The learner-code guard in Node: hostile programs hand the thread back within their
// budget, and ordinary programs print exactly what they print without it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { QUIZ } from '../../page/src/content/quiz-bank.js';
import { CODING_LESSONS } from '../../page/src/worlds/coding/lessons.js';
import { guardCompile, guardArm, isGuardTimeout, guardInstrument, guardClean } from '../../page/src/code/guard.js';
import { useParser } from '../../page/src/code/parser.js';
import { SOLUTIONS } from './coding-solutions.mjs';
import { HOSTILE } from './guard-hostile.mjs';

const acorn = createRequire(import.meta.url)('acorn');
// The page gets the parser with the code editor's bundle; here it is handed over at once.
useParser(acorn.parse);

const BUDGET = 60;
// Slack for a machine loaded by the whole suite (600 ms was once overrun there); a guard
// that fails holds the thread forever, so this still catches it.
const SLACK = 2000;

const nextTimer = () => new Promise((resolve) => setTimeout(resolve, 0));


test('hostile programs hand the thread back within their budget, with the guard error', async () => {
  for (const [name, body] of HOSTILE) {
    const fn = guardCompile([], body);
    guardArm(BUDGET);
    const start = performance.now();
    assert.throws(() => fn(), (e) => isGuardTimeout(e), name);
    const took = performance.now() - start;
    assert.ok(took < BUDGET + SLACK, `${name}: ${took.toFixed(0)} ms`);
    await nextTimer();
  }
});

test('an async loop on await (microtasks) trips too, and timers fire again after it', async () => {
  const fn = guardCompile([], 'async function f() { let i = 0; while (true) { await i++; } }\nreturn f();');
  guardArm(BUDGET);
  const start = performance.now();
  const done = fn().then(() => 'ended', (e) => e);
  await nextTimer();
  const took = performance.now() - start;
  assert.ok(isGuardTimeout(await done), 'the loop ended by the guard');
  assert.ok(took < BUDGET + SLACK, `timers waited ${took.toFixed(0)} ms`);
});

test('the guard stays tripped until armed again, even for code that was not running', () => {
  const fn = guardCompile(['x'], 'return x * 2;');
  guardArm(0);
  const spin = guardCompile([], 'for (;;);');
  assert.throws(() => spin(), isGuardTimeout);
  assert.throws(() => fn(2), isGuardTimeout, 'every check throws after the deadline');
  guardArm(1000);
  assert.equal(fn(21), 42);
  assert.equal(isGuardTimeout(new Error('ran too long')), false);
});

test('loop words in strings, comments, templates and regular expressions are left alone', () => {
  const body = [
    'const a = "while (true) {}"; // for (;;) {}',
    '/* do { } while (1) */ const b = `for ${"while"} do`;',
    'const c = /for\\s*\\(;;\\)|while/.source;',
    'return [a, b, c].join("|");',
  ].join('\n');
  const text = guardInstrument(body, '$guardabcd1234');
  assert.equal(text.split('$guardabcd1234').length - 1, 2, 'only the program\'s own entry check');
  assert.ok(text.endsWith(body), 'the program text itself is unchanged');
  guardArm(1000);
  assert.equal(guardCompile([], body)(), Function(body)());
});

test('checks are spliced in by position: one per loop and function, the rest untouched', () => {
  const N = '$guardabcd1234';
  // [program, loops, functions besides the program itself]
  const CASES = [
    ['for (;;) x => 1', 1, 1],
    ['"use strict"; do x(); while (0)', 1, 0],
    ['a: for (const k in o) continue a;', 1, 0],
    ['function f() { "use strict"; return 1 }', 0, 1],
    ['const f = () => ({ a: 1 });', 0, 1],
    ['if (a) while (b) c()\nd()', 1, 0],
    ['for (const x of [1]) for (const y in {}) while (0) do ; while (0)', 4, 0],
    ['class A { m() { return () => x => { for (;;); } } get g() { return 1 } }', 1, 4],
    ['const a = `${(() => { while (0); })()}`; // while (1)', 1, 1],
  ];
  for (const [body, loops, fns] of CASES) {
    const text = guardInstrument(body, N);
    assert.equal(text.split(N + '.t()').length - 1, loops, body);
    assert.equal(text.split(N + '.e()').length - 1, fns + 1, body);
    assert.equal(guardClean(text), body, 'removing the checks gives the program back');
  }
  assert.equal(guardInstrument('"use strict"; x', N).indexOf('"use strict";'), 0, 'the directive stays first');
});

test('a text the parser rejects throws the engine\'s own SyntaxError', () => {
  for (const body of ['print("hi"', 'let = ;', 'for (;;']) {
    let plain;
    try { Function('print', body); } catch (e) { plain = e; }
    assert.throws(() => guardCompile(['print'], body), (e) => e instanceof SyntaxError && e.message === plain.message, body);
  }
});

// Output of a body run with print and console, plain or guarded: lines, then the error text.
function outputOf(compile, body, extra = {}) {
  const lines = [];
  const print = (...v) => {
    if (lines.length > 200) throw new Error('too much output');
    lines.push(v.map((x) => (typeof x === 'string' ? x : JSON.stringify(x) ?? String(x))).join(' '));
  };
  const names = ['print', 'console', ...Object.keys(extra)];
  try {
    compile(names, body)(print, { log: print }, ...Object.values(extra));
  } catch (e) {
    lines.push(e && e.name ? e.name + ': ' + e.message : String(e));
  }
  return lines;
}

const plainCompile = (names, body) => Function(...names, body);

test('ordinary programs print the same with and without the guard', () => {
  const robot = { forward() {}, back() {}, turnLeft() {}, turnRight() {} };
  const programs = [];
  for (const quiz of Object.values(QUIZ)) {
    for (const q of quiz.qs) if (q.code) programs.push(q.code + '\nif (typeof loop === "function") print(loop({ distance: 20, lineLeft: true, lineRight: false, time: 1 }));');
  }
  for (const L of CODING_LESSONS) programs.push(SOLUTIONS[L.id] + (L.tests || ''), L.starter + (L.tests || ''));
  assert.ok(programs.length > 30);
  for (const body of programs) {
    guardArm(2000);
    assert.deepEqual(outputOf(guardCompile, body, robot), outputOf(plainCompile, body, robot), body);
  }
});

test('loops that continue or end without a semicolon run as written and clean back to their text', () => {
  const PROGRAMS = [
    'let s = 0;\nfor (let i = 0; i < 10; i++) { if (i % 2) continue; s += i }\nprint(s)',
    'let n = 0;\nwhile (n < 5) { n++ }\ndo { n-- } while (n > 2)\nprint(n)',
    'let s = "";\nouter: for (const a of [1, 2, 3]) { for (let b = 0; ; b++) { if (b === a) continue outer; s += a } }\nprint(s)',
    'let k = 0;\nwhile (k < 3) if (k++ < 5) continue\nprint(k)',
    'let i = 0;\nfor (;;) { i++; if (i < 4) continue; break }\nprint(i)',
    'let t = 0;\nfor (let i = 0; i < 6; i++) { switch (i % 3) { case 0: continue; default: t += i } }\nprint(t)',
    'let j = 0;\ndo continue; while (++j < 3)\nprint(j)',
  ];
  for (const body of PROGRAMS) {
    guardArm(2000);
    assert.deepEqual(outputOf(guardCompile, body), outputOf(plainCompile, body), body);
  }
  for (const body of [...PROGRAMS, ...HOSTILE.map(([, b]) => b)]) {
    assert.equal(guardClean(guardInstrument(body, '$guardabcd1234')), body, body);
  }
});
