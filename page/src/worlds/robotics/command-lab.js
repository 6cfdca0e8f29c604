// The command-program lab: the learner's program runs in the code runner, where each
// command call becomes a "cmd" message; once it has ended cleanly the collected commands
// are played on the robot one fixed step at a time, and the finish is judged (commands.js).

import { h } from '../../core/dom.js';
import { plural } from '../../core/words.js';
import { coachError, coachEvent } from '../../play/coach-event.js';
import {
  codeSwap, draftEditor, labConsole, labDraft, labRuns, runFailure, runRow, showFailure, SWAP_TEXT,
} from '../../play/code-lab.js';
import { challengeBox } from '../../play/lab-frame.js';
import { passChallenge } from '../../play/level.js';
import { CMD_KNOWN, CMD_PRELUDE, CMD_TEXT, cmdExecution, cmdFrame, cmdVerdict, parseCmd } from './commands.js';
import { SIM_STEP } from './steps.js';
import { createSim, setSimStatus, simCanvas, simStage, simStatusLine, stepLoop } from './view.js';

// The draft for a lesson, or its starter when none is stored.
export function robotDraft(L) {
  return labDraft(L.id, L.starter);
}

// The pairs a run's "cmd" messages carry, with one warning line however many are unreadable.
function cmdCollector(warn) {
  const pairs = [];
  let warned = false;
  return {
    pairs,
    take(text) {
      const pair = parseCmd(text);
      if (pair) pairs.push(pair);
      else if (!warned) {
        warned = true;
        warn();
      }
    },
  };
}

export function buildCommands(lab, L, art) {
  const runs = labRuns();
  const canvas = simCanvas('Robot simulator');
  const cfg = L.sim;
  const sim = createSim(canvas, cfg);
  const code = draftEditor(L.id, L.starter);
  const con = labConsole();
  const status = simStatusLine();
  let ex = null; // the execution under way, or null

  function finish() {
    const S = sim.S;
    const v = cmdVerdict(ex.travelled, Math.hypot(S.x - cfg.start.x, S.y - cfg.start.y));
    con.line(v.line, 'dim');
    if (v.pass) {
      setSimStatus(status, v.text, 'pass');
      passChallenge();
    } else {
      coachEvent('fail');
      setSimStatus(status, v.text, 'fail');
    }
  }

  function onResult(res, pairs, text) {
    const failed = runFailure(res, CMD_TEXT.tooLong, text, CMD_KNOWN);
    if (failed) {
      con.failure(failed);
      showFailure(code, failed);
      coachError(failed.kind);
      return;
    }
    con.line(plural(pairs.length, 'command') + CMD_TEXT.sent, 'dim');
    ex = cmdExecution(pairs);
  }

  // The newest run wins: a new Run ends the one still collecting and drops its result.
  function run() {
    sim.reset();
    ex = null;
    con.clear();
    setSimStatus(status, '', '');
    const cmds = cmdCollector(() => con.line(CMD_TEXT.unreadable, 'err'));
    const text = code.value;
    runs.start(text, CMD_PRELUDE, (m) => {
      if (m.type === 'out') con.print(String(m.text));
      else if (m.type === 'cut') con.cut();
      else if (m.type === 'cmd') cmds.take(m.text);
    }).then((res) => {
      if (res) onResult(res, cmds.pairs, text);
    });
  }

  // The replaced program stops where the robot is, and what it said goes with it.
  const swap = codeSwap(code, () => {
    runs.drop();
    ex = null;
    con.clear();
    con.line(CMD_TEXT.hello, 'dim');
    setSimStatus(status, '', '');
  });
  const resetCode = () => swap.put(L.starter, SWAP_TEXT.reset);
  con.line(CMD_TEXT.hello, 'dim');
  lab.append(h('h3', { text: 'Try it' }), simStage(lab, canvas), runRow(run, resetCode, swap.notice), code.dom, con.dom);
  art.append(challengeBox(L, status));

  stepLoop((n) => {
    for (let i = 0; i < n && ex && ex.on; i++) {
      const ev = cmdFrame(ex, sim, SIM_STEP);
      if (ev === 'bump') con.line(CMD_TEXT.bump, 'err');
      else if (ev === 'finish') finish();
    }
    sim.draw();
  });
}
