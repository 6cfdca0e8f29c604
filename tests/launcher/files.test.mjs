// The page's files over real HTTP: three.js and the web fonts at their own versioned
// paths, with their types and long-lived caching; gzip for clients that accept it and
// the same bytes plain for those that do not; every other path the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { gunzipSync } from 'node:zlib';
import { builtPage, fakeOpener, request, startLauncher, waitListening } from './launcher.mjs';

const require = createRequire(import.meta.url);
const npmFile = (name) => readFileSync(require.resolve(name));
const KEEP = 'public, max-age=31536000, immutable';
const THREE = '/assets/three-r128/three.min.js';
const CSS = '/assets/fonts-v1/fonts.css';
// The weights the style sheet uses, Latin only.
const FONTS = [
  ['Chakra Petch', '@fontsource/chakra-petch', 'chakra-petch', [500, 600, 700]],
  ['IBM Plex Sans', '@fontsource/ibm-plex-sans', 'ibm-plex-sans', [400, 500, 600]],
  ['IBM Plex Mono', '@fontsource/ibm-plex-mono', 'ibm-plex-mono', [400, 500, 600]],
].flatMap(([family, pkg, file, weights]) => weights.map((weight) => ({
  family, weight, path: `/assets/fonts-v1/${file}-latin-${weight}-normal.woff2`,
  bytes: npmFile(`${pkg}/files/${file}-latin-${weight}-normal.woff2`),
})));

let opener;
let launcher;
let page;
before(async () => {
  page = builtPage();
  opener = fakeOpener();
  launcher = startLauncher({ path: opener.dir });
  await waitListening(launcher);
});
after(() => {
  launcher?.stop();
  opener?.remove();
});

const get = (path, acceptEncoding, method = 'GET') =>
  request(path, { method, headers: acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding } });

// Fetches `path` zipped and plain and checks both forms and their headers; returns the plain body.
async function both(path, type, compressed) {
  const zipped = await get(path, 'gzip, deflate, br');
  const plain = await get(path);
  for (const [res, form] of [[zipped, 'gzip'], [plain, 'plain']]) {
    assert.equal(res.status, 200, `${path} ${form}`);
    assert.equal(res.headers['content-type'], type, path);
    assert.equal(res.headers['x-content-type-options'], 'nosniff', path);
    assert.equal(res.headers['content-length'], String(res.body.length), path);
    assert.equal(res.headers.vary, compressed ? 'Accept-Encoding' : undefined, path);
  }
  assert.equal(zipped.headers['content-encoding'], compressed ? 'gzip' : undefined, path);
  assert.equal(plain.headers['content-encoding'], undefined, path);
  const decoded = compressed ? gunzipSync(zipped.body) : zipped.body;
  assert.ok(decoded.equals(plain.body), `${path}: the two forms are the same bytes`);
  if (compressed) assert.ok(zipped.body.length < plain.body.length / 2, `${path}: ${zipped.body.length} bytes zipped`);
  const head = await get(path, 'gzip', 'HEAD');
  assert.equal(head.headers['content-length'], zipped.headers['content-length'], `${path}: HEAD`);
  assert.equal(head.body.length, 0);
  return plain;
}

test('three.js: the npm package\'s r128 build, zipped or plain, kept for good', async () => {
  const res = await both(THREE, 'text/javascript; charset=utf-8', true);
  assert.ok(res.body.equals(npmFile('three/build/three.min.js')));
  assert.equal(res.headers['cache-control'], KEEP);
  assert.equal(res.headers['cross-origin-resource-policy'], 'same-origin');
});

test('the fonts: one style sheet naming each weight the page uses, each file served as is', async (t) => {
  const css = await both(CSS, 'text/css; charset=utf-8', true);
  assert.equal(css.headers['cache-control'], KEEP);
  const faces = [...css.body.toString().matchAll(/@font-face\{([^}]*)\}/g)].map(([, body]) => ({
    family: /font-family:"([^"]+)"/.exec(body)[1],
    weight: Number(/font-weight:(\d+)/.exec(body)[1]),
    path: /src:url\(([^)]+)\) format\("woff2"\)/.exec(body)[1],
    swap: /font-display:swap/.test(body),
  }));
  assert.deepEqual(faces, FONTS.map(({ family, weight, path }) => ({ family, weight, path, swap: true })));
  let total = 0;
  for (const font of FONTS) {
    const res = await both(font.path, 'font/woff2', false);
    assert.ok(res.body.equals(font.bytes), font.path);
    assert.equal(res.headers['cache-control'], KEEP);
    total += res.body.length;
  }
  t.diagnostic(`font files: ${total} bytes`);
});

test('the page: zipped when the client accepts gzip, plain otherwise, the same after decoding', async (t) => {
  const cases = [
    ['gzip', true], ['gzip, deflate, br', true], ['*', true], ['br;q=1, gzip;q=0.5', true],
    [undefined, false], ['', false], ['gzip;q=0', false], ['br', false], ['identity', false], ['*;q=0', false],
  ];
  for (const [accept, zipped] of cases) {
    const res = await get('/', accept);
    assert.equal(res.status, 200);
    assert.equal(res.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(res.headers['cache-control'], 'no-store');
    assert.equal(res.headers.vary, 'Accept-Encoding');
    assert.equal(res.headers['content-encoding'], zipped ? 'gzip' : undefined, String(accept));
    assert.ok((zipped ? gunzipSync(res.body) : res.body).equals(page), `${accept}: the built page`);
    if (accept === 'gzip') t.diagnostic(`page: ${page.length} bytes, ${res.body.length} sent zipped`);
  }
});

test('paths near the files\' paths, and every other path, get the page', async () => {
  for (const path of ['/assets/', '/assets/three-r128/', '/assets/three-r128/three.js', '/ASSETS/three-r128/three.min.js',
    '/assets/fonts-v1/fonts.css/', '/assets/fonts-v1/x.woff2', '/assets/three-r127/three.min.js', '/lesson/3']) {
    const res = await get(path);
    assert.equal(res.headers['content-type'], 'text/html; charset=utf-8', path);
    assert.ok(res.body.equals(page), path);
  }
  // A query does not change which file a path names.
  const res = await get(`${THREE}?v=2`);
  assert.equal(res.headers['content-type'], 'text/javascript; charset=utf-8');
});
