// The real launcher over real HTTP: routes, methods, headers, the served bytes,
// connections, the window it opens and a second start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import http from 'node:http';
import {
  APP_ARGS, builtPage, connect, exitWithin, fakeOpener, isRunning, lapse, receive, request,
  sleep, startLauncher, waitListening,
} from './launcher.mjs';

const NO_CONTENT = 'HTTP/1.1 204 No Content\r\nX-Quillora: 1\r\n\r\n';
let page;
let opener;
let launcher;
let agent;

before(async () => {
  page = builtPage();
  opener = fakeOpener();
  launcher = startLauncher({ path: opener.dir });
  await waitListening(launcher);
  agent = new http.Agent({ keepAlive: true });
});

after(() => {
  agent?.destroy();
  launcher?.stop();
  opener?.remove();
});

// Header names and values as sent, names lower-cased.
function headerPairs(raw) {
  const pairs = [];
  for (let i = 0; i < raw.length; i += 2) pairs.push([raw[i].toLowerCase(), raw[i + 1]]);
  return pairs.sort();
}

test('opens one app window through the first browser on PATH, sharing no socket', async () => {
  const [opening, ...more] = await opener.awaitOpenings(1);
  assert.deepEqual(opening.args, APP_ARGS);
  assert.deepEqual(more, []);
  // The browser must not inherit the listener: it would hold the port after we end.
  assert.deepEqual(opening.fds.filter((l) => l.includes('socket:')), []);
  for (const fd of ['0', '1', '2']) {
    const line = opening.fds.find((l) => l.includes(` ${fd} -> `));
    assert.match(line, /-> \/dev\/null$/, `descriptor ${fd}`);
  }
});

test('"/ping" answers 204 naming the app and no body, for any method and query', async () => {
  for (const [method, path, body] of [
    ['GET', '/ping'], ['POST', '/ping', 'x'.repeat(5 << 20)], ['HEAD', '/ping'],
    ['PUT', '/ping?x=1'], ['DELETE', '/ping?'], ['GET', '/ping?next=/'],
  ]) {
    const res = await request(path, { method, body, agent });
    assert.equal(res.status, 204, `${method} ${path}`);
    assert.deepEqual(res.rawHeaders, ['X-Quillora', '1'], `${method} ${path}`);
    assert.equal(res.body.length, 0);
  }
});

test('every other path answers the page with its headers, for any method', async () => {
  // The one inline script, allowed by its own hash; nothing from another host.
  const script = /<script>([\s\S]*?)<\/script>/.exec(page.toString('utf8'))[1];
  const hash = createHash('sha256').update(script).digest('base64');
  const policy = `default-src 'self'; script-src 'self' 'sha256-${hash}' 'unsafe-eval'; `
    + "style-src 'self' 'unsafe-inline'; font-src 'self'; "
    + "img-src 'self' data: blob:; connect-src 'self'; worker-src blob:; object-src 'none'; "
    + "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
  const contentHeaders = [
    ['cache-control', 'no-store'],
    ['content-length', String(page.length)],
    ['content-security-policy', policy],
    ['content-type', 'text/html; charset=utf-8'],
    ['cross-origin-embedder-policy', 'require-corp'],
    ['cross-origin-opener-policy', 'same-origin'],
    ['referrer-policy', 'no-referrer'],
    ['vary', 'Accept-Encoding'],
    ['x-content-type-options', 'nosniff'],
  ];
  for (const [method, path] of [
    ['GET', '/'], ['GET', '/ping/'], ['GET', '/favicon.ico'], ['GET', '/ping/x'],
    ['GET', '/pingx'], ['GET', '/PING'], ['GET', '/?/ping'], ['GET', '/index.html#x'],
    ['POST', '/'], ['PUT', '/ping/'], ['OPTIONS', '/'], ['HEAD', '/'], ['HEAD', '/ping/'],
  ]) {
    const res = await request(path, { method, agent, body: method === 'POST' ? 'a=1' : undefined });
    assert.equal(res.status, 200, `${method} ${path}`);
    assert.deepEqual(headerPairs(res.rawHeaders), contentHeaders, `${method} ${path}`);
    if (method === 'HEAD') assert.equal(res.body.length, 0);
    else assert.ok(res.body.equals(page), `${method} ${path}: the built document, byte for byte`);
  }
});

