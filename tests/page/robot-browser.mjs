// Shared by the robot lab tests: a hook that keeps the lab's simulator where a test can
// read the robot.

// Evaluated in the page (openPage's q) before a lab opens: its simulator lands on window.__sim.
export const KEEP_SIM = 'keepSims()';
