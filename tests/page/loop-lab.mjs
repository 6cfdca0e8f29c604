// Shared by the sensor-loop lab's tests (lessons r3 and r4): opening the lab with its
// simulator kept where a test can read the robot, reading what the learner sees, and
// running programs whose answers come from a worker.
import assert from 'node:assert/strict';
import { APP, openPage, tap } from './harness.mjs';
import { KEEP_SIM } from './robot-browser.mjs';

export const NOW = '2026-03-02T10:00:00Z';
export const R3 = 3;
export const R4 = 5;
export const RUN = '#lvBody .row .btn.primary';
export const MSG = '#lvBody .lab > p.status';

// Opens the level from the robotics map, as the next level after those before it, with
// the lab's simulator kept where the test can read the robot.
export async function openLab(browser, index, opts = { clock: NOW }) {
  const played = ['r1', 'rq1', 'r2', 'r3', 'rq2'].slice(0, index);
  const stars = { coding: {}, animation: {}, robotics: Object.fromEntries(played.map((id) => [id, 3])) };
  const o = await openPage(browser, { ...opts, url: APP + '#robotics', storage: { 'quillora:stars': JSON.stringify(stars) } });
  await o.q(KEEP_SIM);
  await tap(o.page.locator('.mapwrap .node.current'));
  assert.equal(await o.q('cur.i'), index);
  return o;
}

// What the learner reads in the lab, and where the robot is.
export function read(o) {
  return o.page.evaluate(() => {
    const lab = document.querySelector('#lvBody .lab');
    return {
      stats: lab.querySelector('.stats').innerText.replace(/\s+/g, ' ').trim(),
      view: lab.querySelector('pre.snippet').textContent,
      msg: lab.querySelector(':scope > p.status').textContent,
      msgClass: lab.querySelector(':scope > p.status').className,
      status: document.querySelector('#lvBody .challenge .status').textContent,
      statusClass: document.querySelector('#lvBody .challenge .status').className,
      run: lab.querySelector('.row .btn.primary').textContent,
    };
  });
}

// Polls in real time, inside the page on the timers a faked clock leaves alone: loop's
// answers come from a worker, not from the page's clock, which a test may hold still.
// (From here, each poll was a round trip to the browser every 5 ms.)
export async function until(page, fn, arg, what) {
  try {
    const got = await page.waitForFunction(fn, arg, { polling: 5, timeout: 15000 });
    return await got.jsonValue();
  } catch (err) {
    if (err.name === 'TimeoutError') throw new Error('waited in vain for ' + what);
    throw err;
  }
}

// Simulated seconds in frames of 0.05 s (three fixed steps each), each frame's steps
// answered before the clock moves on. The frames are moved on from inside the page, by
// the fake clock's own controller, and waited for with the real timers it keeps aside
// (Playwright's __pwClock): driven from the test instead, each frame cost several round
// trips to the browser and left one more init script in the context, which every later
// page of it replays.
export async function seconds(page, n) {
  const stalled = await page.evaluate(async ([frames, run]) => {
    const { controller, builtins } = globalThis.__pwClock;
    const sim = window.__sim;
    const running = () => document.querySelector(run).textContent === 'Stop ■';
    // One turn of the task queue, where the worker's answer comes in; after the first
    // fifty, naps of 2 ms, so that a slow answer is not waited for by spinning.
    const turn = new MessageChannel();
    const nextTask = () => new Promise((go) => { turn.port1.onmessage = go; turn.port2.postMessage(0); });
    const nap = () => new Promise((go) => builtins.setTimeout(go, 2));
    const t0 = sim.S.t;
    for (let i = 1; i <= frames; i++) {
      await controller.fastForward(50);
      const want = t0 + i * 0.05 - 1e-9;
      const end = builtins.performance.now() + 15000;
      for (let polls = 0; sim.S.t < want && running(); polls++) {
        if (builtins.performance.now() > end) return `waited in vain for time ${want}`;
        await (polls < 50 ? nextTask() : nap());
      }
    }
    turn.port1.close();
    return null;
  }, [Math.round(n / 0.05), RUN]);
  if (stalled) throw new Error(stalled);
}

// Stops a run under way, then runs the program: it has started, or said why not.
export async function runProgram(o, text) {
  const run = o.page.locator(RUN);
  if (await run.textContent() === 'Stop ■') {
    await tap(run);
    // A click can reach the page after a later evaluation: its "Stopped." would then
    // stand in for what the new run says.
    await until(o.page, (btn) => document.querySelector(btn).textContent === 'Run ▶', RUN, 'the run to stop');
  }
  await o.page.fill('#lvBody .cm-content', text);
  await o.q(`$('${MSG}').textContent = ''`);
  await tap(run);
  await until(o.page, ([btn, msg]) => document.querySelector(btn).textContent === 'Stop ■'
    || document.querySelector(msg).textContent !== '', [RUN, MSG], 'the run to start or fail');
}
