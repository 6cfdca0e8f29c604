// Hostile programs in the sensor-loop lab (lessons r3 and r4): whatever loop(s) or its
// top level tries, the saved records stay as they were, the page keeps drawing, the
// learner reads what happened, and the editor takes a fix that drives at once.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, finishPage } from './harness.mjs';
import { FRAME_LATE_MS, HOSTILE_PROGRAMS } from './hostile-programs.mjs';
import { MSG, R3, R4, RUN, openLab, read, runProgram, until } from './loop-lab.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// Everything the page keeps in local storage, as text.
const STORAGE = () => JSON.stringify(Object.entries(localStorage).sort());

// How long the page takes to draw its next frame, in ms.
function nextFrame(page) {
  return page.evaluate(() => new Promise((done) => {
    const asked = performance.now();
    requestAnimationFrame(() => done(performance.now() - asked));
  }));
}

// Each hostile program, inside loop(s) in r3 and at the top level in r4: the saved
// records stay as they were (the lab's own draft holds what was typed), the page keeps
// drawing, the learner reads what happened, and a fixed program drives at once.
const HOSTILE_LABS = [
  ['r3', R3, (bad) => `function loop(s) {\n${bad}\nreturn { left: 50, right: 50 };\n}`],
  ['r4', R4, (bad) => `${bad}\nfunction loop(s) { return { left: 50, right: 50 }; }`],
];
const FIX = 'function loop(s) { return { left: 40, right: -40 }; }';

for (const [id, index, wrap] of HOSTILE_LABS) {
  test(`${id}: hostile programs reach nothing of the page and never hold it`, async () => {
    // Real time: a program that holds its worker is ended by the page's own timer.
    const o = await openLab(browser, index, {});
    const { page } = o;
    const records = await page.evaluate(STORAGE);
    for (const [name, bad] of HOSTILE_PROGRAMS) {
      const text = wrap(bad);
      await runProgram(o, text);
      const wait = await nextFrame(page);
      assert.ok(wait < FRAME_LATE_MS, `${name}: the page keeps drawing while the program runs (a frame after ${wait} ms)`);
      // It fails with a message, or it harms nothing and drives.
      const r = await until(page, ([msg, run]) => {
        const m = document.querySelector(msg);
        const going = document.querySelector(run).textContent === 'Stop ■' && window.__sim.S.t > 0.1;
        return (m.textContent !== '' || going) && { msg: m.textContent, cls: m.className, going };
      }, [MSG, RUN], name);
      if (!r.going) {
        assert.equal(r.cls, 'status fail', name);
        assert.match(r.msg, /^(Error: |Error inside loop: |loop\(s\) must return|Line \d+: )/, `${name}: ${r.msg}`);
      }
      const kept = JSON.parse(await page.evaluate(STORAGE));
      const draft = kept.find(([k]) => k === 'quillora:draft:' + id);
      assert.equal(draft && draft[1], JSON.stringify(text), name);
      assert.equal(JSON.stringify(kept.filter(([k]) => k !== 'quillora:draft:' + id)),
        JSON.stringify(JSON.parse(records).filter(([k]) => k !== 'quillora:draft:' + id)), `${name}: the records are untouched`);
      assert.equal(await page.evaluate(() => JSON.stringify({ a: 1 })), '{"a":1}', name);
      // The editor still takes a fix, and the fix drives.
      await runProgram(o, FIX);
      await until(page, () => window.__sim.S.t > 0.1 && window.__sim.S.a !== -Math.PI / 2, null, `${name}: the fix to drive`);
      assert.equal((await read(o)).msg, '', name);
    }
    await finishPage(o);
  });
}
