// The port held by another program: a start opens no window onto it, says why and
// fails; a running Quillora on the port still gets one more window.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import {
  APP_ARGS, HOST, PORT, exitWithin, fakeOpener, isRunning, startLauncher, waitListening,
} from './launcher.mjs';

const opener = fakeOpener();
after(() => opener.remove());

// Programs a learner might have on the port.
const HOLDERS = [
  { what: 'a plain file server', listen: () => http.createServer((req, res) => res.end('<h1>files</h1>')) },
  { what: 'a server whose /ping answers 204 without naming the app',
    listen: () => http.createServer((req, res) => { res.statusCode = 204; res.end(); }) },
  { what: 'a server naming another app',
    listen: () => http.createServer((req, res) => { res.setHeader('X-Quillora', '0'); res.statusCode = 204; res.end(); }) },
  { what: 'a server that never answers', listen: () => net.createServer(() => {}) },
  { what: 'a server that speaks no HTTP', listen: () => net.createServer((s) => s.end('SSH-2.0-OpenSSH\r\n')) },
];

function listenOn(server) {
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  server.closeNow = () => new Promise((resolve) => {
    server.close(resolve);
    for (const s of sockets) s.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(PORT, HOST, () => resolve(server));
  });
}

test('a foreign program on the port: no window, a message naming the port, a failure status', async () => {
  for (const holder of HOLDERS) {
    const server = await listenOn(holder.listen());
    const asked = [];
    server.on('request', (req) => asked.push(req.url));
    const launcher = startLauncher({ path: opener.dir });
    try {
      const end = await exitWithin(launcher, 15000);
      assert.ok(end, `${holder.what}: the launcher still runs`);
      assert.deepEqual([end.code, end.signal], [1, null], holder.what);
      assert.match(launcher.stderr(), /^Quillora cannot start: another program is using port 47813 on this computer\. Close that program, then start Quillora again\.\n$/, holder.what);
      assert.deepEqual(opener.openings(), [], `${holder.what}: a window was opened`);
      if (holder.what.includes('/ping')) assert.deepEqual(asked, ['/ping']);
    } finally {
      launcher.stop();
      await server.closeNow();
    }
  }
});

test('a running Quillora on the port gets one more window, and the second start ends with 0', async () => {
  const first = startLauncher({ path: opener.dir });
  try {
    await waitListening(first);
    await opener.awaitOpenings(1);
    const second = startLauncher({ path: opener.dir });
    const end = await exitWithin(second, 15000);
    second.stop();
    assert.deepEqual([end?.code, end?.signal], [0, null]);
    assert.equal(second.stderr(), '');
    const openings = await opener.awaitOpenings(2);
    assert.equal(openings.length, 2);
    for (const o of openings) assert.deepEqual(o.args, APP_ARGS);
    assert.ok(isRunning(first));
  } finally {
    first.stop();
  }
});
