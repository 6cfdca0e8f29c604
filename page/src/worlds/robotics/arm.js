// The two-joint arm's geometry and kinematics, in arm coordinates: origin at the
// shoulder, x to the right, y up, angles in degrees. No page needed.

export const ARM = {
  BASE_X: 200, BASE_Y: 282, // the shoulder on the canvas, on the floor line
  UPPER: 110, FORE: 85, // upper arm and forearm lengths
  REACH: 195, SHORT: 25,
  EASE: 0.15, SNAP: 0.05, CATCH: 8, FLOOR_MIN: 5,
};

const armRad = (deg) => deg * Math.PI / 180;
const armDeg = (rad) => rad * 180 / Math.PI;

// Forward kinematics: where the elbow and the hand are for these joint angles.
export function armFk(shoulder, elbow) {
  const a1 = armRad(shoulder);
  const a2 = armRad(shoulder + elbow);
  const el = { x: ARM.UPPER * Math.cos(a1), y: ARM.UPPER * Math.sin(a1) };
  return { elbow: el, hand: { x: el.x + ARM.FORE * Math.cos(a2), y: el.y + ARM.FORE * Math.sin(a2) } };
}

// Inverse kinematics by the law of cosines. Out-of-reach targets get the nearest reach
// along their direction; flip picks the other elbow.
export function armSolve(t, flip) {
  const d = Math.hypot(t.x, t.y);
  const reach = Math.min(ARM.REACH - 0.01, Math.max(ARM.SHORT + 0.01, d));
  const U = ARM.UPPER;
  const F = ARM.FORE;
  const c = Math.min(1, Math.max(-1, (reach * reach - U * U - F * F) / (2 * U * F)));
  const e = flip ? Math.acos(c) : -Math.acos(c);
  const sh = Math.atan2(t.y, t.x) - Math.atan2(F * Math.sin(e), U + F * Math.cos(e));
  return { shoulder: armDeg(sh), elbow: armDeg(e), tooFar: d > ARM.REACH };
}

// A star between 70 and 180 from the shoulder, at 25° to 155°: always reachable.
export function armStar(random) {
  const r = 70 + 110 * random();
  const a = armRad(25 + 130 * random());
  return { x: r * Math.cos(a), y: r * Math.sin(a) };
}

// A canvas point (400 x 300 units) in arm coordinates, and back.
export function armFromCanvas(cx, cy) {
  return { x: cx - ARM.BASE_X, y: ARM.BASE_Y - cy };
}

export function armToCanvas(p) {
  return { x: ARM.BASE_X + p.x, y: ARM.BASE_Y - p.y };
}

// One frame of easing: each joint with a goal moves 0.15 of the way; once close
// enough everywhere the joints take their goals exactly and the goals are cleared.
// j = {shoulder, elbow, shGoal, elGoal}, goals null when unset. Changes j.
export function armEase(j) {
  if (j.shGoal === null) return;
  j.shoulder += (j.shGoal - j.shoulder) * ARM.EASE;
  if (j.elGoal !== null) j.elbow += (j.elGoal - j.elbow) * ARM.EASE;
  const shDone = Math.abs(j.shGoal - j.shoulder) <= ARM.SNAP;
  const elDone = j.elGoal === null || Math.abs(j.elGoal - j.elbow) <= ARM.SNAP;
  if (shDone && elDone) {
    j.shoulder = j.shGoal;
    if (j.elGoal !== null) j.elbow = j.elGoal;
    j.shGoal = null;
    j.elGoal = null;
  }
}

// Is the pose clear of the floor? The shoulder sits on it, so the elbow must not dip below.
export function armAboveFloor(pose) {
  return armFk(pose.shoulder, pose.elbow).elbow.y >= -1e-9;
}

// A shoulder angle written between -180° and 180°.
function armWrap(deg) {
  const d = ((deg % 360) + 360) % 360;
  return d > 180 ? d - 360 : d;
}

// The solution with the chosen elbow, or the other elbow's when the chosen one would pass
// through the floor; null when neither stays above it. `flip` says which one was used.
export function armSolveAbove(t, flip) {
  for (const f of [flip, !flip]) {
    const s = armSolve(t, f);
    const pose = { ...s, shoulder: armWrap(s.shoulder), flip: f };
    if (armAboveFloor(pose)) return pose;
  }
  return null;
}

// The other elbow for the hand where it is now: the pose Flip elbow shows.
export function armMirror(shoulder, elbow) {
  const { hand } = armFk(shoulder, elbow);
  const s = armSolve(hand, elbow < 0);
  return { shoulder: armWrap(s.shoulder), elbow: s.elbow };
}
