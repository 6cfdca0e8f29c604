// Motion lessons: per-frame code the learner writes (a3), and keyframes with easing on
// a ping-pong timeline with a live graph of the curve (a4).

import { guardArm, guardCompile, guardFirstLine, isGuardTimeout } from '../../code/guard.js';
import { learnerLine, loopLine, placedText, stackLines, syntaxProblem } from '../../code/positions.js';
import { PI, cssVar, h } from '../../core/dom.js';
import { store } from '../../core/records.js';
import { editor } from '../../play/code-editor.js';
import { hiDpi, seg, slider } from '../../play/controls.js';
import { EASE, stepTimeline, timelineText } from './ease.js';
import { ORANGE, basicLights, floorGrid, nameParts } from './kit.js';

const LIVE_CODE_START = [
  '// This code runs 60 times a second.',
  '// t is the time in seconds since the start.',
  'obj.rotation.y = t;',
  'obj.position.y = 0.5 * Math.sin(2 * t);',
].join('\n');

const LIVE_CODE_EXAMPLES = {
  Spin: '// Turn around the up axis, one radian a second.\nobj.rotation.y = t;',
  Bounce: '// Hop up and down; abs keeps it above the floor line.\nobj.position.y = Math.abs(Math.sin(3 * t)) * 1.5;',
  Orbit: '// Circle around the middle, 2 units out.\nobj.position.x = Math.cos(t) * 2;\nobj.position.z = Math.sin(t) * 2;',
  Pulse: '// Grow and shrink on every axis at once.\nconst s = 1 + Math.sin(4 * t) * 0.25;\nobj.scale.set(s, s, s);',
  Rainbow: '// Tumble while the colour walks around the colour wheel.\n'
    + 'obj.rotation.x = 0.7 * t;\nobj.rotation.y = t;\nobj.material.color.setHSL((0.1 * t) % 1, 0.7, 0.55);',
};

// Time one frame of live code may take before it is stopped.
const LIVE_FRAME_MS = 40;
const LIVE_TOO_LONG = 'your code ran too long in one frame (over ' + LIVE_FRAME_MS
  + ' ms). Is there a loop that never ends?';

// Timers and frame loops started by live code would outlive the lesson; it gets
// stand-ins that start nothing.
const LIVE_PARAMS = ['obj', 't', 'setTimeout', 'setInterval', 'requestAnimationFrame'];
const liveNoop = () => 0;

// The error line's text for anything live code throws, without trusting its toString.
function liveErrorText(err) {
  if (isGuardTimeout(err)) return LIVE_TOO_LONG;
  try {
    return err instanceof Error ? String(err.message) : String(err);
  } catch (e) {
    return Object.prototype.toString.call(err);
  }
}

// The learner's line a run-time error was thrown on, or 0.
function liveErrorLine(err, text) {
  try {
    const line = learnerLine(stackLines(err && err.stack), guardFirstLine(''), text.split('\n').length);
    return isGuardTimeout(err) ? loopLine(text, line) : line;
  } catch (e) {
    return 0;
  }
}

export function setupLiveCode(scene, ctrls, g) {
  g.orbit.r = 7.5;
  basicLights(scene);
  floorGrid(scene, -1);
  const mat = new THREE.MeshStandardMaterial({ color: ORANGE, roughness: 0.45 });
  const box = new THREE.Mesh(new THREE.BoxGeometry(1.2, 1.2, 1.2), mat);
  scene.add(box);
  nameParts({ box });
  const draftKey = 'quillora:draft:a3';
  const draft = store.get(draftKey, null);
  const ed = editor('code-a3', typeof draft === 'string' ? draft : LIVE_CODE_START, true);
  const errLine = h('p', { class: 'status fail', 'aria-live': 'polite' });
  let fn = null;
  let fnText = ''; // the text fn was compiled from
  let timer = 0;

  function showError(text, line) {
    errLine.textContent = text;
    if (line) ed.mark(line, text);
  }

  function compile() {
    fnText = ed.value;
    fn = null;
    const place = syntaxProblem(fnText);
    if (place) return showError(placedText('Error: ' + place.message, place.line, place.column), place.line);
    try {
      fn = guardCompile(LIVE_PARAMS, fnText);
      errLine.textContent = '';
    } catch (err) {
      errLine.textContent = 'Error: ' + liveErrorText(err);
    }
    return undefined;
  }

  // An example replaces the text as one undoable change: Ctrl+Z brings the learner's back.
  seg(ctrls, 'Examples', Object.keys(LIVE_CODE_EXAMPLES), null, (name) => {
    ed.value = LIVE_CODE_EXAMPLES[name];
    clearTimeout(timer);
    compile();
  });
  // Stored at once; compiled once typing pauses.
  ed.onChange(() => {
    store.set(draftKey, ed.value);
    clearTimeout(timer);
    timer = setTimeout(compile, 250);
  });
  ctrls.append(ed.dom, errLine);
  compile();

  // Live code may have swapped the material or its colour for something else.
  function rest() {
    box.position.set(0, 0, 0);
    box.rotation.set(0, 0, 0);
    box.scale.set(1, 1, 1);
    box.material = mat;
    if (!(mat.color && mat.color.isColor)) mat.color = new THREE.Color();
    mat.color.set(ORANGE);
  }

  // Armed before the reset too: live code may have hung its own functions on the box.
  return (t) => {
    guardArm(LIVE_FRAME_MS);
    try {
      rest();
      if (fn) fn(box, t, liveNoop, liveNoop, liveNoop);
    } catch (err) {
      if (fn) {
        const line = liveErrorLine(err, fnText);
        showError(placedText('Error while running: ' + liveErrorText(err), line), line);
      }
      fn = null;
      try { rest(); } catch (e) { /* a box the code broke still leaves the scene drawing */ }
    }
  };
}

