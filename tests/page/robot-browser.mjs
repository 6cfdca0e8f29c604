// Shared by the robot lab tests: a hook that keeps the lab's simulator where a test can
// read the robot.

// Evaluated in the page's scope (openPage's q) before a lab opens.
export const KEEP_SIM = `const keptCreate = createSim;
  createSim = (c, cfg) => { const s = keptCreate(c, cfg); window.__sim = s; return s; }; 0`;
