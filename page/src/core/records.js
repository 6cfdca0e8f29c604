// Saved state and the game economy: the live records, XP with the player level, the
// day streak and the energy meter with its refill clock. Every save re-reads local
// storage and puts this window's own changes onto what is there (merge.js), so a second
// window's progress stands; the changes each other store (the launcher's copy) has not
// taken yet are kept apart for it.

import { MAXE, PROGRESS_TRACKS, REFILL, XP_MAX, checkGame, checkStars, dayKey } from './record-rules.js';
import {
  applyPending, emptyPending, hasGrowth, isPendingEmpty, joinPending, meterAt, notePending, snapshot, viewFrom,
} from './merge.js';
import { listenerList } from './listeners.js';
import {
  knownLevelIds, onDraftWrite, readChecked, readOrNull, savedNow, setSaveState, store, writeText,
} from './store.js';

export { MAXE, dayKey, store };
export const STORE_KEYS = { stars: 'quillora:stars', game: 'quillora:game', legacy: 'quillora:progress' };

export function loadProgress() {
  const stars = readOrNull(STORE_KEYS.stars);
  if (stars !== null) return stars;
  // Older versions kept only the finished level ids; each counts as three stars.
  const legacy = readOrNull(STORE_KEYS.legacy) || {};
  const loaded = {};
  for (const t of PROGRESS_TRACKS) {
    loaded[t] = {};
    for (const id of legacy[t] || []) loaded[t][id] = 3;
  }
  return checkStars(loaded, knownLevelIds()).value;
}

// A game record from a stored one, checked: fields that fail their check read as missing.
export function gameFrom(saved) {
  return checkGame(saved, Date.now()).value;
}

export function loadGame() {
  return readOrNull(STORE_KEYS.game) ?? gameFrom({});
}

// Puts fresh values into a live record in place, since every file holds the same object.
export function adoptRecord(target, fresh) {
  for (const k of Object.keys(target)) delete target[k];
  for (const k of Object.keys(fresh)) {
    Object.defineProperty(target, k,
      { value: fresh[k], writable: true, enumerable: true, configurable: true });
  }
}

// Whoever shows the game record (the heads-up bar) listens here, so the economy
// never reaches up into the views that draw it.
const gameListeners = listenerList('the game record');

export function onGameChange(f) {
  gameListeners.add(f);
}

export function gameChanged() {
  gameListeners.emit();
}

// Changes made inside batchChanges are saved and shown once, at its end: a passed
// level's XP, goal and energy are one write and one redraw, not one each.
const held = { depth: 0, save: false, show: false };

// Saves the records and, unless show is false, tells the game's listeners.
export function saveChange(show = true) {
  if (held.depth > 0) {
    held.save = true;
    held.show ||= show;
    return;
  }
  saveAll();
  if (show) gameChanged();
}

export function batchChanges(f) {
  held.depth++;
  try {
    return f();
  } finally {
    held.depth--;
    if (held.depth === 0 && held.save) {
      const { show } = held;
      held.save = false;
      held.show = false;
      saveChange(show);
    }
  }
}

// This window's own changes not yet in each store, kept apart per store: a store that
// refused a write gets them at its next one, added once.
const pendings = { local: emptyPending() };
onDraftWrite((key, value) => {
  for (const p of Object.values(pendings)) p.drafts[key] = value;
});
let lastSeen = null; // the records as of the last save or adoption

export function trackPending(name) {
  pendings[name] = emptyPending();
}

// Hands over a store's pending changes for a write; giveBack returns them when it failed.
export function takePending(name) {
  notePendingChanges();
  const p = pendings[name];
  pendings[name] = emptyPending();
  return p;
}

export function givePendingBack(name, p) {
  pendings[name] = joinPending(p, pendings[name]);
}

function notePendingChanges() {
  const now = Date.now();
  const seen = snapshot(progress, game);
  if (lastSeen) for (const p of Object.values(pendings)) notePending(p, lastSeen, seen, now);
  lastSeen = seen;
}

export function currentRecords() {
  return snapshot(progress, game);
}

// The live records become these (in place, since every file holds the same objects).
function adoptRecords(recs) {
  adoptRecord(progress, recs.stars);
  adoptRecord(game, recs.game);
  lastSeen = snapshot(progress, game);
}

// What local storage holds now, checked; null for a record it does not hold.
function storedNow() {
  return { stars: readChecked(STORE_KEYS.stars), game: readChecked(STORE_KEYS.game) };
}


