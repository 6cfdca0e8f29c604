#!/usr/bin/env node
// Measures the launcher beside peers serving the same page, in one run on this machine,
// and prints them side by side with ratios against the first: start-up to first answer,
// idle memory, a run of page requests over one kept-alive connection and, with wrk,
// page requests per second and /ping latency under load.
//
//   node tools/bench.mjs [build dir] [--peer <launcher binary>]...
//
// Peers: Python's http.server always; each --peer is another launcher build (for
// example the previous commit's, built in a scratch worktree:
//   git worktree add /tmp/prev HEAD~1 && (cd /tmp/prev && tools/build)
//   node tools/bench.mjs build --peer /tmp/prev/build/launcher/quillora).
// wrk is not a test dependency; install it for the load figures with
//   apt-get install -y wrk
// Needs root (or user namespaces) for a private network, since the launcher's port is
// fixed; all traffic stays on that namespace's loopback.
import { spawn, spawnSync } from 'node:child_process';
import { readFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import http from 'node:http';
import { runInOwnNetwork } from './own-network.mjs';

runInOwnNetwork();

const args = process.argv.slice(2);
const peers = [];
for (let i = args.indexOf('--peer'); i >= 0; i = args.indexOf('--peer')) peers.push(...args.splice(i, 2).slice(1));
const build = resolve(args[0] || 'build');
const page = join(build, 'page', 'quillora.html');
const RUNS = 10;
const REQUESTS = 500;
const WRK_SECONDS = 5;
const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
// No browser is opened: the launcher gets a PATH with nothing on it.
const emptyPath = mkdtempSync(join(tmpdir(), 'quillora-bench-'));
const hasWrk = spawnSync('wrk', ['--version']).error === undefined;

const launcher = (bin) => ({
  port: 47813, path: '/', ping: '/ping',
  start: () => spawn(bin, [], { env: { PATH: emptyPath }, stdio: 'ignore' }),
});
const SERVERS = {
  quillora: launcher(join(build, 'launcher', 'quillora')),
  ...Object.fromEntries(peers.map((bin, i) => [`peer launcher ${i + 1}`, launcher(bin)])),
  'python http.server': {
    port: 47900, path: '/quillora.html',
    start: () => spawn('python3', ['-m', 'http.server', '47900', '--bind', '127.0.0.1', '--directory', join(build, 'page')], { stdio: 'ignore' }),
  },
};

function get(port, path) {
  return new Promise((ok, fail) => {
    const req = http.get({ host: '127.0.0.1', port, path, agent }, (res) => {
      let n = 0;
      res.on('data', (c) => { n += c.length; });
      res.on('end', () => ok(n));
    });
    req.on('error', fail);
  });
}

async function firstAnswer(server) {
  const t0 = performance.now();
  const proc = server.start();
  for (;;) {
    try { await get(server.port, server.path); return { proc, ms: performance.now() - t0 }; } catch { await sleep(1); }
  }
}

function rssKb(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

// wrk's requests per second and median latency in ms for one address.
function wrk(port, path) {
  const run = spawnSync('wrk', ['-t1', '-c8', `-d${WRK_SECONDS}s`, '--latency', `http://127.0.0.1:${port}${path}`], { encoding: 'utf8' });
  const rps = Number(/Requests\/sec:\s+([\d.]+)/.exec(run.stdout)?.[1]);
  const m = /50%\s+([\d.]+)(us|ms|s)\b/.exec(run.stdout);
  const p50 = m ? Number(m[1]) * { us: 0.001, ms: 1, s: 1000 }[m[2]] : NaN;
  return { rps, p50 };
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(server) {
  const starts = [];
  const r = { start: 0, rss: 0, burst: 0, bytes: 0, pageRps: NaN, pageP50: NaN, pingRps: NaN, pingP50: NaN };
  for (let i = 0; i < RUNS; i++) {
    const { proc, ms } = await firstAnswer(server);
    starts.push(ms);
    if (i === RUNS - 1) {
      const t0 = performance.now();
      for (let n = 0; n < REQUESTS; n++) r.bytes = await get(server.port, server.path);
      r.burst = performance.now() - t0;
      agent.destroy();
      if (hasWrk) {
        ({ rps: r.pageRps, p50: r.pageP50 } = wrk(server.port, server.path));
        if (server.ping) ({ rps: r.pingRps, p50: r.pingP50 } = wrk(server.port, server.ping));
      }
      await sleep(500);
      r.rss = rssKb(proc.pid);
    }
    proc.kill('SIGKILL');
    await new Promise((ok) => proc.once('exit', ok));
    agent.destroy();
  }
  r.start = median(starts);
  return r;
}

const results = {};
for (const [name, server] of Object.entries(SERVERS)) results[name] = await measure(server);
const names = Object.keys(results);
const first = results[names[0]];
const cell = (v, unit, digits) => (Number.isNaN(v) ? '-' : `${v.toFixed(digits)} ${unit}`).padStart(20);
const row = (label, key, unit, digits = 1) => console.log(`${label.padEnd(36)}${names.map((n) => cell(results[n][key], unit, digits)).join('')}`
  + `   ratio ${names.slice(1).map((n) => (first[key] / results[n][key]).toFixed(2)).join(' / ')}`);
console.log(`${''.padEnd(36)}${names.map((n) => n.padStart(20)).join('')}`);
row('start-up to first answer (median)', 'start', 'ms');
row('idle memory after load (RSS)', 'rss', 'kB', 0);
row(`${REQUESTS} page requests, one connection`, 'burst', 'ms');
if (hasWrk) {
  row(`page, wrk 8 connections ${WRK_SECONDS} s`, 'pageRps', 'req/s', 0);
  row('page latency p50', 'pageP50', 'ms', 3);
  row(`/ping, wrk 8 connections ${WRK_SECONDS} s`, 'pingRps', 'req/s', 0);
  row('/ping latency p50', 'pingP50', 'ms', 3);
} else {
  console.log('(wrk not installed: no load figures; apt-get install -y wrk)');
}
console.log(`page size as served: ${first.bytes} bytes (file: ${readFileSync(page).length} bytes)`);
