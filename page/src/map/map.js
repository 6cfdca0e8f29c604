// World map: the selected world as a road climbing from level 1 to the boss, with the
// banner stats, tab counters, decorations, end card and the avatar beside the current level.

import { davurevi } from '../coach/mascot.js';
import { LEVELS, TRACKS } from '../content/catalogue.js';
import { $, h } from '../core/dom.js';
import { progress, state } from '../core/records.js';
import { toast } from '../core/toast.js';
import { plural } from '../core/words.js';
import { openLevel } from '../play/session.js';
import { practiceNode } from './practice-node.js';

// Map geometry: x runs 0..400 across the world (scaled), y is in px from its top.
const STEP = 120;
const TOP = 300;
const BOT = 120;
const END_POINT = { x: 200, y: 190 };

function worldHeight(n) { return TOP + (n - 1) * STEP + BOT; }

function levelPoint(i, height) {
  return { x: 200 + Math.sin(1.05 * i + 0.3) * 110, y: height - BOT - i * STEP };
}

// Exactly 200 counts as left.
function isRightOfCentre(x) { return x > 200; }

// Decoration drawings on an 80 x 80 grid; closed shapes take the dark fill unless they say otherwise.
const DECO = {
  chip: '<rect x="18" y="18" width="44" height="44" rx="7"/>'
    + '<rect x="30" y="30" width="20" height="20" rx="2" fill="currentColor" fill-opacity=".4"/>'
    + '<path d="M25 18V9M35 18V9M45 18V9M55 18V9M25 62v9M35 62v9M45 62v9M55 62v9'
    + 'M18 25H9M18 35H9M18 45H9M18 55H9M62 25h9M62 35h9M62 45h9M62 55h9"/>',
  server: [14, 32, 50].map((y) => `<rect x="13" y="${y}" width="54" height="16" rx="4"/>`
    + `<circle cx="22" cy="${y + 8}" r="2.5" fill="currentColor"/>`
    + `<path d="M44 ${y + 8}h14"/>`).join(''),
  monitor: '<path d="M40 54v11M27 67h26"/>'
    + '<rect x="9" y="12" width="62" height="42" rx="5"/>'
    + '<path d="M29 26l-8 7 8 7M51 26l8 7-8 7M44 23l-8 20"/>',
  tower: '<path d="M27 71L40 21l13 50M31.7 54h16.6M35.6 38h8.8"/>'
    + '<circle cx="40" cy="16" r="4.5" fill="currentColor"/>'
    + '<g opacity=".7"><path d="M30 8a11 11 0 0 0 0 16M24 3a17 17 0 0 0 0 26'
    + 'M50 8a11 11 0 0 1 0 16M56 3a17 17 0 0 1 0 26"/></g>',
  cube: '<path d="M16 27l24 13v29L16 56z"/><path d="M64 27L40 40v29l24-13z"/>'
    + '<path d="M40 13l24 14-24 13-24-13z" fill="currentColor" fill-opacity=".35"/>',
  planet: '<g transform="rotate(-18 40 40)"><path d="M6 40a34 10 0 0 1 68 0" fill="none"/></g>'
    + '<circle cx="40" cy="40" r="19"/>'
    + '<path d="M28 33a13 13 0 0 1 10-9" fill="none" opacity=".6"/>'
    + '<g transform="rotate(-18 40 40)"><path d="M6 40a34 10 0 0 0 68 0" fill="none"/></g>',
  prism: '<path d="M3 46l26-8" stroke="#fff" stroke-opacity=".8"/>'
    + '<path d="M40 16l8-5 22 44-8 5z"/><path d="M40 16l22 44H18z"/>'
    + '<path d="M52 40l24-12M53 42l24 0M52 44l24 12" fill="none"/>',
  gear: [0, 45, 90, 135, 180, 225, 270, 315]
    .map((a) => `<rect x="34" y="8" width="12" height="16" rx="2.5" transform="rotate(${a} 40 40)"/>`).join('')
    + '<path fill-rule="evenodd" d="M62 40a22 22 0 1 1-44 0a22 22 0 1 1 44 0zM48 40a8 8 0 1 0-16 0a8 8 0 1 0 16 0z"/>',
  dish: '<path d="M40 50v17M28 68h24"/>'
    + '<g transform="rotate(30 40 40)"><path d="M15 40a25 18 0 0 0 50 0z"/>'
    + '<path d="M40 40V22"/><circle cx="40" cy="18" r="3.5" fill="currentColor"/></g>'
    + '<g opacity=".7" fill="none"><path d="M60 10a9 9 0 0 1 6 9M63 3a16 16 0 0 1 10 16"/></g>',
};

