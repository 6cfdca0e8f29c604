// Rules of the daily goal and the practice list: plain functions over the game record,
// so that Node tests can check them without a page.

// The goals a learner picks from, by name. A first level gives up to 25 XP, so the
// default asks for more than one level a day.
export const GOAL_CHOICES = [
  { xp: 20, name: 'Casual' },
  { xp: 50, name: 'Regular' },
  { xp: 100, name: 'Serious' },
];
export const DEFAULT_GOAL = 50;
// Goals saved by earlier versions (10 was a choice; 20 was everyone's default) still read.
const EARLIER_GOAL = 20;
export const GOALS = [10, ...GOAL_CHOICES.map((c) => c.xp)];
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

// A record that counted goal XP before it held a goal of its own has lived with the
// earlier default: it keeps that one.
export function dailyGoal(rec) {
  if (isGoal(rec.goal)) return rec.goal;
  return rec.goalDay !== undefined ? EARLIER_GOAL : DEFAULT_GOAL;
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
  // Pinned before the day is written, so the goal in force does not change under it.
  rec.goal = dailyGoal(rec);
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
