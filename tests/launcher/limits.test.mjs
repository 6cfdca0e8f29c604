// Many idle connections and a descriptor limit: the launcher raises the limit it may and
// keeps below it by closing the connections that have waited longest. (Connections slow
// to send a request or idle too long are in deadlines.test.mjs, which waits in real time
// without a browser slot.)
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import {
  connect, fakeOpener, isRunning, lapse, performance, request, sleep, startLauncher, waitListening, waitPortFree,
} from './launcher.mjs';

const opener = fakeOpener();
const running = [];
after(() => {
  running.forEach((l) => l.stop());
  opener.remove();
});

// Each test's launcher starts once the one before has let go of the port.
async function start(options) {
  await waitPortFree();
  const launcher = startLauncher({ path: opener.dir, ...options });
  running.push(launcher);
  return launcher;
}

// A heartbeat, or null when no answer came within `ms`.
function pingWithin(ms) {
  return Promise.race([request('/ping').catch((e) => e), lapse(ms)]);
}

// Keeps `count` connections open, opening a new one a second after each the launcher
// closes. Once stopped it opens none: a reopening still due, or a connection still
// being made, would otherwise hold descriptors of this process into the next test.
function holdOpen(count) {
  const sockets = new Set();
  const reopenings = new Set();
  let stopped = false;
  let closedByServer = 0;
  const open = async () => {
    const socket = await connect().catch(() => null);
    if (!socket) return;
    if (stopped) {
      socket.destroy();
      return;
    }
    sockets.add(socket);
    socket.on('error', () => {});
    socket.once('close', () => {
      sockets.delete(socket);
      if (stopped) return;
      closedByServer++;
      const timer = setTimeout(() => { reopenings.delete(timer); open(); }, 1000);
      reopenings.add(timer);
    });
  };
  return {
    ready: Promise.all(Array.from({ length: count }, open)),
    closedByServer: () => closedByServer,
    stop() {
      stopped = true;
      reopenings.forEach(clearTimeout);
      sockets.forEach((s) => s.destroy());
    },
  };
}

test('idle connections past the descriptor limit never keep "/ping" waiting', async (t) => {
  for (const { nofile, idle } of [{ nofile: 40, idle: 80 }, { nofile: 1024, idle: 1100 }]) {
    const launcher = await start({ nofile });
    await waitListening(launcher);
    const hogs = holdOpen(idle);
    await hogs.ready;
    try {
      const slowest = [];
      for (let i = 0; i < 10; i++) {
        const begin = performance.now();
        const res = await pingWithin(1000);
        assert.equal(res?.status, 204, `nofile ${nofile}: heartbeat ${i} unanswered within a second`);
        slowest.push(performance.now() - begin);
        await sleep(200);
      }
      const fds = readdirSync(`/proc/${launcher.proc.pid}/fd`).length;
      t.diagnostic(`nofile ${nofile}, ${idle} idle: slowest heartbeat ${Math.max(...slowest).toFixed(0)} ms, `
        + `${hogs.closedByServer()} idle connections closed, ${fds} descriptors held`);
      assert.ok(hogs.closedByServer() > 0, 'room was made without closing an idle connection');
      assert.ok(fds < nofile, `${fds} descriptors held under a limit of ${nofile}`);
      assert.ok(isRunning(launcher));
    } finally {
      hogs.stop();
      launcher.stop();
      await launcher.exited;
    }
  }
});

test('the soft descriptor limit is raised to the hard one', async () => {
  const launcher = await start({ nofile: '256:2048' });
  await waitListening(launcher);
  const limits = readFileSync(`/proc/${launcher.proc.pid}/limits`, 'utf8');
  assert.match(limits, /^Max open files\s+2048\s+2048\s/m);
  launcher.stop();
  await launcher.exited;
});
