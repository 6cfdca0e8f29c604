// What a frame of a 3D scene would show, as text: two frames with the same key draw the
// same picture, so the viewport draws only when the key changes, and a lesson standing
// still costs the machine next to nothing. The key reads what the lessons and the
// learner's code change: where each part is and whether it shows or casts shadows, its
// shape, its surface (colour, glow, opacity, wireframe, roughness, metalness, or a
// material changed in a way three.js recompiles), its lights' colour and strength, the
// background, the camera and the size of the drawing.

function colour(c) {
  return c && c.isColor ? c.r + ' ' + c.g + ' ' + c.b : '';
}

function materials(obj) {
  if (!obj.material) return [];
  return Array.isArray(obj.material) ? obj.material : [obj.material];
}

function partKey(obj, out) {
  out.push(obj.id, obj.visible, obj.castShadow, obj.receiveShadow, ...obj.matrixWorld.elements);
  if (obj.geometry) out.push(obj.geometry.uuid);
  for (const m of materials(obj)) {
    out.push(m.uuid, m.version, m.visible, colour(m.color), colour(m.emissive), m.opacity,
      m.transparent, m.wireframe, m.roughness, m.metalness);
  }
  if (obj.isLight) out.push(colour(obj.color), obj.intensity, colour(obj.groundColor));
}

export function sceneKey(scene, camera, width, height) {
  scene.updateMatrixWorld();
  camera.updateMatrixWorld();
  const out = [width, height, colour(scene.background), ...camera.matrixWorld.elements,
    ...camera.projectionMatrix.elements];
  scene.traverse((obj) => partKey(obj, out));
  return out.join();
}
