// The learner's progress kept by the real launcher over real HTTP: read and written by
// revision, refused when foreign, stale, too large or not JSON, kept in the data folder
// with a last good copy that a damaged or missing file falls back to.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import http from 'node:http';
import {
  connect, fakeOpener, receive, request, startLauncher, tempDir, waitListening, waitPortFree,
} from './launcher.mjs';
import { decodeStored } from './progress-file.mjs';

const OWN = { Origin: 'http://127.0.0.1:47813', 'Sec-Fetch-Site': 'same-origin' };
const LIMIT = 1048576;
const opener = fakeOpener();
const dataHome = tempDir('data');
const folder = join(dataHome, 'quillora');
const MAIN = join(folder, 'progress.dat');
const BACKUP = join(folder, 'progress.bak');
let launcher;

async function restart(env = { XDG_DATA_HOME: dataHome }) {
  if (launcher) {
    launcher.stop();
    await launcher.exited;
  }
  await waitPortFree();
  launcher = startLauncher({ path: opener.dir, env });
  await waitListening(launcher);
}

before(() => restart());
after(() => {
  launcher?.stop();
  opener.remove();
  rmSync(dataHome, { recursive: true, force: true });
});

const read = (headers = OWN) => request('/progress', { headers });

// `headers` change the page's own; an undefined value leaves that header out.
function put(revision, body, headers = {}) {
  const all = { ...OWN, 'Content-Type': 'application/json', 'If-Match': `"${revision}"`, ...headers };
  return request('/progress', {
    method: 'PUT',
    body,
    headers: Object.fromEntries(Object.entries(all).filter(([, v]) => v !== undefined)),
  });
}

// The current revision and text, checking the answer's headers on the way.
async function stored() {
  const res = await read();
  assert.equal(res.status, 200);
  assert.equal(res.headers['content-type'], 'application/json');
  assert.equal(res.headers['cache-control'], 'no-store');
  assert.equal(res.headers['x-content-type-options'], 'nosniff');
  const m = /^"(\d+)"$/.exec(res.headers.etag);
  assert.ok(m, `ETag ${res.headers.etag}`);
  return { revision: Number(m[1]), text: res.body.toString('utf8') };
}

const doc = (stars) => JSON.stringify({ v: 1, records: { 'quillora:stars': { coding: { c1: stars } }, 'quillora:draft:c1': 'print("é ★")\n' } });

test('nothing stored reads as null at revision 0, and nothing is written by reading', async () => {
  assert.deepEqual(await stored(), { revision: 0, text: 'null' });
  assert.equal(existsSync(folder), false, 'the data folder is made on the first write');
});

test('a write is stored as the next revision, read back byte for byte, and survives a restart', async () => {
  const res = await put(0, doc(1));
  assert.equal(res.status, 204);
  assert.equal(res.headers.etag, '"1"');
  assert.equal(res.body.length, 0);
  assert.deepEqual(await stored(), { revision: 1, text: doc(1) });
  // Spacing and key order are the page's own: the launcher keeps the text as sent.
  const spaced = `{ "v": 1,\n  "records": {"quillora:stars": {"coding": {"c1": 2}}} }`;
  assert.equal((await put(1, spaced)).headers.etag, '"2"');
  assert.deepEqual(await stored(), { revision: 2, text: spaced });
  assert.deepEqual(decodeStored(readFileSync(MAIN)), { revision: 2, text: spaced });
  assert.deepEqual(decodeStored(readFileSync(BACKUP)), { revision: 1, text: doc(1) }, 'the last good copy');
  await restart();
  assert.deepEqual(await stored(), { revision: 2, text: spaced });
  assert.equal((await put(2, doc(2))).headers.etag, '"3"');
});

test('a write based on another revision is refused with 412 and the current revision', async () => {
  const before = await stored();
  const files = [readFileSync(MAIN), readFileSync(BACKUP)];
  for (const revision of [0, before.revision - 1, before.revision + 1, 12345]) {
    const res = await put(revision, doc(3));
    assert.equal(res.status, 412, `based on ${revision}`);
    assert.equal(res.headers.etag, `"${before.revision}"`);
  }
  assert.deepEqual(await stored(), before);
  assert.deepEqual([readFileSync(MAIN), readFileSync(BACKUP)], files, 'nothing written');
  // The page reads again, merges, and writes on the current revision.
  assert.equal((await put(before.revision, doc(3))).status, 204);
});

