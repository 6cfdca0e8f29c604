// Heartbeats keep the launcher alive; it ends 20 to 26 s after the last one.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  fakeOpener, isRunning, lapse, performance, request, startLauncher, waitListening,
} from './launcher.mjs';

// Room for the test's own event loop on a busy machine, past the 26 s bound.
const SLACK_MS = 1000;
// Longer than 20 s + one 5 s tick less the gap: a heartbeat that refreshed nothing
// lets the launcher end before the next request in the chain.
const GAP_MS = 15000;

const opener = fakeOpener();
let launcher;
after(() => {
  launcher?.stop();
  opener.remove();
});

async function at(ms) {
  await lapse(Math.max(0, launcher.startedAt + ms - performance.now()));
  assert.ok(isRunning(launcher), `the launcher ended before ${ms / 1000} s`);
}

test('every kind of heartbeat refreshes; page requests do not; it ends 20-26 s after the last', async (t) => {
  launcher = startLauncher({ path: opener.dir });
  await waitListening(launcher);
  // A chain of heartbeats 15 s apart: each only reaches a live launcher if the one
  // before refreshed the time. The first ends the 60 s start grace.
  const beats = [['GET', '/ping'], ['HEAD', '/ping'], ['POST', '/ping'], ['GET', '/ping?x=1']];
  let lastSent = 0;
  for (const [i, [method, path]] of beats.entries()) {
    await at(i * GAP_MS);
    lastSent = performance.now();
    const res = await request(path, { method, body: method === 'POST' ? '{}' : undefined });
    assert.equal(res.status, 204, `${method} ${path}`);
  }
  // Page requests before the limit is passed: answered, but they refresh nothing.
  for (const [delay, path] of [[8000, '/ping/'], [14000, '/favicon.ico'], [19000, '/']]) {
    await at(lastSent - launcher.startedAt + delay);
    assert.equal((await request(path)).status, 200, path);
  }
  const end = await Promise.race([launcher.exited, lapse(30000)]);
  assert.ok(end, 'still running 45 s after the last heartbeat');
  assert.deepEqual([end.code, end.signal], [0, null]);
  const seconds = (end.at - lastSent) / 1000;
  t.diagnostic(`ended ${seconds.toFixed(2)} s after the last heartbeat`);
  assert.ok(seconds > 20 && seconds <= 26 + SLACK_MS / 1000, `ended ${seconds} s after the last heartbeat`);
});
