// The robot arm lab: set the joints with sliders (forward kinematics) or tap a target and
// let the arm solve its own angles (inverse kinematics), and catch the star.

import { PI, h } from '../../core/dom.js';
import { byPointer } from '../../core/pointer.js';
import { starPoints } from '../../core/star-shape.js';
import { hiDpi, seg, slider } from '../../play/controls.js';
import { challengeBox } from '../../play/lab-frame.js';
import { passChallenge } from '../../play/level.js';
import {
  ARM, armAboveFloor, armEase, armFk, armFromCanvas, armMirror, armSolveAbove, armStar, armToCanvas,
} from './arm.js';
import { SIM } from './sim.js';
import {
  paintOnChange, rafLoop, setSimStats, setSimStatus, simCanvas, simColours, simGrid, simStatusLine,
} from './view.js';

const ARM_TEXT = {
  tapHint: () => byPointer('Tap', 'Click') + ' anywhere above the floor. The arm works out its own joint angles.',
  floor: () => 'That spot can only be reached through the floor. ' + byPointer('Tap', 'Click') + ' higher or further out.',
  other: ' The other elbow would have gone through the floor.',
  noMirror: 'The other elbow would go through the floor here. Raise the shoulder first.',
};
const armAngles = (p) => 'shoulder ' + Math.round(p.shoulder) + '°, elbow ' + Math.round(p.elbow) + '°.';

export function buildArm(lab, L, art) {
  const canvas = simCanvas('Robot arm');
  hiDpi(canvas, SIM.W, SIM.H);
  const ctx = canvas.getContext('2d');
  const col = simColours();
  const j = { shoulder: 70, elbow: 40, shGoal: null, elGoal: null };
  let mode = 'Sliders';
  let flip = false;
  let ikTarget = null;
  let star = armStar(Math.random);
  let reached = false;

  const stats = h('div', { class: 'stats' });
  const msg = simStatusLine();
  const status = simStatusLine();
  const controls = h('div', { class: 'controls' });
  const deg = (v) => Math.round(v) + '°';
  seg(controls, 'Mode', ['Sliders', 'Tap a target'], 'Sliders', (m) => {
    mode = m;
    setSimStatus(msg, m === 'Tap a target' ? ARM_TEXT.tapHint() : '');
  });
  const shSlider = slider(controls, 'Shoulder', 0, 180, 1, 70, (v) => { j.shoulder = v; j.shGoal = null; }, deg);
  const elSlider = slider(controls, 'Elbow', -150, 150, 1, 40, (v) => { j.elbow = v; j.elGoal = null; }, deg);

  function solve() {
    const s = armSolveAbove(ikTarget, flip);
    if (!s) {
      setSimStatus(msg, ARM_TEXT.floor(), 'fail');
      return;
    }
    j.shGoal = s.shoulder;
    j.elGoal = s.elbow;
    const other = s.flip !== flip ? ARM_TEXT.other : '';
    flip = s.flip;
    if (s.tooFar) {
      setSimStatus(msg, 'Too far: the arm can reach ' + ARM.REACH + ' cm. It points toward the target instead.', 'fail');
    } else {
      setSimStatus(msg, 'Solved: ' + armAngles(s) + other);
    }
  }

  // Before any tap, Flip shows the other elbow for the hand where it is.
  function mirror() {
    const m = armMirror(j.shoulder, j.elbow);
    if (!armAboveFloor(m)) {
      setSimStatus(msg, ARM_TEXT.noMirror, 'fail');
      return;
    }
    flip = m.elbow > 0;
    j.shGoal = m.shoulder;
    j.elGoal = m.elbow;
    setSimStatus(msg, 'Flipped: ' + armAngles(m) + ' The hand stays where it was.');
  }

  canvas.addEventListener('click', (e) => {
    if (mode !== 'Tap a target') return;
    const box = canvas.getBoundingClientRect();
    const { x, y } = armFromCanvas((e.clientX - box.left) / box.width * SIM.W,
      (e.clientY - box.top) / box.height * SIM.H);
    ikTarget = { x, y: Math.max(ARM.FLOOR_MIN, y) };
    solve();
  });

  const button = (text, fn) => h('button', { type: 'button', class: 'btn', onclick: fn }, text);
  lab.append(
    h('h3', { text: 'Try it' }),
    canvas,
    stats,
    controls,
    h('div', { class: 'row' },
      button('Flip elbow', () => {
        if (!ikTarget) return mirror();
        flip = !flip;
        return solve();
      }),
      button('New star', () => { star = armStar(Math.random); reached = false; })),
    msg,
  );
  art.append(challengeBox(L, status));

  const paint = paintOnChange(canvas, (v) => armPaint(ctx, canvas.width / SIM.W, col, v));
  rafLoop(() => {
    if (j.shGoal !== null) {
      armEase(j);
      shSlider.set(Math.round(j.shoulder));
      elSlider.set(Math.round(j.elbow));
    }
    const fk = armFk(j.shoulder, j.elbow);
    const target = mode === 'Tap a target' ? ikTarget : null;
    paint([j.shoulder, j.elbow, star.x, star.y, reached, target && target.x, target && target.y, canvas.width].join(),
      { fk, angle: j.shoulder + j.elbow, star, reached, target });
    const hand = fk.hand;
    setSimStats(stats, [
      ['hand x ', Math.round(hand.x), ' y ', Math.round(hand.y), ' cm'],
      ['star x ', Math.round(star.x), ' y ', Math.round(star.y)],
    ]);
    if (!reached && Math.hypot(hand.x - star.x, hand.y - star.y) < ARM.CATCH) {
      reached = true;
      setSimStatus(status, mode === 'Sliders'
        ? 'You grabbed the star with forward kinematics. Lesson complete!'
        : 'Star reached. Lesson complete!', 'pass');
      passChallenge();
    }
  });
}

