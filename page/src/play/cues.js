// Moments of play that the frame above reacts to (sounds, celebrations): the play layer
// names them, whoever listens registers here at boot.

import { listenerList } from '../core/listeners.js';

const cueListeners = listenerList('the cues of play');

export function onCue(f) {
  cueListeners.add(f);
}

export function cue(name, detail) {
  cueListeners.emit(name, detail);
}
