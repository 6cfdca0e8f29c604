// Wires the game's moments to their sounds and celebrations: quiz answers, the result
// card (stars, level up, a finished world, the daily goal), an empty meter, practice.

import { celebrate } from './celebrate.js';
import { attachSoundSwitch } from './habit-hud.js';
import { listenForFirstGesture, playSound } from './sound.js';
import { flyStars } from './star-flight.js';
import { isFirstVisit, showWelcome } from './welcome.js';
import { HABIT_LINES } from '../coach/habit-lines.js';
import { coach, pick } from '../coach/coach.js';
import { LEVELS, TRACKS } from '../content/catalogue.js';
import { dailyGoal } from '../core/habits.js';
import { game, playerLevel, progress } from '../core/records.js';
import { onCue } from '../play/cues.js';

// Cues that only sound.
const CUE_SOUNDS = { right: 'right', wrong: 'wrong', empty: 'empty', practice: 'pass' };

function isWorldDone(t) {
  return LEVELS[t].every((lv) => Object.hasOwn(progress[t], lv.id));
}

// What a passed level earns beyond its card, biggest first; empty when nothing more.
function partyFor({ r, t }) {
  const parts = [];
  if (r.first && isWorldDone(t)) parts.push({ sound: 'world', title: TRACKS[t].world + ' complete!', line: pick(HABIT_LINES.world) });
  if (r.levelUp) parts.push({ sound: 'levelUp', title: 'Level ' + playerLevel() + '!', line: pick(HABIT_LINES.levelUp) });
  if (r.goalReached) {
    parts.push({ sound: 'goal', title: 'Daily goal reached!', line: dailyGoal(game) + ' XP today. ' + pick(HABIT_LINES.goal) });
  }
  return parts;
}

function onLevelResult(detail) {
  flyStars(() => playSound('star'));
  const parts = partyFor(detail);
  if (!parts.length) {
    playSound('pass');
    return;
  }
  playSound(parts[0].sound);
  if (detail.r.goalReached) coach('cheer', pick(HABIT_LINES.goal));
  celebrate(parts[0].title, parts.map((p) => p.line));
}

export function attachDelight() {
  listenForFirstGesture();
  attachSoundSwitch();
  onCue((name, detail) => {
    if (name === 'result') onLevelResult(detail);
    else if (Object.hasOwn(CUE_SOUNDS, name)) playSound(CUE_SOUNDS[name]);
  });
}

export function welcomeIfNew() {
  if (isFirstVisit()) showWelcome();
}
