// Level session: opening and closing levels, and the result card's way on.

import { LINES, START, coach, pick } from '../coach/coach.js';
import { $, h } from '../core/dom.js';
import { handOver } from '../core/hand-over.js';
import { listenerList } from '../core/listeners.js';
import { gameChanged, state } from '../core/records.js';
import { editorReady, inCodeEditor, loadEditorLib } from './code-editor.js';
import { coachEvent } from './coach-event.js';
import { cue } from './cues.js';
import { renderLab } from './lab-frame.js';
import { beginLevel, cancelResult, cur, endLevel, onResult, runCleanup, setProg } from './level.js';
import { renderQuiz } from './quiz.js';
import { hideResult, showResult } from './result.js';

// Opening line group per level kind, for levels without a line of their own.
const OPENING = { lab: 'labStart', quiz: 'quizStart', boss: 'boss' };
// The catalogue and the map sit above the session: boot hands over the levels, the
// tracks and the regions behind the level overlay, and the map hears when a level closes.
const catalogue = handOver('The catalogue', {}, {});
const backdrop = handOver('The backdrop', []);
const closeListeners = listenerList('closing a level');

export function useCatalogue(tracks, levels) {
  catalogue.give(tracks, levels);
}

// Regions behind the level overlay, kept out of reach of the keyboard while a level is open.
export function useBackdrop(elements) {
  backdrop.give(elements.filter(Boolean));
}

// f(left): left is the level just closed, { t, i }, or null.
export function onLevelClose(f) {
  closeListeners.add(f);
}

const trackTable = () => catalogue.get(0);
const levelTable = () => catalogue.get(1);

function setBehindInert(on) {
  for (const el of backdrop.get()) el.inert = on;
}

function resetCheckbar() {
  const bar = $('#checkbar');
  bar.hidden = true;
  bar.className = 'checkbar';
  bar.replaceChildren();
}

export function openLevel(i) {
  const lv = levelTable()[state.track][i];
  if (lv) openRecord(freshRecord(i, lv), render);
}

// A level made on the spot (a practice round), which has no place in the catalogue.
export function openPractice(lv) {
  openRecord(freshRecord(-1, lv), render);
}

// Comes back to a level left open for a while (a quiz that went to practice): the same
// record, so its mistakes and progress carry on, drawn again by its own render.
export function resumeLevel(record, draw) {
  openRecord(record, draw);
  coachEvent('resume');
}

function freshRecord(i, lv) {
  return { t: state.track, i, lv, mistakes: 0, done: false, prog: 0 };
}

function render(lv, body) {
  if (lv.kind === 'lab') openLab(lv, body);
  else renderQuiz(lv, body);
}

function openRecord(record, draw) {
  const { lv } = record;
  runCleanup();
  cancelResult();
  beginLevel(record);
  const body = $('#lvBody');
  body.replaceChildren();
  resetCheckbar();
  hideResult();
  const view = $('#levelView');
  view.hidden = false;
  document.body.classList.add('in-level');
  setBehindInert(true);
  // Focus moves into the level so the keyboard does not stay on the map behind it.
  view.tabIndex = -1;
  view.focus({ preventScroll: true });
  $('#lvScroll').scrollTop = 0;
  $('#lvClose').setAttribute('aria-label', lv.back ? lv.back.label : 'Back to map');
  setProg(record.prog);
  coach('talk', lv.start || (Object.hasOwn(START, lv.id) ? START[lv.id] : pick(LINES[OPENING[lv.kind]])));
  draw(lv, body);
  gameChanged();
}

// Labs are built with the code editor's library, which comes just after boot: a lab
// opened before it has come says so and is built when it comes.
function openLab(lv, body) {
  if (editorReady()) {
    renderLab(lv, body, trackTable());
    return;
  }
  const opened = cur;
  const note = h('p', { class: 'fallback', role: 'status', text: 'Getting the code editor ready…' });
  body.append(note);
  loadEditorLib().then(() => {
    if (cur !== opened) return;
    note.remove();
    renderLab(lv, body, trackTable());
  }, () => {
    if (cur === opened) note.textContent = 'The code editor did not load. Close the level and open it again.';
  });
}

export function closeLevel() {
  const left = cur;
  runCleanup();
  cancelResult();
  endLevel();
  $('#levelView').hidden = true;
  hideResult();
  document.body.classList.remove('in-level');
  setBehindInert(false);
  closeListeners.emit(left ? { t: left.t, i: left.i } : null);
}

function openNextLevel() {
  if (!cur) return;
  if (hasNextLevel()) openLevel(cur.i + 1);
  else closeLevel();
}

function hasNextLevel() {
  return !!(cur && cur.i >= 0 && levelTable()[cur.t][cur.i + 1]);
}

// The way out of the open level: back to the map, or to where a practice round came from.
function leaveLevel() {
  if (cur && cur.lv.back) cur.lv.back.go();
  else closeLevel();
}

// Escape in a code editor only lets go of it (Escape then Tab leaves it).
function closeOnEscape(e) {
  if (e.key === 'Escape' && cur && !inCodeEditor(e.target)) leaveLevel();
}

// The fixed handlers of the level overlay and the result card.
export function attachSessionHandlers() {
  onResult((stars, xp, r) => {
    showResult(stars, xp, r, hasNextLevel());
    cue('result', { stars, xp, r, t: cur.t });
  });
  $('#resNext').addEventListener('click', openNextLevel);
  $('#resMap').addEventListener('click', () => closeLevel());
  $('#lvClose').addEventListener('click', leaveLevel);
  // Capture phase: Escape leaves the level even from a lab's own key handling.
  document.addEventListener('keydown', closeOnEscape, true);
}

