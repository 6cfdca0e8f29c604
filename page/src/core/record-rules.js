// What a saved record may hold, checked with bounds wherever one is read (local storage,
// the launcher's copy, a progress file). Nothing here recurses into a value without a
// depth bound: a stored value nested thousands deep parses, but recursing into it (or
// saving it back) would overflow the stack.

import { isGoal, isMissedList } from './habits.js';

export const MAXE = 5;
export const REFILL = 600000; // ms per energy cell
export const XP_MAX = 10000000;
const STREAK_MAX = 100000; // days: far beyond any real run
const RECORD_TEXT_MAX = 256 * 1024; // characters of one stored record
export const DRAFT_MAX = 20000; // characters of one draft
export const KEPT_DEPTH = 8; // unknown game fields ride along only this shallow
export const PROGRESS_TRACKS = ['coding', 'animation', 'robotics'];
export const DRAFT_KEY = 'quillora:draft:';

export function isStoredRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function wholeUpTo(max) {
  return (v) => Number.isInteger(v) && v >= 0 && v <= max;
}

// A date as year-month-day in local time, without leading zeros: 2024-3-7.
export function dayKey(date = new Date()) {
  return date.getFullYear() + '-' + (date.getMonth() + 1) + '-' + date.getDate();
}

// The day a day key names, as a local date; null for anything that is not one.
export function dayOf(v) {
  const m = typeof v === 'string' && /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(v);
  if (!m) return null;
  const d = new Date(+m[1], m[2] - 1, +m[3]);
  return dayKey(d) === v ? d : null;
}

function isDayKey(v) {
  return dayOf(v) !== null;
}

// What a stored game field must look like to be trusted; anything else reads as missing,
// so a damaged record cannot turn XP into text or stop the refill clock.
export const GAME_FIELDS = {
  xp: wholeUpTo(XP_MAX),
  streak: wholeUpTo(STREAK_MAX),
  last: (v) => v === null || isDayKey(v),
  energy: wholeUpTo(MAXE),
  eTs: (v) => Number.isFinite(v) && v >= 0,
  // Added later; records without them read as the defaults (sound on, the default goal, nothing missed).
  sound: (v) => typeof v === 'boolean',
  goal: isGoal,
  goalDay: isDayKey,
  goalXp: wholeUpTo(XP_MAX),
  missed: isMissedList,
};

// The deepest nesting of JSON text, read without parsing (brackets inside strings do not
// count); stops early once past max.
export function textDepth(text, max = Infinity) {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 92) i++; // backslash: skip the escaped character
      else if (c === 34) inString = false;
    } else if (c === 34) {
      inString = true;
    } else if (c === 91 || c === 123) {
      depth++;
      if (depth > deepest) deepest = depth;
      if (deepest > max) return deepest;
    } else if (c === 93 || c === 125) {
      depth--;
    }
  }
  return deepest;
}

// Whether a parsed value nests no deeper than max, walked with a list, not recursion.
export function depthWithin(value, max) {
  let level = [value];
  for (let d = 0; level.length; d++) {
    const next = [];
    for (const v of level) {
      if (v === null || typeof v !== 'object') continue;
      if (d >= max) return false;
      for (const k of Object.keys(v)) next.push(v[k]);
    }
    level = next;
  }
  return true;
}

function own(obj, k, value) {
  // Defined, not assigned, so that a stored "__proto__" stays a plain field.
  Object.defineProperty(obj, k, { value, writable: true, enumerable: true, configurable: true });
}

// A stars record: per track, level id -> best stars 1 to 3, only for the levels known
// (all ids when known is null). Returns the clean record and whether anything was dropped.
export function checkStars(value, known = null) {
  const out = {};
  let dropped = !isStoredRecord(value);
  for (const t of PROGRESS_TRACKS) {
    out[t] = {};
    const got = isStoredRecord(value) ? value[t] : undefined;
    if (got === undefined) continue;
    if (!isStoredRecord(got)) { dropped = true; continue; }
    for (const id of Object.keys(got)) {
      const ok = Number.isInteger(got[id]) && got[id] >= 1 && got[id] <= 3
        && (known === null || (known[t] !== undefined && known[t].has(id)));
      if (ok) own(out[t], id, got[id]);
      else dropped = true;
    }
  }
  if (isStoredRecord(value)) {
    for (const k of Object.keys(value)) if (!PROGRESS_TRACKS.includes(k)) dropped = true;
  }
  return { value: out, dropped };
}

// A game record: known fields that fail their check read as missing, an energy time
// stamp after now is held at now (the clock moved back), unknown fields ride along when
// shallow. Returns the record with its defaults filled in and whether anything was dropped.
export function checkGame(value, now) {
  const out = { xp: 0, streak: 0, last: null };
  let dropped = !isStoredRecord(value);
  if (isStoredRecord(value)) {
    for (const k of Object.keys(value)) {
      const known = Object.hasOwn(GAME_FIELDS, k);
      const ok = known ? GAME_FIELDS[k](value[k]) : depthWithin(value[k], KEPT_DEPTH);
      if (ok) own(out, k, value[k]);
      else dropped = true;
    }
  }
  if (typeof out.energy !== 'number') {
    out.energy = MAXE;
    out.eTs = now;
  } else if (!Number.isFinite(out.eTs) || out.eTs > now) {
    out.eTs = now;
  }
  return { value: out, dropped };
}

// The legacy record: per track a list of finished level ids.
function checkLegacy(value) {
  const out = {};
  if (!isStoredRecord(value)) return { value: null, dropped: true };
  for (const t of PROGRESS_TRACKS) {
    const ids = Array.isArray(value[t]) ? value[t] : [];
    out[t] = ids.filter((id) => typeof id === 'string' && id.length <= 32);
  }
  return { value: out, dropped: false };
}

export function checkDraft(value) {
  const ok = typeof value === 'string' && value.length <= DRAFT_MAX;
  return { value: ok ? value : null, dropped: !ok };
}

// The check for a saved key, or null for a key that is not one of the saved records.
function ruleFor(key) {
  if (key === 'quillora:stars') return checkStars;
  if (key === 'quillora:game') return checkGame;
  if (key === 'quillora:progress') return checkLegacy;
  if (key.startsWith(DRAFT_KEY)) return checkDraft;
  return null;
}

// Reads a saved record's text: { value, bad } where value is null when nothing usable is
// there (absent, not JSON, too big) and bad says the text should be kept aside. A record
// with some damaged parts keeps the rest.
export function readRecordText(key, text, { known = null, now = Date.now() } = {}) {
  if (text === null || text === undefined) return { value: null, bad: false };
  if (typeof text !== 'string' || text.length > RECORD_TEXT_MAX) return { value: null, bad: true };
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (e) {
    return { value: null, bad: true };
  }
  return readRecordValue(key, parsed, { known, now });
}

export function readRecordValue(key, parsed, { known = null, now = Date.now() } = {}) {
  const rule = ruleFor(key);
  if (parsed === null) return { value: null, bad: false };
  if (!rule) return { value: depthWithin(parsed, KEPT_DEPTH) ? parsed : null, bad: false };
  const checked = key === 'quillora:game' ? rule(parsed, now) : rule(parsed, known);
  return { value: checked.value, bad: checked.dropped };
}
