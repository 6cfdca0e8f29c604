// The code runner in headless Chromium: real Workers, one per run, and the in-page path
// when no worker can be made, held to the time limit by the guard.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage } from './harness.mjs';

let browser;
let worker;
let inPage;

// Counts the Blob URLs the page makes; the second page also cannot make workers.
const COUNT_URLS = () => {
  const make = URL.createObjectURL;
  window.__urls = 0;
  URL.createObjectURL = function (...args) { window.__urls += 1; return make.apply(this, args); };
};
const NO_WORKERS = () => { window.Worker = function () { throw new Error('workers are refused'); }; };

before(async () => {
  browser = await launchBrowser();
  [worker, inPage] = await Promise.all([
    openPage(browser, { init: COUNT_URLS }),
    openPage(browser, { init: NO_WORKERS }),
  ]);
});
after(async () => {
  await finishPage(worker);
  await finishPage(inPage);
  await browser.close();
});

// One run: its messages, its result, how long it took, and how many messages had
// arrived when runCode returned.
function run(o, code, prelude = '', ms = 0) {
  return o.page.evaluate(([c, p, m]) => window.__q(`(async () => {
    const msgs = [];
    const t0 = performance.now();
    const promise = runCode(${JSON.stringify(c)}, ${JSON.stringify(p)}, (msg) => msgs.push(msg), ${m});
    const sync = msgs.length;
    const result = await promise;
    return { msgs, result, ms: performance.now() - t0, sync };
  })()`), [code, prelude, ms]);
}

const outs = (r) => r.msgs.filter((m) => m.type === 'out').map((m) => m.text);

const PRINTS = `print("plain", ["a", "b"], { x: 1, y: [2] });
print(NaN, Infinity, undefined);
print(function add(a, b) { return a + b; });
const me = {}; me.me = me; print(me);
print(12345678901234567890n);
print();
console.log("same", 1);`;
const PRINTED = ['plain ["a","b"] {"x":1,"y":[2]}', 'null null undefined',
  'function add(a, b) { return a + b; }', '[object Object]', '12345678901234567890', '', 'same 1'];

test('a worker run: print and console.log formats, messages in order, then done', async () => {
  const r = await run(worker, PRINTS);
  assert.deepEqual(r.result, {});
  assert.deepEqual(outs(r), PRINTED);
  assert.ok(r.msgs.every((m) => m.type === 'out'));
});

test('worker runs end with the three result shapes and never reject', async () => {
  const CASES = [
    ['// only a comment\n/* and another */', {}, []],
    ['print("a"); throw "boom"', { error: 'boom' }, ['a']],
    ['print("b"); null.x', { error: /^TypeError: Cannot read properties of null/ }, ['b']],
    ['print("hi"', { error: /^SyntaxError: / }, []],
    ['console.warn("x")', { error: /^TypeError: console\.warn is not a function/ }, []],
    ['document.title', { error: 'ReferenceError: document is not defined', line: 1 }, []],
    ['\nwindow.x = 1', { error: 'ReferenceError: window is not defined', line: 2 }, []],
    ['alert(1)', { error: 'ReferenceError: alert is not defined', line: 1 }, []],
    ['send("fn", () => 1)', { error: /^DataCloneError: / }, []],
    ['throw null', { error: 'null' }, []],
    ['setTimeout(() => print("later"), 0); Promise.resolve().then(() => print("micro")); print("now")', {}, ['now']],
  ];
  for (const [code, want, lines] of CASES) {
    const r = await run(worker, code);
    assert.deepEqual(outs(r), lines, code);
    if (want.error instanceof RegExp) assert.match(r.result.error, want.error, code);
    else assert.deepEqual(r.result, want, code);
  }
});

test('sloppy globals stay in their own run; one Blob URL serves every run', async () => {
  // The page makes Blob URLs of its own (the heartbeat's worker): count the runs' only.
  const made = await worker.q('workerURLs.has(WORKER_SRC) ? 0 : 1');
  const urls = await worker.page.evaluate(() => window.__urls);
  const first = await run(worker, 'made = 5; print(made)');
  assert.deepEqual([first.result, outs(first)], [{}, ['5']]);
  const second = await run(worker, 'print(typeof made)');
  assert.deepEqual(outs(second), ['undefined']);
  assert.equal(await worker.page.evaluate(() => window.__urls) - urls, made);
  assert.match(await worker.q('workerURLs.get(WORKER_SRC)'), /^blob:/);
});

