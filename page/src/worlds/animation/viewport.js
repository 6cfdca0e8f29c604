// The 3D viewport: one WebGL renderer, canvas and camera for the page's life, moved
// into each animation lesson's viewport, with an orbit the learner turns by dragging.

import { clamp, h } from '../../core/dom.js';
import { byPointer } from '../../core/pointer.js';
import { afterBootIdle, loadScript } from '../../core/scripts.js';
import { onCleanup } from '../../play/level.js';
import { sceneKey } from './scene-key.js';

const FALLBACK_3D = 'This lesson needs 3D graphics (WebGL), which did not load here. '
  + 'Check your connection or try another browser.';
const DRAW_FAILED = 'This scene could not be drawn. You can still finish the level below.';
const DRAG_TURN = 0.012; // radians per CSS pixel
const MAX_DT = 0.05;

export let G3 = null;

// three.js r128 from the launcher, run only if it is byte for byte the build this page
// was written for. It is fetched after boot (warmThreeWhenIdle), so the map never waits
// for it; a 3D lesson opened before it has come waits.
const THREE_SRC = '/assets/three-r128/three.min.js';
const THREE_INTEGRITY = 'sha512-dLxUelApnYxpLt6K2iomGngnHO83iUvZytA3YjDUCjT0HDOHKXnVYdf3hU4JjM8uEhxf9nD1/ey98U3t2vZ0qQ==';
let threeSettled = false;

// Resolves once three.js has loaded or failed (get3D tells which).
export function loadThree() {
  return loadScript(THREE_SRC, THREE_INTEGRITY).catch(() => {}).then(() => { threeSettled = true; });
}

export function warmThreeWhenIdle() {
  afterBootIdle(loadThree);
}

function defaultOrbit() {
  return { theta: 0.7, phi: 1.1, r: 7, y: 0 };
}

// Any button starts a sideways drag; leaving the canvas ends it (no pointer capture).
function attachOrbitDrag(canvas) {
  let x = null;
  canvas.addEventListener('pointerdown', (e) => { x = e.clientX; });
  canvas.addEventListener('pointermove', (e) => {
    if (x === null) return;
    G3.orbit.theta -= (e.clientX - x) * DRAG_TURN;
    x = e.clientX;
  });
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
    canvas.addEventListener(type, () => { x = null; });
  }
}

// The one 3D context, made on the first call that can; null while 3D is unavailable.
function get3D() {
  if (G3) return G3;
  if (typeof THREE === 'undefined') return null;
  let renderer;
  try {
    renderer = new THREE.WebGLRenderer({ antialias: true });
  } catch (e) {
    return null;
  }
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
  renderer.shadowMap.enabled = true;
  const camera = new THREE.PerspectiveCamera(50, 4 / 3, 0.1, 100);
  // drawn: the key (scene-key.js) of the picture on the canvas; null draws the next frame.
  G3 = { renderer, camera, orbit: defaultOrbit(), drawn: null };
  attachOrbitDrag(renderer.domElement);
  // A context the browser took back and gave again comes back blank.
  renderer.domElement.addEventListener('webglcontextrestored', () => { G3.drawn = null; });
  return G3;
}

function placeCamera() {
  const o = G3.orbit;
  G3.camera.position.set(
    o.r * Math.sin(o.phi) * Math.sin(o.theta),
    o.y + o.r * Math.cos(o.phi),
    o.r * Math.sin(o.phi) * Math.cos(o.theta));
  G3.camera.lookAt(0, o.y, 0);
}

// Drawing buffer and projection follow the viewport; the canvas style already fills it.
function sizeViewport(view) {
  const w = view.clientWidth;
  const hgt = view.clientHeight;
  if (!w || !hgt) return;
  G3.renderer.setSize(w, hgt, false);
  G3.camera.aspect = w / hgt;
  G3.camera.updateProjectionMatrix();
}

