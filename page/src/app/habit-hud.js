// The heads-up bar's habit controls: the daily goal ring and the sound switch, and the
// goal choice in the banner's menu.

import { h } from '../core/dom.js';
import { GOALS, dailyGoal, goalRing } from '../core/habits.js';
import { isSoundOn, setDailyGoal, setSound } from '../core/habit-records.js';
import { dayKey, game } from '../core/records.js';
import { toast } from '../core/toast.js';

export function renderHabits() {
  const ring = goalRing(game, dayKey());
  const pill = document.getElementById('gGoalPill');
  if (pill) {
    document.getElementById('gGoalArc').style.strokeDasharray = Math.round(ring.frac * 100) + ' 100';
    document.getElementById('gGoal').textContent = ring.xp + '/' + ring.goal;
    pill.setAttribute('aria-label', 'Daily goal: ' + ring.xp + ' of ' + ring.goal + ' XP today');
    pill.classList.toggle('met', ring.frac >= 1);
  }
  const on = isSoundOn();
  const button = document.getElementById('gSound');
  if (button && button.getAttribute('aria-pressed') !== String(on)) {
    button.setAttribute('aria-pressed', String(on));
    document.getElementById('gSoundIco').textContent = on ? '🔊' : '🔇';
  }
  for (const b of document.querySelectorAll('#goalChoice button')) {
    b.setAttribute('aria-pressed', String(Number(b.dataset.goal) === dailyGoal(game)));
  }
}

export function attachSoundSwitch() {
  document.getElementById('gSound')?.addEventListener('click', () => setSound(!isSoundOn()));
}

// The daily goal's three choices, for the banner's menu.
export function goalChoice() {
  return h('div', { class: 'goalpick', id: 'goalChoice', role: 'group', 'aria-label': 'Daily goal' },
    h('span', { class: 'goalhead', text: 'Daily goal' }),
    GOALS.map((goal) => h('button', {
      type: 'button',
      'data-goal': String(goal),
      'aria-pressed': String(goal === dailyGoal(game)),
      'aria-label': 'Daily goal ' + goal + ' XP',
      onclick: () => {
        setDailyGoal(goal);
        toast('🎯 Daily goal: ' + goal + ' XP a day.');
      },
    }, goal + ' XP')));
}
