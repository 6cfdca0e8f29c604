// A learner's error in a beginner's words: a short sentence about their own line first,
// the error's JavaScript text kept for those who want it, the line to mark, and the kind
// of mistake (the coach answers the kind).
//
//   explainError(failure, code, names) -> { text, name, line, kind }
//     failure: { error, line?, column? } as the runner, the realm or positions.js report it
//     code: the learner's program; names: the lab's own names (print, forward, obj, ...)
//     kind: 'names' | 'calls' | 'values' | 'brackets' | 'quotes' | 'loops' | 'syntax' | 'other'
//   errorText(explained) -> the sentence with the JavaScript text after it, on one line
//   labErrorText(failure, code, names, prefix) -> { text, line, kind } for a lab's one
//     status line: a mistake JavaScript names in plain words; anything else (a throw of
//     the learner's own) after the lab's prefix, with its place

import { PARSE_OPTIONS, parser } from './parser.js';
import { placedText } from './positions.js';

// Names every lab has, so `True` or `math.round` finds its match too.
const JS_NAMES = [
  'let', 'const', 'function', 'return', 'true', 'false', 'null', 'undefined',
  'Math', 'Math.round', 'Math.floor', 'Math.random', 'Math.sin', 'Math.cos', 'Math.abs', 'Math.max', 'Math.min',
  'String', 'Number', 'JSON', 'length', 'push',
];

const OPEN = { '(': ')', '[': ']', '{': '}' };
const CLOSE = { ')': '(', ']': '[', '}': '{' };
const CURLY_QUOTES = '\u201c\u201d\u2018\u2019';
const NAME_MAX = 64;

// Edits between two words (insert, delete, change, or swap two neighbours).
function editDistance(a, b) {
  const d = Array.from({ length: a.length + 1 }, (_, i) => [i]);
  for (let j = 1; j <= b.length; j++) d[0][j] = j;
  for (let i = 1; i <= a.length; i++) {
    for (let j = 1; j <= b.length; j++) {
      const cost = a[i - 1] === b[j - 1] ? 0 : 1;
      d[i][j] = Math.min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost);
      if (i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) d[i][j] = Math.min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.length][b.length];
}

// The known name a typo most likely meant: the same but for capitals, else the closest
// within one edit (two for longer names); null when none is close.
export function nearestName(word, known) {
  const others = known.filter((k) => k !== word);
  const sameCase = others.find((k) => k.toLowerCase() === word.toLowerCase());
  if (sameCase) return sameCase;
  const most = word.length <= 3 ? 1 : 2;
  let best = null;
  let bestD = most + 1;
  // Names far apart in length, or past any sensible length, are never a typo's match, and
  // skipping them keeps a huge name from costing the page's thread.
  for (const k of others.filter((n) => Math.abs(n.length - word.length) <= most && n.length <= NAME_MAX)) {
    const dist = editDistance(word.toLowerCase(), k.toLowerCase());
    if (dist < bestD) {
      best = k;
      bestD = dist;
    }
  }
  return best;
}

// The names the learner made: variables, functions and their parameters.
function ownNames(code) {
  let ast;
  try {
    ast = parser()(code, PARSE_OPTIONS);
  } catch (err) {
    return [];
  }
  const out = [];
  const add = (p) => {
    if (p && p.type === 'Identifier') out.push(p.name);
  };
  const visit = (node) => {
    if (node.type === 'VariableDeclarator') add(node.id);
    if (/Function/.test(node.type)) {
      add(node.id);
      node.params.forEach(add);
    }
    for (const v of Object.values(node)) {
      if (Array.isArray(v)) v.forEach((k) => k && typeof k.type === 'string' && visit(k));
      else if (v && typeof v.type === 'string') visit(v);
    }
  };
  visit(ast);
  return out;
}

// The first bracket that does not pair up, read past strings and comments:
// { close, line } for one too many, { open, close, line, openLine } for a wrong pair,
// { open, line } for one never closed (the innermost left open).
export function bracketProblem(code) {
  const stack = [];
  let line = 1;
  for (let i = 0; i < code.length; i++) {
    const c = code[i];
    if (c === '\n') line++;
    else if (c === '/' && code[i + 1] === '/') {
      while (i + 1 < code.length && code[i + 1] !== '\n') i++;
    } else if (c === '/' && code[i + 1] === '*') {
      const end = code.indexOf('*/', i + 2);
      const stop = end < 0 ? code.length : end + 1;
      line += code.slice(i, stop).split('\n').length - 1;
      i = stop;
    } else if (c === '"' || c === "'" || c === '`') {
      let j = i + 1;
      while (j < code.length && code[j] !== c && (c === '`' || code[j] !== '\n')) j += code[j] === '\\' ? 2 : 1;
      line += code.slice(i, j).split('\n').length - 1;
      i = code[j] === '\n' ? j - 1 : j;
    } else if (OPEN[c]) stack.push({ open: c, line });
    else if (CLOSE[c]) {
      const top = stack.pop();
      if (!top) return { close: c, line };
      if (top.open !== CLOSE[c]) return { open: top.open, close: c, line, openLine: top.line };
    }
  }
  return stack.length ? stack[stack.length - 1] : null;
}

// `for (let i = 0, i < 5, i++)`: the parts written without semicolons.
function forWithoutSemicolons(lineText) {
  const m = /\bfor\s*\(([^)]*)\)?/.exec(lineText);
  return !!m && !m[1].includes(';') && !/\b(of|in)\b/.test(m[1]);
}

function lineOf(code, n) {
  return code.split('\n')[n - 1] || '';
}

