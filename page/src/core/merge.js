// How one window's changes meet the records another window (or another browser) saved in
// the meantime. Each store (local storage, the launcher's copy) gets this window's own
// changes since its last successful write to that store, re-applied onto what the store
// holds now, so whichever window saves last, nothing either earned is lost:
//
//   stars        never go down: the best of both per level (only a deliberate lowering in
//                this window, a reset or a loaded file, lowers one)
//   xp           what the store holds plus what this window earned since (added once)
//   energy       what the store holds, refilled to now, plus the cells this window spent
//                or got back since; the refill clock this window started wins, otherwise
//                the store's running clock runs on; a full meter holds it at now
//   goalXp       as xp, for the same day; a later day starts over
//   streak, last, sound, goal, missed and any other field: this window's change wins,
//                otherwise the store's value stands
//
// Growth seen in another store (stars, xp, today's goal XP, a later streak day) is taken
// in by viewFrom, which never adds, so it cannot count anything twice.

import { MAXE, PROGRESS_TRACKS, REFILL, XP_MAX, dayOf } from './record-rules.js';

// Game fields merged by their own rules; every other field goes by "this window's change wins".
const COUNTED = new Set(['xp', 'energy', 'eTs', 'goalDay', 'goalXp']);

function copy(v) {
  // Records are checked shallow before they get here, so this cannot recurse deep.
  return v === undefined ? undefined : JSON.parse(JSON.stringify(v));
}

function define(obj, k, value) {
  Object.defineProperty(obj, k, { value, writable: true, enumerable: true, configurable: true });
}

export function snapshot(stars, game) {
  return { stars: copy(stars), game: copy(game) };
}

// The energy meter brought up to now by its refill clock (what syncEnergy does).
export function meterAt(g, now) {
  if (!(g.energy < MAXE)) return { energy: MAXE, eTs: now };
  const eTs = Math.min(g.eTs, now);
  const gained = Math.floor((now - eTs) / REFILL);
  if (gained <= 0) return { energy: g.energy, eTs };
  const energy = Math.min(MAXE, g.energy + gained);
  return { energy, eTs: energy === MAXE ? now : eTs + gained * REFILL };
}

export function emptyPending() {
  return { xp: 0, energy: 0, clock: undefined, goal: null, fields: {}, stars: {}, drafts: {}, replace: false };
}

export function isPendingEmpty(p) {
  return !p.replace && p.xp === 0 && p.energy === 0 && p.clock === undefined && p.goal === null
    && !Object.keys(p.fields).length && !Object.keys(p.stars).length && !Object.keys(p.drafts).length;
}

