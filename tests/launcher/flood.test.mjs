// 1050 local clients that pipeline requests for the page and never read the answers:
// their connections are closed once an answer waits 10 s, and make room first for
// newcomers, so every heartbeat is answered at once and the launcher lives on. (One such
// client alone, waiting out the 10 s, is in deadlines.test.mjs, which needs no browser slot.)
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { Worker } from 'node:worker_threads';
import {
  HOST, PORT, fakeOpener, isRunning, lapse, performance, request, sleep, startLauncher, waitListening,
} from './launcher.mjs';

const CLIENTS = 1050;
const REQUEST = 'GET / HTTP/1.1\r\nHost: 127.0.0.1:47813\r\nAccept-Encoding: gzip\r\n\r\n';
const opener = fakeOpener();
let launcher;
after(() => {
  launcher?.stop();
  opener.remove();
});

const descriptors = (l) => readdirSync(`/proc/${l.proc.pid}/fd`).length;

// The clients, on a thread of their own so that the heartbeats' thread is free as the
// page's would be. Each keeps a connection open, sends many requests at once and
// never reads; one the launcher closes comes back a moment later. A client that does
// not read learns of the close only when it writes: each sends one more request a
// second. Posts how many were closed when told to stop.
const FLOOD = `
const net = require('node:net');
const { parentPort, workerData: { host, port, count, REQUEST } } = require('node:worker_threads');
const sockets = new Set();
let stopped = false;
let closed = 0;
function open() {
  if (stopped) return;
  const socket = net.connect(port, host);
  socket.pause();
  socket.on('error', () => {});
  socket.once('connect', () => {
    sockets.add(socket);
    socket.write(REQUEST.repeat(64));
  });
  socket.once('close', () => {
    if (sockets.delete(socket)) closed++;
    if (!stopped) setTimeout(open, 200);
  });
}
for (let i = 0; i < count; i++) open();
const more = setInterval(() => sockets.forEach((s) => s.write(REQUEST)), 1000);
parentPort.on('message', () => {
  stopped = true;
  clearInterval(more);
  sockets.forEach((s) => s.destroy());
  parentPort.postMessage(closed);
});
`;

test('1050 clients that never read their answers leave every heartbeat answered within a second', async (t) => {
  launcher = startLauncher({ path: opener.dir });
  await waitListening(launcher);
  const flood = new Worker(FLOOD, { eval: true, workerData: { host: HOST, port: PORT, count: CLIENTS, REQUEST } });
  try {
    // The flood is on once the launcher holds a full table.
    const end = performance.now() + 10000;
    while (descriptors(launcher) < 1000 && performance.now() < end) await sleep(20);
    assert.ok(descriptors(launcher) >= 1000, `the launcher took ${descriptors(launcher)} connections`);
    const times = [];
    // One heartbeat a second for 15 s, each on a new connection as the page's are.
    for (let i = 0; i < 15; i++) {
      const begin = performance.now();
      const res = await Promise.race([request('/ping').catch((e) => e), lapse(1000)]);
      assert.equal(res?.status, 204, `heartbeat ${i} unanswered within a second: ${res?.message ?? 'no answer'}`);
      times.push(performance.now() - begin);
      assert.ok(isRunning(launcher), `the launcher ended during heartbeat ${i}`);
      await sleep(1000 - (performance.now() - begin));
    }
    const closed = await new Promise((resolve) => {
      flood.once('message', resolve);
      flood.postMessage('stop');
    });
    t.diagnostic(`heartbeats answered in ${times.map((ms) => ms.toFixed(0)).join(', ')} ms; `
      + `${closed} non-reading clients closed by the launcher`);
    // The flood did fill the table, and its clients were closed to make room and once
    // their answers had waited 10 s.
    assert.ok(closed >= CLIENTS, `${closed} closed`);
    assert.ok(isRunning(launcher));
  } finally {
    await flood.terminate();
  }
});
