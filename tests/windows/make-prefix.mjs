#!/usr/bin/env node
// Makes the wine prefix that each Windows test file starts from a copy of, once for the
// suite (the windows.prefix entry); a finished one made by the same wine is kept.
//   node tests/windows/make-prefix.mjs <dir>
import { makeTemplate } from './wine.mjs';

const dir = process.argv[2];
if (!dir) {
  console.error('usage: make-prefix.mjs <dir>');
  process.exit(2);
}
console.log(makeTemplate(dir) ? `made the wine prefix ${dir}` : `kept the wine prefix ${dir}`);
