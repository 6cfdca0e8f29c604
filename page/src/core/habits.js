// Rules of the daily goal and the practice list: plain functions over the game record,
// so that Node tests can check them without a page.

export const GOALS = [10, 20, 50];
export const DEFAULT_GOAL = 20;
// Questions kept for practice; the oldest miss goes first when the list is full.
export const MISSED_CAP = 30;
// Right answers after the last miss that take a question off the list.
export const RIGHTS_TO_DROP = 2;

export function isGoal(v) {
  return GOALS.includes(v);
}

function isMissEntry(v) {
  return v !== null && typeof v === 'object' && typeof v.q === 'string'
    && Number.isInteger(v.right) && v.right >= 0 && v.right < RIGHTS_TO_DROP;
}

export function isMissedList(v) {
  return Array.isArray(v) && v.length <= MISSED_CAP && v.every(isMissEntry);
}

export function dailyGoal(rec) {
  return isGoal(rec.goal) ? rec.goal : DEFAULT_GOAL;
}

// XP earned on the given day: a count kept for another day reads as nothing.
export function todayXp(rec, today) {
  return rec.goalDay === today && Number.isInteger(rec.goalXp) ? rec.goalXp : 0;
}

// What the heads-up ring shows: today's XP, the goal and the filled share (0 to 1).
export function goalRing(rec, today) {
  const xp = todayXp(rec, today);
  const goal = dailyGoal(rec);
  return { xp, goal, frac: Math.min(1, xp / goal) };
}

// Counts XP towards today's goal; true when this gain is the one that reaches it.
export function addGoalXp(rec, n, today) {
  const before = todayXp(rec, today);
  rec.goalDay = today;
  rec.goalXp = before + n;
  const goal = dailyGoal(rec);
  return before < goal && rec.goalXp >= goal;
}

// Notes one judged quiz answer by its question key ("level id:index"): a miss goes to
// the end of the list with its right answers reset; right answers count towards dropping it.
export function noteAnswer(rec, key, right) {
  const list = isMissedList(rec.missed) ? rec.missed : [];
  const at = list.findIndex((m) => m.q === key);
  if (right) {
    if (at < 0) return;
    list[at].right += 1;
    if (list[at].right >= RIGHTS_TO_DROP) list.splice(at, 1);
  } else {
    if (at >= 0) list.splice(at, 1);
    list.push({ q: key, right: 0 });
    while (list.length > MISSED_CAP) list.shift();
  }
  rec.missed = list;
}

// The keys to ask in a practice round: the oldest misses first among those the filter keeps.
export function practiceKeys(rec, keep, size) {
  const list = isMissedList(rec.missed) ? rec.missed : [];
  return list.map((m) => m.q).filter(keep).slice(0, size);
}
