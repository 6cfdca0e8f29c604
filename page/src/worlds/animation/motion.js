// Motion lessons: per-frame code the learner writes (a3), and keyframes with easing on
// a ping-pong timeline with a live graph of the curve (a4).

import { labErrorText } from '../../code/explain-error.js';
import { placedText, syntaxProblem } from '../../code/positions.js';
import { openRealm } from '../../code/realm.js';
import { errText } from '../../code/runner.js';
import { PI, cssVar, h } from '../../core/dom.js';
import { codeSwap, draftEditor, SWAP_TEXT } from '../../play/code-lab.js';
import { hiDpi, seg, slider } from '../../play/controls.js';
import { onCleanup } from '../../play/level.js';
import { EASE, stepTimeline, timelineText } from './ease.js';
import { ORANGE, basicLights, floorGrid, nameParts } from './kit.js';
import { LIVE_HOST, poseOnto } from './live-host.js';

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
// stand-ins that start nothing (live-host.js).
const LIVE_PARAMS = ['obj', 't', 'setTimeout', 'setInterval', 'requestAnimationFrame'];

// What live code can use besides its own names, for "Did you mean…?".
const LIVE_NAMES = ['obj', 't', 'obj.position', 'obj.rotation', 'obj.scale', 'obj.scale.set', 'obj.material'];

// The error line for a failed open or call of the realm, and the line to mark if known.
function liveFailure(res, code) {
  if (res.timedOut) return { text: placedText('Error while running: ' + LIVE_TOO_LONG, res.line), line: res.line };
  return labErrorText(res, code, LIVE_NAMES, 'Error while running: ');
}

// A frame over its time three times in a row is stopped: the worker shares two cores
// with the page and its drawing, so once may be the machine's doing, not the code's.
const LIVE_STRIKES = 3;

// The live code's run: a realm per compiled text, called once a frame with t (one call
// out at a time), and the newest pose it answered with, which the page draws. A frame
// over its time is tried again in a fresh realm, up to LIVE_STRIKES frames in a row.
function liveRunner(onFail) {
  const run = { realm: null, out: false, pose: null, text: '', strikes: 0 };
  run.stop = () => {
    if (run.realm) run.realm.close();
    Object.assign(run, { realm: null, out: false, pose: null });
  };
  const open = () => {
    const realm = openRealm({ code: run.text, params: LIVE_PARAMS, budget: LIVE_FRAME_MS, host: LIVE_HOST });
    run.realm = realm;
    realm.ready.then((res) => {
      if (!('value' in res)) fail(realm, res);
    });
  };
  const fail = (realm, res) => {
    if (run.realm !== realm || res.closed) return;
    run.realm = null;
    run.out = false;
    realm.close();
    run.strikes = res.timedOut ? run.strikes + 1 : LIVE_STRIKES;
    if (run.strikes < LIVE_STRIKES) return open();
    run.pose = null;
    return onFail(liveFailure(res, run.text));
  };
  run.start = (text) => {
    run.stop();
    run.text = text;
    run.strikes = 0;
    open();
  };
  run.frame = (t) => {
    const realm = run.realm;
    if (!realm || run.out) return;
    run.out = true;
    realm.call(t).then((res) => {
      if (run.realm !== realm) return;
      run.out = false;
      if (!('value' in res)) return fail(realm, res);
      run.pose = res.value;
      run.strikes = 0;
      return undefined;
    });
  };
  return run;
}

export function setupLiveCode(scene, ctrls, g) {
  g.orbit.r = 7.5;
  basicLights(scene);
  floorGrid(scene, -1);
  const mat = new THREE.MeshStandardMaterial({ color: ORANGE, roughness: 0.45 });
  const geometry = new THREE.BoxGeometry(1.2, 1.2, 1.2);
  const box = new THREE.Mesh(geometry, mat);
  scene.add(box);
  nameParts({ box });
  const ed = draftEditor('a3', LIVE_CODE_START, true);
  const errLine = h('p', { class: 'status fail', 'aria-live': 'polite' });
  let timer = 0;

  function showError(text, line) {
    errLine.textContent = text;
    if (line) ed.mark(line, text);
  }
  const run = liveRunner((f) => showError(f.text, f.line));
  // A compile still waiting for typing to pause would open a realm after the lesson.
  onCleanup(() => {
    clearTimeout(timer);
    run.stop();
  });

  // A syntax error is read here, in the learner's words; the rest is the worker's.
  function compile() {
    run.stop();
    errLine.textContent = '';
    const text = ed.value;
    const place = syntaxProblem(text);
    if (place) {
      const f = liveFailure({ error: 'SyntaxError: ' + place.message, line: place.line, column: place.column }, text);
      return showError(f.text, f.line);
    }
    run.start(text);
    return undefined;
  }

  // An example or Reset code replaces the text, compiled at once; Undo gives it back.
  const swap = codeSwap(ed, () => {});
  const put = (text, said) => {
    swap.put(text, said);
    clearTimeout(timer);
    compile();
  };
  const examples = seg(ctrls, 'Examples', Object.keys(LIVE_CODE_EXAMPLES), null,
    (name) => put(LIVE_CODE_EXAMPLES[name], SWAP_TEXT.example(name)));
  // Compiled once typing pauses (the draft is stored at once). An example stays pressed
  // only while the code is that example.
  ed.onChange(() => {
    for (const b of examples.querySelectorAll('[aria-pressed="true"]')) {
      if (ed.value !== LIVE_CODE_EXAMPLES[b.textContent]) b.setAttribute('aria-pressed', 'false');
    }
    clearTimeout(timer);
    timer = setTimeout(compile, 250);
  });
  const reset = h('button', { type: 'button', class: 'btn', onclick: () => put(LIVE_CODE_START, SWAP_TEXT.reset) }, 'Reset code');
  ctrls.append(ed.dom, errLine, h('div', { class: 'row' }, reset, swap.notice));
  compile();

  // The box at rest, whole again however a drawing went wrong.
  function rest() {
    box.geometry = geometry;
    box.material = mat;
    box.position.set(0, 0, 0);
    box.rotation.set(0, 0, 0);
    box.scale.set(1, 1, 1);
    box.visible = true;
    mat.color.set(ORANGE);
  }

  // The pose the code answered for an earlier frame: one frame behind at most while the
  // worker keeps up.
  const tick = (t) => {
    run.frame(t);
    rest();
    if (run.pose) poseOnto(box, mat, run.pose);
  };
  // A frame that could not be drawn: said once, until the code changes.
  tick.onDrawError = (err) => {
    if (errLine.textContent === '') errLine.textContent = 'Error while drawing: ' + errText(err);
  };
  return tick;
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
