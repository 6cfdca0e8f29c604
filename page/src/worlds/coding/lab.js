// The coding lab: an editor kept as a draft, Run with its console, Reset, and a check
// that runs the learner's program with the lesson's tests and judges the printed lines.

import { h } from '../../core/dom.js';
import { coachError, coachEvent } from '../../play/coach-event.js';
import {
  codeSwap, draftEditor, energyOrSay, labConsole, labRuns, printed, runFailure, runRow, showFailure, SWAP_TEXT,
} from '../../play/code-lab.js';
import { challengeBox } from '../../play/lab-frame.js';
import { levelMistake, passChallenge } from '../../play/level.js';
import { codingVerdict } from './model.js';

const TIMEOUT_LINE = 'Stopped: your code ran too long. Is there a loop that never ends?';
// What a program here can use besides its own names, for "Did you mean…?".
const CODING_NAMES = ['print', 'console.log', 'console'];

// The console shows one run at a time, as plain text; a failure is also marked on its
// line. Returns the failure, or null.
function showRun(con, ed, run, result, code) {
  con.clear();
  const failed = runFailure(result, TIMEOUT_LINE, code, CODING_NAMES);
  if (!run.lines.length && !failed) con.line('(nothing printed)', 'dim', '');
  for (const line of run.lines) con.print(line);
  if (run.cut) con.cut();
  if (failed) {
    con.failure(failed);
    showFailure(ed, failed);
  }
  return failed;
}

export function buildCoding(lab, L, art) {
  const runs = labRuns();
  const ed = draftEditor(L.id, L.starter);
  const con = labConsole({ 'aria-label': 'Output' });
  const hello = () => con.line('Output appears here when you press Run.', 'dim', '');
  hello();
  const status = h('p', { class: 'status', 'aria-live': 'polite' });
  const setStatus = (cls, text) => {
    status.className = cls ? 'status ' + cls : 'status';
    status.textContent = text;
  };
  // What the replaced code's runs said goes with it; a run still going is dropped.
  const swap = codeSwap(ed, () => {
    runs.drop();
    con.clear();
    hello();
    setStatus('', '');
  });

  // The newest run of this lab wins; its outcome is used only while its level is open.
  function start(extra, use) {
    const run = printed();
    const code = ed.value + extra;
    runs.start(code, '', run.take).then((result) => {
      if (!result) return;
      use(run.lines, result, showRun(con, ed, run, result, code));
    });
  }

  function runProgram() {
    start('', (lines, result, failed) => (failed ? coachError(failed.kind) : coachEvent('run')));
  }

  // The draft follows the text, the learner's own included when they take it back.
  function resetCode() {
    swap.put(L.starter, SWAP_TEXT.reset);
  }

  function check() {
    if (!energyOrSay()) return;
    if (L.must && !L.must.test(ed.value)) {
      setStatus('fail', L.mustMsg);
      coachEvent('fail');
      return;
    }
    start(L.tests || '', (lines, result, failed) => {
      const verdict = codingVerdict(L, lines, result);
      setStatus(verdict.pass ? 'pass' : 'fail', verdict.text);
      if (verdict.pass) return passChallenge();
      levelMistake();
      return failed ? coachError(failed.kind) : coachEvent('fail');
    });
  }

  lab.append(h('h3', { text: 'Try it' }), ed.dom, runRow(runProgram, resetCode, swap.notice), con.dom);
  art.append(challengeBox(L,
    h('div', { class: 'row checkrow' },
      h('button', { type: 'button', class: 'btn primary', onclick: check }, 'Check my answer')),
    status));
}
