// The launcher's port is fixed, so benchmarks that start it run in a private network
// namespace (root, or user namespaces), where all traffic stays on that loopback: the
// first call re-runs this script there and exits with its status.
import { spawnSync } from 'node:child_process';

export function runInOwnNetwork() {
  if (process.env.QUILLORA_OWN_NETWORK) return;
  const flags = process.getuid() === 0 ? ['-n'] : ['-r', '-n'];
  const run = spawnSync('unshare', [...flags, 'sh', '-c', 'ip link set lo up && exec "$0" "$@"',
    process.execPath, ...process.argv.slice(1)],
  { stdio: 'inherit', env: { ...process.env, QUILLORA_OWN_NETWORK: '1' } });
  process.exit(run.status ?? 1);
}
