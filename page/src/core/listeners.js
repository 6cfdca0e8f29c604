// One shape for every registration: a list of listeners, each called in turn. A listener
// that throws is reported to the console (the first time it throws, so a broken one
// called every second does not flood it) and the rest are still called: a broken view
// or effect must not stop the game or the listeners after it.

export function listenerList(name) {
  const listeners = [];
  const reported = new WeakSet(); // weak: drained clean-ups hold whole labs
  function callEach(list, args) {
    for (const f of list) {
      try {
        f(...args);
      } catch (e) {
        if (reported.has(f)) continue;
        reported.add(f);
        console.error('A listener of ' + name + ' failed:', e);
      }
    }
  }
  return {
    add(f) {
      listeners.push(f);
    },
    emit(...args) {
      callEach(listeners.slice(), args);
    },
    // Calls every listener once and forgets them all (clean-ups that run once).
    drain(...args) {
      callEach(listeners.splice(0), args);
    },
  };
}
