// Davurevi, the robot coach: one flat SVG picture per mood, returned as markup text.
// Pure data to markup (no DOM, no state), so the same function also draws the app icon
// when this file is loaded on its own.

import { starPoints } from '../core/star-shape.js';

export const davurevi = (() => {
  const C = {
    outline: '#0B1020', orange: '#FF8A3D', yellow: '#FFC93C', blue: '#2F55C9',
    cyan: '#3FE0FF', steel: '#C3CCD8', bulb: '#FFD43B', bulbOops: '#FF6B6B',
    spark: '#FFB800', panel: '#FFE6D2', blush: '#FF6B95', sweat: '#7FD8FF',
  };

  // Per mood: [first arm, second arm], each [shoulder x, y, hand x, y]. The first arm is
  // drawn in front of everything; the second, behind body and head, holds the wrench.
  const ARMS = {
    idle: [[186, 362, 132, 298], [326, 372, 384, 382]],
    talk: [[186, 362, 138, 330], [326, 372, 384, 382]],
    happy: [[186, 356, 128, 306], [326, 356, 384, 306]],
    cheer: [[186, 350, 146, 240], [326, 350, 366, 240]],
    oops: [[186, 372, 150, 428], [326, 372, 362, 428]],
  };
  // Clockwise angle of the held wrench in degrees; null: dropped on the floor.
  const WR = { idle: 28, talk: 28, happy: 16, cheer: -6, oops: null };

  // One SVG element from a tag and an attribute record.
  function el(tag, attrs) {
    let s = '<' + tag;
    for (const k of Object.keys(attrs)) s += ' ' + k + '="' + attrs[k] + '"';
    return s + '/>';
  }
  const line = (x1, y1, x2, y2, stroke, w) =>
    el('line', { x1, y1, x2, y2, stroke, 'stroke-width': w });
  const circle = (cx, cy, r, fill, w) =>
    el('circle', { cx, cy, r, fill, ...(w ? { 'stroke-width': w } : { stroke: 'none' }) });
  const ellipse = (cx, cy, rx, ry, fill, extra) =>
    el('ellipse', { cx, cy, rx, ry, fill, stroke: 'none', ...extra });
  const rect = (x, y, width, height, rx, fill, w, extra) =>
    el('rect', { x, y, width, height, rx, fill, 'stroke-width': w, ...extra });
  const stroked = (d, stroke, w) => el('path', { d, stroke, 'stroke-width': w });
  const filled = (d, fill) => el('path', { d, fill, stroke: 'none' });

  function arm([sx, sy, hx, hy]) {
    return line(sx, sy, hx, hy, C.outline, 34) + line(sx, sy, hx, hy, C.orange, 18) +
      circle(hx, hy, 22, C.yellow, 9);
  }

  function gear(cx, cy) {
    let teeth = '';
    for (let k = 0; k < 8; k++) {
      teeth += rect(cx - 8, cy - 40, 16, 18, 4, C.yellow, 7,
        { transform: 'rotate(' + k * 45 + ' ' + cx + ' ' + cy + ')' });
    }
    return teeth + circle(cx, cy, 28, C.yellow, 7) + circle(cx, cy, 9, C.outline, 7);
  }

  function star(cx, cy, r) {
    const pts = starPoints(cx, cy, r).map(([x, y]) => x.toFixed(1) + ',' + y.toFixed(1));
    return el('polygon', { points: pts.join(' '), fill: C.yellow, stroke: 'none' });
  }

  function wrench(mood, [, , hx, hy]) {
    if (WR[mood] === null) {
      return '<g transform="translate(330 470) rotate(-80)">' +
        line(0, 0, 0, -56, C.outline, 24) + line(0, 0, 0, -56, C.steel, 11) + '</g>';
    }
    // The head is the larger arc over the far side: a ring open towards the shaft.
    const ring = 'M-14 -78 A24 24 0 1 1 14 -78';
    return '<g transform="translate(' + hx + ' ' + hy + ') rotate(' + WR[mood] + ')">' +
      line(0, 0, 0, -70, C.outline, 28) + line(0, 0, 0, -70, C.steel, 13) +
      stroked(ring, C.outline, 26) + stroked(ring, C.steel, 11) + '</g>';
  }

  const EYES = {
    idle: () => ellipse(220, 218, 17, 23, C.cyan) + ellipse(292, 218, 17, 23, C.cyan) +
      circle(226, 209, 6, '#fff') + circle(298, 209, 6, '#fff'),
    happy: () => stroked('M203 226 Q220 200 237 226', C.cyan, 10) +
      stroked('M275 226 Q292 200 309 226', C.cyan, 10),
    cheer: () => star(220, 218, 24) + star(292, 218, 24),
    oops: () => ellipse(220, 222, 15, 19, C.cyan) + ellipse(292, 222, 15, 19, C.cyan) +
      line(202, 196, 234, 188, C.cyan, 6) + line(278, 188, 310, 196, C.cyan, 6),
  };
  EYES.talk = EYES.idle;

  const grin = () => filled('M230 248 Q256 286 282 248 Z', C.cyan);
  const MOUTH = {
    idle: () => stroked('M236 252 Q256 272 276 252', C.cyan, 8),
    talk: () => ellipse(256, 258, 14, 10, C.cyan),
    happy: grin,
    cheer: grin,
    oops: () => stroked('M234 264 Q245 252 256 264 Q267 276 278 264', C.cyan, 7),
  };

  const EXTRAS = {
    oops: () => el('path', { d: 'M392 150 Q380 172 392 180 Q404 172 392 150 Z',
      fill: C.sweat, 'stroke-width': 5 }),
    cheer: () => [[196, 56, 178, 42], [316, 56, 334, 42], [256, 26, 256, 10],
      [182, 92, 162, 90], [330, 92, 350, 90]]
      .map(([x1, y1, x2, y2]) => line(x1, y1, x2, y2, C.yellow, 8)).join(''),
  };

  const SPARKS = line(214, 56, 201, 47, C.spark, 7) + line(298, 56, 311, 47, C.spark, 7) +
    line(256, 30, 256, 18, C.spark, 7);
  const BLUSH = ellipse(196, 256, 13, 7, C.blush, { opacity: '.8' }) +
    ellipse(316, 256, 13, 7, C.blush, { opacity: '.8' });

  return function davurevi(mood) {
    if (!Object.hasOwn(ARMS, mood)) mood = 'idle';
    const [first, second] = ARMS[mood];
    return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" aria-hidden="true">' +
      '<g stroke="' + C.outline + '" stroke-linejoin="round" stroke-linecap="round" fill="none">' +
      ellipse(256, 476, 118, 13, '#000', { opacity: '.3' }) +
      line(256, 132, 256, 88, C.outline, 10) +
      circle(256, 72, 19, mood === 'oops' ? C.bulbOops : C.bulb, 8) +
      circle(250, 66, 5, '#fff') +
      (mood === 'cheer' ? '' : SPARKS) +
      rect(204, 420, 38, 44, 12, C.blue, 9) + rect(270, 420, 38, 44, 12, C.blue, 9) +
      rect(234, 300, 44, 40, 8, C.blue, 9) +
      wrench(mood, second) +
      arm(second) +
      rect(174, 326, 164, 112, 42, C.orange, 10) +
      rect(218, 356, 76, 50, 16, C.panel, 8) +
      el('polygon', { points: '262,364 240,384 256,384 248,400 272,377 256,377',
        fill: C.yellow, 'stroke-width': 5 }) +
      gear(130, 226) + gear(382, 226) +
      rect(138, 128, 236, 186, 66, C.orange, 10) +
      el('path', { d: 'M178 150 Q200 140 232 140', stroke: '#fff', 'stroke-width': 10,
        opacity: '.55' }) +
      rect(168, 168, 176, 116, 44, C.outline, 6) +
      EYES[mood]() +
      (mood === 'oops' ? '' : BLUSH) +
      MOUTH[mood]() +
      arm(first) +
      (EXTRAS[mood] ? EXTRAS[mood]() : '') +
      '</g></svg>';
  };
})();
