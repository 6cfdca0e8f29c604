// Moments of play that the frame above reacts to (sounds, celebrations): the play layer
// names them, whoever listens registers here at boot.

const cueListeners = [];

export function onCue(f) {
  cueListeners.push(f);
}

export function cue(name, detail) {
  for (const f of cueListeners) {
    try { f(name, detail); } catch (e) { /* a broken effect must not stop the game */ }
  }
}
