#!/usr/bin/env node
// Measures how soon quillora.exe answers after it starts, under wine: from starting the
// program to the first byte of its answer to GET / on 127.0.0.1:47813, starts taken in
// turn with peers measured in the same run: an earlier build of the program
// (--before <exe>) and the Linux launcher started natively, for scale. Prints each
// one's median and its ratio to this build's. Each start is ended at once (the port is
// fixed); a fake Edge stands in for the browser, as in the Windows tests.
//   node tools/bench-start.mjs [build-win dir] [starts, default 10] [--before <exe>] [--linux <launcher>]
// Needs wine and a cross build (tools/build); root or user namespaces for a private network.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import http from 'node:http';
import { runInOwnNetwork } from './own-network.mjs';
import { Wine, canConnect } from '../tests/windows/wine.mjs';

runInOwnNetwork();

const PORT = 47813;
const EDGE = 'C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe';
const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : null;
};
const before = option('--before');
const winDir = resolve(args[0] || 'build-win');
const linux = option('--linux') || resolve(winDir, '..', 'build', 'launcher', 'quillora');
const STARTS = Number(args[1] || 10);
const SETTLE_MS = 500;

// Resolves with the time of the first byte of the answer to GET /, polling until the
// program listens.
async function firstByte() {
  const end = performance.now() + 60000;
  while (performance.now() < end) {
    const at = await new Promise((done) => {
      const req = http.get({ host: '127.0.0.1', port: PORT, path: '/', agent: false }, (res) => {
        const t = performance.now();
        res.resume();
        res.on('end', () => done(t));
      });
      req.on('error', () => done(null));
    });
    if (at !== null) return at;
    await sleep(2);
  }
  throw new Error(`nothing answered on port ${PORT} within a minute`);
}

async function portFree() {
  while (await canConnect(PORT)) await sleep(20);
}

const wine = new Wine().init();
wine.plant(join(winDir, 'tests-windows', 'fake_browser.exe'), EDGE);
// The prefix's server stays up between starts, as Windows stays up between launches.
// (No pipes: the server left running would hold them, and spawnSync would wait on it.)
spawnSync('wineserver', ['-p'], { env: wine.env, stdio: 'ignore' });
const emptyPath = mkdtempSync(join(tmpdir(), 'quillora-bench-'));

const underWine = (exe) => () => wine.start(exe).proc;
const PROGRAMS = [['quillora.exe', underWine(join(winDir, 'launcher', 'quillora.exe'))]];
if (before) PROGRAMS.push(['before: ' + before, underWine(resolve(before))]);
if (existsSync(linux)) {
  PROGRAMS.push(['Linux launcher (native)',
    () => spawn(linux, [], { env: { PATH: emptyPath }, stdio: 'ignore' })]);
}

async function timeStart(start) {
  await portFree();
  const t0 = performance.now();
  const proc = start();
  const ms = (await firstByte()) - t0;
  const exited = new Promise((done) => proc.once('exit', done));
  proc.kill('SIGKILL');
  await exited;
  await sleep(SETTLE_MS);  // the browser stand-in and wine's clean-up finish unmeasured
  return ms;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const times = new Map(PROGRAMS.map(([name]) => [name, []]));
try {
  for (const [, start] of PROGRAMS) await timeStart(start);  // warm-up: first loads
  for (let i = 0; i < STARTS; i++) {
    // Each round begins with the next program, so none always follows the same one.
    for (let k = 0; k < PROGRAMS.length; k++) {
      const [name, start] = PROGRAMS[(i + k) % PROGRAMS.length];
      times.get(name).push(await timeStart(start));
    }
  }
} finally {
  await portFree();
  await wine.close();
  rmSync(emptyPath, { recursive: true, force: true });
}

const base = median(times.get('quillora.exe'));
console.log(`start → first byte of GET /, median of ${STARTS} starts each:`);
for (const [name, ms] of times) {
  const m = median(ms);
  console.log(`  ${name.padEnd(40)} ${m.toFixed(0).padStart(6)} ms   ×${(m / base).toFixed(2)}` +
    `   (${Math.min(...ms).toFixed(0)}–${Math.max(...ms).toFixed(0)})`);
}
