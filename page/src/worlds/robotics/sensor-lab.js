// The sensor-loop lab: the learner writes loop(s), which gets the sensor record every
// frame and returns the two wheel commands. It runs on the page's own thread, so it is
// compiled through the guard: the top level and every call get a time budget.

import { guardArm, guardCompile, guardFirstLine, isGuardTimeout } from '../../code/guard.js';
import { learnerLine, loopLine, placedText, stackLines, syntaxProblem } from '../../code/positions.js';
import { PI, clamp, h } from '../../core/dom.js';
import { store } from '../../core/records.js';
import { plural } from '../../core/words.js';
import { coachEvent } from '../../play/coach-event.js';
import { editor } from '../../play/code-editor.js';
import { challengeBox } from '../../play/lab-frame.js';
import { passChallenge } from '../../play/level.js';
import { robotDraft } from './command-lab.js';
import {
  createSim, rafLoop, setSimStatus, simCanvas, simStage, simStatsHtml, simStatusLine,
} from './view.js';

const LOOP_TOP_MS = 1000; // the program's top-level statements, once at Run
const LOOP_CALL_MS = 40; // one loop(s) call, every frame
const LOOP_TEXT = {
  run: 'Run ▶',
  stop: 'Stop ■',
  stopped: 'Stopped.',
  noLoop: 'Write a function called loop(s).',
  badResult: 'loop(s) must return something like { left: 50, right: 50 }',
  roamPass: '20 seconds with zero bumps. Lesson complete!',
  roamFail: ' in 20 seconds. Tweak your code and run again.',
  roamIdle: ' in 20 seconds. Keep it exploring: at least 200 cm with zero bumps.',
};
const ROAM_SECONDS = 20;
const ROAM_MIN_CM = 200; // standing still or spinning on the spot is not exploring

// The function body made of the learner's program: strict, and handing back loop.
const LOOP_BEFORE = '"use strict";\n';
export function loopBody(text) {
  return LOOP_BEFORE + text + '\nreturn typeof loop === "function" ? loop : null;';
}

// What went wrong in the learner's text, as { text, line }: line 0 when it is not known.
function loopProblem(e, code, prefix) {
  if (e instanceof SyntaxError && e.place) return { text: prefix + placedText('SyntaxError: ' + e.place.message, e.place.line, e.place.column), line: e.place.line };
  let lines = [];
  try {
    lines = stackLines(e && e.stack);
  } catch (err) { /* a thrown value with an unreadable stack */ }
  const at = learnerLine(lines, guardFirstLine(LOOP_BEFORE), code.split('\n').length);
  const line = isGuardTimeout(e) ? loopLine(code, at) : at;
  return { text: placedText(prefix + loopErrMessage(e), line), line };
}

// A thrown value's message. Reading it runs no learner code that could escape.
function loopErrMessage(e) {
  try {
    return e !== null && typeof e === 'object' && 'message' in e ? String(e.message) : String(e);
  } catch (err) {
    return 'Something went wrong.';
  }
}

// loop's result as [left, right], or null when it is not two finite numbers.
export function readWheels(res) {
  if (res === null || res === undefined) return null;
  const left = res.left;
  const right = res.right;
  if (typeof left !== 'number' || typeof right !== 'number') return null;
  if (!Number.isFinite(left) || !Number.isFinite(right)) return null;
  return [left, right];
}

// The change of an angle about the track's centre, the short way round.
export function lapDelta(prev, next) {
  let d = next - prev;
  if (d > PI) d -= 2 * PI;
  else if (d < -PI) d += 2 * PI;
  return d;
}

export function lapShare(lap) {
  return Math.min(100, Math.round(Math.abs(lap) / (2 * PI) * 100));
}

function oneDecimal(t) {
  return (Math.round(t * 10) / 10).toFixed(1);
}

// "s = {...}" with a space after every comma and colon.
export function sensorText(s) {
  return 's = ' + JSON.stringify(s).replace(/[,:]/g, '$& ');
}

// The stats line's items: plain text and bold values in turn.
export function loopStatsItems(S, cfg, lap) {
  const items = [['time ', oneDecimal(S.t), ' s'],
    ['motors ', Math.round(S.wl) + ' / ' + Math.round(S.wr)]];
  if (cfg.walls && cfg.walls.length) items.push(['travelled ', Math.round(S.odo), ' cm'], ['bumps ', S.bumps]);
  if (cfg.track) items.push(['lap ', lapShare(lap) + '%']);
  return items;
}

// The challenge's word on this frame of a run not passed yet: { pass, text } or null.
// The no-bump failure is written only into an empty status line, so it shows once.
export function loopVerdict(S, cfg, lap, statusEmpty) {
  if (cfg.track) {
    if (Math.abs(lap) < 2 * PI) return null;
    return { pass: true, text: 'Full lap in ' + oneDecimal(S.t) + ' s. Lesson complete! Can you make it faster?' };
  }
  if (S.t < ROAM_SECONDS) return null;
  if (S.bumps === 0 && S.odo >= ROAM_MIN_CM) return { pass: true, text: LOOP_TEXT.roamPass };
  if (!statusEmpty) return null;
  if (S.bumps > 0) return { pass: false, text: plural(S.bumps, 'bump') + LOOP_TEXT.roamFail };
  return { pass: false, text: 'Zero bumps, but the robot travelled only ' + Math.round(S.odo) + ' cm' + LOOP_TEXT.roamIdle };
}