// The easing graph, in a 300 by 150 drawing on a buffer twice that size: time across,
// progress up, from -0.2 to 1.2 so overshoot fits; the dot is where the figure is.
function drawEaseGraph(ctx, ink, ease, p, e) {
  const X = (t) => 20 + 270 * t;
  const Y = (v) => 130 - (v + 0.2) / 1.4 * 120;
  ctx.setTransform(2, 0, 0, 2, 0, 0);
  ctx.clearRect(0, 0, 300, 150);
  ctx.strokeStyle = ink.line;
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(X(0), Y(0)); ctx.lineTo(X(1), Y(0));
  ctx.moveTo(X(0), Y(1)); ctx.lineTo(X(1), Y(1));
  ctx.moveTo(X(0), Y(-0.2)); ctx.lineTo(X(0), Y(1.2));
  ctx.stroke();
  ctx.fillStyle = ink.muted;
  ctx.font = '10px IBM Plex Mono, monospace';
  ctx.fillText('start', X(0) + 3, Y(0) - 4);
  ctx.fillText('end', X(0) + 3, Y(1) - 4);
  ctx.strokeStyle = ink.accent;
  ctx.lineWidth = 2.5;
  ctx.beginPath();
  for (let i = 0; i <= 100; i++) {
    const t = i / 100;
    if (i === 0) ctx.moveTo(X(t), Y(ease(t)));
    else ctx.lineTo(X(t), Y(ease(t)));
  }
  ctx.stroke();
  ctx.fillStyle = ink.ink;
  ctx.beginPath();
  ctx.arc(X(p), Y(e), 5, 0, 2 * PI);
  ctx.fill();
}

// The box with its nose on top, so a turn is easy to see.
function noseFigure(mat) {
  const fig = new THREE.Group();
  const nose = new THREE.Mesh(new THREE.SphereGeometry(0.2, 16, 12), mat);
  nose.position.y = 0.65;
  fig.add(new THREE.Mesh(new THREE.BoxGeometry(1, 1, 1), mat), nose);
  return fig;
}

export function setupKeyframes(scene, ctrls, g) {
  Object.assign(g.orbit, { theta: 0.15, phi: 1.2, r: 8.5, y: 0 });
  basicLights(scene);
  floorGrid(scene, -0.6);
  const A = -2.6;
  const B = 2.6;
  const fig = noseFigure(new THREE.MeshStandardMaterial({ color: ORANGE, roughness: 0.45 }));
  const ghostMat = new THREE.MeshBasicMaterial({ color: 0x9fd8d0, wireframe: true, transparent: true, opacity: 0.45 });
  const ghostA = noseFigure(ghostMat);
  const ghostB = noseFigure(ghostMat);
  ghostA.position.x = A;
  ghostB.position.x = B;
  ghostB.rotation.z = -PI;
  scene.add(fig, ghostA, ghostB);
  nameParts({ fig, ghostA, ghostB });

  const tl = { p: 0, dir: 1, dur: 2, playing: true };
  let easing = 'Ease in-out';
  const ink = { ink: cssVar('--ink'), muted: cssVar('--muted'), line: cssVar('--line'), accent: cssVar('--c-anim') };
  const play = h('button', { type: 'button', class: 'btn' }, 'Pause ❚❚');
  const setPlaying = (on) => {
    tl.playing = on;
    play.textContent = on ? 'Pause ❚❚' : 'Play ▶';
  };
  play.addEventListener('click', () => setPlaying(!tl.playing));

  seg(ctrls, 'Easing', Object.keys(EASE), easing, (name) => { easing = name; });
  slider(ctrls, 'Duration', 0.5, 4, 0.1, 2, (v) => { tl.dur = v; }, (v) => v.toFixed(1) + ' s');
  const scrub = slider(ctrls, 'Timeline', 0, 1, 0.01, 0, (v) => {
    tl.p = v;
    setPlaying(false);
  }, (v) => Math.round(v * 100) + '%');
  const graph = h('canvas', { class: 'graph', 'aria-label': 'Easing curve' });
  hiDpi(graph, 300, 150);
  const readout = h('p', { class: 'label readout' });
  ctrls.append(h('div', { class: 'row' }, play),
    h('p', { class: 'label', text: 'Easing curve: time →, progress ↑' }), graph, readout);
  const ctx = graph.getContext('2d');

  return (t, dt) => {
    if (tl.playing) {
      stepTimeline(tl, dt);
      scrub.set(Math.round(tl.p * 100) / 100);
    }
    const e = EASE[easing](tl.p);
    fig.position.x = A + (B - A) * e;
    fig.rotation.z = -PI * e;
    drawEaseGraph(ctx, ink, EASE[easing], tl.p, e);
    readout.textContent = timelineText(tl.p, e);
  };
}
