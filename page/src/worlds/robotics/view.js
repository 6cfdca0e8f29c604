// Painting the robot world, the frame loops, and the pieces every robot lab shares:
// the canvas, the readout line under it and the status lines.

import { PI, clamp, cssVar, h } from '../../core/dom.js';
import { hiDpi } from '../../play/controls.js';
import { onCleanup } from '../../play/level.js';
import { SIM, robotModel } from './sim.js';
import { stepCounter, stepsDue } from './steps.js';

// The stage of a coding robot lab: the arena and what is read off it. Such a lab is laid
// out split, the stage beside the code on a wide window and Run right under it on a phone.
export function simStage(lab, ...parts) {
  lab.classList.add('split');
  return h('div', { class: 'stage' }, parts);
}

// The canvas of a robot lab; createSim or the lab sizes its buffer.
export function simCanvas(label) {
  return h('canvas', { class: 'sim', 'aria-label': label, role: 'img' });
}

// Whoever watches the robots from outside the labs hears of each simulator made.
const simWatchers = [];

export function watchSims(f) {
  simWatchers.push(f);
}

// The model plus painting on one canvas. Colours are read once here, not per frame.
export function createSim(canvas, cfg) {
  hiDpi(canvas, SIM.W, SIM.H);
  const ctx = canvas.getContext('2d');
  const col = simColours();
  const m = robotModel(cfg);
  const paint = paintOnChange(canvas, () => simPaint(ctx, canvas.width / SIM.W, m, col));
  const draw = () => {
    const { S } = m;
    paint([S.x, S.y, S.a, S.hit, S.trail.length, canvas.width, canvas.height].join());
  };
  const sim = { S: m.S, reset: m.reset, drive: m.drive, moveTo: m.moveTo, sensors: m.sensors, draw };
  for (const f of simWatchers) f(sim);
  return sim;
}

// Paints only when the key of what it would paint differs from the last one painted:
// the labs' loops run every display frame, and repainting a scene that stands still kept
// the page (and a laptop's battery) busy for nothing. A paint that throws is tried again,
// and so is one the browser wiped (it may drop a canvas's pixels to save memory).
export function paintOnChange(canvas, paint) {
  let last = null;
  canvas.addEventListener('contextrestored', () => { last = null; });
  return (key, ...args) => {
    if (key === last) return;
    paint(...args);
    last = key;
  };
}

// The robot canvases' colours, from the style sheet.
export function simColours() {
  return {
    floor: cssVar('--sim-floor'), grid: cssVar('--sim-grid'), wall: cssVar('--sim-wall'),
    line: cssVar('--sim-line'), ink: cssVar('--ink'), robot: cssVar('--c-robot'),
    good: cssVar('--good'), bad: cssVar('--bad'), muted: cssVar('--muted'),
  };
}

// Grid lines every `step` units over w x h, the first row at `top`.
export function simGrid(ctx, col, { step, w, h: hgt, top = step }) {
  ctx.beginPath();
  for (let x = step; x < w; x += step) { ctx.moveTo(x, 0); ctx.lineTo(x, hgt); }
  for (let y = top; y < hgt; y += step) { ctx.moveTo(0, y); ctx.lineTo(w, y); }
  ctx.lineWidth = 1;
  ctx.strokeStyle = col.grid;
  ctx.stroke();
}

// The whole arena, layer over layer, in arena units.
function simPaint(ctx, scale, m, col) {
  const { S, cfg } = m;
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  ctx.fillStyle = col.floor;
  ctx.fillRect(0, 0, SIM.W, SIM.H);
  simGrid(ctx, col, { step: 50, w: SIM.W, h: SIM.H });
  if (cfg.track) simPaintTrack(ctx, cfg.track, col);
  if (cfg.showStart) simPaintStart(ctx, cfg.start, col);
  ctx.fillStyle = col.wall;
  for (const [wl, wt, ww, wh] of cfg.walls || []) ctx.fillRect(wl, wt, ww, wh);
  simPaintTrail(ctx, S.trail, col);
  if (cfg.showRay) simPaintRay(ctx, m, col);
  simPaintRobot(ctx, S, col);
  if (m.line) simPaintSensors(ctx, m, col);
}

function simPaintTrack(ctx, tr, col) {
  ctx.beginPath();
  ctx.ellipse(tr.cx, tr.cy, tr.rx, tr.ry, 0, 0, 2 * PI);
  ctx.lineWidth = 14;
  ctx.strokeStyle = col.line;
  ctx.stroke();
}