test('a prelude\'s names reach the program, and its throws end the run; send passes other types', async () => {
  const prelude = 'function forward(n) { if (typeof n !== "number") throw new TypeError("forward needs a number"); send("cmd", ["fd", n]); }';
  const ok = await run(worker, 'forward(10); print("x"); forward(5)', prelude);
  assert.deepEqual(ok.msgs, [{ type: 'cmd', text: ['fd', 10] }, { type: 'out', text: 'x' }, { type: 'cmd', text: ['fd', 5] }]);
  assert.deepEqual(ok.result, {});
  const bad = await run(worker, 'forward(1); forward("far")', prelude);
  assert.deepEqual(bad.result, { error: 'TypeError: forward needs a number', line: 1 }, 'the learner\'s line that called it');
  assert.equal(bad.msgs.length, 1);
});

test('a run past its limit is stopped with its earlier output; overlapping runs keep their own', async () => {
  const [slow, quick] = await Promise.all([
    // Long enough for the worker's own stop, half a second before the limit, to say where.
    run(worker, 'print("before"); while (true) {}', '', 1500),
    run(worker, 'print("quick")'),
  ]);
  assert.deepEqual(slow.result, { timedOut: true, line: 1 });
  assert.deepEqual(outs(slow), ['before']);
  assert.ok(slow.ms >= 1490 && slow.ms < 4000, `${slow.ms} ms`);
  assert.deepEqual([quick.result, outs(quick)], [{}, ['quick']]);
  const forever = await run(worker, 'let n = 0;\nfor (;;) {\n  n++;\n}');
  assert.deepEqual(forever.result, { timedOut: true, line: 2 }, 'the line of the loop that never ended');
  assert.ok(forever.ms >= 2490 && forever.ms < 5000, `the default limit is 2500 ms: ${forever.ms}`);
});

test('a worker that fails to load ends its run with an error', async () => {
  const r = await worker.page.evaluate(() => window.__q(`(async () => {
    const good = workerURLs.get(WORKER_SRC);
    workerURLs.set(WORKER_SRC, URL.createObjectURL(new Blob(['this is not JavaScript ('], { type: 'text/javascript' })));
    // The worker made ahead of time came from the good script: a first run takes it, and
    // the next worker comes from the broken one.
    await runCode('', '', () => {});
    const result = await runCode('print(1)', '', () => {});
    workerURLs.set(WORKER_SRC, good);
    return result;
  })()`));
  assert.equal(typeof r.error, 'string');
  assert.ok(r.error.length > 0);
});

test('without workers the program runs on the page, its messages delivered before runCode returns', async () => {
  const r = await run(inPage, PRINTS + '\nsend("done", 1); send("cmd", 2); print(typeof document)');
  assert.deepEqual(r.result, {});
  assert.deepEqual(outs(r), [...PRINTED, 'object']);
  assert.deepEqual(r.msgs.slice(-3, -1), [{ type: 'done', text: 1 }, { type: 'cmd', text: 2 }]);
  assert.equal(r.sync, r.msgs.length, 'all messages arrived synchronously');
  const CASES = [
    ['print("a"); throw "boom"', { error: 'boom' }],
    ['print("hi"', { error: /^SyntaxError: / }],
    ['undefinedName + 1', { error: 'ReferenceError: undefinedName is not defined', line: 1 }],
  ];
  for (const [code, want] of CASES) {
    const res = (await run(inPage, code)).result;
    if (want.error instanceof RegExp) assert.match(res.error, want.error);
    else assert.deepEqual(res, want);
  }
});

test('without workers a program that never ends is stopped at the limit and the page goes on', async () => {
  // A stop the program swallows is still a time-out, with no line to show.
  const CASES = [
    ['print("x"); while (true) {}', { timedOut: true, line: 1 }],
    ['for (;;) { try { for (;;); } catch (e) { print("caught"); } }', { timedOut: true, line: 1 }],
    ['function spin() { for (;;); }\ntry { spin(); } catch (e) {}\nprint("carried on")', { timedOut: true }],
  ];
  for (const [code, want] of CASES) {
    const r = await run(inPage, code, '', 300);
    assert.deepEqual(r.result, want, code);
    assert.ok(r.ms < 300 + 1500, `${code}: ${r.ms} ms`);
    // The page's timers run again.
    assert.equal(await inPage.page.evaluate(() => new Promise((res) => setTimeout(() => res('tick'), 10))), 'tick');
  }
});
