// What the page's tests may name when they evaluate code in the test build (hook.js):
// these names and the browser's globals, nothing else of the bundle. Each is re-exported
// by name, so the test build fails when a module stops exporting one; re-exports are
// live, so `cur`, `G3` and the rest read as they are now. Only the test build bundles
// this folder.

import { onSaveState } from '../src/core/store.js';
import { watchSims } from '../src/worlds/robotics/view.js';

export { goWithoutCelebrations } from '../src/app/celebrate.js';
export { closeWelcome } from '../src/app/welcome.js';
export { playSound } from '../src/app/sound.js';
export { progressFileText, readProgressFile } from '../src/app/progress-file.js';
export { renderHud } from '../src/app/hud.js';
export { setTrack } from '../src/app/tracks.js';

export { LINES, coach } from '../src/coach/coach.js';
export { davurevi } from '../src/coach/mascot.js';

export {
  guardArm, guardCompile, guardState, guardTimer, isGuardTimeout,
} from '../src/code/guard.js';
export { openRealm } from '../src/code/realm.js';
export { WORKER_SRC, runCode } from '../src/code/runner.js';
export { workerURLs } from '../src/code/worker-kit.js';

export { LEVELS, TRACKS } from '../src/content/catalogue.js';
export { QUIZ } from '../src/content/quiz-bank.js';

export {
  $, PI, clamp, cssVar, h, nextUid,
} from '../src/core/dom.js';
export {
  MAXE, addXp, adoptRecord, dayKey, gainEnergy, game, hasEnergy, loadGame, loadProgress,
  loseEnergy, progress, refillText, saveAll, state, store,
} from '../src/core/records.js';
export { toast } from '../src/core/toast.js';

export { renderMap, smoothPath, starCount, trackCount } from '../src/map/map.js';

export { coachEvent } from '../src/play/coach-event.js';
export { editor, editorIn, loadEditorLib } from '../src/play/code-editor.js';
export {
  colorCtl, hiDpi, seg, slider,
} from '../src/play/controls.js';
export { challengeBox } from '../src/play/lab-frame.js';
export {
  completeLevel, cur, levelMistake, onCleanup, passChallenge, runCleanup, setProg, starsFor,
} from '../src/play/level.js';
export { isRightAnswer } from '../src/play/quiz.js';
export { closeLevel, openLevel } from '../src/play/session.js';

export { EASE } from '../src/worlds/animation/ease.js';
export { G3, loadThree } from '../src/worlds/animation/viewport.js';
export { CODING_LESSONS } from '../src/worlds/coding/lessons.js';
export { createSim, simCanvas } from '../src/worlds/robotics/view.js';

// Whether saving works, as the learner is told (local storage, the launcher's copy):
// null until it first changes.
export let saveState = null;
onSaveState((s) => { saveState = s; });

// From the call on, the robot simulator a lab makes last is kept on window.__sim, where
// a test reads the robot from outside.
export function keepSims() {
  watchSims((sim) => { window.__sim = sim; });
}
