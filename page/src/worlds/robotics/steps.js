// The robot labs' fixed simulation step. Every lab moves its robot in steps of 1/60 s,
// as many as the time since the last frame makes, so a program drives the same at 60,
// at 30 or at a jittering number of frames a second. Plain arithmetic, no page.

import { SIM } from './sim.js';

export const SIM_STEPS_PER_S = 60;
export const SIM_STEP = 1 / SIM_STEPS_PER_S;
// A frame catches up at most this many steps (the frame step's cap, 0.05 s): after a long
// pause the robot moves on by that much only, never jumps.
export const SIM_STEPS_MAX = Math.round(SIM.STEP_MAX * SIM_STEPS_PER_S);
// Frame times that land within this share of a step of a whole number of steps count as
// whole: 1/30 s makes two steps, not one step and a carried 0.9999999.
const STEP_SLACK = 1e-6;

// The share of a step carried over from earlier frames.
export function stepCounter() {
  return { carried: 0 };
}

// The whole steps a frame dt seconds after the last one makes; the rest of a step is
// carried to the next frame, and what lies beyond the cap is dropped.
export function stepsDue(counter, dt) {
  const due = counter.carried + Math.max(0, dt) * SIM_STEPS_PER_S;
  const n = Math.min(SIM_STEPS_MAX, Math.floor(due + STEP_SLACK));
  counter.carried = n === SIM_STEPS_MAX ? 0 : Math.max(0, due - n);
  return n;
}

// Simulated time after a number of steps, counted so it never drifts with the sum.
export function stepTime(steps) {
  return steps / SIM_STEPS_PER_S;
}
