// Switches for the full Chromium in headless mode (the benchmarks' browser) that boot
// pages as the app's own window does. Every headless window (one a context) keeps two
// hidden address-bar pop-ups, each a renderer of its own that loads hundreds of the
// browser's own files, costing seconds of CPU beside the page; the app's window has no
// address bar, and a headless one never shows them. Chromium reads only the last
// --disable-features, so the switch that turns them off carries Playwright's own list
// too, read from the pinned package; without that list the pop-ups stay rather than
// Playwright's switches being lost.
//   chromium.launch({ args: [...NO_POPUPS.args], ignoreDefaultArgs: NO_POPUPS.ignore })
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';

export const NO_POPUPS = (() => {
  const own = ['WebUIOmniboxPopup', 'WebUIOmniboxAimPopup'];
  let theirs = [];
  try {
    const dir = dirname(createRequire(import.meta.url).resolve('playwright-core/package.json'));
    const source = readFileSync(join(dir, 'lib/coreBundle.js'), 'utf8');
    const list = /disabledFeatures = \[([^\]]*)\]\.filter\(Boolean\)/.exec(source);
    if (list) theirs = [...list[1].replace(/\/\/.*$/gm, '').matchAll(/"([A-Za-z0-9]+)"/g)].map((m) => m[1]);
  } catch (err) {
    theirs = [];
  }
  if (!theirs.length) return { args: [], ignore: [] };
  return { args: ['--disable-features=' + [...theirs, ...own].join(',')], ignore: ['--disable-features=' + theirs.join(',')] };
})();
