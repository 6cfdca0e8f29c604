// A realm: one worker that compiles a learner's code once, under the guard, and calls it
// on request, for labs whose code runs again and again (every frame, every robot step).
// The worker has no storage, no DOM and none of the page's globals; only plain data
// crosses. A call that outlives its deadline ends the worker, so nothing the code does
// (eval, Function, string timers, a runaway regular expression, a switched-off guard)
// can hold the page.
//
//   openRealm({ code, params = [], entry = null, budget = 50, host = null,
//               openBudget = budget, prelude = '' }) -> realm
//     entry null: `code` is a function body over `params`, called with each call's args.
//     entry 'loop' (any name): `code` runs once at open (its top level), then each call
//       calls the function of that name it defined.
//     host: source text of a function the worker runs once before the learner's code;
//       it returns { args(...callArgs) -> the learner's args, result(value, args) -> plain
//       data }, both optional: the stand-ins a lesson needs and what goes back.
//     prelude: the lab's own text compiled ahead of the code, unguarded, whose lines the
//       learner's numbering skips.
//   realm.ready -> Promise<Result>: the compile and the top level. Its value is true, or
//     with an entry, whether the code defined that function.
//   realm.call(...args) -> Promise<Result>: one call, resolved in order.
//   realm.close(): ends the worker; calls then resolve { closed: true }.
//   Result: { value } | { error, message?, line?, column? } | { timedOut: true, line? } | { closed: true }
//     (lines in the learner's own numbering, when known; `message` is a thrown Error's
//     message alone, where `error` is "Name: message"). After a time-out the realm is
//     finished: the caller opens a new one when the code changes.

import { guardForWorker } from './guard.js';
import { firstLineAfter, stackLines, syntaxProblem } from './positions.js';
import { errText, placedError, placedTimeout } from './runner.js';
import { lockDown, workerFor, workerGuard } from './worker-kit.js';

// Past its budget a call's answer may still be on its way; past this it is not waited for.
const CALL_SLACK = 500; // ms
// The first answer also waits for the worker to start and compile.
const START_MARGIN = 1500; // ms
const ENTRY_NAME = /^[A-Za-z_$][\w$]*$/;
const NO_WORKER = 'Your code could not start here: this browser refused to make a worker for it.';

// The worker's side. Its source is text (REALM_SRC): it uses only what it is handed and
// the worker's globals. Answers carry the page's token, which the learner's code cannot
// read (this source is strict, so no caller chain leads back here); a forged answer is
// dropped by the page.
function realmInWorker(errText, stackLines, workerGuard, lockDown) {
  var post = self.postMessage.bind(self);
  var checks = workerGuard();
  var token = null;
  var fn = null;
  var host = null;
  var budget = 0;
  function linesOf(e) {
    try {
      return stackLines(e && e.stack);
    } catch (err) {
      return []; // a stack the code made unreadable
    }
  }
  // An Error's own message, or the thrown value's text.
  function messageOf(e) {
    try {
      return e instanceof Error ? String(e.message) : errText(e);
    } catch (err) {
      return errText(e);
    }
  }
  function answer(id, msg) {
    msg.token = token;
    msg.id = id;
    try {
      post(msg);
    } catch (e) {
      post({ token: token, id: id, error: errText(e), lines: [] });
    }
  }
  // Runs `work` under the guard; answers with its value, its error or its time-out.
  function guarded(id, ms, work) {
    checks.arm(ms);
    var value;
    try {
      value = work();
    } catch (e) {
      var stop = checks.stopped();
      checks.arm(-Infinity); // what the code left running stops at its first check
      if (stop) return answer(id, { timedOut: true, lines: linesOf(stop) });
      return answer(id, { error: errText(e), message: messageOf(e), lines: linesOf(e) });
    }
    var late = checks.stopped();
    checks.arm(-Infinity);
    if (late) return answer(id, { timedOut: true, lines: linesOf(late) });
    return answer(id, { value: value });
  }
  function open(m) {
    token = m.token;
    budget = m.budget;
    try {
      // Named, so its stack frames are never taken for the learner's lines.
      host = m.host ? Function('return (' + m.host + ');\n//# sourceURL=lab-host')()() || {} : {};
    } catch (e) {
      return answer(m.id, { error: errText(e), lines: [] });
    }
    lockDown();
    var made;
    try {
      made = Function.apply(null, [m.guard].concat(m.params, [m.prelude + '\n' + m.code + m.after]));
    } catch (e) {
      return answer(m.id, { error: errText(e), lines: linesOf(e) });
    }
    if (!m.entry) {
      fn = made;
      return answer(m.id, { value: true });
    }
    return guarded(m.id, m.openBudget, function () {
      var found = made(checks.guard);
      fn = typeof found === 'function' ? found : null;
      return fn !== null;
    });
  }
  function call(m) {
    if (!fn) return answer(m.id, { error: 'There is no code to run.', lines: [] });
    guarded(m.id, budget, function () {
      var args = host.args ? host.args.apply(null, m.args) : m.args;
      var value = m.entry ? fn.apply(null, args) : fn.apply(null, [checks.guard].concat(args));
      return host.result ? host.result(value, args) : value;
    });
  }
  self.addEventListener('message', function (event) {
    var m = event.data;
    if (m.type === 'open') open(m);
    else if (m.type === 'call' && token !== null) call(m);
  });
}

