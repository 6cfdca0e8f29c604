// The first two animation lessons: a shape explorer and the transform sliders, each
// with the three.js code that would build what the learner sees.

import { PI } from '../../core/dom.js';
import { showCode } from '../../play/code-colours.js';
import { colorCtl, seg, slider } from '../../play/controls.js';
import {
  ORANGE, SHAPE_NAMES, basicLights, f2, floorGrid, geo, geoCode, lessonSnippet, nameParts,
} from './kit.js';

// The shape explorer's scene as code: colour as # and six lower-case hex digits.
export function shapeCode(shape, color, wireframe) {
  return [
    'const geometry = new THREE.' + geoCode(shape) + ';',
    'const material = new THREE.MeshStandardMaterial({',
    '  color: "' + color.toLowerCase() + '",',
    '  wireframe: ' + wireframe + ',',
    '});',
    'const mesh = new THREE.Mesh(geometry, material);',
    'scene.add(mesh);',
  ].join('\n');
}

// The transform lesson's cube as code, in radians, every number through f2.
export function transformCode(obj) {
  const three = (v) => [v.x, v.y, v.z].map(f2).join(', ');
  return [
    'cube.position.set(' + three(obj.position) + ');',
    'cube.rotation.set(' + three(obj.rotation) + ');  // radians',
    'cube.scale.set(' + three(obj.scale) + ');',
  ].join('\n');
}

export function setupShapes(scene, ctrls) {
  basicLights(scene);
  const mat = new THREE.MeshStandardMaterial({ color: ORANGE, roughness: 0.45, metalness: 0.05 });
  const mesh = new THREE.Mesh(geo('Cube'), mat);
  scene.add(mesh);
  nameParts({ mesh });
  let shape = 'Cube';
  let code = null;
  const show = () => { showCode(code, shapeCode(shape, '#' + mat.color.getHexString(), mat.wireframe)); };
  seg(ctrls, 'Shape', SHAPE_NAMES, 'Cube', (name) => {
    shape = name;
    mesh.geometry.dispose();
    mesh.geometry = geo(name);
    show();
  });
  colorCtl(ctrls, 'Color', ORANGE, (c) => { mat.color.set(c); show(); });
  seg(ctrls, 'Surface', ['Solid', 'Wireframe'], 'Solid', (v) => { mat.wireframe = v === 'Wireframe'; show(); });
  code = lessonSnippet(ctrls, 'The same scene written as three.js code:', '');
  show();
  return (t) => {
    mesh.rotation.x = 0.4;
    mesh.rotation.y = 0.5 * t;
  };
}

export function setupTransform(scene, ctrls, g) {
  const DEG = PI / 180;
  const degText = (v) => Math.round(v) + '°';
  g.orbit.r = 8.5;
  g.orbit.y = 0.5;
  basicLights(scene);
  floorGrid(scene, 0);
  const axes = new THREE.AxesHelper(3.2);
  axes.position.y = 0.002;
  scene.add(axes);
  const cube = new THREE.Mesh(new THREE.BoxGeometry(1, 1, 1),
    new THREE.MeshStandardMaterial({ color: ORANGE, roughness: 0.5 }));
  cube.position.set(0, 0.5, 0);
  scene.add(cube);
  nameParts({ cube, axes });
  let code = null;
  const change = (f) => (v) => { f(v); showCode(code, transformCode(cube)); };
  slider(ctrls, 'Position X', -3, 3, 0.1, 0, change((v) => { cube.position.x = v; }));
  slider(ctrls, 'Position Y', 0, 3, 0.1, 0.5, change((v) => { cube.position.y = v; }));
  slider(ctrls, 'Position Z', -3, 3, 0.1, 0, change((v) => { cube.position.z = v; }));
  slider(ctrls, 'Rotate X', -180, 180, 1, 0, change((v) => { cube.rotation.x = v * DEG; }), degText);
  slider(ctrls, 'Rotate Y', -180, 180, 1, 0, change((v) => { cube.rotation.y = v * DEG; }), degText);
  slider(ctrls, 'Rotate Z', -180, 180, 1, 0, change((v) => { cube.rotation.z = v * DEG; }), degText);
  slider(ctrls, 'Scale', 0.2, 2.5, 0.1, 1, change((v) => { cube.scale.setScalar(v); }));
  code = lessonSnippet(ctrls, null, transformCode(cube));
  return null;
}
