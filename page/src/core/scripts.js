// The libraries the page fetches from its own address after boot (three.js, the code
// editor), so the map never waits for them: each is loaded once, by whoever asks first.
// A script may hand the page its exports by an "exports" event on its own element.

const loads = new Map();

// Resolves with the script's handed-over exports (or undefined); rejects when it cannot
// load, and the next ask tries again.
export function loadScript(src, integrity) {
  if (!loads.has(src)) loads.set(src, fetchScript(src, integrity));
  return loads.get(src);
}

function fetchScript(src, integrity) {
  return new Promise((resolve, reject) => {
    const el = document.createElement('script');
    let exported;
    el.addEventListener('exports', (e) => { exported = e.detail; });
    el.addEventListener('load', () => resolve(exported));
    el.addEventListener('error', () => {
      loads.delete(src);
      el.remove();
      reject(new Error(`${src} did not load`));
    });
    if (integrity) el.integrity = integrity;
    el.src = src;
    document.head.append(el);
  });
}

// Runs fn once the page has loaded and the browser is idle, so boot's own work and
// first paint come before it.
export function afterBootIdle(fn) {
  const idle = () => {
    if (typeof requestIdleCallback === 'function') requestIdleCallback(fn, { timeout: 3000 });
    else setTimeout(fn, 200);
  };
  if (document.readyState === 'complete') idle();
  else addEventListener('load', idle, { once: true });
}