// Re-reads local storage and writes this window's changes onto it, with the growth this
// window has seen elsewhere (the launcher's copy) carried in. Answers whether both
// records were written.
function writeLocal() {
  notePendingChanges();
  const p = pendings.local;
  let theirs;
  try {
    theirs = storedNow();
  } catch (e) {
    setSaveState('local', false);
    return false;
  }
  const out = applyPending(theirs, p, currentRecords(), Date.now(), { growth: true });
  const gameOk = writeText(STORE_KEYS.game, out.game);
  const starsOk = writeText(STORE_KEYS.stars, out.stars);
  // What was written is done with; what was refused stays for the next save.
  const rest = emptyPending();
  if (!gameOk) Object.assign(rest, { xp: p.xp, energy: p.energy, clock: p.clock, goal: p.goal, fields: p.fields });
  if (!starsOk) rest.stars = p.stars;
  rest.drafts = {};
  pendings.local = rest;
  if (gameOk && starsOk) adoptRecords(out);
  setSaveState('local', gameOk && starsOk);
  return gameOk && starsOk;
}

export function saveAll() {
  const ok = writeLocal();
  savedNow();
  return ok;
}

// Another window wrote local storage: take in what it saved (with this window's own
// changes kept), and write back when this window holds more than it (its copy was stale).
export function adoptStored() {
  notePendingChanges();
  let theirs;
  try {
    theirs = storedNow();
  } catch (e) {
    return false;
  }
  const out = applyPending(theirs, pendings.local, currentRecords(), Date.now(), { growth: true });
  const changed = JSON.stringify(out) !== JSON.stringify(currentRecords());
  adoptRecords(out);
  if (!isPendingEmpty(pendings.local) || hasGrowth(theirs, out)) writeLocal();
  return changed;
}

// Records from elsewhere (the launcher's copy): whole when this browser has none,
// otherwise only their growth is taken in. Then local storage gets it too.
export function adoptFromElsewhere(recs, whole) {
  notePendingChanges();
  const before = JSON.stringify(currentRecords());
  const mine = currentRecords();
  adoptRecords(whole ? { stars: recs.stars || mine.stars, game: recs.game || mine.game } : viewFrom(mine, recs));
  const changed = JSON.stringify(currentRecords()) !== before;
  if (changed) writeLocal();
  return changed;
}

// Replaces the records outright (a loaded progress file): local storage is written as
// is, and every other store is told to replace its copy too. Answers whether local
// storage took both records.
export function replaceRecords(recs) {
  adoptRecords(recs);
  const ok = writeText(STORE_KEYS.game, recs.game) && writeText(STORE_KEYS.stars, recs.stars);
  for (const name of Object.keys(pendings)) {
    pendings[name] = emptyPending();
    if (name !== 'local') pendings[name].replace = true;
  }
  setSaveState('local', ok);
  savedNow();
  return ok;
}

// The streak as it counts today: a run last fed yesterday still stands.
export function liveStreak() {
  const yesterday = new Date();
  yesterday.setDate(yesterday.getDate() - 1);
  return game.last === dayKey() || game.last === dayKey(yesterday) ? game.streak : 0;
}

// One level a hundred XP, from level 1.
export function playerLevel() {
  return Math.floor(game.xp / 100) + 1;
}

export function addXp(n) {
  const before = playerLevel();
  game.xp = Math.min(XP_MAX, game.xp + n);
  const today = dayKey();
  const streakUp = game.last !== today;
  if (streakUp) {
    game.streak = liveStreak() + 1;
    game.last = today;
  }
  saveChange();
  return { streakUp, levelUp: playerLevel() > before };
}

// Brings the meter up to date: one cell per whole refill period since eTs, keeping
// the time already spent towards the next cell.
export function syncEnergy() {
  Object.assign(game, meterAt(game, Date.now()));
}

export function hasEnergy() {
  syncEnergy();
  return game.energy > 0;
}

export function loseEnergy() {
  syncEnergy();
  if (game.energy >= MAXE) game.eTs = Date.now();
  game.energy = Math.max(0, game.energy - 1);
  saveChange();
}

export function gainEnergy() {
  syncEnergy();
  game.energy = Math.min(MAXE, game.energy + 1);
  if (game.energy === MAXE) game.eTs = Date.now();
  saveChange();
}

// Time to the next cell as m:ss; empty while the meter is full. Callers sync first.
export function refillText() {
  if (game.energy >= MAXE) return '';
  const secs = Math.floor(Math.max(0, REFILL - (Date.now() - game.eTs)) / 1000);
  return Math.floor(secs / 60) + ':' + String(secs % 60).padStart(2, '0');
}

// Filled by loadSavedRecords at boot, before anything is drawn; nothing is written until
// the first change.
export const progress = { coding: {}, animation: {}, robotics: {} };
export const game = { xp: 0, streak: 0, last: null, energy: MAXE, eTs: Date.now() };
export const state = { track: 'coding' };

// Loads the records from local storage; answers whether it held any (stars, game or
// the legacy record), so that an empty one can be restored from elsewhere.
export function loadSavedRecords() {
  const found = Object.values(STORE_KEYS).some((key) => readOrNull(key) !== null);
  adoptRecords({ stars: loadProgress(), game: loadGame() });
  return found;
}