const WORLD_DECO = {
  coding: ['monitor', 'chip', 'server', 'tower'],
  animation: ['cube', 'planet', 'prism', 'cube'],
  robotics: ['gear', 'dish', 'chip', 'server'],
};

function decoSvg(name) {
  return '<svg viewBox="0 0 80 80" aria-hidden="true" fill="#0d1730" stroke="currentColor"'
    + ' stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round">' + DECO[name] + '</svg>';
}

// SVG path data of a Catmull-Rom curve through the points, as cubic Bezier segments.
export function smoothPath(points) {
  const f = (v) => v.toFixed(1);
  let d = 'M' + f(points[0].x) + ' ' + f(points[0].y);
  for (let i = 0; i < points.length - 1; i++) {
    const p0 = points[i - 1] || points[i];
    const p1 = points[i];
    const p2 = points[i + 1];
    const p3 = points[i + 2] || p2;
    const c = [p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6,
      p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x, p2.y];
    d += ' C' + c.map(f).join(' ');
  }
  return d;
}

// A level counts as finished once its id has an entry in the track's progress.
function hasStars(t, id) { return Object.hasOwn(progress[t], id); }
function starsOf(t, id) { return hasStars(t, id) ? Number(progress[t][id]) || 0 : 0; }

export function trackCount(t) { return LEVELS[t].filter((lv) => hasStars(t, lv.id)).length; }
export function starCount(t) { return LEVELS[t].reduce((sum, lv) => sum + starsOf(t, lv.id), 0); }

function renderBanner(t) {
  const n = LEVELS[t].length;
  $('#worldName').textContent = TRACKS[t].world;
  $('#worldStats').textContent = trackCount(t) + '/' + n + ' · ★' + starCount(t) + '/' + 3 * n;
  for (const track of Object.keys(TRACKS)) {
    $('#cnt-' + track).textContent = trackCount(track) + '/' + LEVELS[track].length;
  }
}

// Markup text becomes a real SVG element (parsed as HTML, so namespaces come out right).
function svgElement(markup) {
  const tpl = document.createElement('template');
  tpl.innerHTML = markup;
  return tpl.content.firstElementChild;
}

function roadSvg(height, road, lit) {
  const path = (cls, pts) => `<path class="${cls}" d="${smoothPath(pts)}"/>`;
  return svgElement(`<svg class="road" viewBox="0 0 400 ${height}" preserveAspectRatio="none" aria-hidden="true">`
    + path('edge', road) + path('base', road) + path('dash', road)
    + (lit.length >= 2 ? path('lit', lit) : '') + '</svg>');
}

function place(x, y) { return `left:${x / 4}%;top:${y}px`; }

function decoration(t, d, points, height) {
  const next = points[d + 1];
  const roadX = (points[d].x + next.x) / 2;
  const x = isRightOfCentre(roadX) ? 46 + 8 * (d % 3) : 354 - 8 * (d % 3);
  const y = height - BOT - d * STEP - 60;
  const size = 54 + 12 * (d % 3);
  const cycle = WORLD_DECO[t];
  return h('div', {
    class: 'deco',
    style: `${place(x, y)};width:${size}px;height:${size}px`,
    html: decoSvg(cycle[d % cycle.length]),
  });
}

function endCard(t, finished) {
  const track = TRACKS[t];
  return h('div', { class: 'endcard' },
    h('h2', { text: finished ? 'World complete! 🏆' : 'End of ' + track.world }),
    h('p', { text: 'Keep going after the lab:' }),
    h('ul', null, track.more.map(([title, href]) =>
      h('li', null, h('a', { href, target: '_blank', rel: 'noopener' }, title)))));
}

function levelLabel(lv, i, st, locked) {
  let label = 'Level ' + (i + 1) + ': ' + lv.title;
  if (lv.kind !== 'lab') label += ' (' + lv.kind + ')';
  if (st > 0) label += ', ' + plural(st, 'star');
  else if (locked) label += ', locked';
  return label;
}

function starsRow(st) {
  return h('span', { class: 'nstars', 'aria-hidden': 'true' },
    [0, 1, 2].map((k) => h('span', { class: k < st ? 'on' : '' }, '★')));
}

