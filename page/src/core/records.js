// Saved state and the game economy: the stored records, XP with the player level,
// the day streak and the energy meter with its refill clock.

import { isGoal, isMissedList } from './habits.js';

const REFILL = 600000; // ms per energy cell
export const MAXE = 5;
export const STORE_KEYS = { stars: 'quillora:stars', game: 'quillora:game', legacy: 'quillora:progress' };
export const PROGRESS_TRACKS = ['coding', 'animation', 'robotics'];

// Local storage that never throws: full, disabled or corrupt storage leaves the
// in-memory records running unsaved.
export const store = {
  get(key, def) {
    try {
      const text = localStorage.getItem(key);
      return text === null ? def : JSON.parse(text);
    } catch (e) {
      return def;
    }
  },
  set(key, value) {
    try {
      localStorage.setItem(key, JSON.stringify(value));
    } catch (e) { /* storage refused: carry on in memory */ }
  },
};

export function isStoredRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function isStoredCount(v) {
  return Number.isInteger(v) && v >= 0;
}

// A date as year-month-day in local time, without leading zeros: 2024-3-7.
export function dayKey(date = new Date()) {
  return date.getFullYear() + '-' + (date.getMonth() + 1) + '-' + date.getDate();
}

function isDayKey(v) {
  const m = typeof v === 'string' && /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(v);
  return !!m && dayKey(new Date(+m[1], m[2] - 1, +m[3])) === v;
}

// What a stored game field must look like to be trusted; anything else reads as missing,
// so a damaged record cannot turn XP into text or stop the refill clock.
export const GAME_FIELDS = {
  xp: isStoredCount,
  streak: isStoredCount,
  last: (v) => v === null || isDayKey(v),
  energy: (v) => Number.isInteger(v) && v >= 0 && v <= MAXE,
  eTs: Number.isFinite,
  // Added later; records without them read as the defaults (sound on, goal 20, nothing missed).
  sound: (v) => typeof v === 'boolean',
  goal: isGoal,
  goalDay: isDayKey,
  goalXp: isStoredCount,
  missed: isMissedList,
};

// A progress record from a stored stars record: a track entry that is not a record
// starts that track empty.
export function progressFrom(stars) {
  const loaded = {};
  for (const t of PROGRESS_TRACKS) {
    loaded[t] = isStoredRecord(stars) && isStoredRecord(stars[t]) ? stars[t] : {};
  }
  return loaded;
}

export function loadProgress() {
  const stars = store.get(STORE_KEYS.stars, null);
  if (stars !== null) return progressFrom(stars);
  const loaded = progressFrom(null);
  // Older versions kept only the finished level ids; each counts as three stars.
  const legacy = store.get(STORE_KEYS.legacy, null);
  if (isStoredRecord(legacy)) {
    for (const t of PROGRESS_TRACKS) {
      const ids = Array.isArray(legacy[t]) ? legacy[t] : [];
      for (const id of ids) if (typeof id === 'string') loaded[t][id] = 3;
    }
  }
  return loaded;
}

// A game record from a stored one: fields that fail their check read as missing.
export function gameFrom(saved) {
  const loaded = { xp: 0, streak: 0, last: null };
  if (isStoredRecord(saved)) {
    for (const k of Object.keys(saved)) {
      const known = Object.prototype.hasOwnProperty.call(GAME_FIELDS, k);
      if (known && !GAME_FIELDS[k](saved[k])) continue;
      // Unknown fields ride along and are saved back; defined, not assigned, so that
      // a stored "__proto__" stays a plain field.
      Object.defineProperty(loaded, k,
        { value: saved[k], writable: true, enumerable: true, configurable: true });
    }
  }
  const now = Date.now();
  if (typeof loaded.energy !== 'number') {
    loaded.energy = MAXE;
    loaded.eTs = now;
  } else if (!Number.isFinite(loaded.eTs)) {
    loaded.eTs = now;
  }
  return loaded;
}

export function loadGame() {
  return gameFrom(store.get(STORE_KEYS.game, {}));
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
const gameListeners = [];

export function onGameChange(f) {
  gameListeners.push(f);
}

export function gameChanged() {
  for (const f of gameListeners) f();
}

export function saveAll() {
  store.set(STORE_KEYS.stars, progress);
  store.set(STORE_KEYS.game, game);
}

// The streak as it counts today: a run last fed yesterday still stands.
export function liveStreak() {
  const yesterday = new Date();
  yesterday.setDate(yesterday.getDate() - 1);
  return game.last === dayKey() || game.last === dayKey(yesterday) ? game.streak : 0;
}

export function playerLevel() {
  return Math.floor(game.xp / 100) + 1;
}

export function addXp(n) {
  const before = Math.floor(game.xp / 100);
  game.xp += n;
  const today = dayKey();
  const streakUp = game.last !== today;
  if (streakUp) {
    game.streak = liveStreak() + 1;
    game.last = today;
  }
  saveAll();
  gameChanged();
  return { streakUp, levelUp: Math.floor(game.xp / 100) > before };
}

// Brings the meter up to date: one cell per whole refill period since eTs, keeping
// the time already spent towards the next cell.
export function syncEnergy() {
  const now = Date.now();
  if (game.energy >= MAXE) {
    game.energy = MAXE;
    game.eTs = now;
    return;
  }
  const gained = Math.floor((now - game.eTs) / REFILL);
  if (gained > 0) {
    game.energy = Math.min(MAXE, game.energy + gained);
    game.eTs += gained * REFILL;
    if (game.energy === MAXE) game.eTs = now;
  }
}

export function hasEnergy() {
  syncEnergy();
  return game.energy > 0;
}

export function loseEnergy() {
  syncEnergy();
  if (game.energy >= MAXE) game.eTs = Date.now();
  game.energy = Math.max(0, game.energy - 1);
  saveAll();
  gameChanged();
}

export function gainEnergy() {
  syncEnergy();
  game.energy = Math.min(MAXE, game.energy + 1);
  if (game.energy === MAXE) game.eTs = Date.now();
  saveAll();
  gameChanged();
}

// Time to the next cell as m:ss; empty while the meter is full. Callers sync first.
export function refillText() {
  if (game.energy >= MAXE) return '';
  const secs = Math.floor(Math.max(0, REFILL - (Date.now() - game.eTs)) / 1000);
  return Math.floor(secs / 60) + ':' + String(secs % 60).padStart(2, '0');
}

// Loaded once, before anything is drawn; nothing is written until the first change.
export const progress = loadProgress();
export const game = loadGame();
export const state = { track: 'coding' };
