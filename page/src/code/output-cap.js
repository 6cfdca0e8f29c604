// Bounds on what a program prints, so a flood never crosses to the page whole nor grows
// its memory: each line is cut past a length, and past a total of lines or characters
// the rest is dropped, with one line saying so. The worker applies them before posting
// and the page again on what arrives. outputCap goes into the worker's source as text,
// so it uses only its own names.

export const OUTPUT_LIMITS = { lines: 500, chars: 100000, line: 1000 };
export const OUTPUT_CUT = '… (cut)';
export const OUTPUT_REST = '… (the rest of the output was not shown: at most 500 lines and 100,000 characters)';

// Returns take(text): { text } to show (cut with `marker` past limits.line), { over: true }
// the first time the totals are reached, then null for everything after.
export function outputCap(limits, marker) {
  var lines = 0;
  var chars = 0;
  var over = false;
  return function take(text) {
    if (over) return null;
    if (lines >= limits.lines || chars >= limits.chars) {
      over = true;
      return { over: true };
    }
    var s = String(text);
    if (s.length > limits.line) s = s.slice(0, limits.line) + marker;
    lines += 1;
    chars += s.length;
    return { text: s };
  };
}

// The sender a program's print and send go through: 'out' texts under the output caps
// (a 'cut' message once they are reached), other messages counted and their texts cut.
export function cappedSend(post, outputCap, limits, marker) {
  var out = outputCap(limits, marker);
  var other = outputCap({ lines: limits.lines * 4, chars: Infinity, line: limits.line }, marker);
  var full = false;
  function send(type, text) {
    var taken = type === 'out' ? out(text) : other(typeof text === 'string' ? text : '');
    if (taken === null) return;
    if (taken.over) {
      if (type === 'out') {
        full = true;
        post({ type: 'cut' });
      }
      return;
    }
    post({ type: type, text: typeof text === 'string' || type === 'out' ? taken.text : text });
  }
  // Once the output is full, print need not even format what it is handed.
  send.full = function () {
    return full;
  };
  return send;
}
