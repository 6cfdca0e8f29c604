// The first welcome: with no saved records at all, Davurevi shows the worlds, the
// current level, the energy meter and the daily goal, which the learner picks there.
// Any step can skip the rest; once closed, the records are saved with the goal in force,
// so it never comes back (nor after a progress file).

import { davurevi } from '../coach/mascot.js';
import { FRAME_REGIONS } from './frame-regions.js';
import { goalChoice } from './hud-controls.js';
import { WELCOME_TOUR } from './welcome-tour.js';
import { h } from '../core/dom.js';
import { setDailyGoal } from '../core/habit-records.js';
import { dailyGoal } from '../core/habits.js';
import { STORE_KEYS, game, store } from '../core/records.js';

let welcome = null;
// Set at boot: a learner with no saved records is in their first session.
let firstSession = false;

export function isFirstVisit() {
  return Object.values(STORE_KEYS).every((key) => store.get(key, null) === null);
}

function setWelcomeInert(on) {
  for (const sel of FRAME_REGIONS) {
    const el = document.querySelector(sel);
    if (el) el.inert = on;
  }
}

// The spotlight ring sits over the step's element; the card keeps to the other half.
function placeSpot(step) {
  const target = document.querySelector(step.spot);
  const { spot, card } = welcome;
  if (!target) {
    spot.hidden = true;
    card.className = 'wcard';
    return;
  }
  if (target.closest('.mapwrap')) target.scrollIntoView({ block: 'center', behavior: 'instant' });
  const r = target.getBoundingClientRect();
  spot.hidden = false;
  Object.assign(spot.style, {
    left: r.left - 6 + 'px', top: r.top - 6 + 'px', width: r.width + 12 + 'px', height: r.height + 12 + 'px',
  });
  card.className = r.top + r.height / 2 > innerHeight / 2 ? 'wcard top' : 'wcard bottom';
}

function showStep(k) {
  const steps = WELCOME_TOUR;
  const step = steps[k];
  const last = k === steps.length - 1;
  const next = h('button', {
    type: 'button', class: 'bigbtn', id: 'welcomeNext',
    onclick: () => (last ? closeWelcome(true) : showStep(k + 1)),
  }, last ? "Let's go!" : 'Next');
  welcome.card.replaceChildren(
    h('div', { class: 'spr bob', html: davurevi(k === 0 ? 'cheer' : 'talk') }),
    h('div', { class: 'wtext' },
      h('div', { class: 'kicker', text: 'Welcome · ' + (k + 1) + ' of ' + steps.length }),
      h('h2', { id: 'welcomeTitle', text: step.title }),
      h('p', { text: step.text }),
      step.goal ? goalChoice(() => {}) : null,
      h('div', { class: 'wbtns' },
        last ? null : h('button', { type: 'button', class: 'btn ghost', id: 'welcomeSkip', onclick: () => closeWelcome(true) }, 'Skip'),
        next)));
  placeSpot(step);
  next.focus({ preventScroll: true });
}

// Closes the welcome; saving the records (with the goal, picked or the default) is what
// marks it as seen.
export function closeWelcome(seen) {
  if (!welcome) return;
  welcome.stage.remove();
  welcome = null;
  setWelcomeInert(false);
  if (seen) setDailyGoal(dailyGoal(game));
}

export function showWelcome() {
  const spot = h('div', { class: 'wspot', 'aria-hidden': 'true' });
  const card = h('div', { class: 'wcard' });
  const stage = h('div', {
    class: 'welcome', id: 'welcome', role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': 'welcomeTitle',
    onkeydown: (e) => { if (e.key === 'Escape') closeWelcome(true); },
  }, spot, card);
  welcome = { stage, spot, card };
  document.body.append(stage);
  setWelcomeInert(true);
  showStep(0);
}

// Shows the welcome to a learner with no saved records, at boot.
export function welcomeIfNew() {
  firstSession = isFirstVisit();
  if (firstSession) showWelcome();
}

export function isFirstSession() {
  return firstSession;
}
