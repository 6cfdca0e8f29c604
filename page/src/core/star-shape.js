// The five-pointed star the app draws wherever a star is won: ten corners, the inner
// ones at 0.45 of the radius, the first point straight up.

export function starPoints(cx, cy, r) {
  const pts = [];
  for (let i = 0; i < 10; i++) {
    const a = (-90 + 36 * i) * Math.PI / 180;
    const d = i % 2 ? 0.45 * r : r;
    pts.push([cx + d * Math.cos(a), cy + d * Math.sin(a)]);
  }
  return pts;
}