test('one connection carries many requests, pipelined, in order', async () => {
  const socket = await connect();
  try {
    socket.write('POST /ping HTTP/1.1\r\nHost: 127.0.0.1:47813\r\nContent-Length: 5\r\n\r\nhello'
      + 'HEAD /ping HTTP/1.1\r\nHost: 127.0.0.1:47813\r\n\r\n'
      + 'GET /ping?x=1 HTTP/1.1\r\nHost: 127.0.0.1:47813\r\n\r\n'
      + 'HEAD / HTTP/1.1\r\nHost: 127.0.0.1:47813\r\n\r\n'
      + 'GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:47813\r\n\r\n');
    const bytes = await receive(socket, (b) => b.length > page.length
      && b.subarray(b.length - page.length).equals(page));
    const text = bytes.toString('latin1');
    assert.ok(text.startsWith(NO_CONTENT.repeat(3)), JSON.stringify(text.slice(0, 200)));
    const heads = text.slice(3 * NO_CONTENT.length).split('\r\n\r\n');
    assert.match(heads[0], /^HTTP\/1\.1 200 OK\r\n/);
    assert.match(heads[0], new RegExp(`\r\ncontent-length: ${page.length}$`, 'im'));
    assert.match(heads[1], /^HTTP\/1\.1 200 OK\r\n/, 'HEAD sent no body before the next answer');
    assert.ok(bytes.subarray(bytes.length - page.length).equals(page));
    // Still open for more after a pause well inside the idle deadline.
    await sleep(1500);
    socket.write('GET /ping HTTP/1.1\r\nHost: 127.0.0.1:47813\r\n\r\n');
    assert.equal((await receive(socket, (b) => b.length >= NO_CONTENT.length)).toString(), NO_CONTENT);
  } finally {
    socket.destroy();
  }
});

test('HTTP/1.0 and "Connection: close" end the connection after the answer', async () => {
  for (const req of ['GET /ping HTTP/1.0\r\n\r\n', 'GET / HTTP/1.1\r\nHost: 127.0.0.1:47813\r\nConnection: close\r\n\r\n']) {
    const socket = await connect();
    const closed = new Promise((resolve) => socket.once('close', resolve));
    socket.write(req);
    const bytes = await receive(socket, () => false, 3000);
    assert.match(bytes.toString('latin1'), /^HTTP\/1\.[01] (204|200) /, req);
    assert.equal(await Promise.race([closed.then(() => 'closed'), lapse(3000)]), 'closed', req);
  }
});

test('clients that vanish mid-answer or send garbage do not disturb serving', async () => {
  const sockets = await Promise.all(Array.from({ length: 30 }, connect));
  sockets.forEach((s, i) => {
    if (i % 3 === 0) s.write('GET / HTTP/1.1\r\nHost: 127.0.0.1:47813\r\n\r\n');  // then reset before reading
    else if (i % 3 === 1) s.write('NOT HTTP AT ALL\r\n\r\n');
    else s.write('GET / HTTP/1.1\r\nHost: 127.0.0.1:47813\r\nContent-Length: 100\r\n\r\nshort');
  });
  await sleep(100);
  for (const s of sockets) s.resetAndDestroy();
  await sleep(200);
  assert.ok(isRunning(launcher));
  assert.equal((await request('/ping', { agent })).status, 204);
  assert.ok((await request('/', { agent })).body.equals(page));
});

test('malformed requests are answered 400 (an oversized header 431) and closed', async () => {
  const host = 'Host: 127.0.0.1:47813\r\n';
  for (const [req, status] of [
    ['NOT HTTP AT ALL\r\n\r\n', 400],
    ['GET / HTTP/1.1\r\n\r\n', 400],                                      // no Host
    [`GET /ping HTTP/1.1\r\n${host}${host}\r\n`, 400],                    // two
    [`GET / HTTP/9.9\r\n${host}\r\n`, 400],
    [`GET / HTTP/1.1\r\n${host}Bad Name: x\r\n\r\n`, 400],
    [`POST /ping HTTP/1.1\r\n${host}Content-Length: 1x\r\n\r\n`, 400],
    [`POST /ping HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\nzz\r\n`, 400],
    [`GET / HTTP/1.1\r\n${host}Cookie: ${'c'.repeat(70 * 1024)}\r\n\r\n`, 431],
  ]) {
    const socket = await connect();
    socket.on('error', () => {});
    const closed = new Promise((resolve) => socket.once('close', resolve));
    socket.write(req);
    const text = (await receive(socket, () => false, 3000)).toString('latin1');
    const what = JSON.stringify(req.slice(0, 60));
    assert.match(text, new RegExp(`^HTTP/1\\.1 ${status} `), what);
    assert.match(text, /\r\nConnection: close\r\n/i, what);
    assert.ok(!text.includes('<html'), `${what}: the page was sent`);
    assert.equal(await Promise.race([closed.then(() => 'closed'), lapse(3000)]), 'closed', what);
  }
  assert.equal((await request('/ping', { agent })).status, 204);
});

test('a second start opens one more window onto the first and ends at once with 0', async () => {
  const second = startLauncher({ path: opener.dir });
  const end = await exitWithin(second, 1000);
  second.stop();
  assert.ok(end, 'the second launcher still runs after a second');
  assert.deepEqual([end.code, end.signal], [0, null]);
  const openings = await opener.awaitOpenings(2);
  assert.equal(openings.length, 2);
  for (const o of openings) assert.deepEqual(o.args, APP_ARGS);
  assert.ok(isRunning(launcher));
  assert.equal((await request('/ping', { agent })).status, 204);
});

test('with no browser on PATH the launcher still serves', async () => {
  // Stop the first, then start one that finds no browser and no URL handler at all.
  launcher.stop();
  await launcher.exited;
  launcher = startLauncher({ path: '' });
  await waitListening(launcher);
  assert.equal((await request('/ping', { agent })).status, 204);
});
