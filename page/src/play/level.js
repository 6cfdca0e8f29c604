// The open level: its record, its clean-ups and its scoring, which every lab and quiz reports to.

import { LINES, coach, pick } from '../coach/coach.js';
import { $ } from '../core/dom.js';
import { countGoalXp } from '../core/habit-records.js';
import { listenerList } from '../core/listeners.js';
import { addXp, batchChanges, gainEnergy, game, loseEnergy, progress, syncEnergy } from '../core/records.js';
import { cue } from './cues.js';

// The open level {t, i, lv, mistakes, done, prog}, or null on the map.
export let cur = null;
// What the open level started that must stop when it ends.
const cleanups = listenerList('the level clean-ups');
let resultTimer = 0;

const RESULT_DELAY = 700;
// Told when a passed level's card is due; the session, above this file, shows it.
const resultListeners = listenerList('the level result');

export function onCleanup(f) {
  cleanups.add(f);
}

export function runCleanup() {
  cleanups.drain();
}

export function setProg(f) {
  if (cur) cur.prog = f;
  $('#lvProg').style.width = Math.round(f * 100) + '%';
}

export function levelMistake() {
  if (cur) cur.mistakes++;
  const had = game.energy;
  loseEnergy();
  if (had > 0 && game.energy === 0) cue('empty');
}

export function starsFor(m) {
  return m === 0 ? 3 : m <= 2 ? 2 : 1;
}

// For labs that judge their own challenge.
export function passChallenge() {
  if (!cur || cur.done) return;
  completeLevel(starsFor(cur.mistakes));
}

export function cancelResult() {
  clearTimeout(resultTimer);
  resultTimer = 0;
}

export function completeLevel(stars) {
  if (!cur || cur.done) return;
  const level = cur;
  level.done = true;
  const got = progress[level.t];
  const prev = got[level.lv.id] || 0;
  if (stars > prev) got[level.lv.id] = stars;
  const xp = prev ? 5 : (10 + 5 * stars) * (level.lv.kind === 'boss' ? 2 : 1);
  const r = batchChanges(() => rewardLevel(xp, !prev));
  setProg(1);
  coach('cheer', pick(LINES.pass));
  cancelResult();
  // Judged when it fires: a level left or replaced in the meantime gets no card.
  resultTimer = setTimeout(() => {
    resultTimer = 0;
    if (cur === level) resultListeners.emit(stars, xp, r);
  }, RESULT_DELAY);
}

// XP, the daily goal and a cell back, saved and shown once by the caller's batch.
function rewardLevel(xp, first) {
  const r = addXp(xp);
  r.goalReached = countGoalXp(xp);
  r.first = first;
  syncEnergy();
  const had = game.energy;
  gainEnergy();
  r.energy = game.energy > had;
  return r;
}

export function onResult(f) {
  resultListeners.add(f);
}

// The session opens and closes levels; the record itself lives here, where every lab reads it.
export function beginLevel(record) {
  cur = record;
}

export function endLevel() {
  cur = null;
}
