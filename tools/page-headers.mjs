// The headers the page and its files are served with, for the launcher (embedded by
// tools/embed-page.mjs) and the browser tests alike. The page's come from
// launcher/page_headers.txt, where "'inline-script-hash'" stands for the hashes of the
// document's inline scripts: the policy allows exactly the script the build made.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';

const HEADER_FILE = new URL('../launcher/page_headers.txt', import.meta.url);
const HASH_MARK = "'inline-script-hash'";

// The text of every <script> element without a src, as the browser hashes it.
export function inlineScripts(doc) {
  return [...doc.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
}

export function scriptHash(text) {
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

// [[name, value]...] in the file's order, the policy naming `doc`'s inline scripts.
export function pageHeaders(doc) {
  const hashes = inlineScripts(doc).map(scriptHash).join(' ');
  if (!hashes) throw new Error('the page has no inline script to allow');
  return readFileSync(HEADER_FILE, 'utf8').split('\n')
    .filter((l) => l.trim() && !l.startsWith('#'))
    .map((l) => [l.slice(0, l.indexOf(':')), l.slice(l.indexOf(':') + 1).trim().replace(HASH_MARK, hashes)]);
}

// A file of the page's: its type, kept for good (its path changes with its version),
// never sniffed, and readable by the page under its embedder policy.
export function assetHeaders(asset) {
  return [
    ['Content-Type', asset.type],
    ['Cache-Control', 'public, max-age=31536000, immutable'],
    ['X-Content-Type-Options', 'nosniff'],
    ['Cross-Origin-Resource-Policy', 'same-origin'],
  ];
}
