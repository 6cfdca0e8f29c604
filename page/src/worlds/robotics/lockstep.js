// Steps a run in lockstep with a brain that answers later (the learner's loop(s) in its
// worker): for each fixed step the sensor record goes out, and that step's wheels come
// back before the next step is taken. So a run goes the same however the frames and the
// answers fall. Frames only add the steps they owe; one chain of calls at a time works
// them off, and the frame paints whatever state the chain has reached.

import { SIM_STEPS_MAX } from './steps.js';

// Steps owed beyond this are dropped: a brain slower than the frames slows the run down
// (simulated time runs behind the clock) instead of piling up work.
export const OWED_MAX = 2 * SIM_STEPS_MAX;

// call(s) answers a sensor record with a promise of the brain's result; sense() reads the
// record before anything moves; step(result, s) takes the step and says whether to go on.
// fault(e) hears of an error thrown by step, which ends the chain.
export function lockstep({ call, sense, step, fault }) {
  let owed = 0;
  let busy = false;
  let over = false;

  async function work() {
    busy = true;
    try {
      while (owed > 0 && !over) {
        const s = sense();
        const res = await call(s);
        if (over) break;
        owed -= 1;
        if (!step(res, s)) over = true;
      }
    } catch (e) {
      over = true;
      if (fault) fault(e);
    } finally {
      busy = false;
    }
  }

  return {
    owe(n) {
      if (over) return;
      owed = Math.min(OWED_MAX, owed + n);
      if (!busy && owed > 0) work();
    },
    end() {
      over = true;
      owed = 0;
    },
    isBusy: () => busy,
    isOver: () => over,
  };
}
