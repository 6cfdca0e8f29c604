// The quiz engine: one question at a time, judged on Check; wrong answers come back at the
// end of the queue until every question has been answered right once.

import { pick } from '../coach/coach.js';
import { $, h } from '../core/dom.js';
import { noteQuizAnswer } from '../core/habit-records.js';
import { hasEnergy, refillText } from '../core/records.js';
import { coachEvent } from './coach-event.js';
import { codeBlock } from './code-colours.js';
import { cue } from './cues.js';
import { energyOrSay } from './energy.js';
import { completeLevel, cur, levelMistake, onCleanup, setProg, starsFor } from './level.js';
import { practiceCount, practiseThenResume } from './practice-link.js';

const RIGHT_TITLES = ['Correct!', 'Nice!', 'Awesome!', 'Spot on!'];
// What a miss tells about the practice list it goes on.
const SAVED = {
  quiz: '↻ Saved for practice: find it under Practice on the map.',
  practice: '↻ It stays on your practice list.',
};

// Typed answers match without surrounding spaces, letter case, or one quote at either end.
function normAnswer(text) {
  return String(text).trim().toLowerCase().replace(/^["']/, '').replace(/["']$/, '');
}

export function isRightAnswer(qn, answer) {
  if (qn.type === 'input') {
    const typed = normAnswer(answer);
    return qn.answers.some((a) => normAnswer(a) === typed);
  }
  return answer === qn.a;
}

function rightAnswerText(qn) {
  return qn.type === 'input' ? qn.answers[0] : qn.opts[qn.a];
}

export function renderQuiz(lv, body) {
  const run = {
    at: cur,
    quiz: lv.quiz,
    lv,
    queue: lv.quiz.qs.map((_, i) => i),
    total: lv.quiz.qs.length,
    solved: 0,
    answer: null,
    judged: false,
    box: h('div', { class: 'quiz' }),
  };
  placeRun(run, body);
}

// Puts the run into the level body with its keys and energy watch, at the question it is on;
// a run coming back from practice keeps the answer it had.
function placeRun(run, body) {
  const kept = run.answer;
  body.append(run.box);
  const onKey = (e) => {
    pickByDigit(run, e);
    pressByEnter(run, e);
  };
  document.addEventListener('keydown', onKey);
  // The panel's countdown ticks, and Check wakes up when a cell comes back.
  const watch = setInterval(() => showEnergy(run), 1000);
  onCleanup(() => {
    document.removeEventListener('keydown', onKey);
    clearInterval(watch);
  });
  showQuestion(run);
  if (kept !== null) restoreAnswer(run, kept);
}

function restoreAnswer(run, kept) {
  if (run.options) run.options[kept]?.click();
  else if (run.field) {
    run.field.value = kept;
    run.field.dispatchEvent(new Event('input'));
  }
}

// Enter presses Check, then Continue, wherever the focus is in the question; a button
// or field of another purpose keeps its own Enter.
function pressByEnter(run, e) {
  if (e.key !== 'Enter' || e.repeat || e.defaultPrevented || run.at !== cur || !run.check) return;
  if ($('#checkbar').hidden) return;
  if (e.ctrlKey || e.metaKey || e.altKey || e.shiftKey) return;
  const el = e.target instanceof Element ? e.target : null;
  if (el && el.closest('input, textarea, select, [contenteditable="true"], a')) return;
  if (el && el.closest('button') && !el.closest('.opt, #checkbar .bigbtn')) return;
  const button = run.judged ? run.next : run.check;
  if (!button || !button.isConnected) return;
  e.preventDefault();
  const option = el && el.closest('.opt');
  if (option && !run.judged && option.getAttribute('aria-pressed') !== 'true') option.click();
  if (!button.disabled) button.click();
}

// Check can judge once an answer is given, and outside practice only with energy.
function canJudge(run) {
  return run.answer !== null && (run.lv.free || hasEnergy());
}

function outOfEnergy(run) {
  return !run.lv.free && !run.judged && !hasEnergy();
}

// Check's state, and with an empty meter a panel above it that tells when the next cell
// comes and offers practice, which earns one now; it goes as soon as a cell is back.
function showEnergy(run) {
  if (run.at !== cur || !run.check) return;
  const out = outOfEnergy(run);
  if (!run.judged) run.check.disabled = !canJudge(run);
  if (!out) {
    run.panel?.remove();
    run.panel = null;
    return;
  }
  if (!run.panel || !run.panel.isConnected) {
    run.panel = energyPanel(run);
    run.check.before(run.panel);
    coachEvent('noEnergy');
  }
  run.panel.querySelector('.wait').textContent = 'Next cell in ' + refillText();
}

function energyPanel(run) {
  const n = practiceCount(run.at.t);
  return h('div', { class: 'outpanel', role: 'group', 'aria-label': 'Out of energy' },
    h('div', { class: 'outtitle', text: '🔋 Out of energy' }),
    h('div', { class: 'wait', role: 'timer' }),
    n ? h('button', { type: 'button', class: 'practise', onclick: () => practiseFromQuiz(run) }, 'Practise to earn energy')
      : h('div', { class: 'none', text: 'Nothing to practise in this world yet.' }));
}

function practiseFromQuiz(run) {
  practiseThenResume(run.at.t, { record: run.at, render: (lv, body) => placeRun(run, body) });
}

// The digits shown beside the answers choose them, unless a key is being typed into a field.
function pickByDigit(run, e) {
  if (run.judged || !run.options || run.at !== cur || e.ctrlKey || e.metaKey || e.altKey) return;
  if (e.target instanceof Element && e.target.closest('input, textarea, [contenteditable="true"]')) return;
  const i = Number(e.key) - 1;
  const b = run.options[i];
  if (!Number.isInteger(i) || !b || !b.isConnected) return;
  e.preventDefault();
  b.click();
}

function quizKicker(run) {
  const boss = run.quiz.boss ? '⚠ ' : '';
  return boss + run.quiz.title + ' · ' + (run.solved + 1) + ' of ' + run.total;
}

// Shows the question at the front of the queue, or completes the level when none is left.
function showQuestion(run) {
  if (!cur || cur !== run.at) return;
  const bar = $('#checkbar');
  if (!run.queue.length) {
    bar.hidden = true;
    // A practice round ends its own way; a level scores.
    if (run.lv.finish) run.lv.finish();
    else completeLevel(starsFor(cur.mistakes));
    return;
  }
  const qn = run.quiz.qs[run.queue[0]];
  run.answer = null;
  run.judged = false;
  const check = h('button', { type: 'button', class: 'bigbtn', disabled: true, onclick: () => judgeQuestion(run, qn) }, 'Check');
  run.check = check;
  const prompt = h('p', { class: 'q-prompt', tabindex: '-1', text: qn.q });
  const typed = qn.type === 'input';
  run.options = null;
  // replaceChildren would write a missing snippet out as the text "null".
  run.box.replaceChildren(...[
    h('div', { class: 'kicker', text: quizKicker(run) }),
    prompt,
    qn.code ? codeBlock(qn.code) : null,
    typed ? answerField(run) : optionGroup(run, qn)].filter(Boolean));
  bar.className = 'checkbar';
  bar.replaceChildren(check);
  bar.hidden = false;
  run.panel = null;
  showEnergy(run);
  if (typed) setTimeout(() => focusQuietly(run.field), 60);
  else focusQuietly(prompt); // keyboard play starts from the new question, not from the page top
  $('#lvScroll').scrollTop = 0;
}

function focusQuietly(el) {
  try { el.focus({ preventScroll: true }); } catch (err) { /* nothing to focus */ }
}

function answerField(run) {
  const field = h('input', {
    class: 'answer-input',
    id: 'qa-' + cur.i,
    type: 'text',
    autocomplete: 'off',
    autocapitalize: 'off',
    autocorrect: 'off',
    spellcheck: 'false',
    placeholder: 'Type your answer',
    'aria-label': 'Your answer',
    oninput: () => {
      run.answer = field.value.trim() ? field.value : null;
      showEnergy(run);
    },
    onkeydown: (e) => {
      if (e.key !== 'Enter' || run.check.disabled) return;
      // Without this the same key press would also reach the Continue button focused by Check.
      e.preventDefault();
      run.check.click();
    },
  });
  run.field = field;
  return field;
}

function optionGroup(run, qn) {
  const buttons = qn.opts.map((text, i) => h('button', {
    type: 'button',
    class: 'opt',
    'aria-pressed': 'false',
    onclick: () => choose(i),
  }, h('span', { class: 'key', 'aria-hidden': 'true', text: String(i + 1) }), h('span', { text })));
  function choose(i) {
    buttons.forEach((b, j) => b.setAttribute('aria-pressed', String(j === i)));
    run.answer = i;
    showEnergy(run);
  }
  run.options = buttons;
  return h('div', { class: 'opts', role: 'group', 'aria-label': 'Answers' }, buttons);
}

// Check: refused with an empty energy meter, otherwise judged, locked and explained.
function judgeQuestion(run, qn) {
  if (run.judged || !cur || cur !== run.at) return;
  if (!run.lv.free && !energyOrSay()) return;
  run.judged = true;
  const right = isRightAnswer(qn, run.answer);
  lockQuestion(run, qn);
  const index = run.queue.shift();
  noteQuizAnswer(questionKey(run.lv, index), right);
  cue(right ? 'right' : 'wrong');
  if (right) {
    run.solved += 1;
    coachEvent('correct');
  } else {
    if (run.lv.free) cur.mistakes++;
    else levelMistake();
    run.queue.push(index);
    coachEvent('wrong');
  }
  setProg(run.solved / run.total);
  showVerdict(run, qn, right);
}

// Where a question lives in the bank, as the practice list keeps it.
function questionKey(lv, index) {
  return lv.keys ? lv.keys[index] : lv.id + ':' + index;
}

function lockQuestion(run, qn) {
  if (qn.type === 'input') {
    run.field.disabled = true;
    return;
  }
  run.options.forEach((b, i) => {
    b.disabled = true;
    if (i === qn.a) b.classList.add('right');
    else if (i === run.answer) b.classList.add('wrong');
  });
}

function showVerdict(run, qn, right) {
  const bar = $('#checkbar');
  const fb = h('div', { class: 'fb', id: 'qFb' },
    h('div', { class: 'fb-title', text: right ? pick(RIGHT_TITLES) : 'Answer: ' + rightAnswerText(qn) }),
    qn.why ? h('p', { text: qn.why }) : null,
    right ? null : h('div', { class: 'fb-saved', text: run.lv.practice ? SAVED.practice : SAVED.quiz }));
  const next = h('button', {
    type: 'button',
    class: 'bigbtn',
    'aria-describedby': 'qFb',
    onclick: () => showQuestion(run),
  }, 'Continue');
  bar.className = 'checkbar ' + (right ? 'good' : 'bad');
  bar.replaceChildren(fb, next);
  run.next = next;
  next.focus();
}
