// The command-program lab: the learner's program runs in the code runner, where each
// command call becomes a "cmd" message; once it has ended cleanly the collected commands
// are played one per frame on the robot, and the finish is judged.

import { placedText } from '../../code/positions.js';
import { runCode, warmRunner } from '../../code/runner.js';
import { PI, h } from '../../core/dom.js';
import { store } from '../../core/records.js';
import { plural } from '../../core/words.js';
import { coachEvent } from '../../play/coach-event.js';
import { editor } from '../../play/code-editor.js';
import { challengeBox } from '../../play/lab-frame.js';
import { onCleanup, passChallenge } from '../../play/level.js';
import { SIM_STEP } from './steps.js';
import { createSim, setSimStatus, simCanvas, simStage, simStatusLine, stepLoop } from './view.js';

const CMD_NAMES = ['forward', 'back', 'turnLeft', 'turnRight'];
const CMD_MOVE_SPEED = 90; // cm per second
const CMD_TURN_SPEED = 220; // degrees per second
const CMD_DONE = 1e-6; // what may remain of an entry that counts as finished
const CMD_GOAL = 200; // cm to travel in total
const CMD_HOME = 10; // cm from START that counts as back home
const CMD_NEAR = 30; // cm from START that is nearly home

// Runs ahead of the learner's program in the same body: each command is checked, counted
// and sent as a JSON pair.
const CMD_PRELUDE = [
  'let __n = 0;',
  'function __c(t, v) {',
  '  if (typeof v !== "number" || !Number.isFinite(v)) throw new Error(t + "() needs a number, like " + t + "(50)");',
  '  __n += 1;',
  '  if (__n > 400) throw new Error("Too many moves (more than 400).");',
  '  send("cmd", JSON.stringify([t, v]));',
  '}',
  'function forward(cm) { __c("forward", cm); }',
  'function back(cm) { __c("back", cm); }',
  'function turnLeft(d) { __c("turnLeft", d); }',
  'function turnRight(d) { __c("turnRight", d); }',
].join('\n');

const CMD_TEXT = {
  hello: 'Press Run to send your program to the robot.',
  sent: ' sent to the robot.',
  bump: 'Bump! The robot hit the edge and skipped the rest of that move.',
  tooLong: 'Stopped: your program ran too long.',
  unreadable: 'Skipped a "cmd" message the robot could not read: send it a pair like ["forward", 50].',
  pass: 'Back home! Lesson complete.',
  short: 'Drive at least 200 cm in total, then come back to START.',
  close: 'So close. End within 10 cm of START.',
  away: ' from START. End within 10 cm of START.',
};

// A "cmd" message's text as a [name, number] pair, or null when it is not one. The
// program can call send itself, so nothing here trusts the prelude's checks.
export function parseCmd(text) {
  if (typeof text !== 'string') return null;
  let pair;
  try {
    pair = JSON.parse(text);
  } catch (e) {
    return null;
  }
  if (!Array.isArray(pair) || pair.length !== 2) return null;
  const [t, v] = pair;
  if (!CMD_NAMES.includes(t) || typeof v !== 'number' || !Number.isFinite(v)) return null;
  return [t, v];
}

// One queue entry per command: what remains to do, and which way (0 counts as forward).
function cmdEntry([t, v]) {
  return { t, left: Math.abs(v), sign: v < 0 ? -1 : 1 };
}

// The execution of one run's commands over the frames that follow.
export function cmdExecution(pairs) {
  return { queue: pairs.map(cmdEntry), cur: null, on: true, travelled: 0 };
}

function isCmdMove(t) { return t === 'forward' || t === 'back'; }

// Advances the current entry by one frame of dt seconds. Returns 'finish' once nothing is
// left, 'bump' when a move was refused at the edge (the rest of it is dropped), else ''.
export function cmdFrame(ex, sim, dt) {
  if (!ex.cur) {
    if (!ex.queue.length) {
      ex.on = false;
      return 'finish';
    }
    ex.cur = ex.queue.shift();
  }
  const e = ex.cur;
  const S = sim.S;
  if (isCmdMove(e.t)) {
    const dir = (e.t === 'forward' ? 1 : -1) * e.sign;
    const step = Math.min(e.left, CMD_MOVE_SPEED * dt);
    if (!sim.moveTo(S.x + Math.cos(S.a) * step * dir, S.y + Math.sin(S.a) * step * dir)) {
      ex.cur = null;
      return 'bump';
    }
    e.left -= step;
    ex.travelled += step;
  } else {
    const dir = (e.t === 'turnLeft' ? -1 : 1) * e.sign;
    const step = Math.min(e.left, CMD_TURN_SPEED * dt);
    S.a += dir * step * PI / 180;
    e.left -= step;
  }
  // The next entry starts in the next frame; leftover frame time is not carried over.
  if (e.left <= CMD_DONE) ex.cur = null;
  return '';
}

