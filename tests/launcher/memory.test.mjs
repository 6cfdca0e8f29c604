// Endless request framing cannot make the launcher hold memory: a connection past its
// buffer cap is answered and closed, memory stays flat, and serving goes on.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  connect, fakeOpener, isRunning, lapse, performance, request, startLauncher, waitListening,
} from './launcher.mjs';

const HEAD = 'POST /ping HTTP/1.1\r\nHost: 127.0.0.1:47813\r\nTransfer-Encoding: chunked\r\n\r\n';
// Sent on each flooding connection at most; the launcher before its cap held all of it.
const FLOOD_BYTES = 48 << 20;
const MB = 1024;  // in kB, as /proc reports

const opener = fakeOpener();
let launcher;
before(async () => {
  launcher = startLauncher({ path: opener.dir });
  await waitListening(launcher);
  await request('/');
  await request('/ping');
});
after(() => {
  launcher?.stop();
  opener.remove();
});

// kB of resident memory: now, and the peak so far.
function memory() {
  const status = readFileSync(`/proc/${launcher.proc.pid}/status`, 'utf8');
  const kb = (name) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)[1]);
  return { rss: kb('VmRSS'), peak: kb('VmHWM') };
}

// Opens a connection, sends `head`, then `filler` over and over until `FLOOD_BYTES`
// are sent or the launcher closes the connection. Resolves to what came back and
// how much was sent.
async function flood(head, filler) {
  const socket = await connect();
  const block = Buffer.alloc(64 * 1024, filler);
  let answer = Buffer.alloc(0);
  let closed = false;
  let answered = false; // the launcher has ended its side
  socket.on('data', (d) => { answer = Buffer.concat([answer, d]); });
  socket.on('end', () => { answered = true; });
  socket.on('error', () => {});
  const ended = new Promise((resolve) => socket.once('close', () => { closed = true; resolve(); }));
  socket.write(head);
  let sent = 0;
  const deadline = performance.now() + 20000;
  while (!closed && !answered && sent < FLOOD_BYTES && performance.now() < deadline) {
    if (!socket.write(block)) {
      await Promise.race([new Promise((r) => socket.once('drain', r)), ended, lapse(500)]);
    } else {
      // A turn of the event loop even so, to see the launcher's answer and end: a loop
      // that never waited went on filling the kernel's buffers, which the launcher
      // drains for a moment after answering (so that its answer is not lost to a reset).
      await new Promise(setImmediate);
    }
    sent += block.length;
  }
  await Promise.race([ended, lapse(3000)]);
  socket.destroy();
  return { answer: answer.toString('latin1'), sent, closed };
}

const FLOODS = [
  { what: 'an endless chunk extension', head: `${HEAD}1;`, filler: 'e' },
  { what: 'an endless chunk-size line', head: HEAD, filler: '0' },
  { what: 'an endless trailer field', head: `${HEAD}0\r\nX-Trailer: `, filler: 'a' },
];

test('each endless chunk framing is refused and closed; memory stays flat', async (t) => {
  const before = memory();
  for (const f of FLOODS) {
    // Several connections at once, with a heartbeat alongside.
    const floods = Array.from({ length: 4 }, () => flood(f.head, f.filler));
    const begin = performance.now();
    assert.equal((await request('/ping')).status, 204, `${f.what}: a heartbeat during the flood`);
    const pingMs = performance.now() - begin;
    for (const r of await Promise.all(floods)) {
      assert.ok(r.closed, `${f.what}: the connection was kept after ${r.sent} bytes`);
      assert.match(r.answer, /^HTTP\/1\.1 400 Bad Request\r\n/, f.what);
      assert.ok(r.sent < FLOOD_BYTES, `${f.what}: all ${r.sent} bytes were taken`);
    }
    const now = memory();
    t.diagnostic(`${f.what}: peak ${now.peak} kB (from ${before.rss} kB), /ping took ${pingMs.toFixed(0)} ms`);
    assert.ok(now.peak - before.rss < 16 * MB, `${f.what}: peak ${now.peak} kB from ${before.rss} kB`);
  }
  assert.ok(isRunning(launcher));
  assert.equal((await request('/ping')).status, 204);
  assert.equal((await request('/')).status, 200);
});

test('many connections sending large headers share one small memory budget', async (t) => {
  const before = memory();
  const header = `GET / HTTP/1.1\r\nHost: 127.0.0.1:47813\r\nCookie: ${'c'.repeat(60 * 1024)}`;
  // 200 connections each holding 60 kB of a header never finished: 12 MB if all were kept.
  const sockets = await Promise.all(Array.from({ length: 200 }, connect));
  const answers = sockets.map((s) => {
    let text = '';
    s.on('data', (d) => { text += d.toString('latin1'); });
    s.on('error', () => {});
    return () => text;
  });
  sockets.forEach((s) => s.write(header));
  await lapse(2000);
  const now = memory();
  const refused = answers.filter((a) => a().startsWith('HTTP/1.1 431 ')).length;
  t.diagnostic(`peak ${now.peak} kB (from ${before.rss} kB); ${refused} of 200 refused with 431`);
  assert.ok(refused > 0, 'no connection was refused');
  assert.ok(now.peak - before.rss < 10 * MB, `peak ${now.peak} kB from ${before.rss} kB`);
  // A heartbeat from the page still gets through, and so do the survivors once finished.
  assert.equal((await request('/ping')).status, 204);
  const survivors = sockets.filter((s, i) => !s.destroyed && !answers[i]().startsWith('HTTP/'));
  survivors.forEach((s) => s.write('\r\nConnection: close\r\n\r\n'));
  await lapse(2000);
  const served = survivors.filter((s) => answers[sockets.indexOf(s)]().startsWith('HTTP/1.1 200 ')).length;
  assert.equal(served, survivors.length, 'a connection within budget was not served');
  sockets.forEach((s) => s.destroy());
});
