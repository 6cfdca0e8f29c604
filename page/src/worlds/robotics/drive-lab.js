// The manual drive lab: hold a pad button or an arrow key to drive through the robot
// room into the far room.

import { PI, h } from '../../core/dom.js';
import { challengeBox } from '../../play/lab-frame.js';
import { onCleanup, passChallenge } from '../../play/level.js';
import { ROOM } from './sim.js';
import { SIM_STEP } from './steps.js';
import { createSim, setSimStats, setSimStatus, simCanvas, simStatusLine, stepLoop } from './view.js';

// A text area or an editable element such as the code editor holds the focus.
function isTyping(el) {
  return !!el && (el.tagName === 'TEXTAREA' || el.isContentEditable);
}

// One row per move: pad button class, label, glyph, key, and the motor pair.
const DRIVE_MOVES = [
  { id: 'up', label: 'Forward', glyph: '▲', key: 'ArrowUp', l: 70, r: 70 },
  { id: 'down', label: 'Backward', glyph: '▼', key: 'ArrowDown', l: -55, r: -55 },
  { id: 'left', label: 'Turn left', glyph: '◀', key: 'ArrowLeft', l: -45, r: 45 },
  { id: 'right', label: 'Turn right', glyph: '▶', key: 'ArrowRight', l: 45, r: -45 },
];

const DRIVE_SIM = { start: { x: 65, y: 250, a: -PI / 2 }, walls: ROOM, showRay: true };

// The box inside the far room, edges excluded.
export function inFarRoom(S) {
  return S.x > 330 && S.y > 90 && S.y < 210;
}

export function buildDrive(lab, L, art) {
  const canvas = simCanvas('Robot simulator');
  const sim = createSim(canvas, DRIVE_SIM);
  const stats = h('div', { class: 'stats', 'aria-live': 'off' });
  const status = simStatusLine();
  let held = null;

  const release = (mv) => { if (held === mv) held = null; };
  const buttons = DRIVE_MOVES.map((mv) => h('button', { type: 'button', class: mv.id, 'aria-label': mv.label }, mv.glyph));
  const pad = h('div', { class: 'pad' }, buttons);
  // The pad follows the finger: the button under it drives, none once it leaves the pad.
  // A touch is captured by the button it began on, so the capture is let go at once.
  let finger = null;
  let padMove = null; // the move under the finger; a key pressed since may have taken over
  const holdPad = (b) => {
    for (const x of buttons) x.classList.toggle('on', x === b);
    const mv = b ? DRIVE_MOVES[buttons.indexOf(b)] : null;
    if (mv === padMove) return;
    if (mv) held = mv;
    else release(padMove);
    padMove = mv;
  };
  const padButtonAt = (e) => {
    const hit = document.elementFromPoint(e.clientX, e.clientY);
    const b = hit && hit.closest('button');
    return buttons.includes(b) ? b : null;
  };
  pad.addEventListener('pointerdown', (e) => {
    const b = padButtonAt(e);
    if (!b) return;
    e.preventDefault();
    if (e.target.hasPointerCapture && e.target.hasPointerCapture(e.pointerId)) e.target.releasePointerCapture(e.pointerId);
    finger = e.pointerId;
    holdPad(b);
  });
  pad.addEventListener('pointermove', (e) => {
    if (e.pointerId === finger && e.buttons) holdPad(padButtonAt(e));
  });
  const lift = (e) => {
    if (e.pointerId !== finger) return;
    finger = null;
    holdPad(null);
  };
  for (const type of ['pointerup', 'pointercancel']) pad.addEventListener(type, lift);
  pad.addEventListener('pointerleave', (e) => { if (e.pointerId === finger) holdPad(null); });
  pad.addEventListener('contextmenu', (e) => e.preventDefault());

  // Arrow keys drive unless someone is typing; then they keep their usual meaning.
  const onKeyDown = (e) => {
    const mv = DRIVE_MOVES.find((m) => m.key === e.key);
    if (!mv || isTyping(document.activeElement)) return;
    held = mv;
    e.preventDefault();
  };
  const onKeyUp = (e) => release(DRIVE_MOVES.find((m) => m.key === e.key));
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  onCleanup(() => {
    window.removeEventListener('keydown', onKeyDown);
    window.removeEventListener('keyup', onKeyUp);
  });

  lab.append(
    h('h3', { text: 'Try it' }),
    canvas,
    stats,
    h('p', { class: 'hint', text: 'Hold a button to drive. On a computer you can use the arrow keys.' }),
    pad,
    h('div', { class: 'row' }, h('button', { type: 'button', class: 'btn', onclick: () => sim.reset() }, 'Reset robot')),
  );
  art.append(challengeBox(L, status));

  // The held move drives each fixed step; the far room is checked after every one.
  stepLoop((n) => {
    const S = sim.S;
    S.l = held ? held.l : 0;
    S.r = held ? held.r : 0;
    for (let i = 0; i < n; i++) {
      sim.drive(SIM_STEP);
      if (inFarRoom(S) && !status.textContent) {
        setSimStatus(status, 'You made it to the far room. Lesson complete!', 'pass');
        passChallenge();
      }
    }
    sim.draw();
    setSimStats(stats, [
      ['distance ', sim.sensors().distance, ' cm'],
      ['motors ', S.l + ' / ' + S.r],
      ['bumps ', S.bumps],
    ]);
  });
}
