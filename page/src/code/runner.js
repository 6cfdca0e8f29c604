// Code runner: a learner's program runs in a Web Worker made for that one run, and hands
// back what it prints as it arrives. Used by the coding lab and the command-program lab.

import { guardArm, guardClean, guardCompile, guardFirstLine, guardForWorker, isGuardTimeout } from './guard.js';
import { firstLineAfter, learnerLine, loopLine, stackLines, syntaxProblem } from './positions.js';
import { OUTPUT_CUT, OUTPUT_LIMITS, cappedSend, outputCap } from './output-cap.js';
import { lockDown, workerFor, workerGuard } from './worker-kit.js';

const RUN_LIMIT = 2500; // ms, from the moment the worker is made
// The worker's own checks stop a program this much before the limit, so the line it was
// running is known; the run still ends at the limit, also for a program that swallows the stop.
const WORKER_EARLY = 500;

// A printed value: strings as they are, anything else as compact JSON, or as plain
// text when JSON has none (undefined, functions) or refuses (cycles, BigInt).
export function fmt(v) {
  if (typeof v === 'string') return v;
  try {
    const json = JSON.stringify(v);
    return json === undefined ? String(v) : json;
  } catch (e) {
    return String(v);
  }
}

// What the learner reads for a thrown value: "Name: message", or the value as text.
export function errText(e) {
  try {
    if (e && typeof e.name === 'string' && e.name !== '') return e.name + ': ' + e.message;
    return String(e);
  } catch (err) {
    return 'Something went wrong.';
  }
}

// The worker's side of one run; its source text goes into WORKER_SRC, so it sees only
// what it is handed. The program's body sees print, console and send, and the
// worker's own globals less what lockDown takes. Its loops and functions call the
// guard's checks (guard.js), which here stop it at the worker's own deadline; the first
// stop's stack says where.
function runInWorker(req, fmt, errText, stackLines, workerGuard, lockDown, capped) {
  var checks = workerGuard();
  var pieces = new RegExp(req.pieces, 'g');
  var post = self.postMessage.bind(self);
  var send = capped(post);
  function show(v) {
    return typeof v === 'function' ? fmt(v).replace(pieces, '') : fmt(v);
  }
  function print() {
    if (send.full()) return; // nothing more is shown: not even formatted
    var parts = [];
    for (var i = 0; i < arguments.length; i++) parts.push(show(arguments[i]));
    send('out', parts.join(' '));
  }
  function linesOf(e) {
    try {
      return stackLines(e && e.stack);
    } catch (err) {
      return []; // a stack the program made unreadable
    }
  }
  lockDown();
  checks.arm(req.budget);
  try {
    var body = new Function(req.guard, 'print', 'console', 'send', req.prelude + '\n' + req.code);
    body(checks.guard, print, { log: print }, send);
    if (checks.stopped()) post({ type: 'timeout', lines: linesOf(checks.stopped()) });
    else post({ type: 'done' });
  } catch (e) {
    if (checks.stopped()) post({ type: 'timeout', lines: linesOf(checks.stopped()) });
    else post({ type: 'error', text: errText(e), lines: linesOf(e) });
  }
}

export const WORKER_SRC = 'self.onmessage = function (event) {\n'
  + '(' + runInWorker + ')(event.data, ' + fmt + ', ' + errText + ', ' + stackLines + ', ' + workerGuard + ', '
  + lockDown + ', function (post) { return (' + cappedSend + ')(post, ' + outputCap + ', '
  + JSON.stringify(OUTPUT_LIMITS) + ', ' + JSON.stringify(OUTPUT_CUT) + '); });\n};\n';

// The failure with its line in the learner's numbering when the stack names one;
// `first` is the compiled line holding the program's first line.
export function placedError(text, lines, first, code) {
  const line = learnerLine(lines, first, code.split('\n').length);
  return line ? { error: text, line } : { error: text };
}

// A worker made ahead of time, so that a run never waits for one to start. Each run
// takes it and the next one is made when that run ends: every run still gets a fresh
// worker that nothing ran in before.
let spareWorker = null;

