// One run of the sensor-loop lab without a page: the wheel pair loop(s) handed back, a
// fixed step of the robot under it, the lap around the track and the challenge's verdict.
// The lab and the Node tests step a run the same way, one fixed step at a time.

import { PI, clamp } from '../../core/dom.js';
import { plural } from '../../core/words.js';
import { SIM_STEP, stepTime } from './steps.js';

export const LOOP_TEXT = {
  run: 'Run ▶',
  stop: 'Stop ■',
  stopped: 'Stopped.',
  noLoop: 'Write a function called loop(s).',
  badResult: 'loop(s) must return something like { left: 50, right: 50 }',
  roamPass: '20 seconds with zero bumps. Lesson complete!',
  roamFail: ' in 20 seconds. Tweak your code and run again.',
  roamIdle: ' in 20 seconds. Keep it exploring: at least 200 cm with zero bumps.',
};
const ROAM_SECONDS = 20;
const ROAM_MIN_CM = 200; // standing still or spinning on the spot is not exploring

// loop's result as [left, right], or null when it is not two finite numbers.
export function readWheels(res) {
  if (res === null || res === undefined) return null;
  const left = res.left;
  const right = res.right;
  if (typeof left !== 'number' || typeof right !== 'number') return null;
  if (!Number.isFinite(left) || !Number.isFinite(right)) return null;
  return [left, right];
}

// The change of an angle about the track's centre, the short way round.
export function lapDelta(prev, next) {
  let d = next - prev;
  if (d > PI) d -= 2 * PI;
  else if (d < -PI) d += 2 * PI;
  return d;
}

export function lapShare(lap) {
  return Math.min(100, Math.round(Math.abs(lap) / (2 * PI) * 100));
}

export function oneDecimal(t) {
  return (Math.round(t * 10) / 10).toFixed(1);
}

// The challenge's word on this run: { pass, text, ends } or null while it is still open.
// The room's run ends at 20 s, so the bump count on screen is the one the verdict gives;
// the lap's run goes on after it.
export function loopVerdict(S, cfg, lap) {
  if (cfg.track) {
    if (Math.abs(lap) < 2 * PI) return null;
    return { pass: true, text: 'Full lap in ' + oneDecimal(S.t) + ' s. Lesson complete! Can you make it faster?', ends: false };
  }
  if (S.t < ROAM_SECONDS) return null;
  if (S.bumps === 0 && S.odo >= ROAM_MIN_CM) return { pass: true, text: LOOP_TEXT.roamPass, ends: true };
  if (S.bumps > 0) return { pass: false, text: plural(S.bumps, 'bump') + LOOP_TEXT.roamFail, ends: true };
  return {
    pass: false, text: 'Zero bumps, but the robot travelled only ' + Math.round(S.odo) + ' cm' + LOOP_TEXT.roamIdle, ends: true,
  };
}

// The robot's angle about the track's centre.
function trackAngle(S, track) {
  return Math.atan2(S.y - track.cy, S.x - track.cx);
}

// A run from the start: the simulator is reset, time and lap are zero, no verdict yet.
export function startRun(sim, cfg) {
  sim.reset();
  return { sim, cfg, steps: 0, lap: 0, angle: cfg.track ? trackAngle(sim.S, cfg.track) : 0, judged: false };
}

// One fixed step: the wheel pair, kept in range, drives the robot; time and lap follow.
export function runStep(run, wheels) {
  const S = run.sim.S;
  S.l = clamp(wheels[0], -100, 100);
  S.r = clamp(wheels[1], -100, 100);
  run.sim.drive(SIM_STEP);
  run.steps += 1;
  S.t = stepTime(run.steps);
  const track = run.cfg.track;
  if (track) {
    const a = trackAngle(S, track);
    run.lap += lapDelta(run.angle, a);
    run.angle = a;
  }
}

// A stop cuts the motors: no coasting.
export function haltRobot(S) {
  S.l = S.wl = 0;
  S.r = S.wr = 0;
}
