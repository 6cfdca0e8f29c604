// The launcher's port is fixed, so whatever serves or starts it (the launcher's tests, the
// browser tests' stand-in server, benchmarks) runs in a private network namespace (root, or
// user namespaces), where all traffic stays on that loopback: the first call re-runs this
// process there, writing to the same streams, and exits with its status.
import { spawnSync } from 'node:child_process';

export function runInOwnNetwork() {
  if (process.env.QUILLORA_OWN_NETWORK) return;
  const flags = process.getuid() === 0 ? ['-n'] : ['-r', '-n'];
  const run = spawnSync('unshare', [...flags, 'sh', '-c', 'ip link set lo up && exec "$0" "$@"',
    process.execPath, ...process.execArgv, ...process.argv.slice(1)],
  { stdio: 'inherit', env: { ...process.env, QUILLORA_OWN_NETWORK: '1' } });
  if (run.error) console.error(`cannot make a network namespace: ${run.error.message}`);
  process.exit(run.status ?? 1);
}
