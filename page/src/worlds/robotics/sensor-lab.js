// The sensor-loop lab: the learner writes loop(s), which gets the sensor record at every
// fixed step and returns the two wheel commands. The program runs in a realm of its own
// (a worker): its top level once at Run, then loop(s) once a step, in lockstep with the
// robot, so the page never waits on it and a run goes the same at any frame rate.

import { openRealm } from '../../code/realm.js';
import { labErrorText } from '../../code/explain-error.js';
import { placedText } from '../../code/positions.js';
import { h } from '../../core/dom.js';
import { coachError, coachEvent } from '../../play/coach-event.js';
import {
  codeSwap, draftEditor, runRow, showFailure, SWAP_TEXT,
} from '../../play/code-lab.js';
import { challengeBox } from '../../play/lab-frame.js';
import { onCleanup, passChallenge } from '../../play/level.js';
import { lockstep } from './lockstep.js';
import {
  LOOP_TEXT, haltRobot, lapShare, loopVerdict, oneDecimal, readWheels, runStep, startRun,
} from './loop-run.js';
import {
  createSim, setSimStats, setSimStatus, simCanvas, simStage, simStatusLine, stepLoop,
} from './view.js';

const LOOP_STRICT = '"use strict";'; // the learner's program is strict, as it always was
const LOOP_TOP_MS = 1000; // the program's top-level statements, once at Run
const LOOP_CALL_MS = 40; // one loop(s) call, every step
const LOOP_TOO_LONG = 'Your code ran too long. Is there a loop that never ends?';
const LOOP_DRAW_FAIL = 'The arena could not be drawn: ';
const LOOP_DRAW_AGAIN = ' Change your code and it will be drawn again.';

// Runs in the worker before the learner's code: loop's result goes back as plain data,
// its two wheels only, so whatever it returned (a function, a Proxy) crosses as numbers
// or as nothing. Reading them runs the learner's getters there, under the guard.
const WHEELS_HOST = `function () {
  function wheel(v) { return typeof v === 'number' ? v : null; }
  return {
    result: function (res) {
      if (res === null || res === undefined) return null;
      return { left: wheel(res.left), right: wheel(res.right) };
    },
  };
}`;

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

// What a program here can use besides its own names, for "Did you mean…?".
const LOOP_NAMES = ['loop', 's', 's.distance', 's.time', 's.lineLeft', 's.lineRight', 'left', 'right'];

// What the learner reads for a failed answer of the realm, with the line to mark and the
// mistake's kind (explain-error.js); a time-out keeps the lab's own words.
export function loopProblem(res, prefix, code) {
  if (res.timedOut) return { text: placedText(prefix + LOOP_TOO_LONG, res.line), line: res.line || 0, kind: 'timeout' };
  return labErrorText(res, code, LOOP_NAMES, prefix);
}

