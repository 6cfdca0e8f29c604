// A closing bracket the learner writes takes the place of the one the editor put in for
// them, and only then: brackets in strings and comments do not count, and a closer that
// an open bracket still needs is kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bracketBalance, doubledCloser } from '../../page/src/play/closing-brackets.js';

// `text` with `|` where `inserted` goes: what doubledCloser would take out after it, as text.
function cutAfter(text, inserted) {
  const at = text.indexOf('|');
  const before = text.slice(0, at) + text.slice(at + 1);
  const after = before.slice(0, at) + inserted + before.slice(at);
  const cut = doubledCloser(before, after, inserted, at + inserted.length);
  return cut && after.slice(cut.from, cut.to);
}

test('a closer that doubles the one put in ahead is taken out with the blanks before it', () => {
  const cases = [
    ['a block closed on its own line', 'for (let i = 0; i < 3; i++) {\n  print(i);\n  |\n}', '}', '\n}'],
    ['a block closed at the end of its last line', 'if (ok) {\n  print(1);|\n}', '}', '\n}'],
    ['a call closed on its line', 'print(\n  "hi"|\n)', ')', '\n)'],
    ['a list closed on a line of its own', 'let xs = [\n  1, 2\n  |\n]', ']', '\n]'],
    ['a closer before a blank', 'print(1 |)', ')', ')'],
    ['a pasted block ending with its closer', 'for (;;) {\n  |\n}', 'print(i);\n}', '\n}'],
    ['a pasted block with a blank line after its closer', 'if (a) {\n|\n}', '  b();\n}\n', '\n}'],
    ['a brace in a string does not count', 'if (ok) {\n  print("{");\n  |\n}', '}', '\n}'],
    ['nor in a comment', 'if (ok) {\n  // { was here\n  /* and { */\n  |\n}', '}', '\n}'],
    ['nor in a template', 'if (ok) {\n  print(`${1} {`);\n  |\n}', '}', '\n}'],
    ['an escaped quote keeps the string open', 'if (ok) {\n  print("\\"{");\n  |\n}', '}', '\n}'],
    ['the closer of a function passed to a call', 'setTimeout(() => {\n  go();\n  |\n});', '}', '\n}'],
  ];
  for (const [name, text, inserted, cut] of cases) assert.equal(cutAfter(text, inserted), cut, name);
});

test('a closer that something still needs, or that follows nothing alike, is left alone', () => {
  const cases = [
    ['an inner block without its own closer', 'if (a) {\n  if (b) {\n    x();\n    |\n}', '}'],
    ['the next text is another bracket', 'if (a) {\n  print(1|\n}', ')'],
    ['the next text is code', 'if (a) {\n  |\n  x();\n}', '}'],
    ['nothing follows', 'if (a) {\n  x();\n|', '}'],
    ['written inside a string', 'print("|")', ')'],
    ['written inside a comment', 'if (a) {\n  // |\n}', '}'],
    ['not a closer', 'if (a) {\n  |\n}', 'x'],
    ['text already with a closer too many stays as bad, no worse', 'x)\n|)', '()'],
  ];
  for (const [name, text, inserted] of cases) assert.equal(cutAfter(text, inserted), null, name);
});

test('brackets are counted in code only, each kind on its own', () => {
  assert.deepEqual(bracketBalance('f(a[1], { b: "(" }) // ]'), { '(': 0, '[': 0, '{': 0 });
  assert.deepEqual(bracketBalance('if (x) { y(['), { '(': 1, '[': 1, '{': 1 });
  assert.deepEqual(bracketBalance('"unclosed (\n)'), { '(': -1, '[': 0, '{': 0 });
  assert.deepEqual(bracketBalance('/* {'), { '(': 0, '[': 0, '{': 0 });
});
