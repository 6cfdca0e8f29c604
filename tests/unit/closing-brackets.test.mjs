// A closing bracket the learner writes takes the place of the one the editor put in for
// them, and only then: brackets in strings and comments do not count, and a closer that
// an open bracket still needs is kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bracketBalance, doubledCloser } from '../../page/src/play/closing-brackets.js';

// `text` with `|` where `inserted` goes: the text once doubledCloser's changes are made,
// or null when it makes none.
function written(text, inserted) {
  const at = text.indexOf('|');
  const before = text.slice(0, at) + text.slice(at + 1);
  const after = before.slice(0, at) + inserted + before.slice(at);
  const changes = doubledCloser(before, after, inserted, at + inserted.length);
  if (!changes) return null;
  let out = after;
  for (const c of [...changes].sort((a, b) => b.from - a.from)) out = out.slice(0, c.from) + c.insert + out.slice(c.to);
  return out;
}

test('a closer that doubles the one put in ahead takes its place and its indent', () => {
  const cases = [
    ['a block closed on its own line', 'for (let i = 0; i < 3; i++) {\n  print(i);\n  |\n}', '}',
      'for (let i = 0; i < 3; i++) {\n  print(i);\n}'],
    ['a block closed at the end of its last line', 'if (ok) {\n  print(1);|\n}', '}', 'if (ok) {\n  print(1);}'],
    ['a call closed on its line', 'print(\n  "hi"|\n)', ')', 'print(\n  "hi")'],
    ['a list closed on a line of its own', 'let xs = [\n  1, 2\n  |\n];', ']', 'let xs = [\n  1, 2\n];'],
    ['an inner block, indented', 'if (a) {\n  if (b) {\n    x();\n    |\n  }\n}', '}',
      'if (a) {\n  if (b) {\n    x();\n  }\n}'],
    ['a closer before a blank', 'print(1 |)', ')', 'print(1 )'],
    ['a pasted block ending with its closer', 'for (;;) {\n  |\n}', 'print(i);\n}', 'for (;;) {\n  print(i);\n}'],
    ['a pasted block with a line break after its closer', 'if (a) {\n|\n}\nb();', '  b();\n}\n', 'if (a) {\n  b();\n}\n\nb();'],
    ['a brace in a string does not count', 'if (ok) {\n  print("{");\n  |\n}', '}', 'if (ok) {\n  print("{");\n}'],
    ['nor in a comment', 'if (ok) {\n  // { was here\n  /* and { */\n  |\n}', '}',
      'if (ok) {\n  // { was here\n  /* and { */\n}'],
    ['nor in a template', 'if (ok) {\n  print(`${1} {`);|\n}', '}', 'if (ok) {\n  print(`${1} {`);}'],
    ['an escaped quote keeps the string open', 'if (ok) {\n  print("\\"{");|\n}', '}', 'if (ok) {\n  print("\\"{");}'],
    ['the closer of a function passed to a call', 'setTimeout(() => {\n  go();\n  |\n});', '}',
      'setTimeout(() => {\n  go();\n});'],
  ];
  for (const [name, text, inserted, want] of cases) assert.equal(written(text, inserted), want, name);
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
  for (const [name, text, inserted] of cases) assert.equal(written(text, inserted), null, name);
});

test('brackets are counted in code only, each kind on its own', () => {
  assert.deepEqual(bracketBalance('f(a[1], { b: "(" }) // ]'), { '(': 0, '[': 0, '{': 0 });
  assert.deepEqual(bracketBalance('if (x) { y(['), { '(': 1, '[': 1, '{': 1 });
  assert.deepEqual(bracketBalance('"unclosed (\n)'), { '(': -1, '[': 0, '{': 0 });
  assert.deepEqual(bracketBalance('/* {'), { '(': 0, '[': 0, '{': 0 });
});
