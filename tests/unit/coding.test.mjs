// The runner's value formatting and error text, and the coding check's verdict, in Node.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fmt, errText } from '../../page/src/code/runner.js';
import { codingVerdict } from '../../page/src/worlds/coding/model.js';
import { CODING_LESSONS } from '../../page/src/worlds/coding/lessons.js';

const lesson = (id) => CODING_LESSONS.find((L) => L.id === id);

test('printed values: strings bare, JSON for the rest, plain text where JSON has none', () => {
  const self = { a: 1 };
  self.me = self;
  const CASES = [
    ['Hi "you"', 'Hi "you"'],
    [['a', 'b'], '["a","b"]'],
    [{ x: 1, y: [2, { z: 'q' }] }, '{"x":1,"y":[2,{"z":"q"}]}'],
    [NaN, 'null'], [Infinity, 'null'], [-Infinity, 'null'],
    [undefined, 'undefined'],
    [function add(a, b) { return a + b; }, 'function add(a, b) { return a + b; }'],
    [self, '[object Object]'],
    [10n ** 20n, '100000000000000000000'],
    [Symbol('s'), 'Symbol(s)'],
    [-0, '0'], [null, 'null'], [true, 'true'], [12.5, '12.5'],
  ];
  for (const [value, text] of CASES) assert.equal(fmt(value), text, String(text));
});

test('error text: name, colon and message, or the thrown value as text', () => {
  const CASES = [
    [new TypeError('x is not a function'), 'TypeError: x is not a function'],
    [new SyntaxError("Unexpected token ')'"), "SyntaxError: Unexpected token ')'"],
    [{ name: 'Oops', message: 'mine' }, 'Oops: mine'],
    ['boom', 'boom'],
    [null, 'null'],
    [undefined, 'undefined'],
    [42, '42'],
    [{ name: '', message: 'm', toString: () => 'plain' }, 'plain'],
    [Object.create(null), 'Something went wrong.'],
  ];
  for (const [value, text] of CASES) assert.equal(errText(value), text, text);
});

test('check verdicts: exact lines after trimming, tail, and the two failure texts', () => {
  const c1 = lesson('c1');
  const c5 = lesson('c5');
  const CASES = [
    [c1, ['Ready', 'Set', 'Go!'], {}, true, 'Correct! Lesson complete.'],
    [c1, ['  Ready ', 'Set\t', 'Go! '], {}, true, 'Correct! Lesson complete.'],
    [c1, ['ready', 'set', 'go!'], {}, false, 'Not yet (\u22121 energy). Expected: Ready / Set / Go!   Got: ready / set / go!'],
    [c1, ['Ready', 'Set', 'Go  !'], {}, false, null],
    [c1, ['Hello, world!', 'Ready', 'Set', 'Go!'], {}, false, null],
    [c1, [' Ready', 'Set'], {}, false, 'Not yet (\u22121 energy). Expected: Ready / Set / Go!   Got:  Ready / Set'],
    [c1, [], {}, false, 'Not yet (\u22121 energy). Expected: Ready / Set / Go!   Got: nothing'],
    [c1, ['Ready', 'Set', 'Go!'], { error: 'ReferenceError: x is not defined' }, false, 'Your code has an error. Fix it, then check again. (\u22121 energy)'],
    [c1, ['Ready', 'Set', 'Go!'], { timedOut: true }, false, 'Your code has an error. Fix it, then check again. (\u22121 energy)'],
    [c5, ['mine', 'extra', '9', '144', '16'], {}, true, 'Correct! Lesson complete.'],
    [c5, ['144', '16'], {}, false, 'Not yet (\u22121 energy). Expected: 9 / 144 / 16   Got: 144 / 16'],
    [c5, ['9', '144', '16', 'after'], {}, false, 'Not yet (\u22121 energy). Expected: 9 / 144 / 16   Got: 144 / 16 / after'],
  ];
  for (const [L, lines, result, pass, text] of CASES) {
    const v = codingVerdict(L, lines, result);
    assert.equal(v.pass, pass, lines.join('/'));
    if (text !== null) assert.equal(v.text, text);
  }
});

test('the lessons\' check data and shape gates', () => {
  assert.deepEqual(CODING_LESSONS.map((L) => L.id), ['c1', 'c2', 'c3', 'c4', 'c5', 'c6']);
  for (const L of CODING_LESSONS) {
    for (const key of ['title', 'goal', 'explain', 'starter', 'challenge']) assert.ok(L[key], `${L.id}.${key}`);
    if (L.tests) assert.match(L.tests, /^\n;/, 'tests start a fresh statement');
    assert.equal(Boolean(L.tail), Boolean(L.tests));
    if (L.must) assert.equal(L.must.flags, '', 'case-sensitive, no flags');
  }
  const GATES = [
    ['c2', 'let w = 7; let h = 3;', false],
    ['c2', '// width and height\nprint("Area: 21")', true],
    ['c2', 'let height = 3, width = 7;', true],
    ['c3', 'print("Fan on")', false],
    ['c3', 'if (temperature > 30) {} else {}', true],
    ['c3', 'if (x) { print(temperature) } ', false],
    ['c4', '// for\nprint(5)', true],
    ['c4', 'print("forward")', false],
    ['c4', 'while (i) i--', true],
    ['c5', '// square', true],
    ['c5', 'function Square(n) {}', false],
    ['c6', 'function avg(list) {}', false],
  ];
  for (const [id, text, ok] of GATES) assert.equal(lesson(id).must.test(text), ok, `${id}: ${text}`);
});
