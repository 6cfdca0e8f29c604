// Short sound effects made with Web Audio at run time, no files. The audio context is
// made only at the learner's first key press or click, and never when the browser
// cannot make one; then every effect is silently skipped.

import { isSoundOn } from '../core/habit-records.js';

// Each effect as notes: [frequency in Hz, start in s, length in s, wave].
const SOUNDS = {
  right: [[660, 0, 0.08, 'sine'], [990, 0.07, 0.12, 'sine']],
  wrong: [[220, 0, 0.14, 'triangle'], [165, 0.12, 0.2, 'triangle']],
  star: [[1320, 0, 0.09, 'sine']],
  pass: [[523, 0, 0.1, 'sine'], [659, 0.1, 0.1, 'sine'], [784, 0.2, 0.18, 'sine']],
  levelUp: [[523, 0, 0.1, 'square'], [784, 0.1, 0.1, 'square'], [1047, 0.2, 0.25, 'square']],
  world: [[523, 0, 0.12, 'sine'], [659, 0.12, 0.12, 'sine'], [784, 0.24, 0.12, 'sine'], [1047, 0.36, 0.35, 'sine']],
  empty: [[392, 0, 0.12, 'sawtooth'], [262, 0.12, 0.3, 'sawtooth']],
  goal: [[784, 0, 0.1, 'sine'], [988, 0.1, 0.1, 'sine'], [1175, 0.2, 0.22, 'sine']],
};
// Quiet: effects sit well under whatever else plays.
const VOLUME = 0.08;

const audio = { ctx: null, failed: false, heard: false };

function audioContext() {
  if (audio.ctx || audio.failed || !audio.heard) return audio.ctx;
  try {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) throw new Error('no Web Audio');
    audio.ctx = new Ctx();
  } catch (e) {
    audio.failed = true;
  }
  return audio.ctx;
}

function playNote(ctx, [freq, start, len, wave]) {
  const t0 = ctx.currentTime + start;
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = wave;
  osc.frequency.value = freq;
  gain.gain.setValueAtTime(0.0001, t0);
  gain.gain.exponentialRampToValueAtTime(VOLUME, t0 + 0.01);
  gain.gain.exponentialRampToValueAtTime(0.0001, t0 + len);
  osc.connect(gain).connect(ctx.destination);
  osc.start(t0);
  osc.stop(t0 + len + 0.02);
}

export function playSound(name) {
  if (!isSoundOn() || !Object.hasOwn(SOUNDS, name)) return;
  const ctx = audioContext();
  if (!ctx) return;
  try {
    if (ctx.state === 'suspended') ctx.resume();
    for (const note of SOUNDS[name]) playNote(ctx, note);
  } catch (e) { /* audio broke: stay silent */ }
}

// Browsers let audio start only after a gesture; before it nothing is made at all.
export function listenForFirstGesture() {
  const heard = () => {
    audio.heard = true;
    window.removeEventListener('pointerdown', heard, true);
    window.removeEventListener('keydown', heard, true);
  };
  window.addEventListener('pointerdown', heard, true);
  window.addEventListener('keydown', heard, true);
}