function freshWorker() {
  return workerFor(WORKER_SRC);
}

// Labs that run code call this when they open, so their first run finds a worker ready.
export function warmRunner() {
  if (spareWorker) return;
  try {
    const spare = freshWorker();
    // A spare whose script fails before any run takes it is dropped quietly; the next
    // run then makes its own worker and reports what goes wrong there.
    spare.onerror = (event) => {
      event.preventDefault();
      spare.terminate();
      if (spareWorker === spare) spareWorker = null;
    };
    spareWorker = spare;
  } catch (e) {
    spareWorker = null; // no workers here: runs go on the page's thread
  }
}

function takeWorker() {
  const worker = spareWorker || freshWorker();
  spareWorker = null;
  return worker;
}

// The same run on the page's own thread, when no worker can be made; the guard holds
// it to the time limit. Every message has reached onMsg when this returns.
function runInPage(code, prelude, onMsg, limit) {
  const start = performance.now();
  const send = cappedSend(onMsg, outputCap, OUTPUT_LIMITS, OUTPUT_CUT);
  // A function prints as the learner wrote it, without the guard's checks.
  const show = (v) => (typeof v === 'function' ? guardClean(fmt(v)) : fmt(v));
  const print = (...values) => {
    if (!send.full()) send('out', values.map(show).join(' '));
  };
  try {
    guardArm(limit);
    const body = guardCompile(['print', 'console', 'send'], prelude + '\n' + code);
    body(print, { log: print }, send);
  } catch (e) {
    if (isGuardTimeout(e)) return placedTimeout(stackLines(e.stack), guardFirstLine(prelude + '\n'), code);
    return placedError(errText(e), stackLines(e && e.stack), guardFirstLine(prelude + '\n'), code);
  }
  // A program that caught the guard's error and went on has still run too long.
  return performance.now() - start > limit ? { timedOut: true } : {};
}

export function placedTimeout(lines, first, code) {
  const line = learnerLine(lines, first, code.split('\n').length);
  return line ? { timedOut: true, line: loopLine(code, line) } : { timedOut: true };
}

// Runs a program; resolves with {}, {error} or {timedOut: true} and never rejects. An
// error or time-out also has `line` (and a syntax error `column`) when the place is known.
// The promise also has stop(), which ends a run still going as its time limit would.
export function runCode(code, prelude, onMsg, ms) {
  const limit = ms || RUN_LIMIT;
  const pre = prelude || '';
  const deliver = onMsg || (() => {});
  // Read here, so the message names the learner's text and not the wrapper's.
  const bad = syntaxProblem(code, pre + '\n');
  if (bad) {
    const failed = Promise.resolve({ error: 'SyntaxError: ' + bad.message, line: bad.line, column: bad.column });
    failed.stop = () => {};
    return failed;
  }
  let worker;
  try {
    worker = takeWorker();
  } catch (e) {
    const done = Promise.resolve(runInPage(code, pre, deliver, limit));
    done.stop = () => {};
    return done;
  }
  let end;
  const first = firstLineAfter(pre + '\n');
  const done = new Promise((resolve) => {
    let timer = 0;
    let ended = false;
    let late = { timedOut: true }; // the time-out's result, with its line once known
    end = (result) => {
      if (ended) return;
      ended = true;
      clearTimeout(timer);
      worker.terminate();
      warmRunner();
      resolve(result);
    };
    timer = setTimeout(() => end(late), limit);
    worker.onmessage = (event) => {
      const m = event.data;
      if (ended) return;
      if (m.type === 'done') end({});
      else if (m.type === 'error') end(placedError(m.text, m.lines, first, code));
      else if (m.type === 'timeout') late = placedTimeout(m.lines, first, code);
      else deliver(m);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      end({ error: event.message || 'Something went wrong.' });
    };
    const guarded = guardForWorker(code, ['print', 'console', 'send']);
    worker.postMessage({
      code: guarded.text, guard: guarded.name, pieces: guarded.pieces, prelude: pre, budget: Math.max(limit - WORKER_EARLY, 0.8 * limit),
    });
  });
  done.stop = () => end({ timedOut: true });
  return done;
}
