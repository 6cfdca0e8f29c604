// With no heartbeat ever, the launcher ends 80 to 85 s after start, even while the
// page itself is being fetched.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  fakeOpener, isRunning, lapse, performance, request, startLauncher, waitListening,
} from './launcher.mjs';

// The watchdog's last tick before the end falls at 85 s after start; allow for the
// process start and the test's own event loop on a busy machine.
const SLACK_MS = 1000;
const PAGE_REQUESTS = [
  ['GET', '/'], ['GET', '/ping/'], ['GET', '/favicon.ico'], ['POST', '/ping/x'],
  ['GET', '/pingx'], ['HEAD', '/?/ping'],
];

const opener = fakeOpener();
let launcher;
after(() => {
  launcher?.stop();
  opener.remove();
});

test('page requests alone do not keep it alive: it ends 80-85 s after start, status 0', async (t) => {
  launcher = startLauncher({ path: opener.dir });
  await waitListening(launcher);
  let served = 0;
  for (let i = 0; isRunning(launcher); i++) {
    const [method, path] = PAGE_REQUESTS[i % PAGE_REQUESTS.length];
    const res = await request(path, { method }).catch(() => null);
    if (res) {
      assert.equal(res.status, 200, `${method} ${path}`);
      served++;
    }
    await Promise.race([launcher.exited, lapse(2000)]);
    assert.ok(performance.now() - launcher.startedAt < 95000, 'still running after 95 s');
  }
  const end = await launcher.exited;
  const seconds = (end.at - launcher.startedAt) / 1000;
  t.diagnostic(`ended ${seconds.toFixed(2)} s after start`);
  assert.deepEqual([end.code, end.signal], [0, null]);
  assert.ok(seconds >= 80 && seconds <= 85 + SLACK_MS / 1000, `ended after ${seconds} s`);
  assert.ok(served >= 35, `only ${served} page requests were served`);
});
