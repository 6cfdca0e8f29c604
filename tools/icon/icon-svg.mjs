// Prints the app icon as SVG: Davurevi with his wrench on a blue rounded-square tile.
// The robot comes from the page's own drawing (page/src/coach/mascot.js), imported here
// on its own, so the icon and the coach never drift apart.
//   node icon-svg.mjs <mascot module> [whole|close]
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const TILE = { size: 512, inset: 16, radius: 104, top: '#5B8DEF', bottom: '#1F4FC4' };
// Where the 512-unit mascot picture sits on the tile: whole at the larger sizes; at the
// smallest ones closer in (feet cut by the tile's edge) so head and wrench stay legible.
const ROBOT = {
  whole: { x: 16, y: 14, size: 480 },
  close: { x: -40, y: -4, size: 592 },
};

async function loadMascot(file) {
  return (await import(pathToFileURL(resolve(file)).href)).davurevi;
}

export async function iconSvg(mascotFile, framing = 'whole', mood = 'idle') {
  const at = ROBOT[framing];
  const robot = (await loadMascot(mascotFile))(mood);
  const placed = robot.replace(/^<svg /,
    `<svg x="${at.x}" y="${at.y}" width="${at.size}" height="${at.size}" `);
  const { size, inset, radius, top, bottom } = TILE;
  const side = size - 2 * inset;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}">` +
    `<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">` +
    `<stop offset="0" stop-color="${top}"/><stop offset="1" stop-color="${bottom}"/>` +
    `</linearGradient><clipPath id="tile"><rect x="${inset}" y="${inset}" width="${side}" ` +
    `height="${side}" rx="${radius}"/></clipPath></defs>` +
    `<rect x="${inset}" y="${inset}" width="${side}" height="${side}" rx="${radius}" ` +
    `fill="url(#sky)"/><g clip-path="url(#tile)">${placed}</g></svg>\n`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  process.stdout.write(await iconSvg(process.argv[2], process.argv[3] || 'whole'));
}