// The finish: the Done line and the challenge's verdict. The travelled sum is built from
// frame steps, so a program of exactly 200 cm may add up a hair short; a millionth of a
// centimetre is forgiven.
export function cmdVerdict(travelled, d) {
  const far = travelled >= CMD_GOAL - CMD_DONE;
  return {
    line: 'Done. Travelled ' + Math.round(travelled) + ' cm, ended ' + Math.round(d) + ' cm from start.',
    pass: far && d <= CMD_HOME,
    text: !far ? CMD_TEXT.short : cmdHomeText(d),
  };
}

// "So close" only when it nearly made it; otherwise how far from START it ended.
function cmdHomeText(d) {
  if (d <= CMD_HOME) return CMD_TEXT.pass;
  if (d <= CMD_NEAR) return CMD_TEXT.close;
  return 'Ended ' + Math.round(d) + ' cm' + CMD_TEXT.away;
}

// The draft for a lesson, or its starter when none is stored.
export function robotDraft(L) {
  const text = store.get('quillora:draft:' + L.id, null);
  return typeof text === 'string' ? text : L.starter;
}

export function buildCommands(lab, L, art) {
  warmRunner();
  const canvas = simCanvas('Robot simulator');
  const cfg = L.sim;
  const sim = createSim(canvas, cfg);
  const draftKey = 'quillora:draft:' + L.id;
  const code = editor('code-' + L.id, robotDraft(L));
  const con = h('pre', { class: 'console', 'aria-live': 'polite' });
  const status = simStatusLine();
  let ex = null; // the execution under way, or null
  let running = null; // the runner's promise of the newest run
  let latest = null; // the newest run's token: only it may act
  let alive = true; // false once the level session has ended

  function line(text, cls) {
    con.append(cls ? h('span', { class: cls, text }) : text, '\n');
    con.scrollTop = con.scrollHeight;
  }

  function finish() {
    const S = sim.S;
    const v = cmdVerdict(ex.travelled, Math.hypot(S.x - cfg.start.x, S.y - cfg.start.y));
    line(v.line, 'dim');
    if (v.pass) {
      setSimStatus(status, v.text, 'pass');
      passChallenge();
    } else {
      coachEvent('fail');
      setSimStatus(status, v.text, 'fail');
    }
  }

  function onResult(res, pairs) {
    if ('error' in res) {
      const text = placedText(String(res.error), res.line, res.column);
      line(text, 'err');
      if (res.line) code.mark(res.line, text);
      coachEvent('error');
    } else if (res.timedOut) {
      const text = placedText(CMD_TEXT.tooLong, res.line);
      line(text, 'err');
      if (res.line) code.mark(res.line, text);
      coachEvent('timeout');
    } else {
      line(plural(pairs.length, 'command') + CMD_TEXT.sent, 'dim');
      ex = cmdExecution(pairs);
    }
  }

  // The newest run wins: a new Run ends the one still collecting and drops its result.
  function run() {
    if (running) running.stop();
    const token = {};
    latest = token;
    const isCurrent = () => alive && latest === token;
    sim.reset();
    ex = null;
    con.textContent = '';
    setSimStatus(status, '', '');
    const pairs = [];
    let warned = false;
    running = runCode(code.value, CMD_PRELUDE, (m) => {
      if (!isCurrent()) return;
      if (m.type === 'out') line(String(m.text));
      if (m.type !== 'cmd') return;
      const pair = parseCmd(m.text);
      if (pair) pairs.push(pair);
      else if (!warned) {
        warned = true; // one line per run, however many bad messages come
        line(CMD_TEXT.unreadable, 'err');
      }
    });
    running.then((res) => {
      if (isCurrent()) onResult(res, pairs);
    });
  }

  code.onChange(() => store.set(draftKey, code.value));
  // One undoable change; the draft follows the text.
  const resetCode = () => {
    code.value = L.starter;
  };
  con.append(h('span', { class: 'dim', text: CMD_TEXT.hello }), '\n');
  lab.append(h('h3', { text: 'Try it' }), simStage(lab, canvas),
    h('div', { class: 'row' },
      h('button', { type: 'button', class: 'btn primary', onclick: run }, 'Run ▶'),
      h('button', { type: 'button', class: 'btn', onclick: resetCode }, 'Reset code')),
    code.dom, con);
  art.append(challengeBox(L, status));

  // A run still collecting ends with the level; nothing of it reaches a later level.
  onCleanup(() => {
    alive = false;
    if (running) running.stop();
  });
  stepLoop((n) => {
    for (let i = 0; i < n && ex && ex.on; i++) {
      const ev = cmdFrame(ex, sim, SIM_STEP);
      if (ev === 'bump') line(CMD_TEXT.bump, 'err');
      else if (ev === 'finish') finish();
    }
    sim.draw();
  });
}
