// Davurevi as the learner sees him: each mood is a well-formed SVG picture whose pose,
// face and extra marks follow the mood, drawn at whatever size its box gives it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openPage, assertClean } from './harness.mjs';

const MOODS = ['idle', 'talk', 'happy', 'cheer', 'oops'];
const YELLOW = '#FFC93C';
const ORANGE = '#FF8A3D';
const STEEL = '#C3CCD8';
const OUTLINE = '#0B1020';
const CYAN = '#3FE0FF';

// Shoulder and hand points of the front (first) and wrench-holding (second) arm, and the
// clockwise angle of the held wrench.
const POSE = {
  idle: { first: [186, 362, 132, 298], second: [326, 372, 384, 382], wrench: 28 },
  talk: { first: [186, 362, 138, 330], second: [326, 372, 384, 382], wrench: 28 },
  happy: { first: [186, 356, 128, 306], second: [326, 356, 384, 306], wrench: 16 },
  cheer: { first: [186, 350, 146, 240], second: [326, 350, 366, 240], wrench: -6 },
  oops: { first: [186, 372, 150, 428], second: [326, 372, 362, 428], wrench: null },
};

const FACE = {
  idle: { eyes: 'round', mouth: 'smile' },
  talk: { eyes: 'round', mouth: 'open' },
  happy: { eyes: 'arched', mouth: 'grin' },
  cheer: { eyes: 'stars', mouth: 'grin' },
  oops: { eyes: 'worried', mouth: 'wavy' },
};

let browser;
let opened;
before(async () => {
  browser = await launchBrowser();
  opened = await openPage(browser, { noThree: true });
});
after(async () => {
  assertClean(opened);
  await browser.close();
});

const draw = (mood) => opened.q(`davurevi(${JSON.stringify(mood)})`);

