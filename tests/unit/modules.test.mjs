// The page's modules: imports flow one way through folders that show the layers, as
// page/layers.json allows them and the README shows it, and no module reaches a name it
// does not import.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as acorn from 'acorn';
import { freeNames } from './free-names.mjs';
import { readModules, topLevelNames } from './page-modules.mjs';
import { cycles, folderGraph, layerTable, moduleGraph, pageMetafile, violations } from '../../tools/module-graph.mjs';

const ROOT = process.env.QUILLORA_SOURCE || '.';
const SRC = join(ROOT, 'page/src');
const TABLE = layerTable();

const modules = () => readModules(SRC);

test('the cycle search names each cycle, and a graph without one passes', () => {
  assert.deepEqual(cycles({ a: ['b'], b: ['c'], c: ['a'], d: ['a'] }), ['a -> b -> c -> a']);
  assert.deepEqual(cycles({ a: ['b', 'c'], b: ['c'], c: [] }), []);
  assert.deepEqual(folderGraph({ 'x/a.js': ['x/b.js', 'y/c.js'], 'x/b.js': [], 'y/c.js': [] }), { x: ['y'], y: [] });
});

test('the layer table runs one way: a folder may import only folders listed before it', () => {
  const order = Object.keys(TABLE);
  const upward = order.flatMap((f, i) => TABLE[f].filter((d) => !order.slice(0, i).includes(d)).map((d) => `${f} -> ${d}`));
  assert.deepEqual(upward, []);
  assert.deepEqual(violations({ play: ['core', 'map'], extra: ['core'] }, TABLE), ['play -> map', 'extra -> core']);
});

test('the bundled modules import as the layer table allows, with no module cycle', async () => {
  const graph = moduleGraph(await pageMetafile());
  assert.deepEqual(cycles(graph), []);
  const folders = folderGraph(graph);
  assert.deepEqual(Object.keys(folders).sort(), Object.keys(TABLE).sort(), 'the folders that show the layers');
  assert.deepEqual(violations(folders, TABLE), []);
});

// The README's folder table, its first cell naming folders and its last what they may
// import: "nothing", "everything" (every folder listed before) or folder names.
function readmeLayers() {
  const rows = readFileSync(join(ROOT, 'README.md'), 'utf8').split('\n')
    .filter((l) => /^\| `[a-z/]+\/`/.test(l) && l.split('|').length === 5);
  const shown = {};
  for (const row of rows) {
    const cells = row.split('|').map((c) => c.trim());
    const may = cells[3];
    for (const [, f] of cells[1].matchAll(/`([a-z/]+)\/`/g)) {
      shown[f] = may === 'nothing' ? [] : may === 'everything' ? 'everything' : may.split(/,\s*/);
    }
  }
  const order = Object.keys(shown);
  for (const [i, f] of order.entries()) if (shown[f] === 'everything') shown[f] = order.slice(0, i);
  return shown;
}

test('the README shows the same layer table', () => {
  const shown = readmeLayers();
  assert.deepEqual(Object.keys(shown), Object.keys(TABLE));
  for (const f of Object.keys(TABLE)) assert.deepEqual([...shown[f]].sort(), [...TABLE[f]].sort(), f);
});

test('no module reaches a name another module declares without importing it', () => {
  const mods = modules();
  const owner = new Map();
  for (const m of mods) for (const n of topLevelNames(m.ast)) owner.set(n, m.name);
  const reached = [];
  for (const m of mods) {
    for (const n of freeNames(m.ast)) if (owner.has(n)) reached.push(`${m.name} uses ${n} of ${owner.get(n)}`);
  }
  assert.deepEqual(reached, []);
  assert.ok(mods.length > 30 && owner.size > 200, 'the modules were read');
});

test('the free-name search sees through scopes, patterns and hoisting', () => {
  const free = (src) => [...freeNames(acorn.parse(src, { ecmaVersion: 'latest', sourceType: 'module' }))].sort();
  assert.deepEqual(free('import { a } from "x"; function f(b, { c = d } = {}) { var e; { let g; } return a + b + c + e + g + h; }'),
    ['d', 'g', 'h']);
  assert.deepEqual(free('for (const k of list) k(); try {} catch (err) { err.x(); } const o = { key: y, z }; o.key.w;'),
    ['list', 'y', 'z']);
});
