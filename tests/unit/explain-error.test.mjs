// Errors in a beginner's words: real programs, failing in the real parser (acorn) or the
// real engine, read back as a sentence about the learner's own line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from 'acorn';
import { explainError, nearestName } from '../../page/src/code/explain-error.js';
import { useParser } from '../../page/src/code/parser.js';
import { firstLineAfter, learnerLine, stackLines, syntaxProblem } from '../../page/src/code/positions.js';
import { errText } from '../../page/src/code/runner.js';

useParser(parse);

const LAB = ['print', 'console.log', 'console'];

// The failure as the runner reports it: the parser's first, else the engine's while running.
function failureOf(code) {
  const bad = syntaxProblem(code, '\n');
  if (bad) return { error: 'SyntaxError: ' + bad.message, line: bad.line, column: bad.column };
  try {
    new Function('print', 'console', '\n' + code)(() => {}, { log() {} });
  } catch (e) {
    return { error: errText(e), line: learnerLine(stackLines(e.stack), firstLineAfter('\n'), code.split('\n').length) };
  }
  throw new Error('the program ran: ' + code);
}

test('the mistakes beginners make most, each said about its own line, with its kind', () => {
  const CASES = [
    ['print("hi");\nprnt("there");', 'Line 2: JavaScript does not know `prnt`. Did you mean `print`?', 2, 'names'],
    ['Print("hi");', 'Line 1: JavaScript does not know `Print`. Did you mean `print`?', 1, 'names'],
    ['let score = 3;\nprint(scroe);', 'Line 2: JavaScript does not know `scroe`. Did you mean `score`?', 2, 'names'],
    ['function square(n) { return n * n; }\nprint(sqare(3));', 'Line 2: JavaScript does not know `sqare`. Did you mean `square`?', 2, 'names'],
    ['let on = True;', 'Line 1: JavaScript does not know `True`. Did you mean `true`?', 1, 'names'],
    ['print(banana);', 'Line 1: JavaScript does not know `banana`. Check its spelling, or make it first with `let`.', 1, 'names'],
    ['console.Log("hi");', 'Line 1: `console.Log` is not a function, so it cannot be called with ( ). Did you mean `console.log`?', 1, 'calls'],
    ['let n = 5;\nn();', 'Line 2: `n` is not a function, so it cannot be called with ( ).', 2, 'calls'],
    ['let robot;\nprint(robot.name);', 'Line 2: this line reads `.name` from something that is `undefined`: it has no value yet.', 2, 'values'],
    ['let list = [1];\nlist[3].x = 1;', 'Line 2: this line sets `.x` on something that is `undefined`: it has no value yet.', 2, 'values'],
    ['const n = 1;\nn = 2;', 'Line 2: a `const` cannot change. Make it with `let` if it must change.', 2, 'names'],
    ['print(x);\nlet x = 1;', 'Line 1: `x` is used before the line that makes it. Move that line up.', 1, 'names'],
    ['print("hi);\nprint("there");', 'Line 1: this text is never closed. End it with the same quote it starts with.', 1, 'quotes'],
    ['print(`hi);', 'Line 1: this text is never closed. End it with a backtick `.', 1, 'quotes'],
    ['print(\u201chi\u201d);', 'Line 1: \u201c is a curly quote. Type a straight quote " or \' instead.', 1, 'quotes'],
    // A missing ")" is the line that lacks it, not the next line, where the parser stops.
    ['print("a"\nprint("b");', 'Line 1: the `(` here is never closed. Add `)` at the end of what it holds.', 1, 'brackets'],
    ['print("a";', 'Line 1: the `(` here is never closed. Add `)` at the end of what it holds.', 1, 'brackets'],
    ['for (let i = 0; i < 3; i++) {\n  print(i);\n', 'Line 1: the `{` here is never closed. Add a `}` where this block ends.', 1, 'brackets'],
    ['for (let i = 0; i < 3; i++) {\n  print(i);\n}\n}', 'Line 4: there is one `}` too many here: nothing is open for it to close.', 4, 'brackets'],
    ['print([1, 2);', 'Line 1: this `)` does not match the `[` opened on line 1. Close that one with `]` first.', 1, 'brackets'],
    ['// "quotes" and (brackets in comments\nprint("a (b" + \'{\';', 'Line 2: the `(` here is never closed. Add `)` at the end of what it holds.', 2, 'brackets'],
    ['for (let i = 0, i < 5, i++) {\n  print(i);\n}', 'Line 1: the three parts of a `for` are split by semicolons, like for (let i = 0; i < 5; i++).', 1, 'loops'],
    ['let a = 1;\nlet a = 2;', 'Line 2: `a` is made twice. Use a new name, or drop the second `let`.', 2, 'names'],
    ['let x = = 2;\nprint(x', 'Line 1: JavaScript cannot read this line near column 9. Look for a missing or extra sign.', 1, 'syntax'],
    ['function f() { f(); }\nf();', 'Line 1: a function keeps calling itself and never stops.', 1, 'loops'],
    ['print(1);\nthrow new RangeError("too far");', 'Line 2: RangeError: too far', 2, 'other'],
    ['throw "oops";', 'oops', 0, 'other'],
  ];
  for (const [code, text, line, kind] of CASES) {
    const failure = failureOf(code);
    const said = explainError(failure, code, LAB);
    assert.deepEqual({ text: said.text, line: said.line, kind: said.kind }, { text, line, kind }, code);
    assert.equal(said.name, failure.error, 'the JavaScript text is kept: ' + code);
  }
});

test('the names a lab gives are suggested, its own first; no suggestion when nothing is close', () => {
  const CASES = [
    ['forwrd', ['forward', 'back', 'turnLeft', 'turnRight'], 'forward'],
    ['turnleft', ['forward', 'back', 'turnLeft', 'turnRight'], 'turnLeft'],
    ['ob', ['obj', 't'], 'obj'],
    ['loops', ['loop', 's'], 'loop'],
    ['xyzzy', ['print', 'console.log'], null],
    ['a', ['b', 'print'], 'b'],
    ['sin', ['print', 'Math.sin'], null],
  ];
  for (const [word, known, want] of CASES) assert.equal(nearestName(word, known), want, word);
  // A clumsy or hostile program's huge names are never compared letter by letter (which
  // would hold the page for minutes).
  const huge = 'a'.repeat(100000);
  assert.equal(nearestName(huge + 'b', [huge + 'c', 'print']), null);
});

test('a failure with no place still reads as a sentence', () => {
  const said = explainError({ error: 'ReferenceError: prnt is not defined' }, 'prnt()', LAB);
  assert.equal(said.text, 'JavaScript does not know `prnt`. Did you mean `print`?');
  assert.equal(said.line, 0);
});
