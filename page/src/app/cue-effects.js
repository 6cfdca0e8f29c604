// Wires the game's moments to their sounds and celebrations: quiz answers, the result
// card (stars, level up, a finished world, the daily goal), an empty meter, practice.
// A celebration waits until the learner leaves the result card, so it never hides it.

import { celebrate } from './celebrate.js';
import { listenForFirstGesture, playSound } from './sound.js';
import { flyStars } from './star-flight.js';
import { isFirstSession } from './welcome.js';
import { HABIT_LINES } from '../coach/habit-lines.js';
import { coach, pick } from '../coach/coach.js';
import { LEVELS, TRACKS } from '../content/catalogue.js';
import { goalRing } from '../core/habits.js';
import { dayKey, game, playerLevel, progress } from '../core/records.js';
import { onCue } from '../play/cues.js';

// Cues that only sound.
const CUE_SOUNDS = { right: 'right', wrong: 'wrong', empty: 'empty', practice: 'pass' };

function goalLines() {
  return isFirstSession() ? HABIT_LINES.goal : [...HABIT_LINES.goal, ...HABIT_LINES.goalLater];
}

// What today's XP is against the goal, in the learner's numbers.
function goalReachedLine() {
  const { xp, goal } = goalRing(game, dayKey());
  return '🎯 You earned ' + xp + ' XP today: your goal of ' + goal + ' XP is reached.';
}

function isWorldDone(t) {
  return LEVELS[t].every((lv) => Object.hasOwn(progress[t], lv.id));
}

// What a passed level earns beyond its card, biggest first; empty when nothing more.
function partyFor({ r, t }) {
  const parts = [];
  if (r.first && isWorldDone(t)) parts.push({ sound: 'world', title: TRACKS[t].world + ' complete!', line: pick(HABIT_LINES.world) });
  if (r.levelUp) parts.push({ sound: 'levelUp', title: 'Level ' + playerLevel() + '!', line: pick(HABIT_LINES.levelUp) });
  if (r.goalReached) {
    parts.push({ sound: 'goal', title: 'Daily goal reached!', line: goalReachedLine() });
  }
  return parts;
}

function onLevelResult(detail) {
  flyStars(() => playSound('star'));
  const parts = partyFor(detail);
  playSound('pass');
  if (!parts.length) return;
  if (detail.r.goalReached) coach('cheer', pick(goalLines()));
  afterResultCard(() => {
    playSound(parts[0].sound);
    celebrate(parts[0].title, parts.map((p) => p.line));
  });
}

// Runs show() once the result card is hidden (next level, map, close or Escape).
function afterResultCard(show) {
  const card = document.getElementById('resultModal');
  if (!card || card.hidden) {
    show();
    return;
  }
  const watch = new MutationObserver(() => {
    if (!card.hidden) return;
    watch.disconnect();
    show();
  });
  watch.observe(card, { attributes: true, attributeFilter: ['hidden'] });
}

export function attachCueEffects() {
  listenForFirstGesture();
  onCue((name, detail) => {
    if (name === 'result') onLevelResult(detail);
    else if (Object.hasOwn(CUE_SOUNDS, name)) playSound(CUE_SOUNDS[name]);
  });
}
