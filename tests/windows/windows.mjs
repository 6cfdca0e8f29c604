// Where the cross-built Windows programs are, and whether this machine is meant to have
// them: the Windows tests skip where MinGW-w64 is not installed, and fail where it is
// but the programs were not built.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';

export const MINGW = 'x86_64-w64-mingw32-g++-posix';

export function sourceDir() {
  assert.ok(process.env.QUILLORA_SOURCE, 'run through CTest, which says where the sources are');
  return process.env.QUILLORA_SOURCE;
}

// The cross build: QUILLORA_WIN_BUILD, or build-win in the source tree as tools/build makes it.
export function winBuild() {
  return process.env.QUILLORA_WIN_BUILD || join(sourceDir(), 'build-win');
}

export const exePath = () => join(winBuild(), 'launcher', 'quillora.exe');
export const helperPath = (name) => join(winBuild(), 'tests-windows', `${name}.exe`);

export function hasCommand(name) {
  return spawnSync('sh', ['-c', `command -v "${name}"`], { stdio: 'ignore' }).status === 0;
}

// A reason to skip, or false. With MinGW installed the programs must be there.
export function skipReason() {
  if (!hasCommand(MINGW)) return `${MINGW} is not installed: no Windows program to test`;
  return false;
}

export function requireBuilt(...files) {
  for (const file of files) {
    assert.ok(existsSync(file), `${file} is missing: MinGW-w64 is installed, so tools/build ` +
      '(or the suite\'s windows.build) should have cross-built it');
  }
}

// Runs a command to its end; throws with its output when it fails.
export function run(cmd, args, opts = {}) {
  const r = spawnSync(cmd, args, { encoding: 'utf8', maxBuffer: 64 << 20, ...opts });
  if (r.error) throw r.error;
  assert.equal(r.status, 0, `${cmd} ${args.join(' ')} failed:\n${r.stdout}\n${r.stderr}`);
  return r.stdout;
}
