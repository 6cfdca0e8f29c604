// The lab frame: every lesson's briefing around the activity its build function makes.

import { h } from '../core/dom.js';
import { completeLevel, cur } from './level.js';

// The lesson's own builder wins over its track's.
function labBuilder(L, track) {
  if (typeof L.build === 'function') return L.build;
  return track && typeof track.build === 'function' ? track.build : null;
}

// A world whose own builder makes lessons with no automatic check says so (`unchecked`):
// the learner finishes those with a button worth three stars.
function isUnchecked(build, track) {
  return build !== null && build === track.build && track.unchecked === true;
}

function labHeader(L, world, i) {
  return h('header', { class: 'lesson-head' },
    h('div', { class: 'kicker', text: world + ' · Level ' + (i + 1) }),
    h('h2', { text: L.title }),
    L.goal ? h('p', { class: 'goal', text: 'Mission: ' + L.goal }) : null);
}

// The challenge box: heading, the lesson's challenge as HTML, then the builder's own parts.
export function challengeBox(L, ...parts) {
  return h('div', { class: 'challenge' },
    h('h3', { text: 'Challenge' }), h('p', { html: L.challenge || '' }), parts);
}

// Runs the build function; a lab that cannot start still leaves the level skippable.
function buildLab(build, lab, L, art) {
  if (!build) return;
  try {
    build(lab, L, art);
  } catch (err) {
    lab.append(h('p', { class: 'status fail', text: 'This lab could not start. You can still finish the level below.' }));
  }
}

function finishButton(free) {
  const stars = free ? 3 : 1;
  return h('button', {
    type: 'button',
    class: free ? 'bigbtn' : 'btn ghost',
    onclick: () => { if (cur && !cur.done) completeLevel(stars); },
  }, free ? 'Finish level ✓' : 'Skip and finish with 1 ★');
}

// tracks: the catalogue's worlds, whose builder serves lessons without their own.
export function renderLab(lv, body, tracks) {
  const L = lv.lab;
  const track = tracks[cur.t];
  const build = labBuilder(L, track);
  const free = isUnchecked(build, track);
  const art = h('article', { class: 'lesson' });
  body.append(art);
  art.append(labHeader(L, track.world, cur.i));
  if (L.explain) art.append(h('div', { class: 'explain', html: L.explain }));
  const lab = h('div', { class: 'lab' });
  art.append(lab);
  buildLab(build, lab, L, art);
  if (free) art.append(challengeBox(L));
  art.append(finishButton(free));
}