// One frame of a run: the wheel commands loop(s) returned, kept in range, drive the robot.
export function loopDrive(sim, wheels, dt) {
  const S = sim.S;
  S.l = clamp(wheels[0], -100, 100);
  S.r = clamp(wheels[1], -100, 100);
  sim.drive(dt);
  S.t += dt;
}

// Compiles the program and runs its top level within its budget; returns loop or throws.
function compileLoop(text) {
  const place = syntaxProblem(text, LOOP_BEFORE);
  if (place) throw Object.assign(new SyntaxError(place.message), { place });
  const top = guardCompile([], loopBody(text));
  guardArm(LOOP_TOP_MS);
  let fn;
  try {
    fn = top();
  } finally {
    guardArm(0); // timers the program left behind trip at once
  }
  if (typeof fn !== 'function') throw new Error(LOOP_TEXT.noLoop);
  return fn;
}

// One call of loop(s) within its budget: the wheel pair, or throws.
function callLoop(fn, s) {
  guardArm(LOOP_CALL_MS);
  try {
    const wheels = readWheels(fn(s));
    if (!wheels) throw new LoopResultError();
    return wheels;
  } finally {
    guardArm(0);
  }
}

class LoopResultError extends Error {
  constructor() {
    super(LOOP_TEXT.badResult);
  }
}

export function buildLoop(lab, L, art) {
  const cfg = L.sim;
  const track = cfg.track || null;
  const canvas = simCanvas('Robot simulator');
  const sim = createSim(canvas, cfg);
  const S = sim.S;
  const stats = h('div', { class: 'stats' });
  const view = h('pre', { class: 'snippet', 'aria-label': 'Live sensor values' });
  const draftKey = 'quillora:draft:' + L.id;
  const code = editor('code-' + L.id, robotDraft(L));
  const runBtn = h('button', { type: 'button', class: 'btn primary', onclick: toggleRun }, LOOP_TEXT.run);
  const msg = simStatusLine();
  const status = simStatusLine();
  let brain = null; // the compiled loop of the run under way
  let ranText = ''; // the program it was compiled from
  let running = false;
  let passed = false;
  let lap = 0;
  let lastAngle = 0;
  const shown = { stats: '', view: '' };

  const angle = () => Math.atan2(S.y - track.cy, S.x - track.cx);

  // `ev`: the coach's event for a run that ended badly.
  function stop(text, ev) {
    if (ev) coachEvent(ev);
    running = false;
    S.l = S.wl = 0; // a stop cuts the motors: no coasting
    S.r = S.wr = 0;
    runBtn.textContent = LOOP_TEXT.run;
    if (text !== undefined) setSimStatus(msg, text, ev ? 'fail' : '');
  }

  // A failure stops the run and is marked on its line when the line is known.
  function fail(e, prefix) {
    const p = loopProblem(e, ranText, prefix);
    stop(p.text, isGuardTimeout(e) ? 'timeout' : 'error');
    if (p.line) code.mark(p.line, p.text);
  }

  function start() {
    ranText = code.value;
    try {
      brain = compileLoop(ranText);
    } catch (e) {
      fail(e, 'Error: ');
      return;
    }
    sim.reset();
    lap = 0;
    if (track) lastAngle = angle();
    setSimStatus(msg, '', '');
    running = true;
    runBtn.textContent = LOOP_TEXT.stop;
  }

  function toggleRun() {
    if (running) stop(LOOP_TEXT.stopped);
    else start();
  }

  // The learner's brain drives this frame with the record read before anything moved.
  function think(s, dt) {
    let wheels;
    try {
      wheels = callLoop(brain, s);
    } catch (e) {
      if (e instanceof LoopResultError) stop(LOOP_TEXT.badResult, 'error');
      else fail(e, 'Error inside loop: ');
      return;
    }
    loopDrive(sim, wheels, dt);
    if (track) {
      const a = angle();
      lap += lapDelta(lastAngle, a);
      lastAngle = a;
    }
  }

  function judge() {
    const v = loopVerdict(S, cfg, lap, status.textContent === '');
    if (!v) return;
    setSimStatus(status, v.text, v.pass ? 'pass' : 'fail');
    if (v.pass) {
      passed = true;
      passChallenge();
    }
  }

  // Text is only written when it changed, which is most frames' saving.
  function show(s) {
    const html = simStatsHtml(loopStatsItems(S, cfg, lap));
    if (html !== shown.stats) stats.innerHTML = shown.stats = html;
    let text;
    try {
      text = sensorText(s);
    } catch (e) {
      text = 's = ?'; // the brain left the record unprintable
    }
    if (text !== shown.view) view.textContent = shown.view = text;
  }

  code.onChange(() => store.set(draftKey, code.value));
  // One undoable change; the draft follows the text.
  const resetCode = () => {
    code.value = L.starter;
  };
  lab.append(h('h3', { text: 'Try it' }), simStage(lab, canvas, stats),
    h('div', { class: 'row' }, runBtn,
      h('button', { type: 'button', class: 'btn', onclick: resetCode }, 'Reset code')),
    msg, h('p', { class: 'label', text: 'What loop(s) receives right now:' }), view, code.dom);
  art.append(challengeBox(L, status));

  rafLoop((dt) => {
    const s = sim.sensors();
    if (running) think(s, dt);
    sim.draw();
    show(s);
    if (running && !passed) judge();
  });
}
