// What the 3D lesson tests share: where each lesson sits on the map, a spy on the one
// renderer that counts drawn frames and keeps the scene last drawn, and small readers
// of the live scene and of the lesson's controls.
import assert from 'node:assert/strict';

export const CLOCK = '2026-03-02T10:00:00';
export const AT = { a1: 0, a2: 2, a3: 4, a4: 5, a5: 7, a6: 8 };
// Page source that opens a 3D lesson, the animation world selected as from its tab, once
// three.js has come (or failed): the page fetches it after boot.
export const open = (id) => `loadThree().then(() => { state.track = 'animation'; setTrack('animation'); openLevel(${AT[id]}); })`;
// Counts drawn frames and keeps the scene last drawn (on window: a strict eval's own
// declarations stay inside it). The scene is drawn only when it changes, so the next
// frame is drawn anyway, for the spy to see the scene.
export const SPY = `if (!G3.spied) {
    const draw = G3.renderer.render.bind(G3.renderer);
    window.__frames = 0;
    G3.renderer.render = (s, c) => { window.__scene = s; window.__frames += 1; draw(s, c); };
    G3.spied = true;
  }
  G3.drawn = null;`;

export const json = (o, src) => o.q(`JSON.stringify(${src})`).then(JSON.parse);
export const near = (a, b, eps, msg) => assert.ok(Math.abs(a - b) <= eps, `${msg}: ${a} is not about ${b}`);
export const part = (name) => `__scene.getObjectByName('${name}')`;

// Opens a lesson and draws a first frame, so the scene is there to read.
export async function start(o, id) {
  await o.q(open(id));
  await o.q(SPY);
  await o.page.clock.runFor(40);
}

// A control row by its label: moves a slider (firing its input like a drag) or reads it.
export function slide(page, label, v) {
  return page.evaluate(([label, v]) => {
    const row = [...document.querySelectorAll('#lvBody .ctl')].find((r) => r.firstChild.textContent === label);
    const input = row.querySelector('input');
    input.value = v;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    return row.querySelector('output').textContent;
  }, [label, v]);
}

export const press = (page, text) => page.locator('#lvBody .seg button', { hasText: new RegExp('^' + text + '$') }).click();
export const snippet = (page, k = 0) => page.locator('#lvBody pre.snippet').nth(k).innerText();
