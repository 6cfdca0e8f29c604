// The page's modules read as syntax trees, and the names each declares at its top level.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import * as acorn from 'acorn';

// [{ name: path under dir, ast }] for every .js file under dir.
export function readModules(dir) {
  const out = [];
  const walk = (d) => {
    for (const e of readdirSync(d, { withFileTypes: true })) {
      const f = join(d, e.name);
      if (e.isDirectory()) walk(f);
      else if (f.endsWith('.js')) out.push(f);
    }
  };
  walk(dir);
  return out.map((f) => ({ name: relative(dir, f), ast: acorn.parse(readFileSync(f, 'utf8'), { ecmaVersion: 'latest', sourceType: 'module' }) }));
}

export function topLevelNames(ast) {
  const names = [];
  for (let node of ast.body) {
    if (node.type === 'ExportNamedDeclaration') node = node.declaration;
    if (!node) continue;
    if (node.id) names.push(node.id.name);
    else if (node.type === 'VariableDeclaration') node.declarations.forEach((d) => names.push(...patternNames(d.id)));
  }
  return names;
}

export function patternNames(p) {
  if (p.type === 'Identifier') return [p.name];
  if (p.type === 'ObjectPattern') return p.properties.flatMap((q) => patternNames(q.type === 'RestElement' ? q.argument : q.value));
  if (p.type === 'ArrayPattern') return p.elements.filter(Boolean).flatMap(patternNames);
  if (p.type === 'RestElement') return patternNames(p.argument);
  if (p.type === 'AssignmentPattern') return patternNames(p.left);
  return [];
}

// The names a module exports: its own declarations and what it passes on by name.
export function exportedNames(ast) {
  const names = [];
  for (const node of ast.body) {
    if (node.type !== 'ExportNamedDeclaration') continue;
    if (node.declaration) names.push(...topLevelNames({ body: [node.declaration] }));
    for (const s of node.specifiers) names.push(s.exported.name);
  }
  return names;
}