function bracketSentence(p) {
  if (!p.open) return { text: `there is one \`${p.close}\` too many here: nothing is open for it to close.`, line: p.line };
  if (p.close) {
    return {
      text: `this \`${p.close}\` does not match the \`${p.open}\` opened on line ${p.openLine}. `
        + `Close that one with \`${OPEN[p.open]}\` first.`,
      line: p.line,
    };
  }
  if (p.open === '{') return { text: 'the `{` here is never closed. Add a `}` where this block ends.', line: p.line };
  return { text: `the \`${p.open}\` here is never closed. Add \`${OPEN[p.open]}\` at the end of what it holds.`, line: p.line };
}

// Sentences for the parser's messages: (message, failure, code) -> { kind, text, line? } or null.
const SYNTAX_RULES = [
  (msg) => (/^Unterminated string/.test(msg)
    ? { kind: 'quotes', text: 'this text is never closed. End it with the same quote it starts with.' } : null),
  (msg) => (/^Unterminated template/.test(msg)
    ? { kind: 'quotes', text: 'this text is never closed. End it with a backtick `.' } : null),
  (msg) => {
    const m = /^Unexpected character '(.)'/.exec(msg);
    return m && CURLY_QUOTES.includes(m[1])
      ? { kind: 'quotes', text: `${m[1]} is a curly quote. Type a straight quote " or ' instead.` } : null;
  },
  (msg, f, code) => {
    const p = bracketProblem(code);
    if (!p || (f.line && p.line > f.line)) return null;
    return { kind: 'brackets', ...bracketSentence(p) };
  },
  (msg, f, code) => (f.line && forWithoutSemicolons(lineOf(code, f.line))
    ? { kind: 'loops', text: 'the three parts of a `for` are split by semicolons, like for (let i = 0; i < 5; i++).' } : null),
  (msg) => {
    const m = /^Identifier '(.+)' has already been declared/.exec(msg);
    return m ? { kind: 'names', text: `\`${m[1]}\` is made twice. Use a new name, or drop the second \`let\`.` } : null;
  },
];

function syntaxSentence(message, f, code) {
  for (const rule of SYNTAX_RULES) {
    const said = rule(message, f, code);
    if (said) return said;
  }
  const where = f.column ? ` near column ${f.column}` : '';
  return { kind: 'syntax', text: `JavaScript cannot read this line${where}. Look for a missing or extra sign.` };
}

function suggestion(word, known) {
  const near = nearestName(word, known);
  return near ? ` Did you mean \`${near}\`?` : '';
}

// Sentences for errors met while running: (message, known) -> { kind, text } or null.
const RUN_RULES = [
  (msg, known) => {
    const m = /^(\S+) is not defined$/.exec(msg);
    if (!m) return null;
    const tip = suggestion(m[1], known) || ' Check its spelling, or make it first with `let`.';
    return { kind: 'names', text: `JavaScript does not know \`${m[1]}\`.${tip}` };
  },
  (msg) => {
    const m = /^Cannot access '(.+)' before initialization$/.exec(msg);
    return m ? { kind: 'names', text: `\`${m[1]}\` is used before the line that makes it. Move that line up.` } : null;
  },
  (msg, known) => {
    const m = /^(\S+) is not a function/.exec(msg);
    if (!m) return null;
    return { kind: 'calls', text: `\`${m[1]}\` is not a function, so it cannot be called with ( ).${suggestion(m[1], known)}` };
  },
  (msg) => {
    const m = /^Cannot (read|set) properties of (undefined|null) \((?:reading|setting) '(.*)'\)$/.exec(msg);
    if (!m) return null;
    const verb = m[1] === 'read' ? 'reads `.' + m[3] + '` from' : 'sets `.' + m[3] + '` on';
    return { kind: 'values', text: `this line ${verb} something that is \`${m[2]}\`: it has no value yet.` };
  },
  (msg) => (msg === 'Assignment to constant variable.'
    ? { kind: 'names', text: 'a `const` cannot change. Make it with `let` if it must change.' } : null),
  (msg) => (msg === 'Maximum call stack size exceeded'
    ? { kind: 'loops', text: 'a function keeps calling itself and never stops.' } : null),
];

function runSentence(message, known) {
  for (const rule of RUN_RULES) {
    const said = rule(message, known);
    if (said) return said;
  }
  return null;
}

function withLine(text, line, asIs) {
  if (line) return `Line ${line}: ${text}`;
  return asIs ? text : text[0].toUpperCase() + text.slice(1);
}

export function explainError(failure, code, names) {
  const name = String(failure.error);
  const m = /^(\w*Error): ([^]*)$/.exec(name);
  const type = m ? m[1] : '';
  const message = m ? m[2] : name;
  const line = failure.line || 0;
  let said = null;
  if (type === 'SyntaxError' && failure.column) said = syntaxSentence(message, failure, code);
  else if (type) said = runSentence(message, [...(names || []), ...ownNames(code), ...JS_NAMES]);
  // Errors with no sentence of their own keep their words: a lab's own message as it
  // is, any other error with its type.
  if (!said) return { text: withLine(type && type !== 'Error' ? name : message || name, line, true), name, line, kind: 'other' };
  const at = said.line || line;
  return { text: withLine(said.text, at), name, line: at, kind: said.kind };
}

export function errorText(ex) {
  return ex.kind === 'other' ? ex.text : ex.text + ' (' + ex.name + ')';
}

export function labErrorText(failure, code, names, prefix) {
  const ex = explainError(failure, code, names);
  if (ex.kind !== 'other') return { text: errorText(ex), line: ex.line, kind: ex.kind };
  const message = typeof failure.message === 'string' ? failure.message : String(failure.error).replace(/^[A-Za-z]*Error: /, '');
  return { text: placedText(prefix + message, failure.line), line: failure.line || 0, kind: ex.kind };
}
