// The files the launcher serves beside the page: from the pinned npm packages three.js
// r128 and the web fonts (only the weights the style sheet uses, Latin subset) with one
// style sheet naming them, and from the build the code editor's bundle (editor.js beside
// the built page). Their paths carry a version, so they are cached for good; the editor's
// version is a hash of its bytes, which the build writes into the page.
//   assets(pageFile) → [{ path, type, bytes, compress }]
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';

const require = createRequire(import.meta.url);
export const THREE_PATH = '/assets/three-r128/three.min.js';
export const FONT_DIR = '/assets/fonts-v1/';
export const FONT_CSS_PATH = FONT_DIR + 'fonts.css';

// The Latin subset's characters, as the font packages cut it.
const LATIN_RANGE = 'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, '
  + 'U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD';

const FONTS = [
  { family: 'Chakra Petch', pkg: '@fontsource/chakra-petch', file: 'chakra-petch', weights: [500, 600, 700] },
  { family: 'IBM Plex Sans', pkg: '@fontsource/ibm-plex-sans', file: 'ibm-plex-sans', weights: [400, 500, 600] },
  { family: 'IBM Plex Mono', pkg: '@fontsource/ibm-plex-mono', file: 'ibm-plex-mono', weights: [400, 500, 600] },
];

function fontFiles() {
  return FONTS.flatMap((f) => f.weights.map((weight) => {
    const name = `${f.file}-latin-${weight}-normal.woff2`;
    const dir = dirname(require.resolve(`${f.pkg}/package.json`));
    return { family: f.family, weight, name, bytes: readFileSync(join(dir, 'files', name)) };
  }));
}

function fontFace({ family, weight, name }) {
  return `@font-face{font-family:"${family}";font-style:normal;font-weight:${weight};`
    + `font-display:swap;src:url(${FONT_DIR}${name}) format("woff2");unicode-range:${LATIN_RANGE}}\n`;
}

export const EDITOR_FILE = 'editor.js';

// Where the launcher serves the editor's bundle with these bytes.
export function editorPath(bytes) {
  const version = createHash('sha256').update(bytes).digest('hex').slice(0, 12);
  return `/assets/editor-${version}/editor.js`;
}

export function assets(pageFile) {
  const fonts = fontFiles();
  const editor = readFileSync(join(dirname(pageFile), EDITOR_FILE));
  return [
    { path: editorPath(editor), type: 'text/javascript; charset=utf-8', compress: true, bytes: editor },
    { path: THREE_PATH, type: 'text/javascript; charset=utf-8', compress: true,
      bytes: readFileSync(require.resolve('three/build/three.min.js')) },
    { path: FONT_CSS_PATH, type: 'text/css; charset=utf-8', compress: true,
      bytes: Buffer.from(fonts.map(fontFace).join('')) },
    // WOFF2 is compressed already.
    ...fonts.map((f) => ({ path: FONT_DIR + f.name, type: 'font/woff2', compress: false, bytes: f.bytes })),
  ];
}
