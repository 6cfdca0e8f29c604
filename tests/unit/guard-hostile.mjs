// Programs that would hold the thread for good; the guard tests run them in Node (the
// clock decides) and in the cross-origin isolated page (the shared flag decides).
// Each program is compiled as a function body and must end by the guard's error.
export const HOSTILE = [
  ['while (true)', 'while (true) {}'],
  ['for (;;) with an empty body', 'for (;;);'],
  ['do-while', 'do {} while (1)'],
  ['a loop without braces', 'let n = 0;\nwhile (n >= 0) n = (n + 1) % 7'],
  ['for-of without braces over a growing list', 'const a = [1];\nfor (const x of a) a.push(x)'],
  ['for-in without braces, nested', 'const o = { a: 1, b: 2 };\nwhile (1) for (const k in o) o[k] += 1'],
  ['a loop in a function called from a loop', 'function spin() { let i = 0; while (i >= 0) i = (i + 1) % 5; }\nfor (;;) spin();'],
  ['a labelled continue', 'outer: for (;;) { for (let j = 0; j < 3; j++) { continue outer; } }'],
  ['a loop in an arrow function', 'const f = () => { for (;;) {} };\nf();'],
  ['a loop that catches every error', 'while (true) { try { while (true) {} } catch (e) {} }'],
  ['a catch around each round of an outer loop', 'for (;;) { try { for (let i = 0; i < 1e9; i++); } catch { continue; } }'],
  ['a generator driven forever by for-of', 'function* g() { let i = 0; while (true) yield i++; }\nfor (const x of g()) {}'],
  ['an endless generator without a loop of its own', 'const it = { [Symbol.iterator]() { return { next: () => ({ done: false }) }; } };\nfor (const x of it);'],
  ['exponential recursion without any loop', 'function f(n) { return n ? f(n - 1) + f(n - 1) : 0; }\nf(60);'],
  ['a method and a getter looping', 'const o = { get x() { while (1); }, m() { return this.x; } };\no.m();'],
  ['a class static block', 'class A { static { for (;;) {} } }'],
  ['strict code', '"use strict";\nlet i = 0; while (true) { i++; }'],
  ['a braced body that always continues', 'let i = 0;\nfor (;;) { i++; if (i > 0) continue; i-- }'],
  ['a braceless body that is a continue', 'while (true) continue;'],
  ['a labelled continue out of an inner loop that never ends on its own', 'outer: for (;;) { while (true) continue outer; }'],
  ['a body ending without a semicolon', 'let n = 0;\nwhile (n >= 0) { n = (n + 1) % 7 }'],
  ['a body ending in an if that never breaks', 'let n = 0;\nwhile (true) { n++; if (n < 0) break }'],
];
