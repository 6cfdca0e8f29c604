// The scaffold of every lab where the learner writes code (the coding lab, live code in
// 3D, the robot's programs): the draft, the editor, the Run/Reset row, the console with
// its bounds, error marks, the energy check and the runs in the worker.
//
//   labDraft(id, starter) -> the saved draft of lesson `id`, or its starter
//   draftEditor(id, starter, small) -> the editor (code-editor.js) on that draft; every
//     change is saved, here and nowhere else
//   runRow(onRun, onReset, ...more) -> the "Run ▶" / "Reset code" row, `more` after them
//   codeSwap(ed, cleared) -> { notice, put(text, said) }: text from outside (Reset code,
//     an example) put in as one change, with a notice (`notice`, placed by the lab) whose
//     "Undo" gives the learner's own text back in one tap until they edit again;
//     `cleared()` runs with every put, for the console and status of the old code's runs
//   labConsole(attrs) -> { dom, clear(), print(text), line(text, cls, end = '\n'), cut() }:
//     print is bounded (output-cap.js) and shows one line once the rest is dropped (as
//     cut() does when the worker says so); line is the lab's own text
//   printed() -> { lines, cut, take(message) }: a run's printed lines under the same
//     bounds, for labs that show them when the run has ended
//   labConsole(...).failure(f): the failure's sentence in red, its JavaScript text dimmed
//   runFailure(result, timedOutText, code, names) -> { text, detail, line, kind, full }:
//     a failed run in a beginner's words (explain-error.js), null when it did not fail;
//     `names` are the lab's own (print, forward, ...); `full` is the text on one line
//   showFailure(ed, f): marks the failure's line in the editor
//   energyOrSay() -> whether a check may spend energy (energy.js)
//   labRuns() -> { start(code, prelude, onMsg) -> Promise<result | null>, stop(), drop() }:
//     the newest run wins; an older one, one the level outlived, or one dropped, resolves
//     null and its messages are dropped
// Labs that call learner code again and again use code/realm.js beside this.

import { errorText, explainError } from '../code/explain-error.js';
import { OUTPUT_CUT, OUTPUT_LIMITS, OUTPUT_REST, outputCap } from '../code/output-cap.js';
import { placedText } from '../code/positions.js';
import { runCode, warmRunner } from '../code/runner.js';
import { h } from '../core/dom.js';
import { DRAFT_KEY } from '../core/record-rules.js';
import { store } from '../core/records.js';
import { editor } from './code-editor.js';
import { onCleanup } from './level.js';

export { energyOrSay } from './energy.js';

function draftKey(id) {
  return DRAFT_KEY + id;
}

export function labDraft(id, starter) {
  const text = store.get(draftKey(id), null);
  return typeof text === 'string' ? text : starter;
}

export function draftEditor(id, starter, small) {
  const ed = editor('code-' + id, labDraft(id, starter), small);
  ed.onChange(() => store.set(draftKey(id), ed.value));
  return ed;
}

export function runRow(onRun, onReset, ...more) {
  return h('div', { class: 'row' },
    h('button', { type: 'button', class: 'btn primary', onclick: onRun }, 'Run ▶'),
    h('button', { type: 'button', class: 'btn', onclick: onReset }, 'Reset code'), ...more);
}

export const SWAP_TEXT = {
  reset: 'Reset to the starting code.',
  example: (name) => 'Now showing the ' + name + ' example.',
  undo: 'Undo',
  back: 'Your code is back.',
};

export function codeSwap(ed, cleared) {
  const notice = h('span', { class: 'swap-note', 'aria-live': 'polite' });
  let own = null; // the learner's text while the notice offers it back
  let putting = false;
  const set = (text) => {
    putting = true;
    try {
      ed.value = text;
    } finally {
      putting = false;
    }
  };
  const say = (...parts) => notice.replaceChildren(...parts);
  ed.onChange(() => {
    if (putting) return;
    own = null;
    say();
  });
  function undo(e) {
    // A key press on Undo leaves the learner in their code; a tap keeps the keyboard away.
    const keyed = e.currentTarget.matches(':focus-visible');
    const text = own;
    own = null;
    set(text);
    say(SWAP_TEXT.back);
    if (keyed) ed.view.focus();
  }
  return {
    notice,
    put(text, said) {
      cleared();
      if (ed.value === text) return; // nothing of theirs to give back
      if (own === null) own = ed.value;
      set(text);
      say(said + ' ', h('button', { type: 'button', class: 'btn', onclick: undo }, SWAP_TEXT.undo));
    },
  };
}

export function labConsole(attrs) {
  const dom = h('pre', { class: 'console', 'aria-live': 'polite', ...attrs });
  let take = null;
  let over = false;
  let scrolling = false;
  // Scrolled once a frame however many lines came, so a stream of lines lays out once.
  const follow = () => {
    if (scrolling) return;
    scrolling = true;
    requestAnimationFrame(() => {
      scrolling = false;
      dom.scrollTop = dom.scrollHeight;
    });
  };
  const line = (text, cls, end = '\n') => {
    dom.append(cls ? h('span', { class: cls, text }) : text, end);
    follow();
  };
  const cut = () => {
    if (over) return;
    over = true;
    line(OUTPUT_REST, 'dim');
  };
  const clear = () => {
    dom.textContent = '';
    take = outputCap(OUTPUT_LIMITS, OUTPUT_CUT);
    over = false;
  };
  clear();
  return {
    dom,
    line,
    cut,
    clear,
    failure(f) {
      line(f.text, 'err');
      if (f.detail) line(f.detail, 'dim');
    },
    print(text) {
      const taken = over ? null : take(text);
      if (taken && taken.over) cut();
      else if (taken) line(taken.text);
      return !!(taken && !taken.over);
    },
  };
}

export function printed() {
  const take = outputCap(OUTPUT_LIMITS, OUTPUT_CUT);
  const run = { lines: [], cut: false };
  run.take = (m) => {
    if (run.cut || (m.type !== 'out' && m.type !== 'cut')) return;
    const taken = m.type === 'cut' ? { over: true } : take(m.text);
    if (taken && taken.over) run.cut = true;
    else if (taken) run.lines.push(taken.text);
  };
  return run;
}

export function runFailure(result, timedOutText, code, names) {
  if ('error' in result) {
    const ex = explainError(result, code, names);
    return { text: ex.text, detail: ex.kind === 'other' ? '' : ex.name, line: ex.line, kind: ex.kind, full: errorText(ex) };
  }
  if (!result.timedOut) return null;
  const text = placedText(timedOutText, result.line);
  return { text, detail: '', line: result.line || 0, kind: 'timeout', full: text };
}

export function showFailure(ed, f) {
  if (f.line) ed.mark(f.line, f.full);
}

export function labRuns() {
  warmRunner();
  let running = null;
  let latest = null; // the newest run's token: only it may act
  let alive = true;
  const stop = () => {
    if (running) running.stop();
  };
  onCleanup(() => {
    alive = false;
    stop();
  });
  return {
    stop,
    drop() {
      latest = null;
      stop();
    },
    start(code, prelude, onMsg) {
      stop();
      const token = {};
      latest = token;
      const isNewest = () => alive && latest === token;
      const run = runCode(code, prelude, (m) => {
        if (isNewest()) onMsg(m);
      });
      running = run;
      return run.then((result) => {
        if (!isNewest()) return null;
        running = null;
        return result;
      });
    },
  };
}
