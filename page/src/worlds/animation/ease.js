// Easing curves for the keyframe lesson, in the order its choices show them, and the
// ping-pong timeline that drives them.

export const EASE = {
  Linear: (t) => t,
  'Ease in-out': (t) => (t < 0.5 ? 4 * t * t * t : 1 - Math.pow(2 - 2 * t, 3) / 2),
  Overshoot: (t) => {
    const c1 = 1.70158;
    const c3 = c1 + 1;
    return 1 + c3 * Math.pow(t - 1, 3) + c1 * Math.pow(t - 1, 2);
  },
  Bounce: (t) => {
    const n1 = 7.5625;
    const d1 = 2.75;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) return n1 * (t - 1.5 / d1) ** 2 + 0.75;
    if (t < 2.5 / d1) return n1 * (t - 2.25 / d1) ** 2 + 0.9375;
    return n1 * (t - 2.625 / d1) ** 2 + 0.984375;
  },
};

// Moves a timeline {p, dir, dur, playing} on by dt seconds: A to B, back to A, and so on.
export function stepTimeline(tl, dt) {
  if (!tl.playing) return;
  tl.p += tl.dir * dt / tl.dur;
  if (tl.p >= 1) {
    tl.p = 1;
    tl.dir = -1;
  } else if (tl.p <= 0) {
    tl.p = 0;
    tl.dir = 1;
  }
}

// What the keyframe lesson's readout says for progress in time p and in motion e.
export function timelineText(p, e) {
  return 'time ' + Math.round(p * 100) + '%  →  progress ' + Math.round(e * 100) + '%';
}
