// The realm in headless Chromium: learner code compiled once in a worker and called on
// request, its three answers, lines in the learner's numbering, deadlines that end the
// worker, and the hostile table: nothing of the page's records changes and the page
// keeps drawing frames.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage } from './harness.mjs';
import { FRAME_LATE_MS, HOSTILE_PROGRAMS } from './hostile-programs.mjs';

let browser;
let o;
before(async () => {
  browser = await launchBrowser();
  o = await openPage(browser);
});
after(async () => {
  await finishPage(o);
  await browser.close();
});

// Opens a realm, waits for it, makes the calls one after another, closes it.
function session(options, calls) {
  return o.q(`(async () => {
    const realm = openRealm(${JSON.stringify(options)});
    const out = [await realm.ready];
    for (const args of ${JSON.stringify(calls)}) out.push(await realm.call(...args));
    realm.close();
    out.push(await realm.call());
    return out;
  })()`);
}

test('a body over params: compiled once, called in order with plain values', async () => {
  const out = await session({ code: 'let n = (globalThis.n || 0) + 1; globalThis.n = n;\nreturn [a + b, n];', params: ['a', 'b'] },
    [[1, 2], [3, 4]]);
  assert.deepEqual(out, [{ value: true }, { value: [3, 1] }, { value: [7, 2] }, { closed: true }]);
});

test('an entry: the top level runs once, then each call calls the function it defined', async () => {
  const code = 'let k = 10;\nfunction loop(s) { k += 1; return { left: s.d + k, right: 0 }; }';
  assert.deepEqual(await session({ code, entry: 'loop' }, [[{ d: 1 }], [{ d: 1 }]]),
    [{ value: true }, { value: { left: 12, right: 0 } }, { value: { left: 13, right: 0 } }, { closed: true }]);
  assert.deepEqual((await session({ code: 'const x = 1;', entry: 'loop' }, []))[0], { value: false });
});

test('errors and time-outs in the learner\'s numbering; a time-out ends the realm', async () => {
  // [options, calls, which answer to read, what it must hold]
  const CASES = [
    [{ code: 'let a = 1;\nnull.x;' }, [[]], 1, { error: /^TypeError: Cannot read properties of null/, line: 2 }],
    [{ code: 'let a = 1;\nprint("x"' }, [], 0, { error: /^SyntaxError: /, line: 2 }],
    [{ code: '// waits\nwhile (true) {\n}', budget: 40 }, [[], []], 1, { timedOut: true, line: 2 }],
    [{ code: 'function loop() {\n  for (;;) {}\n}', entry: 'loop', budget: 40 }, [[], []], 1, { timedOut: true, line: 2 }],
    [{ code: 'for (;;) {}\nfunction loop() {}', entry: 'loop', openBudget: 40 }, [], 0, { timedOut: true, line: 1 }],
    [{ code: 'return () => 1;' }, [[]], 1, { error: /^DataCloneError/ }],
    // A prelude is compiled ahead, unguarded and outside the learner's numbering.
    [{ code: 'function loop(s) {\n  undeclared = s;\n}', entry: 'loop', prelude: '"use strict";' }, [[1]], 1,
      { error: 'ReferenceError: undeclared is not defined', message: 'undeclared is not defined', line: 2 }],
    [{ code: 'eval("for(;;);");', budget: 40 }, [[], []], 1, { timedOut: true }],
  ];
  for (const [options, calls, at, want] of CASES) {
    const out = await session(options, calls);
    for (const [k, v] of Object.entries(want)) {
      if (v instanceof RegExp) assert.match(String(out[at][k]), v, options.code);
      else assert.deepEqual(out[at][k], v, options.code);
    }
    // After a time-out the realm is finished: later calls find it closed.
    if (want.timedOut) assert.ok(out.slice(at + 1).every((r) => r.closed), options.code);
  }
});

test('a host makes stand-ins and shapes what comes back', async () => {
  const host = `function () {
    const obj = { x: 0 };
    return { args: (t) => [obj, t], result: () => ({ x: obj.x }) };
  }`;
  const out = await session({ code: 'obj.x = t * 2; return obj;', params: ['obj', 't'], host }, [[1], [5]]);
  assert.deepEqual(out, [{ value: true }, { value: { x: 2 } }, { value: { x: 10 } }, { closed: true }]);
});

// Everything the page keeps in local storage, as text.
const STORAGE = 'JSON.stringify(Object.entries(localStorage).sort())';

test('hostile programs reach nothing of the page and never hold it', async () => {
  await o.q(`localStorage.setItem('quillora:stars', '{"c1":3}'); localStorage.setItem('quillora:xp', '40'); true`);
  const saved = await o.q(STORAGE);
  for (const [name, code] of HOSTILE_PROGRAMS) {
    const r = await o.q(`(async () => {
      const realm = openRealm({ code: ${JSON.stringify(code)}, params: ['t'], budget: 40 });
      const first = await realm.ready;
      const results = [first];
      for (let i = 0; i < 3 && !results[results.length - 1].closed; i++) {
        const t0 = performance.now();
        const call = realm.call(i);
        // The page draws while the call is out.
        const gap = await new Promise((res) => requestAnimationFrame(() => res(performance.now() - t0)));
        results.push(await call);
        results[results.length - 1].gap = gap;
      }
      realm.close();
      return results;
    })()`);
    assert.equal(await o.q(STORAGE), saved, name);
    for (const res of r.slice(1)) assert.ok(res.gap < FRAME_LATE_MS, name + ': a frame came ' + res.gap + ' ms late');
    for (const res of r.slice(1)) assert.ok(['error', 'timedOut', 'closed', 'gap'].some((k) => k in res), name);
    // The page's own JSON and a fresh realm both still work.
    assert.equal(await o.q('JSON.stringify({ a: 1 })'), '{"a":1}', name);
    assert.deepEqual((await session({ code: 'return t + 1;', params: ['t'] }, [[2]]))[1], { value: 3 }, name);
  }
});
