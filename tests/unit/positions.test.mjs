// Error places in the learner's own numbering: syntax errors read by acorn behind the
// labs' own text, run-time lines from Chromium's stack text, time-outs moved to their loop.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  firstLineAfter, learnerLine, loopLine, placedText, stackLines, syntaxProblem,
} from '../../page/src/code/positions.js';
import { guardFirstLine } from '../../page/src/code/guard.js';
import { useParser } from '../../page/src/code/parser.js';
import { parse } from 'acorn';

useParser(parse);

test('a syntax error names the learner\'s line and column, whatever the lab put before it', () => {
  const CASES = [
    ['print(', '', { line: 1, column: 7, message: 'Unexpected token' }],
    ['print("a");\nprint("b"', '', { line: 2, column: 10, message: 'Unexpected token' }],
    ['forward(100;', 'function forward(n) {\n  send("cmd", n);\n}\n', { line: 1, column: 12, message: 'Unexpected token' }],
    ['let forward = 1;', 'function forward(n) {}\n', { line: 1, column: 5, message: "Identifier 'forward' has already been declared" }],
    ['function loop(s) {\n  with (s) {}\n}', '"use strict";\n', { line: 2, column: 3, message: "'with' in strict mode" }],
    ['let x = "open', '', { line: 1, column: 9, message: 'Unterminated string constant' }],
    ['return 5;', '', null],
    ['obj.rotation.y = t;\n// fine', '', null],
  ];
  for (const [code, before, want] of CASES) assert.deepEqual(syntaxProblem(code, before), want, code);
});

test('the text shown for an error carries its place when it is known', () => {
  assert.equal(placedText('TypeError: x', 3), 'TypeError: x (line 3)');
  assert.equal(placedText('SyntaxError: Unexpected token', 1, 7), 'SyntaxError: Unexpected token (line 1, column 7)');
  assert.equal(placedText('boom', 0), 'boom');
});

test('stack lines: the frames inside code made by new Function, innermost first', () => {
  const stack = 'TypeError: x\n    at f (eval at runInWorker (blob:http://127.0.0.1:47813/ab-cd:2:13), <anonymous>:5:9)\n'
    + '    at eval (eval at runInWorker (blob:http://127.0.0.1:47813/ab-cd:2:13), <anonymous>:7:1)\n'
    + '    at runInWorker (blob:http://127.0.0.1:47813/ab-cd:2:40)';
  assert.deepEqual(stackLines(stack), [5, 7]);
  assert.deepEqual(stackLines(undefined), []);
  // First learner line at compiled line 3 (no prelude) with 4 lines: line 5 is the third.
  const CASES = [[[5, 7], 3, 4, 3], [[2, 6], 3, 4, 4], [[1, 2], 3, 4, 0], [[], 3, 4, 0], [[9], 3, 4, 0]];
  for (const [lines, first, count, want] of CASES) assert.equal(learnerLine(lines, first, count), want, JSON.stringify(lines));
});

test('compiled first lines: new Function adds two lines, the guard one more', () => {
  // The real engine, so the arithmetic matches what the browser reports.
  const lineOf = (fn) => Number(/<anonymous>:(\d+)/.exec((() => { try { fn(); } catch (e) { return e.stack; } return ''; })())[1]);
  const prelude = 'function one() {}\nfunction two() {}';
  assert.equal(lineOf(new Function(prelude + '\nnull.x;')), firstLineAfter(prelude + '\n'));
  assert.equal(lineOf(new Function('null.x;')), firstLineAfter(''));
  const guarded = Function('g', 'return function () {\n"use strict";\nnull.x;\n};')({});
  assert.equal(lineOf(guarded), guardFirstLine('"use strict";\n'));
});

test('a time-out caught at a loop\'s closing line is placed on the loop\'s first line', () => {
  const code = 'let n = 0;\nwhile (n >= 0) {\n  n++;\n  for (;;) {\n    n--;\n  }\n}';
  const CASES = [[6, 4], [7, 2], [3, 3], [1, 1]];
  for (const [line, want] of CASES) assert.equal(loopLine(code, line), want, 'line ' + line);
  assert.equal(loopLine('while (true) {}', 1), 1);
  assert.equal(loopLine('print(', 1), 1, 'text that does not read keeps its line');
});