function levelButton(t, lv, i, p, isCurrent) {
  const st = starsOf(t, lv.id);
  const unlocked = i === 0 || hasStars(t, LEVELS[t][i - 1].id) || st > 0;
  const status = st > 0 ? 'done' : unlocked ? 'todo' : 'locked';
  const cls = ['node', lv.kind, status].concat(isCurrent ? ['current'] : []).join(' ');
  return h('button', {
    class: cls,
    type: 'button',
    style: place(p.x, p.y),
    'aria-label': levelLabel(lv, i, st, !unlocked),
    'aria-current': isCurrent ? 'step' : null,
    onclick: () => {
      if (unlocked) openLevel(i);
      else toast('🔒 Finish level ' + i + ' first to unlock this one.');
    },
  },
  lv.kind === 'boss' ? '♛' : String(i + 1),
  unlocked ? null : h('span', { class: 'lock', 'aria-hidden': 'true' }, '🔒'),
  unlocked ? starsRow(st) : null);
}

// QUIZ or BOSS at the node's top right corner. It sits beside the button rather than in
// it, so that the button's visible text stays part of its spoken label.
function badge(lv, p) {
  return h('span', { class: 'badge ' + lv.kind, style: place(p.x, p.y), 'aria-hidden': 'true' },
    lv.kind.toUpperCase());
}

// The title tag sits on the side facing the middle of the map.
function titleTag(lv, p, locked) {
  const off = lv.kind === 'boss' ? 58 : 46;
  const side = isRightOfCentre(p.x)
    ? `right:${100 - (p.x - off) / 4}%` : `left:${(p.x + off) / 4}%`;
  return h('div', { class: locked ? 'tag dim' : 'tag', style: `${side};top:${p.y}px` }, lv.title);
}

// Davurevi stands on the outer side of the current level, feet 38 px below its centre.
function avatar(lv, p) {
  const off = lv.kind === 'boss' ? 62 : 52;
  const x = isRightOfCentre(p.x) ? p.x + off : p.x - off;
  return h('div', { class: 'avatar bob', style: place(x, p.y + 38), html: davurevi('idle') });
}

function scrollToLevel(world, y) {
  const scroll = () => {
    const top = world.getBoundingClientRect().top + window.scrollY;
    window.scrollTo({ top: Math.max(0, top + y - 0.55 * window.innerHeight), behavior: 'instant' });
  };
  if (document.readyState !== 'loading') {
    scroll();
    return;
  }
  // While the page still boots, measuring here would lay out the whole page inside the
  // script and hold up everything after it; the scroll waits for the first frame (or the
  // first free moment), which is laid out anyway, so the first picture is already scrolled.
  let done = false;
  const once = () => { if (!done) { done = true; scroll(); } };
  requestAnimationFrame(once);
  setTimeout(once, 0);
}

// Draws the selected world from scratch; scrolls to the current level unless scroll is false.
export function renderMap(scroll) {
  const t = state.track;
  const levels = LEVELS[t];
  const n = levels.length;
  const height = worldHeight(n);
  renderBanner(t);

  const world = $('#world');
  world.replaceChildren();
  world.style.height = height + 'px';

  const points = levels.map((lv, i) => levelPoint(i, height));
  const current = levels.findIndex((lv) => !hasStars(t, lv.id));
  const road = points.concat([END_POINT]);
  const lit = current < 0 ? road : road.slice(0, current + 1);

  world.append(roadSvg(height, road, lit));
  for (let d = 0; d < n; d++) world.append(decoration(t, d, road, height));
  levels.forEach((lv, i) => {
    const p = points[i];
    const button = levelButton(t, lv, i, p, i === current);
    world.append(button);
    if (lv.kind !== 'lab') world.append(badge(lv, p));
    world.append(titleTag(lv, p, button.classList.contains('locked')));
    if (i === current) world.append(avatar(lv, p));
  });
  world.append(practiceNode(t));
  // Last in the document so that Tab reaches the levels before the outside links.
  world.append(endCard(t, current < 0));

  if (scroll !== false) scrollToLevel(world, points[current < 0 ? n - 1 : current].y);
}

// The keyboard back on a level's node, when its world is the one shown.
export function focusLevelNode({ t, i }) {
  if (t === state.track) document.querySelectorAll('#world .node')[i]?.focus();
}
