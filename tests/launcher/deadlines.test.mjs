// The launcher's deadlines on one connection, waited out in real time: a request must
// arrive within 30 s (slow headers and idle connections are closed), and a client that
// does not take its answer within 10 s is closed. Mostly waiting, so no browser slot.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  connect, fakeOpener, isRunning, lapse, performance, request, startLauncher, waitListening, waitPortFree,
} from './launcher.mjs';

const OWN_HOST = 'Host: 127.0.0.1:47813\r\n';
const REQUEST = `GET / HTTP/1.1\r\n${OWN_HOST}Accept-Encoding: gzip\r\n\r\n`;
const opener = fakeOpener();
const running = [];
after(() => {
  running.forEach((l) => l.stop());
  opener.remove();
});

// Each test's launcher starts once the one before has let go of the port.
async function start() {
  await waitPortFree();
  const launcher = startLauncher({ path: opener.dir });
  running.push(launcher);
  await waitListening(launcher);
  return launcher;
}

test('a request must arrive within 30 s: slow headers and idle connections are closed', async (t) => {
  const launcher = await start();
  const closedAfter = (socket, since) => new Promise((resolve) => {
    socket.once('close', () => resolve((performance.now() - since) / 1000));
  });
  const sockets = [];
  const opened = async () => {
    const socket = await connect();
    sockets.push(socket);
    return socket;
  };
  // The page's heartbeats keep the launcher alive meanwhile, each on a new connection.
  const beats = setInterval(() => request('/ping').catch(() => {}), 4000);
  let drip = null;
  try {
    // One sends a header line every 5 s and never finishes; one is served, then idle;
    // one sends nothing at all.
    const slow = await opened();
    const slowClosed = closedAfter(slow, performance.now());
    slow.write(`GET / HTTP/1.1\r\n${OWN_HOST}`);
    drip = setInterval(() => slow.write('X-Drip: 1\r\n'), 5000);
    const served = await opened();
    served.write(`GET /ping HTTP/1.1\r\n${OWN_HOST}\r\n`);
    const answer = await Promise.race([
      new Promise((resolve) => { served.once('data', () => resolve('answered')); served.once('close', () => resolve('closed')); }),
      lapse(10000).then(() => 'nothing'),
    ]);
    assert.equal(answer, 'answered', `the served connection: ${answer}; launcher said ${launcher.stderr()}`);
    const servedClosed = closedAfter(served, performance.now());
    const silent = await opened();
    const silentClosed = closedAfter(silent, performance.now());
    const seconds = await Promise.race([Promise.all([slowClosed, servedClosed, silentClosed]), lapse(45000)]);
    assert.ok(seconds, 'a connection was still open 45 s on');
    t.diagnostic(`closed after ${seconds.map((s) => s.toFixed(1)).join(', ')} s`);
    for (const [what, s] of [['slow header', seconds[0]], ['idle after an answer', seconds[1]], ['silent', seconds[2]]]) {
      assert.ok(s >= 29.5 && s < 33, `${what}: closed after ${s} s`);
    }
    assert.ok(isRunning(launcher));
  } finally {
    // Nothing of this test may keep the process alive once it has failed.
    clearInterval(drip);
    clearInterval(beats);
    sockets.forEach((s) => s.destroy());
    launcher.stop();
    await launcher.exited;
  }
});

test('a client that does not take its answer within 10 s is closed', async (t) => {
  const launcher = await start();
  const socket = await connect();
  socket.pause();
  socket.on('error', () => {});
  const since = performance.now();
  socket.write(REQUEST.repeat(64));
  // It learns of the close when it next writes: a little, every 100 ms.
  const nudge = setInterval(() => socket.write('X'), 100);
  const closed = new Promise((resolve) => socket.once('close', () => resolve((performance.now() - since) / 1000)));
  try {
    const seconds = await Promise.race([closed, lapse(20000)]);
    assert.ok(seconds, 'still open after 20 s');
    t.diagnostic(`closed after ${seconds.toFixed(1)} s`);
    // The answers that fit in the buffers went out at once; the next one waited 10 s.
    assert.ok(seconds >= 9.5 && seconds < 12, `closed after ${seconds} s`);
    assert.equal((await request('/ping')).status, 204);
  } finally {
    clearInterval(nudge);
    socket.destroy();
  }
});