function sameJson(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// Adds what changed between two snapshots of this window's records to a pending record.
export function notePending(p, before, after, now) {
  for (const t of PROGRESS_TRACKS) {
    const was = before.stars[t] || {};
    const is = after.stars[t] || {};
    for (const id of new Set([...Object.keys(was), ...Object.keys(is)])) {
      const a = was[id] || 0;
      const b = is[id] || 0;
      if (a !== b) p.stars[t + '/' + id] = { t, id, stars: b, lowered: b < a };
    }
  }
  const g0 = before.game;
  const g1 = after.game;
  p.xp += g1.xp - g0.xp;
  const m0 = meterAt(g0, now);
  const m1 = meterAt(g1, now);
  p.energy += m1.energy - m0.energy;
  if (m1.energy < MAXE && m1.eTs !== m0.eTs) p.clock = m1.eTs;
  if (g1.goalDay !== undefined && (g1.goalDay !== g0.goalDay || g1.goalXp !== g0.goalXp)) {
    const gained = g1.goalDay === g0.goalDay ? (g1.goalXp || 0) - (g0.goalXp || 0) : g1.goalXp || 0;
    if (p.goal && p.goal.day === g1.goalDay) p.goal.xp += gained;
    else p.goal = { day: g1.goalDay, xp: gained };
  }
  for (const k of new Set([...Object.keys(g0), ...Object.keys(g1)])) {
    if (COUNTED.has(k) || sameJson(g0[k], g1[k])) continue;
    p.fields[k] = Object.hasOwn(g1, k) ? { value: copy(g1[k]) } : { gone: true };
  }
}

// Two pending records as one: what was taken for a write that failed goes back.
export function joinPending(older, newer) {
  const out = emptyPending();
  out.replace = older.replace || newer.replace;
  out.xp = older.xp + newer.xp;
  out.energy = older.energy + newer.energy;
  out.clock = newer.clock ?? older.clock;
  out.goal = older.goal;
  if (newer.goal) {
    out.goal = older.goal && older.goal.day === newer.goal.day
      ? { day: newer.goal.day, xp: older.goal.xp + newer.goal.xp } : { ...newer.goal };
  }
  Object.assign(out.fields, older.fields, newer.fields);
  Object.assign(out.stars, older.stars, newer.stars);
  Object.assign(out.drafts, older.drafts, newer.drafts);
  return out;
}

function isLater(dayA, dayB) {
  const a = dayOf(dayA);
  const b = dayOf(dayB);
  return a !== null && (b === null || a > b);
}

function clampXp(n) {
  return Math.max(0, Math.min(XP_MAX, n));
}

function starsMax(a, b) {
  const out = {};
  for (const t of PROGRESS_TRACKS) {
    out[t] = {};
    for (const src of [a[t] || {}, b[t] || {}]) {
      for (const id of Object.keys(src)) {
        if (!(out[t][id] >= src[id])) define(out[t], id, src[id]);
      }
    }
  }
  return out;
}

// The records to write over a store's current ones (theirs) so that this window's
// pending changes land once. With mine, growth this window has seen elsewhere is
// carried in too (stars, and for local storage XP and today's goal XP).
// A store that holds no record yet (null) gets this window's as it is.
export function applyPending(theirs, p, mine, now, { growth = false } = {}) {
  if (p.replace) return snapshot(mine.stars, mine.game);
  const out = {
    stars: theirs.stars ? starsOver(theirs.stars, p, mine) : copy(mine.stars),
    game: theirs.game ? gameOver(theirs.game, p, now) : copy(mine.game),
  };
  return growth ? viewFrom(out, mine) : out;
}

function starsOver(theirs, p, mine) {
  const stars = starsMax(theirs, mine.stars);
  for (const s of Object.values(p.stars)) {
    if (!s.lowered) continue;
    if (s.stars > 0) define(stars[s.t], s.id, s.stars);
    else delete stars[s.t][s.id];
  }
  return stars;
}

function gameOver(theirs, p, now) {
  const game = copy(theirs);
  game.xp = clampXp(theirs.xp + p.xp);
  const meter = meterAt(theirs, now);
  const energy = Math.max(0, Math.min(MAXE, meter.energy + p.energy));
  let eTs = now;
  if (energy < MAXE) {
    if (p.clock !== undefined) eTs = Math.min(p.clock, now);
    else if (meter.energy < MAXE) eTs = meter.eTs;
  }
  Object.assign(game, { energy, eTs });
  if (p.goal) {
    if (theirs.goalDay === p.goal.day) {
      game.goalXp = clampXp((theirs.goalXp || 0) + p.goal.xp);
    } else if (theirs.goalDay === undefined || isLater(p.goal.day, theirs.goalDay)) {
      game.goalDay = p.goal.day;
      game.goalXp = clampXp(p.goal.xp);
    }
  }
  for (const [k, f] of Object.entries(p.fields)) {
    if (f.gone) delete game[k];
    else define(game, k, copy(f.value));
  }
  return game;
}

// These records with the growth seen in other ones taken in: the best stars per level,
// the larger XP, today's larger goal XP and the streak of the later day. Energy and the
// other fields stay as they are here. It never adds, so nothing is counted twice.
export function viewFrom(here, other) {
  const game = copy(here.game);
  const o = other.game || game;
  game.xp = Math.max(game.xp, o.xp);
  if (o.goalDay !== undefined) {
    if (game.goalDay === o.goalDay) game.goalXp = Math.max(game.goalXp || 0, o.goalXp || 0);
    else if (game.goalDay === undefined || isLater(o.goalDay, game.goalDay)) {
      game.goalDay = o.goalDay;
      game.goalXp = o.goalXp;
    }
  }
  if (isLater(o.last, game.last) || (o.last === game.last && o.streak > game.streak)) {
    game.last = o.last;
    game.streak = o.streak;
  }
  return { stars: starsMax(here.stars, other.stars || {}), game };
}

// Whether other holds anything these records lack (so taking it in changes them).
export function hasGrowth(here, other) {
  if (!here.stars || !here.game) return Boolean(other.stars || other.game);
  return !sameJson(viewFrom(here, other), { stars: starsMax(here.stars, {}), game: here.game });
}
