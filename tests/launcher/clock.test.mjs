// Stepping the wall clock, as resuming from sleep or a time sync does, neither ends the
// launcher under an open window nor keeps it alive once the window is gone.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  fakeOpener, isRunning, lapse, performance, request, startLauncher, tempDir, waitListening,
} from './launcher.mjs';

const SLACK_MS = 1000;
const HOUR = 3600;
const opener = fakeOpener();
const dir = tempDir('clock');
const shiftFile = join(dir, 'shift');
let launcher;
after(() => {
  launcher?.stop();
  opener.remove();
});

function shiftWallClock(seconds) {
  writeFileSync(shiftFile, String(seconds));
}

test('a step forward and a step back change nothing: alive under heartbeats, ends 20-26 s after the last', async (t) => {
  const shim = process.env.QUILLORA_CLOCK_SHIFT;
  assert.ok(shim && existsSync(shim), 'run through CTest, which builds the clock shim');
  shiftWallClock(0);
  launcher = startLauncher({
    path: opener.dir, env: { LD_PRELOAD: shim, QUILLORA_CLOCK_SHIFT_FILE: shiftFile },
  });
  await waitListening(launcher);
  // The page's heartbeats, every 4 s; the clock is set an hour ahead after the second.
  let lastSent = 0;
  for (let i = 0; i < 5; i++) {
    const at = performance.now();
    assert.equal((await request('/ping')).status, 204, `heartbeat ${i}`);
    lastSent = at;
    if (i === 1) shiftWallClock(HOUR);
    await Promise.race([launcher.exited, lapse(4000 - (performance.now() - at))]);
    assert.ok(isRunning(launcher), `the launcher ended after heartbeat ${i}`);
  }
  // The window closes, and right after its last heartbeat the clock goes back two hours.
  assert.equal((await request('/ping')).status, 204);
  lastSent = performance.now();
  shiftWallClock(-HOUR);
  const end = await Promise.race([launcher.exited, lapse(40000)]);
  assert.ok(end, 'still running 40 s after the last heartbeat');
  assert.deepEqual([end.code, end.signal], [0, null]);
  const seconds = (end.at - lastSent) / 1000;
  t.diagnostic(`ended ${seconds.toFixed(2)} s after the last heartbeat`);
  assert.ok(seconds > 20 && seconds <= 26 + SLACK_MS / 1000, `ended ${seconds} s after the last heartbeat`);
});
