// Many idle connections, and running out of descriptors: the launcher keeps serving.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  connect, fakeOpener, isRunning, lapse, performance, request, startLauncher, waitListening,
} from './launcher.mjs';

const opener = fakeOpener();
const running = [];
after(() => {
  running.forEach((l) => l.stop());
  opener.remove();
});

function start(options) {
  const launcher = startLauncher({ path: opener.dir, ...options });
  running.push(launcher);
  return launcher;
}

// A heartbeat, or null when no answer came within `ms`.
function pingWithin(ms) {
  return Promise.race([request('/ping').catch((e) => e), lapse(ms)]);
}

test('with 200 idle connections held open, "/ping" still answers at once', async () => {
  const launcher = start();
  await waitListening(launcher);
  const idle = await Promise.all(Array.from({ length: 200 }, connect));
  // Half of them have been served once and stay open, as a browser's would.
  await Promise.all(idle.slice(0, 100).map((s) => new Promise((resolve) => {
    s.write('GET /ping HTTP/1.1\r\nHost: x\r\n\r\n');
    s.once('data', resolve);
  })));
  try {
    const begin = performance.now();
    const res = await pingWithin(1000);
    assert.equal(res?.status, 204, 'no answer within a second');
    assert.ok(performance.now() - begin < 1000);
    assert.ok(idle.every((s) => !s.destroyed), 'the idle connections are still open');
  } finally {
    idle.forEach((s) => s.destroy());
  }
  launcher.stop();
  await launcher.exited;
});

test('after running out of descriptors and getting them back, it serves again', async () => {
  const launcher = start({ nofile: 40 });
  await waitListening(launcher);
  // More connections than it may hold: the kernel queues the rest, unaccepted.
  const hogs = await Promise.all(Array.from({ length: 80 }, connect));
  const res = await pingWithin(1500);
  assert.equal(res, null, 'a heartbeat was answered although no descriptor was free');
  const waiting = request('/ping').catch((e) => e);  // queued behind the hogs
  await lapse(1000);                 // a while of failed accepts
  assert.ok(isRunning(launcher), 'failed accepts ended the launcher');
  hogs.forEach((s) => s.destroy());
  const answered = await Promise.race([waiting, lapse(5000)]);
  assert.equal(answered?.status, 204, 'the queued heartbeat was not answered once freed');
  const again = await pingWithin(2000);
  assert.equal(again?.status, 204);
  assert.ok(isRunning(launcher));
});
