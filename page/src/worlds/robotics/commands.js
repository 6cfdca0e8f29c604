// The command-program lab's model: the prelude that turns command calls into "cmd"
// messages, reading those messages, playing the commands frame by frame on the
// simulator, and the verdict at the end.

import { PI } from '../../core/dom.js';

const CMD_NAMES = ['forward', 'back', 'turnLeft', 'turnRight'];
const CMD_MOVE_SPEED = 90; // cm per second
const CMD_TURN_SPEED = 220; // degrees per second
const CMD_DONE = 1e-6; // what may remain of an entry that counts as finished
const CMD_GOAL = 200; // cm to travel in total
const CMD_HOME = 10; // cm from START that counts as back home
const CMD_NEAR = 30; // cm from START that is nearly home

// Runs ahead of the learner's program in the same body: each command is checked, counted
// and sent as a JSON pair.
export const CMD_PRELUDE = [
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

// The names a program here can use, for "Did you mean…?".
export const CMD_KNOWN = [...CMD_NAMES, 'print', 'console.log', 'console'];

export const CMD_TEXT = {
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