// The side view, layer over layer, in canvas units. v = {fk, angle, star, reached, target}.
function armPaint(ctx, scale, col, v) {
  const W = SIM.W;
  const H = SIM.H;
  const base = armToCanvas({ x: 0, y: 0 });
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  ctx.fillStyle = col.floor;
  ctx.fillRect(0, 0, W, H);
  // Rows every 50 above the floor, the lowest one on it; the floor hides the columns' feet.
  simGrid(ctx, col, { step: 50, w: W, h: base.y + 1, top: 32 });
  ctx.fillStyle = col.wall;
  ctx.fillRect(0, base.y, W, H - base.y);
  ctx.beginPath();
  ctx.arc(base.x, base.y, ARM.REACH, PI, 2 * PI);
  ctx.setLineDash([3, 4]);
  ctx.lineWidth = 1;
  ctx.strokeStyle = col.muted;
  ctx.stroke();
  ctx.setLineDash([]);
  armPaintStar(ctx, armToCanvas(v.star), v.reached ? col.good : '#e8b923');
  if (v.target) armPaintTarget(ctx, armToCanvas(v.target), col.ink);
  armPaintLinks(ctx, col, base, armToCanvas(v.fk.elbow), armToCanvas(v.fk.hand), v.angle);
}

function armPaintStar(ctx, c, fill) {
  ctx.beginPath();
  for (const [x, y] of starPoints(c.x, c.y, 9)) ctx.lineTo(x, y);
  ctx.closePath();
  ctx.fillStyle = fill;
  ctx.fill();
}

function armPaintTarget(ctx, t, ink) {
  ctx.beginPath();
  ctx.arc(t.x, t.y, 7, 0, 2 * PI);
  ctx.moveTo(t.x - 11, t.y);
  ctx.lineTo(t.x + 11, t.y);
  ctx.moveTo(t.x, t.y - 11);
  ctx.lineTo(t.x, t.y + 11);
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = ink;
  ctx.stroke();
}

// Links, joints, base and gripper; angle is the forearm's direction in degrees.
function armPaintLinks(ctx, col, base, el, hand, angle) {
  const stroke = (a, b, width, colour) => {
    ctx.beginPath();
    ctx.moveTo(a.x, a.y);
    ctx.lineTo(b.x, b.y);
    ctx.lineWidth = width;
    ctx.strokeStyle = colour;
    ctx.stroke();
  };
  ctx.lineCap = 'round';
  stroke(base, el, 14, col.ink);
  stroke(el, hand, 10, col.robot);
  ctx.fillStyle = col.floor;
  for (const p of [base, el]) {
    ctx.beginPath();
    ctx.arc(p.x, p.y, 4, 0, 2 * PI);
    ctx.fill();
  }
  ctx.fillStyle = col.ink;
  ctx.fillRect(base.x - 22, base.y - 8, 44, 10);
  // On the canvas y grows downward, so the forearm's direction is (cos, -sin).
  const a = angle * PI / 180;
  const dx = Math.cos(a);
  const dy = -Math.sin(a);
  for (const side of [-6, 6]) {
    stroke(hand, { x: hand.x + 10 * dx - side * dy, y: hand.y + 10 * dy + side * dx }, 3, col.ink);
  }
  ctx.lineCap = 'butt';
}
