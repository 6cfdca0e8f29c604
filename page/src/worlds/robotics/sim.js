// The robot world's model: a 400 x 300 arena, walls, a round two-wheeled robot, its
// distance ray and line sensors. Plain records and arithmetic only, so it runs without
// a page; painting and the frame loop live in the view file.

// Sizes and rates of the robot world, in arena units (shown as cm) and seconds.

export const SIM = {
  W: 400, H: 300, R: 12, WB: 24, MOTOR: 0.9,
  REACH: 200, NEAR: 30, LINE: 7, TRACK_PTS: 360,
  SENSE_AHEAD: 10, SENSE_SIDE: 5, RAY_SIDES: [-12, -6, 0, 6, 12],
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

// How far along the ray from (ox, oy) in direction (c, s) it leaves the arena.
function borderExit(ox, oy, c, s) {
  const tx = c < 0 ? -ox / c : c > 0 ? (SIM.W - ox) / c : Infinity;
  const ty = s < 0 ? -oy / s : s > 0 ? (SIM.H - oy) / s : Infinity;
  return Math.min(tx, ty);
}

// How far along the ray it first touches the wall [left, top, width, height]; Infinity if never.
function wallEntry([wl, wt, ww, wh], ox, oy, c, s) {
  const [nx, fx] = slab(ox, c, wl, wl + ww);
  const [ny, fy] = slab(oy, s, wt, wt + wh);
  const near = Math.max(nx, ny, 0);
  return near <= Math.min(fx, fy) ? near : Infinity;
}

// The stretch of the ray, [in, out], that lies between lo and hi on one axis.
function slab(o, d, lo, hi) {
  if (d === 0) return o >= lo && o <= hi ? [-Infinity, Infinity] : [Infinity, -Infinity];
  const a = (lo - o) / d;
  const b = (hi - o) / d;
  return a < b ? [a, b] : [b, a];
}

// A wheel's speed one step nearer its command: at once, or by at most ramp * dt.
function wheelToward(now, want, ramp, dt) {
  if (!ramp) return want;
  const step = ramp * dt;
  return now + Math.max(-step, Math.min(step, want - now));
}

// One robot in one arena. cfg is read, never changed: {start: {x, y, a}, walls, track, ramp}.
export function robotModel(cfg) {
  const walls = cfg.walls || [];
  const line = cfg.track ? simTrackPoints(cfg.track) : null;
  // l and r are the motor commands; wl and wr the speeds the wheels turn at, which follow
  // the commands at once, or at cfg.ramp units a second where the motors have inertia;
  // odo is the distance actually travelled.
  const S = { x: 0, y: 0, a: 0, l: 0, r: 0, wl: 0, wr: 0, odo: 0, trail: [], bumps: 0, hit: false, t: 0 };

  function reset() {
    S.x = cfg.start.x;
    S.y = cfg.start.y;
    S.a = cfg.start.a;
    S.l = 0;
    S.r = 0;
    S.wl = 0;
    S.wr = 0;
    S.odo = 0;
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

  // Whole units from the body to the first point ahead outside the arena or inside a wall on the line parallel to
  // the heading `side` units right of the centre. Worked out exactly (a wall is entered,
  // the arena's open border is passed), so a corner a body's width away is never skipped.
  function rayDistance(side) {
    const c = Math.cos(S.a);
    const s = Math.sin(S.a);
    const rim = Math.sqrt(SIM.R * SIM.R - side * side);
    const ox = S.x - s * side + c * rim;
    const oy = S.y + c * side + s * rim;
    let best = Math.min(SIM.REACH, Math.max(0, Math.floor(borderExit(ox, oy, c, s)) + 1));
    for (const wall of walls) best = Math.min(best, Math.ceil(wallEntry(wall, ox, oy, c, s)));
    return best;
  }

  // The gap ahead across the robot's whole width: the nearest of rays from both sides,
  // the centre and between, so a wall the body would clip is seen like one dead ahead.
  function distance() {
    let best = SIM.REACH;
    for (const side of SIM.RAY_SIDES) best = Math.min(best, rayDistance(side));
    return best;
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
    S.odo += Math.hypot(nx - S.x, ny - S.y);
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
    S.wl = wheelToward(S.wl, S.l, cfg.ramp, dt);
    S.wr = wheelToward(S.wr, S.r, cfg.ramp, dt);
    const vl = S.wl * SIM.MOTOR;
    const vr = S.wr * SIM.MOTOR;
    const v = (vl + vr) / 2;
    const w = (vr - vl) / SIM.WB;
    S.a -= w * dt;
    moveTo(S.x + Math.cos(S.a) * v * dt, S.y + Math.sin(S.a) * v * dt);
  }

  reset();
  return { S, cfg, line, reset, drive, moveTo, sensors, collides, distance, rayDistance, onLine, sensorPts };
}
