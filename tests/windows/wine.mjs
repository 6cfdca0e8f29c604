// Runs the Windows programs under wine for the tests: a fresh prefix per test file,
// started and ended by the file, inside a network namespace of the file's own (the
// port is fixed and other tests use it too).
import { spawn, spawnSync } from 'node:child_process';
import {
  copyFileSync, cpSync, existsSync, linkSync, mkdirSync, mkdtempSync, readdirSync, readFileSync,
  readlinkSync, rmSync, symlinkSync, writeFileSync,
} from 'node:fs';
import { dirname, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import net from 'node:net';
import assert from 'node:assert/strict';
import { helperPath } from './windows.mjs';

// Re-runs this test file inside a namespace with only a loopback device. The inner run
// writes to the same streams, so the test runner cannot tell. wineserver makes the
// sockets of every program in the prefix, and it starts inside the namespace with them.
export function ownNetwork() {
  if (process.env.QUILLORA_WINE_NETWORK) return;
  const inner = spawnSync('unshare', ['-n', 'sh', '-c', 'ip link set lo up && exec "$0" "$@"',
    process.execPath, ...process.execArgv, process.argv[1]],
  { stdio: 'inherit', env: { ...process.env, QUILLORA_WINE_NETWORK: '1' } });
  if (inner.error) console.error(`cannot make a network namespace: ${inner.error.message}`);
  process.exit(inner.status ?? 1);
}

// The Windows name of a Linux path (wine's Z: drive is the Linux root).
export const winPath = (path) => `Z:${path.replaceAll('/', '\\')}`;

function wineEnv(prefix) {
  return {
    ...process.env,
    WINEPREFIX: prefix,
    WINEDEBUG: '-all',
    // No Mono or Gecko prompts; and wine's own URL handler may never reach a real browser.
    WINEDLLOVERRIDES: 'mscoree,mshtml=;winebrowser.exe=d',
  };
}

export class Wine {
  constructor() {
    this.dir = mkdtempSync('/tmp/quillora-wine-');
    this.env = wineEnv(this.dir);
    this.children = new Set();
  }

  // Makes the prefix: a copy of the suite's template when there is one (QUILLORA_WINE_TEMPLATE,
  // made once by the windows.prefix entry), else a prefix of its own from wineboot.
  init() {
    const template = process.env.QUILLORA_WINE_TEMPLATE;
    if (template && isTemplate(template)) {
      copyPrefix(template, this.dir);
      return this;
    }
    bootPrefix(this.env);
    return this;
  }

  // The Linux path of a path on the prefix's C: drive.
  drive(windowsPath) {
    const m = /^C:\\(.*)$/i.exec(windowsPath);
    assert.ok(m, `not on drive C: ${windowsPath}`);
    return join(this.dir, 'drive_c', ...m[1].split('\\').filter(Boolean));
  }

  // Copies a Linux file to a path on C:, making its folders.
  plant(file, windowsPath) {
    const to = this.drive(windowsPath);
    mkdirSync(dirname(to), { recursive: true });
    cpSync(file, to);
    return to;
  }

  // Starts `program args` under wine. Returns { proc, exited } where exited resolves to
  // { code, at } (performance.now()), output collects its standard output and errors
  // its standard error (wine's own complaints land there).
  start(program, args = [], env = {}) {
    const proc = spawn('wine', [program, ...args], { env: { ...this.env, ...env } });
    const child = { proc, output: '', errors: '', startedAt: performance.now() };
    proc.stdout.on('data', (d) => { child.output += d; });
    proc.stderr.on('data', (d) => { child.errors += d; });
    child.exited = new Promise((resolve) => {
      proc.on('exit', (code, signal) => {
        this.children.delete(child);
        resolve({ code, signal, at: performance.now() });
      });
    });
    this.children.add(child);
    return child;
  }

  // Runs `program args` to its end: { code, output, errors }.
  async run(program, args = [], env = {}) {
    const child = this.start(program, args, env);
    const { code } = await child.exited;
    return { code, output: child.output, errors: child.errors };
  }

  // Runs the tests' probe and returns its one JSON answer and its status. `options` are its
  // --set/--unset/--cwd pairs. On a loaded machine wine has once ended at once with status
  // 1 before the probe ran (no answer at all); that start is tried once more.
  async probeRun(options, command, env = {}) {
    const args = [...options, ...command];
    let r = await this.run(helperPath('win_probe'), args, env);
    if (!r.output.trim()) {
      console.log(`wine ended with ${r.code} before the probe answered, trying once more: ${r.errors}`);
      r = await this.run(helperPath('win_probe'), args, env);
    }
    const line = r.output.trim().split('\n').pop();
    assert.ok(line, `win_probe ${command.join(' ')} gave no answer (status ${r.code}): ${r.errors}`);
    return { answer: JSON.parse(line), code: r.code, output: r.output + r.errors };
  }

  // The probe's answer to a command that must succeed.
  async probe(options, ...command) {
    const { answer, code, output } = await this.probeRun(options, command);
    assert.equal(code, 0, `win_probe ${command.join(' ')}: ${output}`);
    return answer;
  }

  // Resolves once no program of this prefix is running but wine's own (wineserver and
  // what runs from C:\windows). A program's start returns once the new process is running,
  // so after a program that starts others has ended, this waits for all it started.
  async awaitIdle(ms = 15000) {
    const end = performance.now() + ms;
    const busy = () => processesOf(this.dir)
      .filter((p) => !/wineserver/.test(p.command) && !/^C:\\windows\\/i.test(p.command));
    let left = busy();
    while (left.length && performance.now() < end) {
      await sleep(50);
      left = busy();
    }
    assert.deepEqual(left, [], 'programs of the prefix still running');
  }

  // Ends every program of the prefix, waits for wineserver, and checks that no process
  // of this prefix is left. Returns what is left behind (nothing expected).
  async close() {
    spawnSync('wineserver', ['-k'], { env: this.env, timeout: 60000 });
    spawnSync('wineserver', ['-w'], { env: this.env, timeout: 60000 });
    await Promise.race([Promise.all([...this.children].map((c) => c.exited)), sleep(10000)]);
    const end = performance.now() + 10000;
    let left = processesOf(this.dir);
    while (left.length && performance.now() < end) {
      await sleep(200);
      left = processesOf(this.dir);
    }
    rmSync(this.dir, { recursive: true, force: true });
    return left;
  }
}

// wineboot writes some 700 MB into a new prefix and takes tens of seconds on a busy machine.
// On a loaded machine it has once ended with status 1 and no reason given; one more try in
// an emptied prefix tells that apart from a wine that cannot make one.
function bootPrefix(env) {
  const boot = () => spawnSync('wine', ['wineboot', '--init'],
    { env, encoding: 'utf8', timeout: 240000 });
  let r = boot();
  if (r.status !== 0) {
    const first = `${r.error || ''}${r.stderr}`;
    console.error(`wineboot failed, trying once more: ${first}`);
    spawnSync('wineserver', ['-k'], { env, timeout: 60000 });
    rmSync(env.WINEPREFIX, { recursive: true, force: true });
    mkdirSync(env.WINEPREFIX);
    r = boot();
    assert.equal(r.status, 0, `wineboot failed twice: ${first}\n${r.error || ''}${r.stderr}`);
  }
  spawnSync('wineserver', ['-w'], { env, timeout: 60000 });
}

// A template is only used by the wine that made it; the mark is written last, so a
// template left half made is never used.
const TEMPLATE_MARK = '.quillora-template';
const wineVersion = () => spawnSync('wine', ['--version'], { encoding: 'utf8' }).stdout.trim();

function isTemplate(dir) {
  const mark = join(dir, TEMPLATE_MARK);
  return existsSync(mark) && readFileSync(mark, 'utf8') === wineVersion();
}

// Makes the template prefix at `dir`, unless a finished one by this wine is there already.
// Returns whether it was made now.
export function makeTemplate(dir) {
  if (isTemplate(dir)) return false;
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  bootPrefix(wineEnv(dir));
  writeFileSync(join(dir, TEMPLATE_MARK), wineVersion());
  return true;
}

// Wine's own programs and libraries, which it only writes when it updates a prefix: a copy
// links them (no time, no space); everything else (the registry, .ini files) is copied,
// since a program in one prefix may rewrite those in place.
const LINKED = /\.(dll|exe|drv|sys|ocx|cpl|acm|ax|ds|tlb|com|nls|msstyles)$/i;

function copyPrefix(from, to) {
  for (const entry of readdirSync(from, { withFileTypes: true })) {
    if (entry.name === TEMPLATE_MARK) continue;
    const src = join(from, entry.name);
    const dst = join(to, entry.name);
    if (entry.isDirectory()) {
      mkdirSync(dst);
      copyPrefix(src, dst);
    } else if (entry.isSymbolicLink()) {
      symlinkSync(readlinkSync(src), dst);
    } else if (LINKED.test(entry.name)) {
      linkSync(src, dst);
    } else {
      copyFileSync(src, dst);
    }
  }
}

// Live processes whose environment names `prefix` as their wine prefix:
// [{ pid, command }], the command line joined with spaces.
export function processesOf(prefix) {
  const mark = `WINEPREFIX=${prefix}\0`;
  const found = [];
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const environ = readFileSync(`/proc/${pid}/environ`, 'latin1');
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      if (!environ.includes(mark) || /\) Z /.test(stat)) continue;
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ').trim();
      found.push({ pid: Number(pid), command });
    } catch { /* gone meanwhile */ }
  }
  return found;
}

// A log that fake_browser.exe appends one JSON line to at each start.
export class FakeLog {
  constructor(dir) {
    this.file = join(dir, 'starts.log');
    this.env = { QUILLORA_FAKE_LOG: winPath(this.file) };
  }

  clear() { writeFileSync(this.file, ''); }

  starts() {
    if (!existsSync(this.file)) return [];
    return readFileSync(this.file, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
  }

  // Waits until `count` starts are recorded, then a little longer so a start that
  // should not happen has its chance to show.
  async awaitStarts(count, ms = 15000, settle = 1500) {
    const end = performance.now() + ms;
    while (this.starts().length < count && performance.now() < end) await sleep(50);
    await sleep(settle);
    return this.starts();
  }
}

// Resolves true when 127.0.0.1:port takes a connection, false when refused.
export function canConnect(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}
