#!/usr/bin/env node
// Measures the launcher beside a peer serving the same page (Python's http.server), in
// one run on this machine, and prints both with their ratio: start-up to first answer,
// idle memory, and the time for a run of page requests over one kept-alive connection.
// Run after a build: node tools/bench.mjs [build dir]. Needs root (or user namespaces)
// for a private network, since the launcher's port is fixed.
import { spawn, spawnSync } from 'node:child_process';
import { readFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import http from 'node:http';

if (!process.env.QUILLORA_OWN_NETWORK) {
  const flags = process.getuid() === 0 ? ['-n'] : ['-r', '-n'];
  const run = spawnSync('unshare', [...flags, 'sh', '-c', 'ip link set lo up && exec "$0" "$@"',
    process.execPath, ...process.argv.slice(1)],
  { stdio: 'inherit', env: { ...process.env, QUILLORA_OWN_NETWORK: '1' } });
  process.exit(run.status ?? 1);
}

const build = resolve(process.argv[2] || 'build');
const page = join(build, 'page', 'quillora.html');
const RUNS = 10;
const REQUESTS = 500;
const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
// No browser is opened: the launcher gets a PATH with nothing on it.
const emptyPath = mkdtempSync(join(tmpdir(), 'quillora-bench-'));

const SERVERS = {
  quillora: { port: 47813, path: '/', start: () => spawn(join(build, 'launcher', 'quillora'), [], { env: { PATH: emptyPath } }) },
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

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(server) {
  const starts = [];
  let rss = 0; let burst = 0; let bytes = 0;
  for (let i = 0; i < RUNS; i++) {
    const { proc, ms } = await firstAnswer(server);
    starts.push(ms);
    if (i === RUNS - 1) {
      const t0 = performance.now();
      for (let r = 0; r < REQUESTS; r++) bytes = await get(server.port, server.path);
      burst = performance.now() - t0;
      await sleep(500);
      rss = rssKb(proc.pid);
    }
    proc.kill('SIGKILL');
    await new Promise((ok) => proc.once('exit', ok));
    agent.destroy();
  }
  return { start: median(starts), rss, burst, bytes };
}

const results = {};
for (const [name, server] of Object.entries(SERVERS)) results[name] = await measure(server);
const [a, b] = Object.values(results);
const row = (label, key, unit) => console.log(
  `${label.padEnd(34)} ${Object.values(results).map((r) => `${r[key].toFixed(1)} ${unit}`.padStart(20)).join('')}   ratio ${(a[key] / b[key]).toFixed(2)}`);
console.log(`${''.padEnd(34)} ${Object.keys(results).map((n) => n.padStart(20)).join('')}`);
row('start-up to first answer (median)', 'start', 'ms');
row('idle memory after requests (RSS)', 'rss', 'kB');
row(`${REQUESTS} page requests, one connection`, 'burst', 'ms');
console.log(`page size as served: ${a.bytes} bytes (file: ${readFileSync(page).length} bytes)`);
writeFileSync(join(emptyPath, '.done'), '');
