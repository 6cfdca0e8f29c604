// Runs the real launcher binary for tests: each test file in its own network
// namespace (the port is fixed and CTest runs files side by side), a fake browser on
// an otherwise empty PATH, and plain HTTP clients.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import http from 'node:http';
import net from 'node:net';
import assert from 'node:assert/strict';
import { runInOwnNetwork } from '../../tools/own-network.mjs';

// Each test file runs in a network namespace of its own, with only a loopback device.
runInOwnNetwork();

export const HOST = '127.0.0.1';
export const PORT = 47813;
export const APP_ARGS = ['--app=http://127.0.0.1:47813/', '--window-size=1100,860'];
// For a real browser window on Xvfb: drawn on the CPU and without the idle animations,
// which with an emulated GPU would keep half of two cores busy for a whole test.
export const STILL_WINDOW_ARGS = ['--disable-gpu', '--force-prefers-reduced-motion'];

export function launcherBin() {
  assert.ok(process.env.QUILLORA_BIN, 'run through CTest, which says where the launcher is');
  return process.env.QUILLORA_BIN;
}

export function builtPage() {
  assert.ok(process.env.QUILLORA_PAGE, 'run through CTest, which says where the page is');
  return readFileSync(process.env.QUILLORA_PAGE);
}

export function tempDir(name) {
  return mkdtempSync(join(tmpdir(), `quillora-${name}-`));
}

// A folder holding one program named `chromium` that records each start (its
// arguments and open descriptors) as a file, and opens nothing.
export function fakeOpener() {
  const dir = tempDir('opener');
  const script = `#!/bin/sh
fds=$(/bin/ls -l /proc/$$/fd)
{ for a in "$@"; do printf 'arg %s\\n' "$a"; done; printf '%s\\n' "$fds"; } > ${dir}/opened.$$.tmp
/bin/mv ${dir}/opened.$$.tmp ${dir}/opened.$$
`;
  writeFileSync(join(dir, 'chromium'), script, { mode: 0o755 });
  return {
    dir,
    // Every start recorded so far: { args, fds } with fds the `ls -l` lines.
    openings() {
      return readdirSync(dir).filter((f) => /^opened\.\d+$/.test(f)).map((f) => {
        const lines = readFileSync(join(dir, f), 'utf8').split('\n');
        return {
          args: lines.filter((l) => l.startsWith('arg ')).map((l) => l.slice(4)),
          fds: lines.filter((l) => l.includes(' -> ')),
        };
      });
    },
    async awaitOpenings(count, ms = 3000) {
      const end = performance.now() + ms;
      while (this.openings().length < count && performance.now() < end) await sleep(20);
      return this.openings();
    },
    // A start recorded as its launcher was stopped may still be writing here, so a
    // removal can meet a file that came after it listed the folder: it lists again.
    remove() {
      for (let tries = 1; ; tries++) {
        try { return rmSync(dir, { recursive: true, force: true }); } catch (e) {
          if (e.code !== 'ENOTEMPTY' || tries === 20) throw e;
        }
        Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 50);
      }
    },
  };
}

// Starts the launcher with `path` as its whole PATH. `nofile` runs it under that
// descriptor limit. Returns { proc, startedAt, exited, stderr() } where exited resolves
// to { code, signal, at } (times from performance.now()) and stderr() is what it wrote there.
export function startLauncher({ path, nofile, env = {} } = {}) {
  const argv = nofile ? ['/usr/bin/prlimit', `--nofile=${nofile}`, '--', launcherBin()]
    : [launcherBin()];
  const startedAt = performance.now();
  const proc = spawn(argv[0], argv.slice(1), {
    env: { PATH: path ?? '', ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const errors = [];
  proc.stderr.on('data', (chunk) => errors.push(chunk));
  const exited = new Promise((resolve) => {
    proc.on('exit', (code, signal) => resolve({ code, signal, at: performance.now() }));
  });
  return { proc, startedAt, exited, stderr: () => Buffer.concat(errors).toString(), stop() { if (proc.exitCode === null) proc.kill('SIGKILL'); } };
}

export function isRunning(launcher) {
  return launcher.proc.exitCode === null && launcher.proc.signalCode === null;
}

// Resolves once a TCP connection to the app port succeeds.
export async function waitListening(launcher, ms = 5000) {
  const end = performance.now() + ms;
  for (;;) {
    assert.ok(isRunning(launcher), `the launcher ended before listening (exit ${launcher.proc.exitCode}`
      + ` ${launcher.proc.signalCode}): ${launcher.stderr()}`);
    if (await canConnect()) return performance.now();
    assert.ok(performance.now() < end, 'the launcher did not listen in time');
    await sleep(5);
  }
}

// Resolves once nothing listens on the app port. A launcher stopped while it was
// starting its window leaves the listener to the window's process until that process
// has become the browser (which closes it), so the next launcher could not bind.
export async function waitPortFree(ms = 10000) {
  const end = performance.now() + ms;
  while (await canConnect()) {
    assert.ok(performance.now() < end, 'the app port was still taken');
    await sleep(20);
  }
}

function canConnect() {
  return new Promise((resolve) => {
    const socket = net.connect(PORT, HOST);
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// One HTTP request; resolves to { status, rawHeaders, headers, body }.
export function request(path, { method = 'GET', body, agent = false, headers } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: HOST, port: PORT, path, method, agent, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({
        status: res.statusCode,
        rawHeaders: res.rawHeaders,
        headers: res.headers,
        body: Buffer.concat(chunks),
      }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end(body);
  });
}

// An open TCP connection to the app port (resolves once connected).
export function connect() {
  return new Promise((resolve, reject) => {
    const socket = net.connect(PORT, HOST);
    socket.once('connect', () => resolve(socket));
    socket.once('error', reject);
  });
}

// Collects what arrives on `socket` until `done(bytes)` is true or `ms` pass.
export function receive(socket, done, ms = 3000) {
  return new Promise((resolve) => {
    let bytes = Buffer.alloc(0);
    const finish = () => {
      clearTimeout(timer);
      socket.off('data', onData);
      resolve(bytes);
    };
    const onData = (chunk) => {
      bytes = Buffer.concat([bytes, chunk]);
      if (done(bytes)) finish();
    };
    const timer = setTimeout(finish, ms);
    timer.unref();
    socket.on('data', onData);
    socket.once('close', finish);
  });
}

// Resolves to the exit record, or to null when the launcher still runs after `ms`.
export function exitWithin(launcher, ms) {
  return Promise.race([launcher.exited, lapse(ms)]);
}

// Resolves to null after `ms`, without keeping the test process alive meanwhile.
export function lapse(ms) {
  return sleep(ms, null, { ref: false });
}

// Xvfb on a free display, for real windows: { proc, display }, display resolving to the
// display's name once it is up.
export function startXvfb() {
  const proc = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = new Promise((resolve, reject) => {
    let text = '';
    proc.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    proc.once('exit', () => reject(new Error('Xvfb did not start')));
  });
  return { proc, display };
}

export { sleep, performance };