// Parses the markup as SVG and describes what the picture holds.
function describe(markup) {
  return opened.page.evaluate((svg) => {
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    const root = doc.documentElement;
    const all = [...root.querySelectorAll('*')];
    const up = (v) => (v || '').toUpperCase();
    const num = (el, a) => Number(el.getAttribute(a));
    const fill = (el) => up(el.getAttribute('fill'));
    const stroke = (el) => up(el.getAttribute('stroke'));
    const cyanFilled = all.filter((el) => fill(el) === '#3FE0FF');
    const cyanStroked = all.filter((el) => stroke(el) === '#3FE0FF');
    // Eyes sit above y 240 on the face; the mouth below.
    const startY = (el) => Number((el.getAttribute('d').match(/-?[\d.]+/g) || [])[1]);
    const inEyes = (el) => (el.tagName === 'path' ? startY(el) : num(el, 'cy')) < 240;
    const numbers = (el) => el.getAttribute('points').match(/-?\d+(\.\d+)?/g);
    const ellipses = (els) => els.filter((el) => el.tagName === 'ellipse')
      .map((el) => ['cx', 'cy', 'rx', 'ry'].map((a) => num(el, a)));
    const polys = all.filter((el) => el.tagName === 'polygon' && fill(el) === '#FFC93C'
      && numbers(el).length === 20);
    return {
      errors: doc.getElementsByTagName('parsererror').length,
      root: {
        tag: root.tagName, ns: root.namespaceURI, viewBox: root.getAttribute('viewBox'),
        hidden: root.getAttribute('aria-hidden'),
        sized: root.hasAttribute('width') || root.hasAttribute('height'),
      },
      bulb: all.filter((el) => el.tagName === 'circle' && num(el, 'cx') === 256 && num(el, 'cy') === 72)
        .map(fill),
      sparks: all.filter((el) => el.tagName === 'line' && stroke(el) === '#FFB800').length,
      blush: all.filter((el) => fill(el) === '#FF6B95'
        && Number(el.getAttribute('opacity') || el.getAttribute('fill-opacity')) === 0.8).length,
      rays: all.filter((el) => el.tagName === 'line' && stroke(el) === '#FFC93C').length,
      sweat: all.filter((el) => fill(el) === '#7FD8FF').length,
      arms: all.filter((el) => el.tagName === 'line' && stroke(el) === '#FF8A3D')
        .map((el) => ['x1', 'y1', 'x2', 'y2'].map((a) => num(el, a))),
      hands: all.filter((el) => el.tagName === 'circle' && fill(el) === '#FFC93C' && num(el, 'r') === 22)
        .map((el) => [num(el, 'cx'), num(el, 'cy')]),
      eyeEllipses: ellipses(cyanFilled.filter(inEyes)),
      glints: all.filter((el) => el.tagName === 'circle' && /^(#FFF|#FFFFFF|WHITE)$/.test(fill(el))
        && num(el, 'r') === 6).length,
      arches: cyanStroked.filter((el) => el.tagName === 'path' && inEyes(el)).length,
      stars: polys.map((el) => numbers(el).slice(0, 2).join(',')),
      oneDecimal: polys.every((el) => numbers(el).every((n) => /^-?\d+\.\d$/.test(n))),
      brows: cyanStroked.filter((el) => el.tagName === 'line')
        .map((el) => ['x1', 'y1', 'x2', 'y2'].map((a) => num(el, a))),
      mouth: [...cyanFilled, ...cyanStroked].filter((el) => !inEyes(el) && el.tagName !== 'line')
        .map((el) => ({
          tag: el.tagName, filled: fill(el) === '#3FE0FF',
          curves: (el.getAttribute('d') || '').split('Q').length - 1,
          closed: /Z\s*$/i.test(el.getAttribute('d') || ''),
          at: el.tagName === 'ellipse' ? ['cx', 'cy', 'rx', 'ry'].map((a) => num(el, a)) : null,
        })),
    };
  }, markup);
}

const EYES = {
  round: (d) => {
    assert.deepEqual(d.eyeEllipses, [[220, 218, 17, 23], [292, 218, 17, 23]]);
    assert.equal(d.glints, 2);
    assert.deepEqual([d.arches, d.stars.length, d.brows.length], [0, 0, 0]);
  },
  arched: (d) => {
    assert.deepEqual([d.eyeEllipses.length, d.arches, d.stars.length, d.glints], [0, 2, 0, 0]);
  },
  stars: (d) => {
    assert.deepEqual(d.stars, ['220.0,194.0', '292.0,194.0'], 'first vertex straight up');
    assert.ok(d.oneDecimal, 'vertices written with one decimal');
    assert.deepEqual([d.eyeEllipses.length, d.arches, d.glints], [0, 0, 0]);
  },
  worried: (d) => {
    assert.deepEqual(d.eyeEllipses, [[220, 222, 15, 19], [292, 222, 15, 19]]);
    assert.equal(d.glints, 0);
    assert.deepEqual(d.brows, [[202, 196, 234, 188], [278, 188, 310, 196]]);
  },
};

const MOUTHS = {
  smile: [{ tag: 'path', filled: false, curves: 1, closed: false, at: null }],
  open: [{ tag: 'ellipse', filled: true, curves: 0, closed: false, at: [256, 258, 14, 10] }],
  grin: [{ tag: 'path', filled: true, curves: 1, closed: true, at: null }],
  wavy: [{ tag: 'path', filled: false, curves: 2, closed: false, at: null }],
};

test('every mood is a well-formed SVG picture with the parts its mood names', async (t) => {
  for (const mood of MOODS) {
    await t.test(mood, async () => {
      const d = await describe(await draw(mood));
      assert.equal(d.errors, 0, 'parses as SVG');
      assert.deepEqual(d.root, {
        tag: 'svg', ns: 'http://www.w3.org/2000/svg', viewBox: '0 0 512 512', hidden: 'true', sized: false,
      });
      assert.deepEqual(d.bulb, [mood === 'oops' ? '#FF6B6B' : '#FFD43B'], 'bulb colour');
      assert.equal(d.sparks, mood === 'cheer' ? 0 : 3, 'antenna sparks');
      assert.equal(d.blush, mood === 'oops' ? 0 : 2, 'blush');
      assert.equal(d.rays, mood === 'cheer' ? 5 : 0, 'cheer rays');
      assert.equal(d.sweat, mood === 'oops' ? 1 : 0, 'sweat drop');
      const { first, second } = POSE[mood];
      assert.deepEqual(d.arms, [second, first], 'the wrench arm is drawn before the front arm');
      assert.deepEqual(d.hands, [second.slice(2), first.slice(2)]);
      EYES[FACE[mood].eyes](d);
      assert.deepEqual(d.mouth, MOUTHS[FACE[mood].mouth], 'mouth');
    });
  }
});

test('a missing, empty or unknown mood draws idle', async () => {
  const idle = await draw('idle');
  const others = await opened.q(`[davurevi(), davurevi(''), davurevi(null), davurevi('robot'),
    davurevi('IDLE'), davurevi('toString'), davurevi('__proto__'), davurevi(42)]`);
  for (const markup of others) assert.equal(markup, idle);
  assert.equal(await draw('oops'), await draw('oops'), 'the same mood always gives the same picture');
});

test('talk and idle differ only in the front hand and the mouth', async () => {
  const elements = (mood) => draw(mood).then((svg) => opened.page.evaluate((s) =>
    [...new DOMParser().parseFromString(s, 'image/svg+xml').documentElement.querySelectorAll('*')]
      .filter((el) => el.children.length === 0).map((el) => el.outerHTML), svg));
  const [idle, talk] = [await elements('idle'), await elements('talk')];
  assert.equal(idle.length, talk.length);
  const changed = idle.map((el, i) => (el === talk[i] ? null : [el, talk[i]])).filter(Boolean);
  // Two strokes of the arm, the hand, and the mouth.
  assert.equal(changed.length, 4, changed.map(([x, y]) => `${x} -> ${y}`).join('\n'));
  assert.ok(changed.some(([a, b]) => a.includes('132') && b.includes('138')), 'the front hand moved');
});

// Rendered at 512 px, one CSS pixel per picture unit: the colour on top at a point.
async function paintAt(mood, points) {
  return opened.page.evaluate(([svg, pts]) => {
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;left:0;top:0;width:512px;height:512px;z-index:9999;background:#123';
    box.innerHTML = svg;
    document.body.append(box);
    const hex = (c) => (c === 'none' ? 'none' : '#' + c.match(/\d+/g).slice(0, 3)
      .map((n) => Number(n).toString(16).padStart(2, '0')).join('').toUpperCase());
    const out = pts.map(([x, y]) => {
      const el = document.elementFromPoint(x, y);
      if (!(el instanceof SVGGeometryElement)) return 'none';
      const local = new DOMPoint(x, y).matrixTransform(el.getScreenCTM().inverse());
      const style = getComputedStyle(el);
      return hex(style.fill !== 'none' && el.isPointInFill(local) ? style.fill : style.stroke);
    });
    box.remove();
    return out;
  }, [await draw(mood), points]);
}

// A point in the wrench's own frame (shaft up from the hand), in picture units.
function wrenchPoint([, , hx, hy], deg, along) {
  const a = deg * Math.PI / 180;
  return [hx + along * Math.sin(a), hy - along * Math.cos(a)];
}

test('what shows on top: arms, wrench, bulb, sparks, blush, mouth, sweat', async (t) => {
  const floorBar = [330 - 28 * Math.sin(80 * Math.PI / 180), 470 - 28 * Math.cos(80 * Math.PI / 180)];
  for (const mood of MOODS) {
    await t.test(mood, async () => {
      const { first, second, wrench } = POSE[mood];
      const held = wrench !== null;
      const probes = {
        bulb: [[260, 78], mood === 'oops' ? '#FF6B6B' : '#FFD43B'],
        spark: [[256, 22], mood === 'cheer' ? YELLOW : '#FFB800'],
        blush: [[196, 256], mood === 'oops' ? OUTLINE : '#FF6B95'],
        'open mouth': [[256, 250], ['idle', 'oops'].includes(mood) ? OUTLINE : CYAN],
        'front hand': [first.slice(2), YELLOW],
        'wrench hand': [second.slice(2), mood === 'cheer' ? ORANGE : YELLOW],
        'floor by the right foot': [floorBar, held ? OUTLINE : STEEL],
        'beside the head': [[392, 170], mood === 'oops' ? '#7FD8FF' : 'none'],
      };
      if (held) {
        // The far side of the wrench's ring: in cheer the only part above the head.
        probes['wrench ring'] = [wrenchPoint(second, wrench, 121.5), STEEL];
        probes['wrench shaft'] = [wrenchPoint(second, wrench, 35), mood === 'cheer' ? ORANGE : STEEL];
      }
      const names = Object.keys(probes);
      const seen = await paintAt(mood, names.map((n) => probes[n][0]));
      assert.deepEqual(Object.fromEntries(names.map((n, i) => [n, seen[i]])),
        Object.fromEntries(names.map((n) => [n, probes[n][1]])));
    });
  }
});

test('the held wrench turns with the mood; in oops a headless bar lies on the floor', async () => {
  const wrenches = await opened.page.evaluate((svgs) => svgs.map((svg) => {
    const box = document.createElement('div');
    box.style.cssText = 'width:512px;height:512px';
    box.innerHTML = svg;
    document.body.append(box);
    const root = box.firstElementChild;
    const steel = [...root.querySelectorAll('*')]
      .filter((el) => (el.getAttribute('stroke') || '').toUpperCase() === '#C3CCD8');
    const inPicture = (el, x, y) => new DOMPoint(x, y).matrixTransform(
      root.getScreenCTM().inverse().multiply(el.getScreenCTM()));
    const shaft = steel.find((el) => el.tagName === 'line');
    const [a, b] = [['x1', 'y1'], ['x2', 'y2']].map(([x, y]) => inPicture(shaft,
      Number(shaft.getAttribute(x)), Number(shaft.getAttribute(y))));
    const ring = steel.find((el) => el.tagName === 'path');
    const bb = ring && ring.getBBox();
    box.remove();
    return {
      parts: steel.length,
      shaft: [a.x, a.y, b.x, b.y].map((v) => Math.round(v * 10) / 10),
      ring: bb ? [bb.x, bb.y, bb.width, bb.height].map((v) => Math.round(v * 10) / 10) : null,
    };
  }), await Promise.all(MOODS.map(draw)));
  const round = (v) => Math.round(v * 10) / 10;
  MOODS.forEach((mood, i) => {
    const { second, wrench } = POSE[mood];
    if (wrench === null) {
      assert.deepEqual(wrenches[i], {
        parts: 1, ring: null,
        shaft: [330, 470, round(330 - 56 * Math.sin(80 * Math.PI / 180)), round(470 - 56 * Math.cos(80 * Math.PI / 180))],
      }, mood);
    } else {
      const tip = wrenchPoint(second, wrench, 70);
      assert.deepEqual(wrenches[i], {
        parts: 2,
        shaft: [second[2], second[3], round(tip[0]), round(tip[1])],
        // Ring of radius 24 around (0, -97.5) in the wrench's frame, open towards the shaft.
        ring: [-24, -121.5, 48, 43.5],
      }, mood);
    }
  });
});

test('the picture fills the box its container gives it', async () => {
  const sizes = await opened.page.evaluate((svg) => [70, 78, 130].map((px) => {
    const box = document.createElement('div');
    box.style.cssText = `width:${px}px;height:${px}px`;
    box.innerHTML = svg;
    document.body.append(box);
    const r = box.firstElementChild.getBoundingClientRect();
    box.remove();
    return [r.width, r.height];
  }), await draw('cheer'));
  assert.deepEqual(sizes, [[70, 70], [78, 78], [130, 130]]);
});

test('the mascot module works on its own, without a page', async () => {
  const file = join(process.env.QUILLORA_SOURCE || '.', 'page/src/coach/mascot.js');
  const { davurevi: standalone } = await import(pathToFileURL(resolve(file)).href);
  for (const mood of [...MOODS, undefined]) {
    assert.equal(standalone(mood), await draw(mood), String(mood));
  }
});