test('what is not the page\'s own JSON document in order is refused, and nothing changes', async () => {
  const current = await stored();
  const deep = (n) => '['.repeat(n) + ']'.repeat(n);
  const CASES = [
    { what: 'a foreign Host', status: 421, send: () => put(current.revision, doc(0), { Host: 'evil.example:47813' }) },
    { what: 'a foreign Host reading', status: 421, send: () => read({ Host: 'rebound.example' }) },
    { what: 'a foreign Origin', status: 403, send: () => put(current.revision, doc(0), { Origin: 'https://evil.example' }) },
    { what: 'a foreign Origin reading', status: 403, send: () => read({ Origin: 'https://evil.example' }) },
    { what: 'another local site', status: 403, send: () => put(current.revision, doc(0), { Origin: undefined, 'Sec-Fetch-Site': 'same-site' }) },
    { what: 'a cross-site read', status: 403, send: () => read({ 'Sec-Fetch-Site': 'cross-site' }) },
    { what: 'no If-Match', status: 428, send: () => put(current.revision, doc(0), { 'If-Match': undefined }) },
    { what: 'an If-Match without quotes', status: 428, send: () => put(current.revision, doc(0), { 'If-Match': String(current.revision) }) },
    { what: 'If-Match *', status: 428, send: () => put(current.revision, doc(0), { 'If-Match': '*' }) },
    { what: 'plain text', status: 415, send: () => put(current.revision, doc(0), { 'Content-Type': 'text/plain' }) },
    { what: 'no type', status: 415, send: () => put(current.revision, doc(0), { 'Content-Type': undefined }) },
    { what: 'not JSON', status: 400, send: () => put(current.revision, '{"v":1,') },
    { what: 'an empty body', status: 400, send: () => put(current.revision, '') },
    { what: 'not UTF-8', status: 400, send: () => put(current.revision, Buffer.from([0x22, 0xff, 0x22])) },
    { what: 'nested 65 deep', status: 400, send: () => put(current.revision, deep(65)) },
    { what: 'nested 9000 deep', status: 400, send: () => put(current.revision, deep(9000)) },
    { what: 'one byte over the cap', status: 413, send: () => put(current.revision, `"${'x'.repeat(LIMIT - 1)}"`) },
    { what: '5 MB', status: 413, send: () => put(current.revision, Buffer.alloc(5 << 20, 0x20)) },
    { what: 'POST', status: 405, allow: true, send: () => request('/progress', { method: 'POST', body: doc(0), headers: OWN }) },
    { what: 'DELETE', status: 405, allow: true, send: () => request('/progress', { method: 'DELETE', headers: OWN }) },
    { what: 'HEAD', status: 405, allow: true, send: () => request('/progress', { method: 'HEAD', headers: OWN }) },
    { what: 'a preflight', status: 405, allow: true, send: () => request('/progress', { method: 'OPTIONS', headers: { Origin: 'http://127.0.0.1:47813' } }) },
  ];
  for (const c of CASES) {
    const res = await c.send();
    assert.equal(res.status, c.status, c.what);
    if (c.allow) assert.equal(res.headers.allow, 'GET, PUT', c.what);
  }
  assert.deepEqual(await stored(), current);
  // Up to the cap and 64 deep are taken.
  const full = `"${'x'.repeat(LIMIT - 2)}"`;
  assert.equal((await put(current.revision, full)).status, 204);
  assert.equal((await stored()).text, full);
  assert.equal((await put(current.revision + 1, deep(64))).status, 204);
  assert.equal((await put(current.revision + 2, doc(3))).status, 204);
});

test('a chunked body over the cap is refused without being read to its end', async () => {
  const { revision } = await stored();
  const socket = await connect();
  socket.on('error', () => {});
  socket.write(`PUT /progress HTTP/1.1\r\nHost: 127.0.0.1:47813\r\nContent-Type: application/json\r\n`
    + `If-Match: "${revision}"\r\nTransfer-Encoding: chunked\r\n\r\n`);
  const chunk = `100000\r\n${' '.repeat(0x100000)}\r\n`;
  socket.write(chunk);
  socket.write(chunk);
  const answer = (await receive(socket, (b) => b.includes('\r\n\r\n'))).toString('latin1');
  socket.destroy();
  assert.match(answer, /^HTTP\/1\.1 413 /);
  assert.match(answer, /\r\nConnection: close\r\n/i);
  assert.equal((await stored()).revision, revision);
});

