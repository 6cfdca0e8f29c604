#!/usr/bin/env node
// Prints the page's module graph as esbuild sees it when it bundles the page: each
// folder with what its modules import from other folders and what page/layers.json
// lets it import, each module with its imports, any import the table forbids and any
// import cycle between modules or between folders. Exits 1 on either.
//   node tools/module-graph.mjs [metafile.json]   (default: bundles the page afresh)
import { build } from 'esbuild';
import { readFileSync } from 'node:fs';
import { dirname, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { scriptOptions } from './build-page.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const SRC = 'page/src/';

// { module: [imported modules] } for the page's own modules, paths relative to page/src.
export function moduleGraph(metafile) {
  const graph = {};
  for (const [path, input] of Object.entries(metafile.inputs)) {
    if (!path.startsWith(SRC)) continue;
    graph[path.slice(SRC.length)] = input.imports
      .filter((i) => i.path.startsWith(SRC)).map((i) => i.path.slice(SRC.length)).sort();
  }
  return graph;
}

export function folderOf(module) {
  return module.includes('/') ? module.slice(0, module.lastIndexOf('/')) : '.';
}

// { folder: [folders its modules import from] }, a folder's own imports left out.
export function folderGraph(graph) {
  const folders = {};
  for (const [m, deps] of Object.entries(graph)) {
    const set = (folders[folderOf(m)] ||= new Set());
    for (const d of deps) if (folderOf(d) !== folderOf(m)) set.add(folderOf(d));
  }
  return Object.fromEntries(Object.entries(folders).map(([f, s]) => [f, [...s].sort()]));
}

// Every cycle found by a depth-first walk, each as the path that closes it: a -> b -> a.
export function cycles(graph) {
  const state = new Map();
  const found = [];
  const walk = (node, stack) => {
    state.set(node, 1);
    stack.push(node);
    for (const next of graph[node] || []) {
      if (state.get(next) === 1) found.push([...stack.slice(stack.indexOf(next)), next].join(' -> '));
      else if (!state.has(next)) walk(next, stack);
    }
    stack.pop();
    state.set(node, 2);
  };
  for (const node of Object.keys(graph).sort()) if (!state.has(node)) walk(node, []);
  return found;
}

// What each folder may import from other folders, bottom layer first.
export function layerTable() {
  return JSON.parse(readFileSync(resolve(ROOT, 'page/layers.json'), 'utf8'));
}

// Every folder-to-folder import the table does not allow, as "from -> to"; a folder the
// table does not name may import nothing.
export function violations(folders, table) {
  const found = [];
  for (const [folder, deps] of Object.entries(folders)) {
    const may = table[folder] || [];
    for (const d of deps) if (!may.includes(d)) found.push(`${folder} -> ${d}`);
  }
  return found;
}

export async function pageMetafile() {
  return (await build(scriptOptions(false))).metafile;
}

function report(graph) {
  const folders = folderGraph(graph);
  const table = layerTable();
  const lines = ['Folders, bottom layer first (what their modules import / what page/layers.json allows):'];
  for (const f of Object.keys(table)) {
    lines.push(`  ${f}/ -> ${(folders[f] || []).join(', ') || '(nothing)'}   [may: ${table[f].join(', ') || 'nothing'}]`);
  }
  for (const f of Object.keys(folders)) if (!(f in table)) lines.push(`  ${f}/ -> ${folders[f].join(', ')}   [not in the table]`);
  lines.push('', 'Modules:');
  for (const m of Object.keys(graph).sort()) {
    lines.push(`  ${m}${graph[m].length ? ' -> ' : ''}${graph[m].map((d) => relative(dirname(m), d) || d).join(', ')}`);
  }
  const found = [...cycles(graph).map((c) => 'module cycle: ' + c), ...cycles(folders).map((c) => 'folder cycle: ' + c),
    ...violations(folders, table).map((v) => 'import the table forbids: ' + v)];
  lines.push('', found.length ? found.join('\n') : 'No cycles, and every import is one the table allows.');
  return { text: lines.join('\n'), ok: found.length === 0 };
}

async function main() {
  const file = process.argv[2];
  const metafile = file ? JSON.parse(readFileSync(file, 'utf8')) : await pageMetafile();
  const { text, ok } = report(moduleGraph(metafile));
  console.log(text);
  process.exit(ok ? 0 : 1);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.chdir(ROOT);
  main().catch((e) => { console.error(e.message || e); process.exit(1); });
}
