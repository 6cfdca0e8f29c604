// The full-screen celebration: confetti on a canvas and Davurevi dancing, over
// everything, until any key, click or tap. Under reduced motion it is a still card.

import { davurevi } from '../coach/mascot.js';
import { cssVar, h } from '../core/dom.js';

const CONFETTI_COUNT = 120;
const CONFETTI_MS = 2600;
const CONFETTI_COLOURS = ['--c-coding', '--c-anim', '--c-robot', '--gold'];

let shown = null;
let wanted = true;

// From now on the page goes without celebrations: each one is over as it starts. For a
// page that something else drives step by step (the tests of other things).
export function goWithoutCelebrations() {
  wanted = false;
}

function prefersStill() {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

function continueHint() {
  const touch = typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
  return touch ? 'Tap anywhere to continue' : 'Press any key or click to continue';
}

function confettiPieces(w, hgt) {
  const colours = CONFETTI_COLOURS.map((c) => cssVar(c) || '#ffd43b');
  return Array.from({ length: CONFETTI_COUNT }, (_, i) => ({
    x: Math.random() * w,
    y: -Math.random() * hgt * 0.5,
    vx: (Math.random() - 0.5) * 120,
    vy: 120 + Math.random() * 220,
    spin: Math.random() * 6,
    size: 5 + Math.random() * 6,
    colour: colours[i % colours.length],
  }));
}

// Falls for a few seconds, then the canvas is left clear; stops early when dismissed.
function runConfetti(canvas, stage) {
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  const w = canvas.width = innerWidth;
  const hgt = canvas.height = innerHeight;
  const pieces = confettiPieces(w, hgt);
  const start = performance.now();
  const frame = (now) => {
    if (shown?.stage !== stage) return;
    const s = (now - start) / 1000;
    ctx.clearRect(0, 0, w, hgt);
    if (now - start > CONFETTI_MS) return;
    for (const p of pieces) {
      ctx.save();
      ctx.translate(p.x + p.vx * s, p.y + p.vy * s + 60 * s * s);
      ctx.rotate(p.spin * s);
      ctx.fillStyle = p.colour;
      ctx.fillRect(-p.size / 2, -p.size / 4, p.size, p.size / 2);
      ctx.restore();
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

function dismissCelebration(e) {
  if (!shown) return;
  if (e) {
    e.preventDefault();
    e.stopPropagation();
  }
  const { stage, back, done } = shown;
  shown = null;
  document.removeEventListener('keydown', dismissCelebration, true);
  stage.remove();
  back?.focus?.({ preventScroll: true });
  done();
}

// Shows one celebration (title and lines); resolves when it is dismissed.
export function celebrate(title, lines) {
  if (!wanted) return Promise.resolve();
  if (shown) dismissCelebration();
  const still = prefersStill();
  const canvas = still ? null : h('canvas', { class: 'confetti', 'aria-hidden': 'true' });
  const stage = h('div', {
    class: still ? 'party still' : 'party', id: 'celebration', role: 'dialog', 'aria-modal': 'true',
    'aria-labelledby': 'partyTitle', tabindex: '-1',
  }, canvas,
  h('div', { class: 'partycard' },
    h('div', { class: still ? 'spr' : 'spr dance', html: davurevi('cheer') }),
    h('h2', { id: 'partyTitle', text: title }),
    lines.map((line) => h('p', { text: line })),
    h('p', { class: 'partyhint', text: continueHint() })));
  return new Promise((done) => {
    shown = { stage, back: document.activeElement, done };
    stage.addEventListener('pointerdown', dismissCelebration);
    document.addEventListener('keydown', dismissCelebration, true);
    document.body.append(stage);
    stage.focus({ preventScroll: true });
    if (canvas) runConfetti(canvas, stage);
  });
}
