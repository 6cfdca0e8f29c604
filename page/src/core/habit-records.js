// The habit fields of the live game record (sound, daily goal, missed questions),
// changed and saved in one place.

import { GOALS, addGoalXp, noteAnswer } from './habits.js';
import { dayKey, game, saveChange } from './records.js';

export function isSoundOn() {
  return game.sound !== false;
}

export function setSound(on) {
  game.sound = on;
  saveChange();
}

export function setDailyGoal(goal) {
  if (!GOALS.includes(goal)) return;
  game.goal = goal;
  saveChange();
}

// XP towards today's goal; true when this gain reaches it.
export function countGoalXp(n) {
  const reached = addGoalXp(game, n, dayKey());
  saveChange();
  return reached;
}

export function noteQuizAnswer(key, right) {
  noteAnswer(game, key, right);
  saveChange(false);
}