// Runs fn whenever the element changes size; returns the function that stops it.
function watchSize(el, fn) {
  if (typeof ResizeObserver === 'function') {
    const ro = new ResizeObserver(fn);
    ro.observe(el);
    return () => ro.disconnect();
  }
  window.addEventListener('resize', fn);
  return () => window.removeEventListener('resize', fn);
}

// Geometries, materials and shadow maps live in the GPU until disposed.
function disposeScene(scene) {
  scene.traverse((obj) => {
    if (obj.geometry) obj.geometry.dispose();
    const mats = Array.isArray(obj.material) ? obj.material : [obj.material];
    for (const m of mats) if (m) m.dispose();
    if (obj.shadow && obj.shadow.map) obj.shadow.map.dispose();
  });
}

// One tick per display refresh; dt never exceeds MAX_DT, so a pause does not make
// motion jump. The scene is drawn only when what it shows has changed. A frame that throws
// is handed to onError and the next one is tried all the same, so a scene the lesson's
// code broke can come back. Returns the function that stops the loop.
function frameLoop(scene, tick, onError) {
  const start = performance.now();
  let last = start;
  let raf = 0;
  G3.drawn = null;
  const frame = (now) => {
    raf = requestAnimationFrame(frame);
    const dt = clamp((now - last) / 1000, 0, MAX_DT);
    last = now;
    try {
      if (tick) tick(Math.max(0, (now - start) / 1000), dt);
      placeCamera();
      const canvas = G3.renderer.domElement;
      const key = sceneKey(scene, G3.camera, canvas.width, canvas.height);
      if (key === G3.drawn) return;
      G3.drawn = null;
      G3.renderer.render(scene, G3.camera);
      G3.drawn = key;
    } catch (err) {
      onError(err);
    }
  };
  raf = requestAnimationFrame(frame);
  return () => cancelAnimationFrame(raf);
}

// Said once under the controls, for lessons without a line of their own.
function drawErrorLine(ctrls) {
  let said = false;
  return () => {
    if (said) return;
    said = true;
    ctrls.append(h('p', { class: 'status fail', text: DRAW_FAILED }));
  };
}

function startScene(view, ctrls, L, art) {
  const g = get3D();
  if (!g) {
    view.append(h('p', { class: 'fallback', text: FALLBACK_3D }));
    return;
  }
  g.orbit = defaultOrbit();
  const scene = new THREE.Scene();
  scene.background = new THREE.Color(0x0a1122);
  view.append(g.renderer.domElement);
  const resize = () => sizeViewport(view);
  const stopSizing = watchSize(view, resize);
  resize();
  let stopLoop = null;
  // Registered before setup runs, so a lesson that fails half-way still lets go of all.
  onCleanup(() => {
    if (stopLoop) stopLoop();
    stopSizing();
    disposeScene(scene);
  });
  const tick = typeof L.setup === 'function' ? L.setup(scene, ctrls, g, art) : null;
  const ticks = typeof tick === 'function';
  const onError = ticks && typeof tick.onDrawError === 'function' ? tick.onDrawError : drawErrorLine(ctrls);
  stopLoop = frameLoop(scene, ticks ? tick : null, onError);
}

// The animation world's lab builder.
export function build3D(lab, L, art) {
  const view = h('div', { class: 'viewport' });
  const ctrls = h('div', { class: 'controls' });
  lab.append(h('h3', { text: 'Try it' }), view,
    h('p', { class: 'hint', text: byPointer('Swipe', 'Drag') + ' sideways on the scene to walk the camera around.' }), ctrls);
  if (threeSettled) {
    startScene(view, ctrls, L, art);
    return;
  }
  const note = h('p', { class: 'fallback', role: 'status', text: 'Loading 3D…' });
  view.append(note);
  let open = true;
  onCleanup(() => { open = false; });
  loadThree().then(() => {
    if (!open) return;
    note.remove();
    try { startScene(view, ctrls, L, art); } catch (e) { /* the lesson can still be finished */ }
  });
}
