// Loads page script files in Node, without a browser, the way the page joins them:
// one strict function scope. Returns the named top-level values of those files.
//   const { fmt, errText } = loadScripts(['50-runner.js'], ['fmt', 'errText']);
// `globals` are extra names the files may read (stand-ins for browser objects).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const SCRIPT_DIR = join(process.env.QUILLORA_SOURCE || '.', 'page/script');

export function loadScripts(files, names, globals = {}) {
  const src = files.map((f) => readFileSync(join(SCRIPT_DIR, f), 'utf8')).join('\n');
  const keys = Object.keys(globals);
  const body = `'use strict';\n${src}\nreturn { ${names.join(', ')} };`;
  return new Function(...keys, body)(...keys.map((k) => globals[k]));
}
