// The heads-up bar's controls: the daily goal ring (a button that opens the goal choice)
// and the sound switch, and the goal choice itself, wherever it is offered.

import { h, setAttrText, setText } from '../core/dom.js';
import { GOAL_CHOICES, dailyGoal, goalRing } from '../core/habits.js';
import { isSoundOn, setDailyGoal, setSound } from '../core/habit-records.js';
import { dayKey, game } from '../core/records.js';
import { toast } from '../core/toast.js';

export function renderHudControls() {
  const ring = goalRing(game, dayKey());
  const pill = document.getElementById('gGoalPill');
  if (pill) {
    // Written as the browser gives it back, so that an equal value is seen as such.
    const arc = document.getElementById('gGoalArc').style;
    const dash = Math.round(ring.frac * 100) + ', 100';
    if (arc.strokeDasharray !== dash) arc.strokeDasharray = dash;
    setText(document.getElementById('gGoal'), ring.xp + '\u2009/\u2009' + ring.goal); // thin spaces: narrow bars
    // The name holds the visible text, as speech input users say what they see.
    setAttrText(pill, 'aria-label', 'Daily goal: ' + ring.xp + ' / ' + ring.goal + ' XP today');
    pill.classList.toggle('met', ring.frac >= 1);
  }
  const on = isSoundOn();
  const button = document.getElementById('gSound');
  if (button && button.getAttribute('aria-pressed') !== String(on)) {
    button.setAttribute('aria-pressed', String(on));
    document.getElementById('gSoundIco').textContent = on ? '🔊' : '🔇';
  }
  for (const b of document.querySelectorAll('.goalpick button')) {
    setAttrText(b, 'aria-pressed', String(Number(b.dataset.goal) === dailyGoal(game)));
  }
}

export function attachSoundSwitch() {
  document.getElementById('gSound')?.addEventListener('click', () => setSound(!isSoundOn()));
}

// The named goals as a row of buttons; picked() runs after a choice is saved.
export function goalChoice(picked = () => toast('🎯 Daily goal: ' + dailyGoal(game) + ' XP a day.')) {
  return h('div', { class: 'goalpick', role: 'group', 'aria-label': 'Daily goal' },
    h('span', { class: 'goalhead', text: 'Daily goal' }),
    GOAL_CHOICES.map(({ xp, name }) => h('button', {
      type: 'button',
      'data-goal': String(xp),
      'aria-pressed': String(xp === dailyGoal(game)),
      onclick: () => {
        setDailyGoal(xp);
        picked(xp);
      },
    }, h('span', { class: 'gname', text: name }), ' ', h('span', { class: 'gxp', text: xp + ' XP' }))));
}

// The ring opens the goal choice just under it; a choice, Escape or a tap elsewhere closes it.
export function attachGoalRing() {
  const ring = document.getElementById('gGoalPill');
  const pop = document.getElementById('goalPop');
  if (!ring || !pop) return;
  const show = (open) => {
    pop.hidden = !open;
    ring.setAttribute('aria-expanded', String(open));
  };
  pop.append(goalChoice(() => {
    show(false);
    ring.focus({ preventScroll: true });
    toast('🎯 Daily goal: ' + dailyGoal(game) + ' XP a day.');
  }));
  ring.addEventListener('click', () => {
    show(pop.hidden);
    if (!pop.hidden) (pop.querySelector('[aria-pressed="true"]') || pop.querySelector('button')).focus({ preventScroll: true });
  });
  const wrap = ring.parentElement;
  wrap.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !pop.hidden) {
      e.stopPropagation();
      show(false);
      ring.focus({ preventScroll: true });
    }
  });
  wrap.addEventListener('focusout', (e) => { if (!wrap.contains(e.relatedTarget)) show(false); });
  document.addEventListener('pointerdown', (e) => { if (!wrap.contains(e.target)) show(false); });
}
