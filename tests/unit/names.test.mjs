// The page's script files share one scope, where a second declaration of a name would
// silently replace the first: every top-level name is declared in one file only.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const acorn = createRequire(import.meta.url)('acorn');
const DIR = join(process.env.QUILLORA_SOURCE || '.', 'page/script');

function patternNames(p, out) {
  if (!p) return;
  if (p.type === 'Identifier') out.push(p.name);
  else if (p.type === 'ObjectPattern') p.properties.forEach((q) => patternNames(q.type === 'RestElement' ? q.argument : q.value, out));
  else if (p.type === 'ArrayPattern') p.elements.forEach((q) => patternNames(q, out));
  else if (p.type === 'RestElement') patternNames(p.argument, out);
  else if (p.type === 'AssignmentPattern') patternNames(p.left, out);
}

export function topLevelNames(text) {
  const names = [];
  for (const node of acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script' }).body) {
    if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') names.push(node.id.name);
    else if (node.type === 'VariableDeclaration') node.declarations.forEach((d) => patternNames(d.id, names));
  }
  return names;
}

test('the check finds every kind of top-level declaration', () => {
  assert.deepEqual(topLevelNames('function a() { let z; }\nclass B {}\nconst { c, d: [e, ...f] } = x, g = 1;\nlet h; var i;\n{ let j; }'),
    ['a', 'B', 'c', 'e', 'f', 'g', 'h', 'i']);
});

test('no top-level name is declared twice across the page scripts', () => {
  // The build declares the embedded parser ahead of every file.
  const seen = new Map([['acorn', 'the build']]);
  const clashes = [];
  for (const file of readdirSync(DIR).filter((f) => f.endsWith('.js')).sort()) {
    for (const name of topLevelNames(readFileSync(join(DIR, file), 'utf8'))) {
      if (seen.has(name)) clashes.push(`${name}: ${seen.get(name)} and ${file}`);
      else seen.set(name, file);
    }
  }
  assert.deepEqual(clashes, []);
  assert.ok(seen.size > 50, 'the page scripts were read');
});