const REALM_SRC = '"use strict";\n(' + realmInWorker + ')(' + errText + ', ' + stackLines + ', '
  + workerGuard + ', ' + lockDown + ');\n';

function newToken() {
  const words = new Uint32Array(4);
  crypto.getRandomValues(words);
  return Array.from(words, (w) => w.toString(36)).join('-');
}

// A realm that never started: every answer is the same.
function deadRealm(result) {
  return { ready: Promise.resolve(result), call: () => Promise.resolve({ closed: true }), close() {} };
}

export function openRealm(options) {
  const {
    code, params = [], entry = null, budget = 50, host = null, prelude = '',
  } = options;
  const openBudget = options.openBudget === undefined ? budget : options.openBudget;
  if (entry !== null && !ENTRY_NAME.test(entry)) throw new Error('openRealm: the entry must be a name');
  const before = prelude + '\n';
  const bad = syntaxProblem(code, before);
  if (bad) return deadRealm({ error: 'SyntaxError: ' + bad.message, line: bad.line, column: bad.column });
  const first = firstLineAfter(before);
  const guarded = guardForWorker(code, params);
  let worker;
  try {
    worker = workerFor(REALM_SRC);
  } catch (e) {
    return deadRealm({ error: NO_WORKER });
  }

  const token = newToken();
  const pending = []; // { id, limit, resolve }, oldest first
  let nextId = 1;
  let timer = 0;
  let finished = false;
  let answered = false; // the worker has answered once, so it started

  // Each answer in the learner's numbering.
  function placed(m) {
    if (m.timedOut) return placedTimeout(m.lines || [], first, code);
    if ('error' in m) {
      const failed = placedError(String(m.error), m.lines || [], first, code);
      return typeof m.message === 'string' ? { ...failed, message: m.message } : failed;
    }
    return { value: m.value };
  }

  // The oldest call's deadline runs from when it became the oldest.
  function watchOldest() {
    clearTimeout(timer);
    if (pending.length) timer = setTimeout(expire, pending[0].limit);
  }

  function finish() {
    if (finished) return;
    finished = true;
    clearTimeout(timer);
    worker.terminate();
    pending.splice(0).forEach((p) => p.resolve({ closed: true }));
  }

  function expire() {
    const oldest = pending.shift();
    finish();
    if (oldest) oldest.resolve({ timedOut: true });
  }

  function send(msg, limit) {
    if (finished) return Promise.resolve({ closed: true });
    return new Promise((resolve) => {
      const id = nextId;
      nextId += 1;
      pending.push({ id, limit, resolve });
      if (pending.length === 1) watchOldest();
      worker.postMessage({ ...msg, id });
    });
  }

  worker.onmessage = (event) => {
    const m = event.data;
    if (finished || !m || m.token !== token || !pending.length || m.id !== pending[0].id) return;
    answered = true;
    const { resolve } = pending.shift();
    const result = placed(m);
    if (result.timedOut) {
      finish();
    } else {
      watchOldest();
    }
    resolve(result);
  };
  // Before the first answer an error means the worker could not start; later ones
  // (a throw in a timer the code left) change nothing the caller waits for.
  worker.onerror = (event) => {
    event.preventDefault();
    if (finished || answered || !pending.length) return;
    const oldest = pending.shift();
    finish();
    oldest.resolve({ error: event.message || 'Something went wrong.' });
  };

  const after = entry ? '\nreturn typeof ' + entry + ' === "function" ? ' + entry + ' : null;' : '';
  const ready = send({
    type: 'open', token, code: guarded.text, guard: guarded.name, params, entry, host, budget, openBudget,
    prelude, after,
  }, openBudget + START_MARGIN);
  return {
    ready,
    call: (...args) => send({ type: 'call', args, entry }, budget + CALL_SLACK),
    close: finish,
  };
}
