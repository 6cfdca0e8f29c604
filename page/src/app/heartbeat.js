// The heartbeat that keeps the launcher alive. Beats come from a dedicated worker: the
// browser throttles a hidden window's own timers to one wake-up a minute, and a page busy
// with long work runs none, while the launcher ends 20 s after the last beat. The page's
// own timer is the fallback when no worker can be made.

const HEARTBEAT_MS = 4000;

// Runs inside the worker; the ping address comes in its first message, since a Blob
// worker's own address is no base for "/ping".
const HEARTBEAT_WORKER = `onmessage = (e) => {
  const beat = () => fetch(e.data.url, { cache: 'no-store' }).catch(() => {});
  beat(); // a worker slow to start must not leave a long gap after the page's own first beat
  setInterval(beat, e.data.every);
  onmessage = null;
};`;

function sendHeartbeat() {
  // Absolute path: the page may be opened at any path, but only /ping is the heartbeat.
  fetch('/ping', { cache: 'no-store' }).catch(() => {});
}

function heartbeatWorker() {
  let url = '';
  try {
    url = URL.createObjectURL(new Blob([HEARTBEAT_WORKER], { type: 'text/javascript' }));
    const worker = new Worker(url);
    worker.postMessage({ url: new URL('/ping', location.href).href, every: HEARTBEAT_MS });
    return worker;
  } catch (e) {
    return null; // no workers here, or not from a Blob
  } finally {
    // The worker has its script once it has started; the address is not needed after.
    if (url) setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
}

export function startHeartbeat() {
  let pageTimer = 0;
  const onPage = () => { if (!pageTimer) pageTimer = setInterval(sendHeartbeat, HEARTBEAT_MS); };
  sendHeartbeat();
  const worker = heartbeatWorker();
  if (worker) worker.addEventListener('error', onPage); // its script refused after all
  else onPage();
  // Coming back from hidden (a restored window), beat at once rather than at the next tick.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') sendHeartbeat();
  });
}
