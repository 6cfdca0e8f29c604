// The coding lab: an editor kept as a draft, Run with its console, Reset, and a check
// that runs the learner's program with the lesson's tests and judges the printed lines.

import { placedText } from '../../code/positions.js';
import { runCode, warmRunner } from '../../code/runner.js';
import { h } from '../../core/dom.js';
import { hasEnergy, refillText, store } from '../../core/records.js';
import { toast } from '../../core/toast.js';
import { coachEvent } from '../../play/coach-event.js';
import { editor } from '../../play/code-editor.js';
import { challengeBox } from '../../play/lab-frame.js';
import { cur, levelMistake, passChallenge } from '../../play/level.js';

const MAX_LINES = 500;
const TIMEOUT_LINE = 'Stopped: your code ran too long. Is there a loop that never ends?';
const CHECK_ERROR = 'Your code has an error. Fix it, then check again. (\u22121 energy)';
const CHECK_PASS = 'Correct! Lesson complete.';

// The printed lines a check compares: with `tail`, only as many last lines as expected.
function pickLines(L, lines) {
  return L.tail ? lines.slice(Math.max(0, lines.length - L.expect.length)) : lines;
}

function isAnswerCorrect(expect, picked) {
  return picked.length === expect.length && picked.every((line, i) => line.trim() === expect[i].trim());
}

// The verdict on a finished check run: { pass, text } for the status line.
export function codingVerdict(L, lines, result) {
  if ('error' in result || result.timedOut) return { pass: false, text: CHECK_ERROR };
  const picked = pickLines(L, lines);
  if (isAnswerCorrect(L.expect, picked)) return { pass: true, text: CHECK_PASS };
  return {
    pass: false,
    text: 'Not yet (\u22121 energy). Expected: ' + L.expect.join(' / ')
      + '   Got: ' + (picked.length ? picked.join(' / ') : 'nothing'),
  };
}

// The coach's event for a finished run that did not fail a check.
function runEvent(result, ok) {
  if (result.timedOut) return 'timeout';
  return 'error' in result ? 'error' : ok;
}

// The console shows one run at a time, as plain text; a failure is also marked on its line.
function showRun(con, ed, lines, result) {
  con.textContent = '';
  const failed = 'error' in result || result.timedOut;
  if (!lines.length && !failed) con.append(h('span', { class: 'dim', text: '(nothing printed)' }));
  if (lines.length) con.append(lines.map((line) => line + '\n').join(''));
  const text = 'error' in result ? placedText(result.error, result.line, result.column)
    : result.timedOut ? placedText(TIMEOUT_LINE, result.line) : '';
  if (text) con.append(h('span', { class: 'err', text: text + '\n' }));
  if (result.line) ed.mark(result.line, text);
}

export function buildCoding(lab, L, art) {
  warmRunner();
  const key = 'quillora:draft:' + L.id;
  const draft = store.get(key, null);
  const ed = editor('code-' + L.id, typeof draft === 'string' ? draft : L.starter);
  ed.onChange(() => store.set(key, ed.value));

  const con = h('pre', { class: 'console', 'aria-live': 'polite', 'aria-label': 'Output' },
    h('span', { class: 'dim', text: 'Output appears here when you press Run.' }));
  const status = h('p', { class: 'status', 'aria-live': 'polite' });
  const setStatus = (cls, text) => {
    status.className = 'status ' + cls;
    status.textContent = text;
  };

  // The newest run of this lab wins: starting one ends the one still going, and an
  // outcome is used only while its run is the newest and its level is still open.
  let running = null;
  function start(extra, use) {
    if (running) running.stop();
    const session = cur;
    const lines = [];
    const run = runCode(ed.value + extra, '', (m) => {
      if (m.type === 'out' && lines.length < MAX_LINES) lines.push(String(m.text));
    });
    running = run;
    run.then((result) => {
      if (running !== run) return;
      running = null;
      if (cur !== session || !cur) return;
      showRun(con, ed, lines, result);
      use(lines, result);
    });
  }

  function runProgram() {
    start('', (lines, result) => coachEvent(runEvent(result, 'run')));
  }

  // One undoable change; the draft follows the text.
  function resetCode() {
    ed.value = L.starter;
  }

  function check() {
    if (!hasEnergy()) {
      coachEvent('nohearts');
      toast('🔋 Out of energy. Next cell in ' + refillText());
      return;
    }
    if (L.must && !L.must.test(ed.value)) {
      setStatus('fail', L.mustMsg);
      coachEvent('fail');
      return;
    }
    start(L.tests || '', (lines, result) => {
      const verdict = codingVerdict(L, lines, result);
      setStatus(verdict.pass ? 'pass' : 'fail', verdict.text);
      if (verdict.pass) return passChallenge();
      levelMistake();
      coachEvent(runEvent(result, 'fail'));
    });
  }

  lab.append(
    h('h3', { text: 'Try it' }),
    ed.dom,
    h('div', { class: 'row' },
      h('button', { type: 'button', class: 'btn primary', onclick: runProgram }, 'Run ▶'),
      h('button', { type: 'button', class: 'btn', onclick: resetCode }, 'Reset code')),
    con);
  art.append(challengeBox(L,
    h('div', { class: 'row checkrow' },
      h('button', { type: 'button', class: 'btn primary', onclick: check }, 'Check my answer')),
    status));
}