function simPaintStart(ctx, st, col) {
  ctx.beginPath();
  ctx.arc(st.x, st.y, 10, 0, 2 * PI);
  ctx.setLineDash([3, 3]);
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = col.muted;
  ctx.stroke();
  ctx.setLineDash([]);
  ctx.font = '10px IBM Plex Mono, monospace';
  ctx.fillStyle = col.muted;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  ctx.fillText('START', st.x + 14, st.y + 4);
}

function simPaintTrail(ctx, trail, col) {
  ctx.beginPath();
  trail.forEach(([x, y], i) => (i ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
  ctx.lineWidth = 2;
  ctx.strokeStyle = col.robot;
  ctx.globalAlpha = 0.45;
  ctx.stroke();
  ctx.globalAlpha = 1;
}

// The sensor's rays from both sides and the centre, red together when the nearest is close.
function simPaintRay(ctx, m, col) {
  const { S } = m;
  const c = Math.cos(S.a);
  const s = Math.sin(S.a);
  ctx.beginPath();
  for (const side of [-SIM.R, 0, SIM.R]) {
    const rim = Math.sqrt(SIM.R * SIM.R - side * side);
    const d = m.rayDistance(side);
    const ox = S.x - s * side;
    const oy = S.y + c * side;
    ctx.moveTo(ox + c * rim, oy + s * rim);
    ctx.lineTo(ox + c * (rim + d), oy + s * (rim + d));
  }
  ctx.setLineDash([4, 3]);
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = m.distance() < SIM.NEAR ? col.bad : col.good;
  ctx.stroke();
  ctx.setLineDash([]);
}

// In the robot's own frame: +x forward, +y to its right.
function simPaintRobot(ctx, S, col) {
  ctx.save();
  ctx.translate(S.x, S.y);
  ctx.rotate(S.a);
  ctx.fillStyle = col.ink;
  ctx.fillRect(-7, -15, 14, 5);
  ctx.fillRect(-7, 10, 14, 5);
  ctx.beginPath();
  ctx.arc(0, 0, 11, 0, 2 * PI);
  ctx.fillStyle = S.hit ? col.bad : col.robot;
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(9, 0);
  ctx.lineTo(3, -4.5);
  ctx.lineTo(3, 4.5);
  ctx.closePath();
  ctx.fillStyle = col.floor;
  ctx.fill();
  ctx.restore();
}

function simPaintSensors(ctx, m, col) {
  for (const [x, y] of m.sensorPts()) {
    ctx.beginPath();
    ctx.arc(x, y, 2.6, 0, 2 * PI);
    ctx.fillStyle = m.onLine(x, y) ? col.good : col.bad;
    ctx.fill();
  }
}

// Calls fn(dt) once per display frame until the level ends. A long pause (a hidden
// window) hands out at most one capped step, so the robot never jumps. A frame's stamp
// can fall just before the moment the loop started; that step counts as 0, not negative.
export function rafLoop(fn) {
  let last = performance.now();
  let id = requestAnimationFrame(frame);
  function frame(stamp) {
    const dt = clamp((stamp - last) / 1000, 0, SIM.STEP_MAX);
    last = stamp;
    fn(dt);
    id = requestAnimationFrame(frame);
  }
  onCleanup(() => cancelAnimationFrame(id));
}

// Calls fn(n) once per display frame with the whole number of fixed steps (steps.js) the
// time since the last frame makes; a lab moves its robot n steps, then paints once.
export function stepLoop(fn) {
  const counter = stepCounter();
  rafLoop((dt) => fn(stepsDue(counter, dt)));
}

// The readout under a canvas. Each item alternates plain text and bold numbers:
// ['distance ', 200, ' cm'] shows "distance <b>200</b> cm".
function simStatsHtml(items) {
  return items.map((parts) => '<span>' + parts.map((p, i) => (i % 2 ? '<b>' + p + '</b>' : p)).join('') + '</span>')
    .join(' &nbsp; ');
}

// Written only when it changed, which is most frames' saving.
const statsShown = new WeakMap();

export function setSimStats(el, items) {
  const html = simStatsHtml(items);
  if (statsShown.get(el) === html) return;
  statsShown.set(el, html);
  el.innerHTML = html;
}

// An empty status line; setSimStatus fills it with a kind: '' plain, 'pass' or 'fail'.
export function simStatusLine() {
  return h('p', { class: 'status', 'aria-live': 'polite' });
}

export function setSimStatus(el, text, kind) {
  el.className = kind ? 'status ' + kind : 'status';
  el.textContent = text;
}
