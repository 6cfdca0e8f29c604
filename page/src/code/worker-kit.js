// Pieces every learner-code worker is made of (the runner's and the realm's). The two
// functions below go into a worker's source as text, so they use only their own names
// and the worker's globals.

// The guard's checks (guard.js) inside a worker: the learner's code gets `guard` and
// nothing else; `arm(ms)` sets the deadline of one run or call, `stopped()` is the first
// error a check threw since then (its stack says where the code was stopped), or null.
export function workerGuard() {
  var stopped = null;
  var guard = {
    n: 0,
    deadline: -Infinity, // not armed: every check throws
    e: function () {
      guard.n = 0;
      if (guard.t() < 0) throw new guard.E();
      guard.n = 1024;
    },
    t: function () {
      return performance.now() <= guard.deadline ? 1024 : -1;
    },
    E: function () {
      var stop = new Error('stopped');
      if (!stopped) stopped = stop;
      return stop;
    },
  };
  return {
    guard: guard,
    arm: function (ms) {
      // From the worker's own clock: the page's may be a test's paused one.
      guard.deadline = performance.now() + ms;
      guard.n = 0;
      stopped = null;
    },
    stopped: function () {
      return stopped;
    },
  };
}

// Takes from the worker what could reach beyond it: storage, the network, other
// workers and channels to the page's other windows. Its own timers stay.
export function lockDown() {
  var names = ['indexedDB', 'caches', 'fetch', 'XMLHttpRequest', 'WebSocket', 'EventSource', 'BroadcastChannel',
    'Worker', 'SharedWorker', 'importScripts', 'WebTransport', 'storageBuckets'];
  for (var i = 0; i < names.length; i++) {
    for (var o = self; o; o = Object.getPrototypeOf(o)) {
      try {
        delete o[names[i]];
      } catch (e) {
        // not configurable: shadowed below
      }
    }
    try {
      if (names[i] in self) Object.defineProperty(self, names[i], { value: undefined });
    } catch (e) {
      // nothing more to take
    }
  }
  try {
    if (self.navigator && 'storage' in self.navigator) {
      Object.defineProperty(Object.getPrototypeOf(self.navigator), 'storage', { value: undefined });
    }
  } catch (e) {
    // no storage manager here
  }
}

// Workers by their source, each source made into a Blob URL once for the page's life.
export const workerURLs = new Map();

export function workerFor(src) {
  if (!workerURLs.has(src)) workerURLs.set(src, URL.createObjectURL(new Blob([src], { type: 'text/javascript' })));
  return new Worker(workerURLs.get(src));
}
