// The coding robot labs on one screen, as a learner scrolls to "Try it": at 1100 x 860 the
// whole stage, the code and Run are in view together, the code beside the stage, and the
// coach never covers the stage; at 390 x 844 Run sits right under it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, finishPage, APP, injectAxe } from './harness.mjs';


let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// Boxes of the parts in the window, after scrolling the level by `by` px past "Try it".
function boxes(page, by) {
  return page.evaluate((more) => {
    document.querySelector('#lvBody .lab h3').scrollIntoView();
    document.getElementById('lvScroll').scrollTop += more;
    const box = (sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
    };
    const scroller = box('#lvScroll');
    return { stage: box('#lvBody .stage'), run: box('#lvBody .row .btn.primary'),
      code: box('#lvBody .editor'), coach: box('.coach'), view: { top: scroller.top, bottom: innerHeight } };
  }, by);
}

const inView = (b, v) => b.top >= v.top - 0.5 && b.bottom <= v.bottom + 0.5;
const overlap = (a, b) => a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;

async function openLab(id, viewport, touch) {
  const o = await openPage(browser, { url: APP + '#robotics', viewport, touch });
  await o.q(`openLevel(LEVELS.robotics.findIndex((lv) => lv.id === '${id}'))`);
  await o.page.locator('#lvBody .stage canvas').waitFor();
  return o;
}

test('a wide window: stage, code and Run in view together, the coach clear of the stage', async () => {
  for (const id of ['r2', 'r3', 'r4']) {
    const o = await openLab(id, { width: 1100, height: 860 });
    // Scrolled to "Try it", and a little short of it.
    for (const by of [0, -40]) {
      const b = await boxes(o.page, by);
      const where = `${id} scrolled ${by}: ${JSON.stringify(b)}`;
      assert.ok(inView(b.stage, b.view), 'the whole stage, ' + where);
      assert.ok(inView(b.run, b.view), 'Run, ' + where);
      assert.ok(b.code.top >= b.view.top - 0.5 && b.code.top < b.view.bottom - 100, 'the code, ' + where);
      assert.ok(!overlap(b.coach, b.stage), 'the coach off the stage, ' + where);
      assert.ok(b.code.left >= b.stage.right, 'the code beside the stage, ' + where);
    }
    await finishPage(o);
  }
});

test('a phone: Run right under the stage, the coach clear of it', async () => {
  for (const id of ['r2', 'r3', 'r4']) {
    const o = await openLab(id, { width: 390, height: 844 }, true);
    const b = await boxes(o.page, 0);
    const where = `${id}: ${JSON.stringify(b)}`;
    assert.ok(inView(b.stage, b.view) && inView(b.run, b.view), 'stage and Run, ' + where);
    assert.ok(b.run.top - b.stage.bottom >= 0 && b.run.top - b.stage.bottom <= 16, 'Run right under, ' + where);
    assert.ok(!overlap(b.coach, b.stage), 'the coach off the stage, ' + where);
    await finishPage(o);
  }
});

// The console's hint before a run reads at 4.5:1 or better on the console's black.
test('the console hint is legible', async () => {
  const o = await openLab('r2', { width: 1100, height: 860 });
  await injectAxe(o.page);
  const r = await o.page.evaluate(async () => {
    const res = await axe.run('#lvBody .console', { runOnly: ['color-contrast'] });
    return [res.violations.flatMap((v) => v.nodes.map((n) => n.target.join(' '))),
      res.passes.flatMap((p) => p.nodes.map((n) => n.target.join(' ')))];
  });
  assert.deepEqual(r[0], []);
  assert.ok(r[1].some((t) => t.includes('.dim')), `the hint was measured: ${r[1]}`);
  await finishPage(o);
});

// a3's scene and live code: the same split on a wide window.
test('a wide window: the 3D scene beside its live code, both in view', async () => {
  const o = await openPage(browser, { url: APP + '#animation', viewport: { width: 1100, height: 860 } });
  await o.q(`openLevel(LEVELS.animation.findIndex((lv) => lv.id === 'a3'))`);
  await o.page.locator('#lvBody .controls .editor').waitFor();
  const b = await o.page.evaluate(() => {
    document.querySelector('#lvBody .lab h3').scrollIntoView();
    const box = (sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
    };
    return { scene: box('#lvBody .viewport'), code: box('#lvBody .controls .editor'), coach: box('.coach'),
      view: { top: box('#lvScroll').top, bottom: innerHeight } };
  });
  const where = JSON.stringify(b);
  assert.ok(inView(b.scene, b.view) && inView(b.code, b.view), 'scene and code in view, ' + where);
  assert.ok(b.code.left >= b.scene.right, 'side by side, ' + where);
  assert.ok(!overlap(b.coach, b.scene), 'the coach off the scene, ' + where);
  await finishPage(o);
});

// r1 on a wide window: wherever the learner scrolls, while the whole drive pad is in view
// the coach leaves the arena uncovered.
test('a wide window: the coach never covers the arena while the drive pad is in view', async () => {
  const o = await openPage(browser, { url: APP + '#robotics', viewport: { width: 1100, height: 860 } });
  await o.page.locator('.mapwrap .node.current').click();
  await o.page.locator('#lvBody .pad').waitFor();
  const seen = await o.page.evaluate(() => {
    const scroller = document.getElementById('lvScroll');
    const box = (sel) => document.querySelector(sel).getBoundingClientRect();
    const found = [];
    for (let y = 0; y <= scroller.scrollHeight - scroller.clientHeight; y += 20) {
      scroller.scrollTop = y;
      const pad = box('#lvBody .pad');
      if (pad.top < box('#lvScroll').top || pad.bottom > innerHeight) continue;
      const arena = box('#lvBody canvas.sim');
      const coach = box('.coach');
      found.push({ y, covered: coach.bottom > arena.top && arena.bottom > coach.top && coach.right > arena.left && arena.right > coach.left });
    }
    return found;
  });
  assert.ok(seen.length > 3, 'the pad was in view at several scrolls');
  assert.deepEqual(seen.filter((s) => s.covered), []);
  await finishPage(o);
});