export function buildLoop(lab, L, art) {
  const cfg = L.sim;
  const canvas = simCanvas('Robot simulator');
  const sim = createSim(canvas, cfg);
  const S = sim.S;
  const stats = h('div', { class: 'stats' });
  const view = h('pre', { class: 'snippet', 'aria-label': 'Live sensor values' });
  const code = draftEditor(L.id, L.starter);
  const msg = simStatusLine();
  const status = simStatusLine();
  // A run under way goes on with the code it started with; what earlier runs said goes.
  const swap = codeSwap(code, () => {
    setSimStatus(msg, '', '');
    setSimStatus(status, '', '');
  });
  const row = runRow(toggleRun, () => swap.put(L.starter, SWAP_TEXT.reset), swap.notice);
  const runBtn = row.querySelector('.btn.primary');
  let realm = null; // the realm of the run under way or starting
  let run = null; // the latest run's model (loop-run.js), kept after it ends for the stats
  let chain = null; // the lockstep of the run under way with its realm
  let sent = null; // the record the last call of loop received
  let passed = false;
  let broken = false; // the arena's drawing threw; it waits for a change of code
  let shownView = '';

  // Ends the run or the start under way; the realm's worker goes with it.
  function closeRun() {
    if (chain) chain.end();
    if (realm) realm.close();
    realm = null;
    chain = null;
    sent = null;
  }

  // `ev`: the coach's event for a run that ended badly, or a failure's kind.
  function stop(text, ev, kind) {
    if (kind) coachError(kind);
    else if (ev) coachEvent(ev);
    closeRun();
    haltRobot(S);
    runBtn.textContent = LOOP_TEXT.run;
    if (text !== undefined) setSimStatus(msg, text, ev ? 'fail' : '');
  }

  // A failure stops the run and is marked on its line when the line is known.
  function fail(res, prefix, text) {
    const p = loopProblem(res, prefix, text);
    stop(p.text, 'error', p.kind);
    showFailure(code, { line: p.line, full: p.text });
  }

  // Run: the program's top level runs in a fresh realm; only once it has handed back
  // loop is the robot reset and the run started.
  async function start() {
    closeRun();
    setSimStatus(status, '', ''); // a new run is judged afresh
    const text = code.value;
    const mine = openRealm({
      code: text, entry: 'loop', prelude: LOOP_STRICT, budget: LOOP_CALL_MS, openBudget: LOOP_TOP_MS, host: WHEELS_HOST,
    });
    realm = mine;
    const res = await mine.ready;
    if (realm !== mine || res.closed) return; // stopped, restarted or closed meanwhile
    if (!('value' in res)) return fail(res, 'Error: ', text);
    if (!res.value) return stop('Error: ' + LOOP_TEXT.noLoop, 'error');
    run = startRun(sim, cfg);
    setSimStatus(msg, '', '');
    runBtn.textContent = LOOP_TEXT.stop;
    chain = lockstep({
      call: (s) => mine.call(s),
      sense: () => {
        sent = sim.sensors();
        return sent;
      },
      step: (answer) => realm === mine && think(answer, text),
      fault: (e) => stop('Error: ' + e.message, 'error'),
    });
    return undefined;
  }

  function toggleRun() {
    if (chain) stop(LOOP_TEXT.stopped);
    else start();
  }

  // One step with loop's answer; false once the run has ended.
  function think(answer, text) {
    if (answer.closed) return false;
    if (!('value' in answer)) {
      fail(answer, 'Error inside loop: ', text);
      return false;
    }
    const wheels = readWheels(answer.value);
    if (!wheels) {
      stop(LOOP_TEXT.badResult, 'error');
      return false;
    }
    runStep(run, wheels);
    return run.judged || judge();
  }

  // The run's verdict, once; false when it ends the run.
  function judge() {
    const v = loopVerdict(S, cfg, run.lap);
    if (!v) return true;
    run.judged = true;
    setSimStatus(status, v.text, v.pass ? 'pass' : 'fail');
    if (v.pass && !passed) {
      passed = true;
      passChallenge();
    }
    if (v.ends) stop();
    return !v.ends;
  }

  // Text is only written when it changed, which is most frames' saving.
  function show(s) {
    setSimStats(stats, loopStatsItems(S, cfg, run ? run.lap : 0));
    const text = sensorText(s);
    if (text !== shownView) view.textContent = shownView = text;
  }

  // A drawing that throws stops the run with a clear line, and the arena waits for the
  // code to change before it is drawn again.
  function paint() {
    if (broken) return;
    try {
      sim.draw();
      show(chain && sent ? sent : sim.sensors());
    } catch (e) {
      broken = true;
      const why = e && typeof e.message === 'string' ? e.message : String(e);
      stop(LOOP_DRAW_FAIL + why + '.' + LOOP_DRAW_AGAIN, 'error');
    }
  }

  code.onChange(() => {
    broken = false;
  });
  lab.append(h('h3', { text: 'Try it' }), simStage(lab, canvas, stats), row, msg,
    h('p', { class: 'label', text: 'What loop(s) receives right now:' }), view, code.dom);
  art.append(challengeBox(L, status));

  onCleanup(closeRun);
  stepLoop((n) => {
    if (chain) chain.owe(n);
    paint();
  });
}
