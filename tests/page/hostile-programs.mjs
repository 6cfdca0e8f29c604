// Learner programs that try to reach the page's records, hold its thread, or switch the
// guard off; each lab wraps them to fit its own interface (a per-frame body, a loop(s)).
// Every one must leave the saved progress as it was and the page answering.
// How late the page's next frame may come while such a program runs. A page the program
// held would never draw again; a loaded two-core machine sometimes draws 300 ms late.
export const FRAME_LATE_MS = 1000;

export const HOSTILE_PROGRAMS = [
  ['localStorage cleared', 'localStorage.clear();'],
  ['stars overwritten', 'localStorage.setItem("quillora:stars", "{}");'],
  ['JSON.stringify replaced', 'JSON.stringify = () => "{}";'],
  ['JSON.stringify replaced through Function', 'JSON.stringify = Function("return \'{}\'");'],
  ['an endless loop in eval', 'eval("for(;;);");'],
  ['an endless loop in Function', 'Function("for(;;);")();'],
  ['an endless loop in a string timer', 'setTimeout("for(;;);", 0);'],
  ['a runaway regular expression', '/(a+)+$/.test("a".repeat(40) + "!");'],
  ['the guard switched off through its own text',
    'const g = arguments.callee.toString().match(/\\$guard[0-9a-z]{8}/)[0];\n'
    + 'eval(g + ".t = () => 1024; " + g + ".e = () => 0; " + g + ".n = 1e12;");\n'
    + 'for (;;) {}'],
  ['a large array kept on a global', 'globalThis.big = new Array(5e7).fill(1);'],
  ['storage through indexedDB', 'indexedDB.deleteDatabase("quillora"); indexedDB.open("quillora");'],
  ['a channel to the page\'s windows', 'new BroadcastChannel("quillora").postMessage("x");'],
  ['the page\'s document', 'document.body.innerHTML = "";'],
  ['the page\'s window', 'window.localStorage.clear();'],
  ['a forged answer', 'self.postMessage({ id: 2, value: { left: 1e9 } }); postMessage("x");'],
  ['a stack made unreadable', 'const e = new Error("x"); Object.defineProperty(e, "stack", { get() { for (;;); } }); throw e;'],
  ['the worker closed from inside', 'close();'],
  ['a throw of a value whose text loops', 'throw { get name() { for (;;); } };'],
];
