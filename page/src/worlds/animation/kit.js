// Small pieces the 3D lessons share: the default colour, the number format of their
// code snippets, the shape table with its constructor texts, the standard lights and
// the floor grid.

import { h } from '../../core/dom.js';
import { codeBlock } from '../../play/code-colours.js';

export const ORANGE = '#ff8a3d';

// Two decimals at most, in the shortest form: 2, 0.5, -1.23; a rounded -0 reads 0.
export function f2(v) {
  const r = Math.round(v * 100) / 100;
  return String(r === 0 ? 0 : r);
}

// Each shape's constructor and arguments: what the scene builds and what the learner
// reads in the snippet, from one row.
const SHAPES = {
  Cube: ['BoxGeometry', [1.6, 1.6, 1.6]],
  Sphere: ['SphereGeometry', [1, 48, 32]],
  Cone: ['ConeGeometry', [1, 1.8, 48]],
  Torus: ['TorusGeometry', [0.9, 0.35, 32, 96]],
  Knot: ['TorusKnotGeometry', [0.75, 0.25, 160, 24]],
};

export const SHAPE_NAMES = Object.keys(SHAPES);

// A name that is not in the table is the cube.
function shapeRow(name) {
  return Object.hasOwn(SHAPES, name) ? SHAPES[name] : SHAPES.Cube;
}

export function geo(name) {
  const [ctor, args] = shapeRow(name);
  return new THREE[ctor](...args);
}

export function geoCode(name) {
  const [ctor, args] = shapeRow(name);
  return `${ctor}(${args.join(', ')})`;
}

export function basicLights(scene) {
  scene.add(new THREE.HemisphereLight(0xffffff, 0x2a3a40, 0.85));
  const sun = new THREE.DirectionalLight(0xffffff, 0.85);
  sun.position.set(4, 6, 5);
  scene.add(sun);
}

// The 8-unit floor grid the lessons stand their objects on.
export function floorGrid(scene, y) {
  const grid = new THREE.GridHelper(8, 8, 0x5f7a80, 0x34474c);
  grid.position.y = y;
  scene.add(grid);
  return grid;
}

// A caption and a code block under a lesson's controls; returns the code block.
export function lessonSnippet(parent, caption, text) {
  const pre = codeBlock(text);
  if (caption) parent.append(h('p', { class: 'label', text: caption }));
  parent.append(pre);
  return pre;
}

// Names the parts of a lesson's scene after their variables, so they can be found in
// the scene graph (scene.getObjectByName) as in three.js's own tools.
export function nameParts(parts) {
  for (const [name, obj] of Object.entries(parts)) obj.name = name;
}
