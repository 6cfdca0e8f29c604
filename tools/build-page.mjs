#!/usr/bin/env node
// Builds the page into one HTML document: page/index.html with every page/style/*.css
// file (in name order) at <!--@style--> and the application script at <!--@script-->.
// The script is the modules under page/src bundled by esbuild from app/main.js into one
// strict immediately invoked function that puts nothing on the global object.
//   node tools/build-page.mjs <out.html> [--test] [--meta <metafile.json>]
// CodeMirror (page/src/play/editor-bundle.js and its packages) is bundled on its own, always
// minified, into editor.js beside the page, which the launcher serves at a path named by
// a hash of its bytes; the page's head names that path at <!--@editor-src--> and the page
// fetches it after boot, so the map's boot does not parse it.
// The shipped page is minified. --test builds it unminified from page/test/hook.js,
// which adds window.__q: tests evaluate code there with the names page/test/interface.js
// exports in scope, and nothing else of the bundle.
import { build } from 'esbuild';
import { existsSync, readFileSync, readdirSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { EDITOR_FILE, editorPath } from './page-assets.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const PAGE = join(ROOT, 'page');
export const ENTRY = join(PAGE, 'src/app/main.js');
const TEST_ENTRY = join(PAGE, 'test/hook.js');
const EDITOR_ENTRY = join(PAGE, 'src/play/editor-bundle.js');

// esbuild's options for the page's script; the module graph command bundles with the same.
export function scriptOptions(test) {
  return {
    entryPoints: [test ? TEST_ENTRY : ENTRY],
    bundle: true,
    format: 'iife',
    target: 'chrome100',
    minify: !test,
    legalComments: 'none',
    charset: 'utf8',
    banner: { js: '"use strict";' },
    write: false,
    metafile: true,
    absWorkingDir: ROOT,
  };
}

// The editor's bundle: a script that hands its exports to the page by an "exports" event
// on its own element (core/scripts.js), leaving nothing on the global object.
const EDITOR_HANDOVER = `import * as lib from ${JSON.stringify(EDITOR_ENTRY)};\n`
  + "document.currentScript.dispatchEvent(new CustomEvent('exports', { detail: lib }));\n";

async function editorBundle() {
  const result = await build({
    stdin: { contents: EDITOR_HANDOVER, resolveDir: PAGE, sourcefile: 'editor-handover.js' },
    bundle: true,
    format: 'iife',
    target: 'chrome100',
    minify: true,
    legalComments: 'none',
    charset: 'utf8',
    write: false,
    absWorkingDir: ROOT,
  });
  return result.outputFiles[0].text;
}

function styleSheet() {
  const dir = join(PAGE, 'style');
  return readdirSync(dir).filter((f) => f.endsWith('.css')).sort()
    .map((f) => readFileSync(join(dir, f), 'utf8')).join('');
}

// Inside a script element "</script" would end the element and "<!--" changes how the
// rest is read. Neither stands in the script today; should one appear, the build stops
// rather than ship a page that breaks.
function inlineSafe(js) {
  for (const text of ['</script', '<!--']) {
    const at = js.toLowerCase().indexOf(text);
    if (at >= 0) throw new Error(`the bundled script holds "${text}" near: ${js.slice(at - 60, at + 20)}`);
  }
  return js;
}

// extra: further esbuild options (a benchmark swaps a module out with a plugin).
export async function buildPage(test, extra = {}) {
  const result = await build({ ...scriptOptions(test), ...extra });
  const js = inlineSafe(result.outputFiles[0].text);
  const editor = await editorBundle();
  const doc = readFileSync(join(PAGE, 'index.html'), 'utf8')
    .replace('<!--@style-->', () => styleSheet())
    .replace('<!--@editor-src-->', () => editorPath(Buffer.from(editor)))
    .replace('<!--@script-->', () => js);
  return { doc, editor, metafile: result.metafile };
}

// Only touches a file when it changed, so the launcher is not rebuilt needlessly. Both
// builds write the same editor bundle: a new one lands whole, by a rename.
function writeIfChanged(file, text) {
  if (existsSync(file) && readFileSync(file, 'utf8') === text) return;
  const part = `${file}.${process.pid}.part`;
  writeFileSync(part, text);
  renameSync(part, file);
}

async function main() {
  const args = process.argv.slice(2);
  const out = args.find((a) => !a.startsWith('--') && args[args.indexOf(a) - 1] !== '--meta');
  if (!out) throw new Error('usage: build-page.mjs <out.html> [--test] [--meta <file>]');
  const { doc, editor, metafile } = await buildPage(args.includes('--test'));
  writeIfChanged(out, doc);
  writeIfChanged(join(dirname(out), EDITOR_FILE), editor);
  const meta = args.indexOf('--meta');
  if (meta >= 0) writeFileSync(args[meta + 1], JSON.stringify(metafile));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((e) => { console.error(e.message || e); process.exit(1); });
}
