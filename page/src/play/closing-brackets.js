// Whether a closing bracket the learner just wrote doubles one the editor put in for them:
// `for (…) {`, Enter, two lines, then `}` would leave two. Brackets are counted in code
// only (strings, template text and comments skipped). Imports nothing: the editor's
// bundle holds it.

const CLOSERS = { ')': '(', ']': '[', '}': '{' };
const OPENERS = '([{';

// Opens minus closes of each kind of bracket in code.
export function bracketBalance(text) {
  const open = { '(': 0, '[': 0, '{': 0 };
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    const skip = skipNonCode(text, i);
    if (skip > i) {
      i = skip;
      continue;
    }
    if (OPENERS.includes(c)) open[c] += 1;
    else if (CLOSERS[c]) open[CLOSERS[c]] -= 1;
    i += 1;
  }
  return open;
}

// The index after a string, template or comment starting at i; i itself when none starts there.
function skipNonCode(text, i) {
  const c = text[i];
  if (c === '"' || c === "'" || c === '`') return skipQuoted(text, i, c);
  if (c === '/' && text[i + 1] === '/') {
    const end = text.indexOf('\n', i);
    return end < 0 ? text.length : end;
  }
  if (c === '/' && text[i + 1] === '*') {
    const end = text.indexOf('*/', i + 2);
    return end < 0 ? text.length : end + 2;
  }
  return i;
}

// A plain string also ends at its line's end, as an unclosed one would for the learner.
function skipQuoted(text, i, quote) {
  let j = i + 1;
  while (j < text.length && text[j] !== quote) {
    if (text[j] === '\\') j += 1;
    else if (text[j] === '\n' && quote !== '`') return j;
    j += 1;
  }
  return j + 1;
}

// `before` and `after` are the whole text without and with `inserted`, which ends at `end`
// in `after`. When `inserted` ends with a closing bracket, the next text after it is the
// same bracket (blanks between) and the text now has one closer too many of that kind,
// returns the changes to `after` that take out the blanks and the bracket that follow; a
// closer that starts its line gets the indent of the one it replaces. Else null.
export function doubledCloser(before, after, inserted, end) {
  const closer = inserted.trimEnd().slice(-1);
  const opener = CLOSERS[closer];
  if (!opener) return null;
  const next = after.slice(end).search(/\S/);
  if (next < 0 || after[end + next] !== closer) return null;
  const now = bracketBalance(after)[opener];
  if (now >= 0 || now >= bracketBalance(before)[opener]) return null;
  const old = end + next;
  const changes = [{ from: end, to: old + 1, insert: '' }];
  const typed = lineIndent(after, after.lastIndexOf(closer, end - 1));
  const kept = lineIndent(after, old);
  if (typed && kept && typed.text !== kept.text) changes.unshift({ from: typed.from, to: typed.to, insert: kept.text });
  return changes;
}

// The blanks before position `at` on its line, when only blanks come before it there.
function lineIndent(text, at) {
  const from = text.lastIndexOf('\n', at - 1) + 1;
  const lead = text.slice(from, at);
  return /^[ \t]*$/.test(lead) ? { from, to: at, text: lead } : null;
}
