// The robot world's model: a 400 x 300 arena, walls, a round two-wheeled robot, its
// distance ray and line sensors. Plain records and arithmetic only, so it runs without
// a page; painting and the frame loop live in the view file.

// Sizes and rates of the robot world, in arena units (shown as cm) and seconds.

export const SIM = {
  W: 400, H: 300, R: 12, WB: 24, MOTOR: 0.9,
  REACH: 200, NEAR: 30, LINE: 7, TRACK_PTS: 360,
  SENSE_AHEAD: 10, SENSE_SIDE: 5,
  TRAIL_GAP: 3, TRAIL_MAX: 1500, STEP_MAX: 0.05,
};

// The robot room: two halves of a partition with a doorway, a free-standing wall, and
// the two walls of the far room. Each is [left, top, width, height].
export const ROOM = [
  [130, 0, 12, 110],
  [130, 190, 12, 110],
  [240, 95, 12, 110],
  [300, 40, 100, 12],
  [300, 248, 100, 12],
];

// The floor line sampled as points; the line test measures to these, not the curve.
function simTrackPoints(tr) {
  const pts = [];
  for (let i = 0; i < SIM.TRACK_PTS; i++) {
    const th = i / SIM.TRACK_PTS * 2 * Math.PI;
    pts.push([tr.cx + tr.rx * Math.cos(th), tr.cy + tr.ry * Math.sin(th)]);
  }
  return pts;
}

// One robot in one arena. cfg is read, never changed: {start: {x, y, a}, walls, track}.
export function robotModel(cfg) {
  const walls = cfg.walls || [];
  const line = cfg.track ? simTrackPoints(cfg.track) : null;
  const S = { x: 0, y: 0, a: 0, l: 0, r: 0, trail: [], bumps: 0, hit: false, t: 0 };

  function reset() {
    S.x = cfg.start.x;
    S.y = cfg.start.y;
    S.a = cfg.start.a;
    S.l = 0;
    S.r = 0;
    S.trail = [[S.x, S.y]];
    S.bumps = 0;
    S.hit = false;
    S.t = 0;
  }

  // Would the robot disc centred here touch an edge or a wall? Touching exactly is free.
  function collides(x, y) {
    const R = SIM.R;
    if (x < R || y < R || x > SIM.W - R || y > SIM.H - R) return true;
    for (const [wl, wt, ww, wh] of walls) {
      const dx = x - Math.max(wl, Math.min(wl + ww, x));
      const dy = y - Math.max(wt, Math.min(wt + wh, y));
      if (dx * dx + dy * dy < R * R) return true;
    }
    return false;
  }

  // Is this point outside the arena or inside a wall? The arena's border line is open,
  // a wall's outline is not.
  function blocked(x, y) {
    if (x < 0 || y < 0 || x > SIM.W || y > SIM.H) return true;
    for (const [wl, wt, ww, wh] of walls) {
      if (x >= wl && x <= wl + ww && y >= wt && y <= wt + wh) return true;
    }
    return false;
  }

  // Whole units from the rim to the first blocked point ahead, sampled every unit.
  function distance() {
    const c = Math.cos(S.a);
    const s = Math.sin(S.a);
    for (let d = SIM.R; d <= SIM.R + SIM.REACH; d++) {
      if (blocked(S.x + c * d, S.y + s * d)) return d - SIM.R;
    }
    return SIM.REACH;
  }

  function sensorPts() {
    const c = Math.cos(S.a);
    const s = Math.sin(S.a);
    const fx = S.x + SIM.SENSE_AHEAD * c;
    const fy = S.y + SIM.SENSE_AHEAD * s;
    const k = SIM.SENSE_SIDE;
    return [[fx + k * s, fy - k * c], [fx - k * s, fy + k * c]];
  }

  function onLine(px, py) {
    if (!line) return false;
    let best = Infinity;
    for (const [qx, qy] of line) {
      const dd = (px - qx) * (px - qx) + (py - qy) * (py - qy);
      if (dd < best) best = dd;
    }
    return best < SIM.LINE * SIM.LINE;
  }

  // A fresh record each call; key order is what learners see printed.
  function sensors() {
    const rec = { distance: Math.round(distance()), time: Math.round(S.t * 10) / 10 };
    if (line) {
      const [pl, pr] = sensorPts();
      rec.lineLeft = onLine(pl[0], pl[1]);
      rec.lineRight = onLine(pr[0], pr[1]);
    }
    return rec;
  }

  // A refused move counts one bump per contact: pushing on adds nothing until a move succeeds.
  function moveTo(nx, ny) {
    if (collides(nx, ny)) {
      if (!S.hit) {
        S.bumps += 1;
        S.hit = true;
      }
      return false;
    }
    S.hit = false;
    S.x = nx;
    S.y = ny;
    const last = S.trail[S.trail.length - 1];
    if (!last || Math.hypot(nx - last[0], ny - last[1]) > SIM.TRAIL_GAP) {
      S.trail.push([nx, ny]);
      if (S.trail.length > SIM.TRAIL_MAX) S.trail.shift();
    }
    return true;
  }

  // Differential drive: turn first, then move along the new heading.
  function drive(dt) {
    const vl = S.l * SIM.MOTOR;
    const vr = S.r * SIM.MOTOR;
    const v = (vl + vr) / 2;
    const w = (vr - vl) / SIM.WB;
    S.a -= w * dt;
    moveTo(S.x + Math.cos(S.a) * v * dt, S.y + Math.sin(S.a) * v * dt);
  }

  reset();
  return { S, cfg, line, reset, drive, moveTo, sensors, collides, blocked, distance, onLine, sensorPts };
}
