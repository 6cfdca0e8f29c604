// The page tests evaluate code in the test build with the names page/test/interface.js
// exports in scope and nothing else of the bundle. The page names their code uses are
// ones it exports, and it exports nothing they do not use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as acorn from 'acorn';
import { freeNames } from './free-names.mjs';
import { exportedNames, readModules, topLevelNames } from './page-modules.mjs';

const ROOT = process.env.QUILLORA_SOURCE || '.';
const TESTS = join(ROOT, 'tests/page');
const parse = (text, sourceType) => acorn.parse(text, { ecmaVersion: 'latest', sourceType });

function eachNode(node, fn) {
  if (!node || typeof node.type !== 'string') return;
  fn(node);
  for (const v of Object.values(node)) {
    if (Array.isArray(v)) v.forEach((c) => eachNode(c, fn));
    else if (v && typeof v.type === 'string') eachNode(v, fn);
  }
}

function textOf(node) {
  if (node.type === 'Literal' && typeof node.value === 'string') return node.value;
  if (node.type === 'TemplateLiteral') return node.quasis.map((q) => q.value.cooked).join('__x');
  return null;
}

// The text of every string and template literal in a file of tests, a template's
// interpolations standing in as one placeholder name. With `handed`, only those inside
// what is handed to the page as code: q(...), __q(...) and a `setup:` option.
function literals(source, { handed = false } = {}) {
  const out = [];
  const collect = (root) => eachNode(root, (node) => {
    const text = textOf(node);
    if (text !== null) out.push(text);
  });
  if (!handed) collect(parse(source, 'module'));
  else {
    eachNode(parse(source, 'module'), (node) => {
      const callee = node.type === 'CallExpression' ? node.callee : null;
      const name = callee?.type === 'Identifier' ? callee.name : callee?.property?.name;
      if (name === 'q' || name === '__q') node.arguments.forEach(collect);
      if (node.type === 'Property' && (node.key.name ?? node.key.value) === 'setup') collect(node.value);
    });
  }
  return out;
}

// Each literal that reads as a script, with its tree; the rest are left out.
function* scripts(texts) {
  for (const text of texts) {
    let ast;
    try {
      ast = parse(text, 'script');
    } catch {
      continue;
    }
    yield { text, ast };
  }
}

// The names a literal that reads as a script assigns to without declaring them, outside
// a try that catches (where a test shows that the assignment fails).
function namesAssigned(texts) {
  const names = new Set();
  for (const { ast } of scripts(texts)) {
    const free = freeNames(ast);
    const tried = [];
    eachNode(ast, (n) => {
      if (n.type === 'TryStatement' && n.handler) tried.push(n.block);
    });
    eachNode(ast, (n) => {
      const target = n.type === 'AssignmentExpression' ? n.left : n.type === 'UpdateExpression' ? n.argument : null;
      const expected = tried.some((b) => b.start <= n.start && n.end <= b.end);
      if (target?.type === 'Identifier' && free.has(target.name) && !expected) names.add(target.name);
    });
  }
  return names;
}

// The free names of each literal that reads as a script; a lone word is left out, as it
// is a key or a label far more often than code. A name only asked about (`typeof x`) is
// not used: asking is how a test shows a name is out of reach.
function namesUsed(texts, { words = false } = {}) {
  const names = new Set();
  for (const { text, ast } of scripts(texts)) {
    if (!words && /^\s*[\w$]+\s*$/.test(text)) continue;
    const asked = [];
    eachNode(ast, (n) => {
      if (n.type === 'UnaryExpression' && n.operator === 'typeof' && n.argument.type === 'Identifier') asked.push(n.argument);
    });
    let plain = text;
    for (const id of asked.reverse()) plain = plain.slice(0, id.start) + '0'.padEnd(id.end - id.start) + plain.slice(id.end);
    for (const n of freeNames(parse(plain, 'script'))) names.add(n);
  }
  return names;
}

const testTexts = (opts) => readdirSync(TESTS).filter((f) => f.endsWith('.mjs'))
  .flatMap((f) => literals(readFileSync(join(TESTS, f), 'utf8'), opts));
const pageNames = () => new Set(readModules(join(ROOT, 'page/src')).flatMap((m) => topLevelNames(m.ast)));
const offered = () => new Set(exportedNames(parse(readFileSync(join(ROOT, 'page/test/interface.js'), 'utf8'), 'module')));

test('the scan finds the names a test\'s page code uses, not its own or the browser\'s', () => {
  const source = 'o.q(`const a = cur.id; ${x}.value = game.xp`); const s = "saveAll()"; ok("store");'
    + ' f(`x ${"LEVELS.c"}`); openPage(b, { setup: ["closeLevel()"] }); page.locator("link[rel=x]"); q("typeof ORDER");';
  assert.deepEqual([...namesUsed(literals(source))].sort(), ['LEVELS', '__x', 'closeLevel', 'cur', 'game', 'link', 'rel', 'saveAll', 'x']);
  assert.deepEqual([...namesUsed(literals(source), { words: true })].sort(),
    ['LEVELS', '__x', 'closeLevel', 'cur', 'game', 'link', 'rel', 'saveAll', 'store', 'x']);
  assert.deepEqual([...namesUsed(literals(source, { handed: true }))].sort(), ['__x', 'closeLevel', 'cur', 'game']);
});

// Only code handed to the page straight away is read here (a CSS selector reads as code
// too); a name missing from code built elsewhere fails its test with a ReferenceError.
test('every page name the page tests hand to the page is one the test interface exports', () => {
  const page = pageNames();
  const have = offered();
  const missing = [...namesUsed(testTexts({ handed: true }))].filter((n) => page.has(n) && !have.has(n)).sort();
  assert.deepEqual(missing, []);
  assert.ok(have.has('cur') && have.has('saveAll'), 'the interface was read');
});

test('the test interface exports only what the page tests use', () => {
  const used = namesUsed(testTexts(), { words: true });
  assert.deepEqual([...offered()].filter((n) => !used.has(n)).sort(), []);
});

test('no page test assigns to a name of the interface, which the page reads as it is', () => {
  assert.deepEqual([...namesAssigned(['x = 1; let y; y = 2; cur++', 'a.b = 1', 'try { game = 1 } catch (e) {}'])].sort(), ['cur', 'x']);
  const have = offered();
  assert.deepEqual([...namesAssigned(testTexts())].filter((n) => have.has(n)).sort(), []);
});
