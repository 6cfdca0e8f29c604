#!/usr/bin/env node
// Prints the page's module graph as esbuild sees it when it bundles the page: each
// folder with what its modules import from other folders, each module with its
// imports, and any import cycle between modules or between folders. Exits 1 on a cycle.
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

export async function pageMetafile() {
  return (await build(scriptOptions(false))).metafile;
}

function report(graph) {
  const folders = folderGraph(graph);
  const lines = ['Folders (what their modules import from other folders):'];
  for (const f of Object.keys(folders).sort()) lines.push(`  ${f}/ -> ${folders[f].join(', ') || '(nothing)'}`);
  lines.push('', 'Modules:');
  for (const m of Object.keys(graph).sort()) {
    lines.push(`  ${m}${graph[m].length ? ' -> ' : ''}${graph[m].map((d) => relative(dirname(m), d) || d).join(', ')}`);
  }
  const found = [...cycles(graph).map((c) => 'module cycle: ' + c), ...cycles(folders).map((c) => 'folder cycle: ' + c)];
  lines.push('', found.length ? found.join('\n') : 'No cycles: imports flow one way.');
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
