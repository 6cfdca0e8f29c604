// Shared by the robot lab tests: a browser that draws 2D canvases on the CPU, and a
// hook that keeps the lab's simulator where a test can read the robot.
import { chromium } from 'playwright-core';

// The emulated GPU of a headless machine turns each frame of 2D drawing into a long
// wait, which a clock that steps frame by frame multiplies.
export function launchCanvasBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-accelerated-2d-canvas',
      '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
}

// Evaluated in the page's scope (openPage's q) before a lab opens.
export const KEEP_SIM = `const keptCreate = createSim;
  createSim = (c, cfg) => { const s = keptCreate(c, cfg); window.__sim = s; return s; }; 0`;