test('a damaged or missing main file is answered from the last good copy, which is kept', async () => {
  // Two good revisions on disk: the copy holds the older one.
  let { revision } = await stored();
  assert.equal((await put(revision, doc(1))).status, 204);
  assert.equal((await put(revision + 1, doc(2))).status, 204);
  revision += 2;
  const good = readFileSync(MAIN);
  const copy = readFileSync(BACKUP);
  assert.equal(decodeStored(copy).revision, revision - 1);
  const CASES = [
    ['cut short', () => writeFileSync(MAIN, good.subarray(0, good.length - 5))],
    ['cut inside its header', () => writeFileSync(MAIN, good.subarray(0, 10))],
    ['empty', () => writeFileSync(MAIN, '')],
    ['not JSON', () => writeFileSync(MAIN, 'this is not JSON')],
    ['plain JSON without its header', () => writeFileSync(MAIN, doc(3))],
    ['a changed byte', () => writeFileSync(MAIN, Buffer.from(good.toString('latin1').replace('"c1":2', '"c1":3'), 'latin1'))],
    ['missing', () => unlinkSync(MAIN)],
  ];
  for (const [what, damage] of CASES) {
    launcher.stop();
    await launcher.exited;
    writeFileSync(MAIN, good);
    writeFileSync(BACKUP, copy);
    damage();
    await restart();
    assert.deepEqual(await stored(), decodeStored(copy), `${what}: the last good copy is served`);
    assert.ok(readFileSync(BACKUP).equals(copy), `${what}: the copy is untouched by reading`);
    // The next write builds on it; the copy stays the last good one.
    const res = await put(revision - 1, doc(4));
    assert.equal(res.headers.etag, `"${revision}"`, what);
    assert.ok(readFileSync(BACKUP).equals(copy), `${what}: the copy is kept`);
    assert.deepEqual(decodeStored(readFileSync(MAIN)), { revision, text: doc(4) }, what);
  }
});

test('a write the disk refuses is 507 and changes nothing; no data folder at all is 503', async () => {
  const before = await stored();
  // A folder where the temporary file goes: the write cannot be made.
  mkdirSync(`${MAIN}.tmp`);
  const res = await put(before.revision, doc(5));
  assert.equal(res.status, 507);
  assert.deepEqual(await stored(), before);
  assert.deepEqual(decodeStored(readFileSync(MAIN)), before);
  rmSync(`${MAIN}.tmp`, { recursive: true });
  assert.equal((await put(before.revision, doc(5))).status, 204, 'the next write works');

  const blocked = join(dataHome, 'a-file');
  writeFileSync(blocked, '');
  for (const env of [{}, { HOME: 'relative' }, { XDG_DATA_HOME: blocked }]) {
    await restart(env);
    assert.equal((await read()).status, 503, JSON.stringify(env));
    assert.equal((await put(0, doc(1))).status, 503, JSON.stringify(env));
    assert.equal((await request('/ping')).status, 204, 'the heartbeat is served all the same');
  }
});

test('without XDG_DATA_HOME the data folder is ~/.local/share/quillora', async () => {
  const home = tempDir('home');
  try {
    await restart({ HOME: home, XDG_DATA_HOME: 'relative/ignored' });
    assert.equal((await put(0, doc(1))).status, 204);
    const file = join(home, '.local', 'share', 'quillora', 'progress.dat');
    assert.deepEqual(decodeStored(readFileSync(file)), { revision: 1, text: doc(1) });
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test('a keep-alive client is served on one connection through reads, writes and refusals', async () => {
  await restart();
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  try {
    let { revision } = await stored();
    const sockets = new Set();
    agent.on('free', (s) => sockets.add(s));
    const send = (options) => request('/progress', { agent, ...options });
    const headers = { ...OWN, 'Content-Type': 'application/json' };
    for (let i = 0; i < 5; i++) {
      assert.equal((await send({ method: 'PUT', body: doc(i), headers: { ...headers, 'If-Match': `"${revision}"` } })).status, 204);
      revision++;
      assert.equal((await send({ method: 'PUT', body: doc(i), headers: { ...headers, 'If-Match': '"0"' } })).status, 412);
      assert.equal((await send({ method: 'PUT', body: '[', headers: { ...headers, 'If-Match': `"${revision}"` } })).status, 400);
      assert.equal((await send({ headers: OWN })).body.toString(), doc(i));
    }
    assert.equal(sockets.size, 1, 'one connection for all');
  } finally {
    agent.destroy();
  }
});
