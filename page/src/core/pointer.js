// How the learner points: a finger on a touch screen (the coarse pointer the style sheet
// makes controls bigger for) or a mouse. Words that name a gesture follow it.

export function onTouch() {
  return typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
}

// The text for a finger on a touch screen, or the one for a mouse.
export function byPointer(touch, mouse) {
  return onTouch() ? touch : mouse;
}
