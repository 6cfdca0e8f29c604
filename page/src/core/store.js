// Local storage, reached only through here: every record read is checked by the rules
// of its key (a damaged one is kept aside under its own key and reported once), every
// write answers whether it was taken, and whether saving works is told to whoever shows it.

import { handOver } from './hand-over.js';
import { listenerList } from './listeners.js';
import { DRAFT_KEY, PROGRESS_TRACKS, checkDraft, readRecordText, readRecordValue } from './record-rules.js';

const ASIDE_KEY = 'quillora:aside:';

// The level ids of each track, told at boot: stars for any other id are dropped.
const levelIdsGiven = handOver('The level ids');
let knownLevels = null;

export function useLevelIds(byTrack) {
  levelIdsGiven.give(byTrack);
  knownLevels = {};
  for (const t of PROGRESS_TRACKS) knownLevels[t] = new Set(byTrack[t] || []);
}

// Damaged records: each is kept aside under its own key and reported once.
const damageListeners = listenerList('damaged records');
const damaged = new Set();

export function onDamage(f) {
  damageListeners.add(f);
}

function keepAside(key, text) {
  const aside = ASIDE_KEY + key;
  try {
    localStorage.setItem(aside, text);
  } catch (e) {
    // No room beside it: the damaged text itself makes room, and goes back if still refused.
    try {
      if (localStorage.getItem(key) === text) localStorage.removeItem(key);
      localStorage.setItem(aside, text);
    } catch (e2) {
      try { if (localStorage.getItem(key) === null) localStorage.setItem(key, text); } catch (e3) { /* nothing more to do */ }
    }
  }
}

// Called for a damaged record's raw text, from any source (storage, the launcher's copy).
export function setAside(key, text) {
  if (typeof text === 'string') keepAside(key, text);
  const first = damaged.size === 0;
  damaged.add(key);
  if (first) damageListeners.emit(key);
}

// A record from elsewhere (the launcher's copy) checked by the same rules; a damaged one
// is kept aside under the source's name.
export function checkRecord(key, value, source) {
  const read = readRecordValue(key, value, { known: knownLevels, now: Date.now() });
  if (read.bad) {
    let text = null;
    try { text = JSON.stringify(value); } catch (e) { /* too deep to keep */ }
    setAside(source + ':' + key, text);
  }
  return read.value;
}

// Every draft in local storage, checked: key -> text.
export function storedDrafts() {
  const out = {};
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (!key || !key.startsWith(DRAFT_KEY)) continue;
      const text = readChecked(key);
      if (text !== null) out[key] = text;
    }
  } catch (e) { /* storage out of reach: no drafts */ }
  return out;
}

// A record read from local storage, checked; null when absent or unusable. Throws when
// local storage itself cannot be reached.
export function readChecked(key) {
  const text = localStorage.getItem(key);
  const read = readRecordText(key, text, { known: knownLevels, now: Date.now() });
  if (read.bad) setAside(key, text);
  return read.value;
}

// Whether saving works: local storage (true or false) and the launcher's copy ('none'
// when there is no launcher, 'ok', 'failed'). Whoever tells the learner listens here.
const saveState = { local: true, disk: 'none' };
const stateListeners = listenerList('the save state');

export function onSaveState(f) {
  stateListeners.add(f);
}

export function setSaveState(part, value) {
  saveState[part] = value;
  stateListeners.emit(saveState, part);
}

// Draft and record writes that reach storage are mirrored by whoever listens (the
// launcher's copy).
const writeListeners = listenerList('saving');
const draftListeners = listenerList('draft writes');

export function onSaved(f) {
  writeListeners.add(f);
}

export function savedNow() {
  writeListeners.emit();
}

// Told of every draft written (or refused), with its text.
export function onDraftWrite(f) {
  draftListeners.add(f);
}

// The level ids told at boot (null before).
export function knownLevelIds() {
  return knownLevels;
}

// Local storage that never throws. get checks the stored text by the rules of its key;
// set answers whether the write was taken.
export const store = {
  get(key, def) {
    try {
      const value = readChecked(key);
      return value === null ? def : value;
    } catch (e) {
      return def;
    }
  },
  set(key, value) {
    let ok = false;
    const draft = key.startsWith(DRAFT_KEY);
    // A refusal is said through the save state.
    if (!draft || !checkDraft(value).dropped) ok = writeText(key, value);
    if (draft) {
      draftListeners.emit(key, value);
      savedNow();
    }
    setSaveState('local', ok);
    return ok;
  },
};

// Reads a record at load: a local storage that cannot be reached reads as empty.
export function readOrNull(key) {
  try {
    return readChecked(key);
  } catch (e) {
    return null;
  }
}

export function writeText(key, value) {
  try {
    localStorage.setItem(key, JSON.stringify(value));
    return true;
  } catch (e) {
    return false;
  }
}
