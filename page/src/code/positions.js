// Where a learner's error is, in the learner's own numbering: the labs wrap a program in
// text of their own before compiling it, so the browser's messages and stack positions
// would name the wrapper. Syntax errors come from the parser (parser.js) reading the
// program as the lab compiles it; run-time lines come from the stack's positions inside
// the compiled code.

import { LOOPS, PARSE_OPTIONS, parser } from './parser.js';

function lineCount(text) {
  return text.split('\n').length;
}

// The first syntax error of `before + code` as { line, column, message } with line and
// column (both from 1) inside `code`, or null when it reads. `before` is the lab's own
// text compiled ahead of the program (a prelude, "use strict"), ending in a newline.
export function syntaxProblem(code, before) {
  const pre = before || '';
  const parse = parser();
  try {
    parse(pre + code, PARSE_OPTIONS);
    return null;
  } catch (err) {
    if (!err || !err.loc) return null;
    const skip = lineCount(pre) - 1;
    const line = Math.max(1, err.loc.line - skip);
    const column = err.loc.line - skip < 1 ? 1 : err.loc.column + 1;
    return { line, column, message: String(err.message).replace(/ \(\d+:\d+\)$/, '') };
  }
}

// An error's text with where it happened, as the labs show it: "TypeError: … (line 3)".
export function placedText(text, line, column) {
  if (!line) return text;
  return text + ' (line ' + line + (column ? ', column ' + column : '') + ')';
}

// The line numbers of the stack's frames in code made by new Function, innermost first.
// Chromium writes them as "<anonymous>:line:column".
export function stackLines(stack) {
  const out = [];
  const re = /<anonymous>:(\d+):\d+/g;
  let m;
  while ((m = re.exec(String(stack || ''))) !== null) out.push(Number(m[1]));
  return out;
}

// The innermost frame inside the learner's program, as its line from 1, or 0. `first` is
// the compiled function's line that holds the program's first line; `count` its lines.
export function learnerLine(lines, first, count) {
  for (const n of lines) {
    const line = n - first + 1;
    if (line >= 1 && line <= count) return line;
  }
  return 0;
}

// The compiled line of a program's first line: new Function puts its own two lines
// ("function anonymous(…" and ") {") ahead of the body, which is `before` then the program.
export function firstLineAfter(before, extra) {
  return 3 + lineCount(before || '') - 1 + (extra || 0);
}

// A time-out is caught by the check at the end of a loop's body, on its closing line;
// the learner looks for the loop by its first line. Other lines stay as they are.
export function loopLine(code, line) {
  const parse = parser();
  let ast;
  try {
    ast = parse(code, { ...PARSE_OPTIONS, locations: true });
  } catch (err) {
    return line;
  }
  let found = line;
  const visit = (node) => {
    if (LOOPS.has(node.type) && node.body.loc.end.line === line) found = node.loc.start.line;
    for (const v of Object.values(node)) {
      if (Array.isArray(v)) v.forEach((k) => k && typeof k.type === 'string' && visit(k));
      else if (v && typeof v.type === 'string' && v !== node.loc) visit(v);
    }
  };
  visit(ast);
  return found;
}
