#!/usr/bin/env node
// Measures what keeping the progress on disk costs the launcher, beside peers in the
// same run: a PUT /progress (two small files written and flushed) against a GET
// /progress and a /ping on the same kept-alive connection, the floor of that disk
// (one file written, flushed and renamed over the old one, from Node), and /ping's
// latency while another connection writes progress without a pause (the server
// thread does the disk I/O).
//
//   node tools/bench-progress.mjs [build dir] [writes]
//
// Needs root (or user namespaces) for a private network, since the port is fixed.
import { spawn } from 'node:child_process';
import { closeSync, fsyncSync, mkdtempSync, openSync, renameSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import http from 'node:http';
import { runInOwnNetwork } from './own-network.mjs';

runInOwnNetwork();

const build = resolve(process.argv[2] || 'build');
const WRITES = Number(process.argv[3] || 300);
const data = mkdtempSync(join(tmpdir(), 'quillora-bench-progress-'));
const emptyPath = mkdtempSync(join(tmpdir(), 'quillora-bench-'));
// A learner's document of a few kilobytes: stars, the game record and six drafts.
const doc = (n) => JSON.stringify({
  v: 1,
  records: {
    'quillora:stars': { coding: { c1: 3, c2: 2, c3: 1 }, robotics: { r1: 3 } },
    'quillora:game': { xp: n, streak: 4, last: '2026-12-16', energy: 5, eTs: 0 },
    ...Object.fromEntries([1, 2, 3, 4, 5, 6].map((i) => [`quillora:draft:c${i}`, `// draft ${i}\n${'print(i);\n'.repeat(60)}`])),
  },
});

function send(agent, method, path, { body, headers } = {}) {
  return new Promise((ok, fail) => {
    const req = http.request({ host: '127.0.0.1', port: 47813, method, path, agent, headers }, (res) => {
      res.resume();
      res.on('end', () => ok(res));
    });
    req.on('error', fail);
    req.end(body);
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const fmt = (ms) => `${ms.toFixed(2)} ms`;

async function timed(n, fn) {
  const times = [];
  for (let i = 0; i < n; i++) {
    const begin = performance.now();
    await fn(i);
    times.push(performance.now() - begin);
  }
  return times;
}

const launcher = spawn(join(build, 'launcher', 'quillora'), [], {
  env: { PATH: emptyPath, XDG_DATA_HOME: data }, stdio: 'ignore',
});
let beats;
try {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  for (let i = 0; ; i++) {
    try { await send(agent, 'GET', '/ping'); break; } catch { if (i > 200) throw new Error('no launcher'); await sleep(10); }
  }
  // Heartbeats as the page sends them, or the launcher ends 20 s on.
  beats = setInterval(() => send(false, 'GET', '/ping').catch(() => {}), 4000);
  let revision = 0;
  const put = () => send(agent, 'PUT', '/progress', {
    body: doc(revision),
    headers: { 'Content-Type': 'application/json', 'If-Match': `"${revision}"` },
  }).then((res) => { if (res.statusCode !== 204) throw new Error(`PUT: ${res.statusCode}`); revision++; });
  const puts = await timed(WRITES, put);
  const gets = await timed(WRITES, () => send(agent, 'GET', '/progress'));
  const pings = await timed(WRITES, () => send(agent, 'GET', '/ping'));
  // The disk's floor: one file of the same size replaced atomically.
  const file = join(data, 'floor');
  const floor = await timed(WRITES, async (i) => {
    const fd = openSync(`${file}.tmp`, 'w', 0o600);
    writeSync(fd, doc(i));
    fsyncSync(fd);
    closeSync(fd);
    renameSync(`${file}.tmp`, file);
    const dir = openSync(data, 'r');
    fsyncSync(dir);
    closeSync(dir);
  });
  // /ping on its own connection while another writes progress back to back.
  const writer = new http.Agent({ keepAlive: true, maxSockets: 1 });
  let writing = true;
  const stream = (async () => {
    while (writing) {
      const res = await send(writer, 'PUT', '/progress', {
        body: doc(revision), headers: { 'Content-Type': 'application/json', 'If-Match': `"${revision}"` },
      });
      if (res.statusCode === 204) revision++;
    }
  })();
  const busyPings = await timed(WRITES, async () => { await send(agent, 'GET', '/ping'); await sleep(2); });
  writing = false;
  await stream;
  writer.destroy();
  agent.destroy();

  console.log(`document: ${doc(0).length} bytes; ${WRITES} requests each, one kept-alive connection`);
  console.log(`PUT /progress          median ${fmt(median(puts))}  p95 ${fmt(pct(puts, 0.95))}`);
  console.log(`GET /progress          median ${fmt(median(gets))}  (PUT ${(median(puts) / median(gets)).toFixed(1)}x)`);
  console.log(`GET /ping              median ${fmt(median(pings))}  (PUT ${(median(puts) / median(pings)).toFixed(1)}x)`);
  console.log(`one atomic replace     median ${fmt(median(floor))}  (PUT ${(median(puts) / median(floor)).toFixed(2)}x: a PUT writes two)`);
  console.log(`/ping during PUTs      median ${fmt(median(busyPings) - 2)}  p99 ${fmt(pct(busyPings, 0.99) - 2)}  max ${fmt(Math.max(...busyPings) - 2)}`);
} finally {
  clearInterval(beats);
  launcher.kill('SIGKILL');
  rmSync(data, { recursive: true, force: true });
  rmSync(emptyPath, { recursive: true, force: true });
}
