// Learner-code guard: code a learner writes that runs on the page's own thread is
// compiled with deadline checks, so nothing it does can hold the thread past the budget
// its caller armed: one at the start of every function body, one at the end of every
// loop body and one before every `continue`, so each round of a loop passes a check.
// A loop's check sits at the end of its body because a check at the start stops V8
// from optimising a tight loop (five times slower), while one at the end costs next to
// nothing. The loop throws the guard's error itself: a check function with a throw in
// it, inlined into the loop, slows V8's optimised loop about five times. Once the
// deadline has passed every check throws, until the next guardArm.
// Where the page has shared memory (cross-origin isolated), a timer worker raises a
// shared flag at the deadline and the checks read that flag, which costs far less than
// reading the clock; elsewhere, and until that worker is ready, they read the clock.

import { LOOPS, PARSE_OPTIONS, parser } from './parser.js';
import { firstLineAfter } from './positions.js';

const TIMEOUT_MESSAGE = 'Your code ran too long. Is there a loop that never ends?';
const CHECKS_PER_LOOK = 1024; // checks between two looks at the clock (or the flag)
// Looks at the flag between two looks at the clock anyway: a starved timer worker must
// not let a program run on.
const FLAG_LOOKS_PER_CLOCK = 64;

class GuardTimeout extends Error {
  constructor() {
    super(TIMEOUT_MESSAGE);
    this.name = 'TimeoutError';
  }
}

// Shared by all guarded code. A function's entry counts down `n` to its next clock
// reading; a loop counts down a counter of its own function, which stays spent once the
// deadline has passed, so every later check in that call throws too.
// Not armed yet means already past the deadline: guarded code must be armed to run.
export const guardState = {
  n: 0,
  deadline: 0,
  // The shared flag once the timer worker is ready: an Int32Array whose one cell holds
  // the arming's number, and -1 once its time is up. null: the clock alone decides.
  flag: null,
  clockIn: 0, // flag looks left before the next look at the clock
  E: GuardTimeout, // what a loop throws
  // Entry check: looks every CHECKS_PER_LOOK calls.
  e() {
    guardState.n = 0;
    if (guardState.t() < 0) throw new GuardTimeout();
    guardState.n = CHECKS_PER_LOOK;
  },
  // Loop check: the loop's next count, or -1 once the deadline has passed.
  t() {
    const flag = guardState.flag;
    if (flag !== null && --guardState.clockIn > 0) return Atomics.load(flag, 0) < 0 ? -1 : CHECKS_PER_LOOK;
    guardState.clockIn = FLAG_LOOKS_PER_CLOCK;
    return performance.now() > guardState.deadline ? -1 : CHECKS_PER_LOOK;
  },
};

// The timer worker: one timer at a time, which marks its arming as over unless a later
// arming has replaced it.
const TIMER_SRC = 'let cell = null; let timer = 0;\n'
  + 'onmessage = (e) => {\n'
  + '  if (cell === null) { cell = e.data; postMessage("ready"); return; }\n'
  + '  const [armed, ms] = e.data;\n'
  + '  clearTimeout(timer);\n'
  + '  timer = setTimeout(() => Atomics.compareExchange(cell, 0, armed, -1), ms);\n'
  + '};\n';

export const guardTimer = { worker: null, cell: null, ready: false, armed: 0 };

// Starts the timer worker where shared memory is available; the first armings read the
// clock while it starts.
function startTimer() {
  if (guardTimer.worker !== null) return;
  guardTimer.worker = false;
  if (!globalThis.crossOriginIsolated || typeof SharedArrayBuffer !== 'function' || typeof Worker !== 'function') return;
  try {
    const cell = new Int32Array(new SharedArrayBuffer(4));
    const url = URL.createObjectURL(new Blob([TIMER_SRC], { type: 'text/javascript' }));
    const worker = new Worker(url);
    worker.onmessage = () => { guardTimer.ready = true; };
    worker.postMessage(cell);
    guardTimer.worker = worker;
    guardTimer.cell = cell;
  } catch (err) {
    // No worker: the clock goes on deciding.
  }
}

export function guardArm(ms) {
  guardState.deadline = performance.now() + ms;
  guardState.n = 0;
  guardState.clockIn = FLAG_LOOKS_PER_CLOCK;
  if (!guardTimer.ready) {
    startTimer();
    return;
  }
  guardState.flag = guardTimer.cell;
  guardTimer.armed = (guardTimer.armed % 0x7ffffffe) + 1;
  if (ms <= 0) {
    Atomics.store(guardTimer.cell, 0, -1);
    return;
  }
  Atomics.store(guardTimer.cell, 0, guardTimer.armed);
  guardTimer.worker.postMessage([guardTimer.armed, ms]);
}

export function isGuardTimeout(err) {
  return err instanceof GuardTimeout;
}

const FUNCTIONS = new Set(['FunctionDeclaration', 'FunctionExpression', 'ArrowFunctionExpression']);
// A loop body ending in one of these never reaches its end, so needs no check there.
const JUMPS = new Set(['ContinueStatement', 'BreakStatement', 'ReturnStatement', 'ThrowStatement']);

// Where each check goes, as [position, order, text]; the program's own text is not changed.
// At one position closing text comes first, inner before outer, then opening text, outer first.
function guardInserts(ast, name) {
  const out = [];
  let seq = 0;
  const open = (pos, text) => out.push([pos, (seq += 1), text]);
  const close = (pos, text) => out.push([pos, -1e9 - (seq += 1), text]);
  const entry = name + '.n--||' + name + '.e()';
  const count = name + '_';
  const mark = '/*' + name + '*/';
  const loopCheck = 'if(--' + count + '<0&&(' + count + '=' + name + '.t())<0)throw new ' + name + '.E();';
  // After the directive prologue, so "use strict" keeps its meaning.
  const blockStart = (block) => {
    let pos = block.start + (block.type === 'Program' ? 0 : 1);
    for (const s of block.body) {
      if (s.type !== 'ExpressionStatement' || s.directive === undefined) break;
      pos = s.end;
    }
    return pos;
  };
  // A function's entry check, and its loop counter when it has loops of its own.
  const enter = (block) => {
    const at = blockStart(block);
    const order = (seq += 1);
    const fn = { loops: false };
    visitKids(block, fn);
    out.push([at, order, entry + ';' + (fn.loops ? 'let ' + count + '=0;' : '')]);
  };
  const visit = (node, fn) => {
    if (FUNCTIONS.has(node.type)) {
      node.params.forEach((p) => visit(p, fn));
      if (node.body.type === 'BlockStatement') return enter(node.body);
      open(node.body.start, '(' + mark + entry + ',');
      close(node.body.end, mark + ')');
      return visit(node.body, fn);
    }
    if (LOOPS.has(node.type)) {
      fn.loops = true;
      const body = node.body;
      const last = body.type === 'BlockStatement' ? body.body[body.body.length - 1] : body;
      // Starts with ';' so a last statement without one still ends before the check.
      const end = last && JUMPS.has(last.type) ? '' : ';' + loopCheck;
      if (body.type === 'BlockStatement') {
        if (end) close(body.end - 1, end);
      } else {
        open(body.start, '{' + mark);
        close(body.end, end + mark + '}');
      }
    }
    // A continue skips the end of its loop's body, so it passes a check of its own.
    if (node.type === 'ContinueStatement') {
      open(node.start, '{' + mark + loopCheck);
      close(node.end, mark + '}');
    }
    visitKids(node, fn);
  };
  const visitKids = (node, fn) => {
    for (const key of Object.keys(node)) {
      const v = node[key];
      if (Array.isArray(v)) v.forEach((k) => k && typeof k.type === 'string' && visit(k, fn));
      else if (v && typeof v.type === 'string') visit(v, fn);
    }
  };
  enter(ast);
  return out;
}

// The body text with its checks spliced in, calling `name`; null when the parser rejects it.
export function guardInstrument(body, name) {
  const parse = parser();
  let ast;
  try {
    ast = parse(body, PARSE_OPTIONS);
  } catch (err) {
    return null;
  }
  const inserts = guardInserts(ast, name);
  inserts.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  let text = '';
  let at = 0;
  for (const [pos, , piece] of inserts) {
    text += body.slice(at, pos) + piece;
    at = pos;
  }
  return text + body.slice(at);
}

// A name for the guard that the learner's text does not contain, so it cannot be shadowed.
function guardName(body, params) {
  let name;
  do {
    name = '$guard' + Math.random().toString(36).slice(2).padEnd(8, '0').slice(0, 8);
  } while (body.includes(name) || params.includes(name));
  return name;
}

// Every piece guardInstrument splices in, whatever the guard's name.
const PIECES = (() => {
  const n = String.raw`\$guard[0-9a-z]{8}`;
  return new RegExp([
    String.raw`[{(]\/\*${n}\*\/`, String.raw`\/\*${n}\*\/[})]`,
    String.raw`;?if\(--${n}_<0&&\(${n}_=${n}\.t\(\)\)<0\)throw new ${n}\.E\(\);`, String.raw`${n}\.n--\|\|${n}\.e\(\)[;,]`,
    String.raw`let ${n}_=0;`,
  ].join('|'), 'g');
})();

// A guarded text as the learner wrote it, such as the source of one of its functions.
export function guardClean(text) {
  return text.replace(PIECES, '');
}

// The program with its checks for a run in a worker, whose own guard object the checks
// call by `name`; `pieces` is the source of the expression that finds them again.
export function guardForWorker(body, params) {
  const name = guardName(body, params);
  return { name, text: guardInstrument(body, name), pieces: PIECES.source };
}

// The compiled line holding the body's first line after `before`: guardCompile's
// function puts one line of its own ahead of the body.
export function guardFirstLine(before) {
  return firstLineAfter(before, 1);
}

// Like new Function(...params, body), with the deadline checks compiled in.
export function guardCompile(params, body) {
  const name = guardName(body, params);
  const text = guardInstrument(body, name);
  if (text === null) {
    // The browser's own SyntaxError, which is what a learner should read.
    Function(...params, body);
    // The browser accepts what the parser refused: never run it unguarded.
    throw new SyntaxError('This code could not be read. Check its brackets and quotes.');
  }
  const make = Function(name, 'return function (' + params.join(', ') + ') {\n' + text + '\n};');
  return make(guardState);
}
