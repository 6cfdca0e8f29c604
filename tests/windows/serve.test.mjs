// quillora.exe under wine, as a learner meets it: it serves the page and the heartbeat
// on 127.0.0.1:47813, opens Edge in app mode, hands a second start over to itself, and
// ends on its own once the heartbeats stop.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import http from 'node:http';
import net from 'node:net';
import { gunzipSync } from 'node:zlib';
import { exePath, helperPath, requireBuilt, skipReason, winBuild } from './windows.mjs';
import { decodeStored } from '../launcher/progress-file.mjs';
import { FakeLog, Wine, canConnect, ownNetwork, processesOf } from './wine.mjs';

const SKIP = skipReason();
if (!SKIP) ownNetwork();

const PORT = 47813;
const APP_ARGS = ['--app=http://127.0.0.1:47813/', '--window-size=1100,860'];
const EDGE = 'C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe';
// The fake Edge stays alive this long, like a browser window left open.
const BROWSER_HOLD_MS = 150000;

function request(method, path, headers, body) {
  return new Promise((resolve, reject) => {
    const options = { host: '127.0.0.1', port: PORT, method, path, agent: false, headers };
    const req = http.request(options, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({
        status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks),
      }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

const DOC = JSON.stringify({ v: 1, records: { 'quillora:stars': { coding: { c1: 3 } }, 'quillora:draft:c1': 'print("é ★")' } });
const putProgress = (revision, body) => request('PUT', '/progress',
  { 'Content-Type': 'application/json', 'If-Match': `"${revision}"` }, body);

async function awaitPing(ms) {
  const end = performance.now() + ms;
  for (;;) {
    try {
      const res = await request('GET', '/ping');
      if (res.status === 204) return performance.now();
    } catch (e) {
      if (performance.now() > end) throw e;
    }
    await sleep(50);
  }
}

describe('quillora.exe serving under wine', { skip: SKIP }, () => {
  let wine;
  let log;
  let first;
  let progressFile;
  const HOLD = { QUILLORA_FAKE_HOLD_MS: String(BROWSER_HOLD_MS) };

  before(() => {
    requireBuilt(exePath(), helperPath('fake_browser'), helperPath('win_probe'));
    wine = new Wine().init();
    log = new FakeLog(wine.dir);
    Object.assign(wine.env, log.env);
    wine.plant(helperPath('fake_browser'), EDGE);
  });

  after(async () => {
    const left = await wine?.close();
    assert.deepEqual(left ?? [], [], 'no wine process is left behind');
  });

  // Wine refuses a second bind either way, so the option itself is read back.
  test('the listening socket is set for exclusive use, without address reuse', async () => {
    const socket = await wine.probe([], 'sockopt');
    assert.deepEqual(socket, { prepared: true, exclusive: true, reuse: false, bound: true });
  });

  // Starts the launcher and waits for its first answer. On a loaded machine wine has
  // ended a start at once now and then, before the program ran; that start is tried once
  // more, with what wine said.
  async function startServing(env) {
    for (let attempt = 0; ; attempt++) {
      const child = wine.start(exePath(), [], env);
      const r = await Promise.race([awaitPing(60000).then((at) => ({ answeredAt: at })),
        child.exited.then((ended) => ({ ended }))]);
      if (r.answeredAt) return { child, answeredAt: r.answeredAt };
      const why = `wine ended with ${r.ended.code} before the launcher answered: ${child.errors}`;
      assert.equal(attempt, 0, why);
      console.log(`${why}; trying once more`);
    }
  }

  test('starts serving and opens Edge in app mode onto its address', async (t) => {
    const started = await startServing(HOLD);
    first = started.child;
    const { answeredAt } = started;
    const seconds = (answeredAt - first.startedAt) / 1000;
    t.diagnostic(`from starting wine to answering /ping: ${seconds.toFixed(2)} s`);
    const starts = await log.awaitStarts(1);
    assert.equal(starts.length, 1);
    assert.equal(starts[0].exe, EDGE);
    assert.deepEqual(starts[0].args, APP_ARGS);
    assert.equal(starts[0].hidden, false, 'the browser window is shown');
  });

  test('answers each path and method as the page expects', async () => {
    const page = readFileSync(join(winBuild(), 'page', 'quillora.html'));
    const CASES = [
      { method: 'GET', path: '/', page: true },
      { method: 'POST', path: '/', page: true },
      { method: 'GET', path: '/ping/', page: true },
      { method: 'GET', path: '/favicon.ico', page: true },
      { method: 'GET', path: '/ping?x=1', page: false },
      { method: 'POST', path: '/ping', page: false },
      { method: 'HEAD', path: '/ping', page: false },
    ];
    for (const c of CASES) {
      const res = await request(c.method, c.path);
      const what = `${c.method} ${c.path}`;
      if (c.page) {
        assert.equal(res.status, 200, what);
        assert.equal(res.headers['content-type'], 'text/html; charset=utf-8', what);
        assert.equal(res.headers['cache-control'], 'no-store', what);
        assert.equal(res.headers['x-content-type-options'], 'nosniff', what);
        assert.match(res.headers['content-security-policy'], /frame-ancestors 'none'/, what);
        assert.ok(res.body.equals(page), `${what}: the body is the built page byte for byte`);
      } else {
        assert.equal(res.status, 204, what);
        assert.equal(res.body.length, 0, what);
        assert.equal(res.headers['content-type'], undefined, what);
        assert.equal(res.headers['content-length'], undefined, what);
      }
    }
  });

  test('serves three.js and the fonts at their paths, and everything zipped or plain', async () => {
    const require = createRequire(import.meta.url);
    const page = readFileSync(join(winBuild(), 'page', 'quillora.html'));
    const FILES = [
      { path: '/', type: 'text/html; charset=utf-8', bytes: page, zipped: true },
      { path: '/assets/three-r128/three.min.js', type: 'text/javascript; charset=utf-8',
        bytes: readFileSync(require.resolve('three/build/three.min.js')), zipped: true },
      { path: '/assets/fonts-v1/ibm-plex-sans-latin-400-normal.woff2', type: 'font/woff2',
        bytes: readFileSync(require.resolve('@fontsource/ibm-plex-sans/files/ibm-plex-sans-latin-400-normal.woff2')),
        zipped: false },
    ];
    for (const f of FILES) {
      const zipped = await request('GET', f.path, { 'Accept-Encoding': 'gzip, deflate, br' });
      const plain = await request('GET', f.path, { 'Accept-Encoding': 'gzip;q=0' });
      for (const res of [zipped, plain]) {
        assert.equal(res.status, 200, f.path);
        assert.equal(res.headers['content-type'], f.type, f.path);
      }
      assert.equal(zipped.headers['content-encoding'], f.zipped ? 'gzip' : undefined, f.path);
      assert.equal(plain.headers['content-encoding'], undefined, f.path);
      assert.ok((f.zipped ? gunzipSync(zipped.body) : zipped.body).equals(f.bytes), `${f.path} zipped`);
      assert.ok(plain.body.equals(f.bytes), `${f.path} plain`);
    }
  });

  test('refuses other hosts, foreign heartbeats and what is not HTTP', async () => {
    for (const [headers, status] of [
      [{ Host: 'evil.example' }, 421],
      [{ Origin: 'https://evil.example' }, 403],
    ]) {
      const res = await request('GET', '/ping', headers);
      assert.equal(res.status, status, JSON.stringify(headers));
    }
    const socket = net.connect(PORT, '127.0.0.1');
    socket.write('NOT HTTP AT ALL\r\n\r\n');
    const text = await new Promise((resolve) => {
      let got = '';
      socket.on('data', (d) => { got += d; });
      socket.on('close', () => resolve(got));
      socket.on('error', () => resolve(got));
    });
    assert.match(text, /^HTTP\/1\.1 400 /);
  });

  test('keeps the progress in %LOCALAPPDATA%\\Quillora, written and read back by revision', async () => {
    const { output } = await wine.run('cmd', ['/c', 'echo %LOCALAPPDATA%']);
    const localAppData = output.trim();
    assert.match(localAppData, /^C:\\users\\[^\\]+\\AppData\\Local$/i);
    progressFile = wine.drive(`${localAppData}\\Quillora\\progress.dat`);
    const empty = await request('GET', '/progress');
    assert.equal(empty.status, 200);
    assert.equal(empty.headers.etag, '"0"');
    assert.equal(empty.body.toString(), 'null');
    const put = await putProgress(0, DOC);
    assert.equal(put.status, 204);
    assert.equal(put.headers.etag, '"1"');
    assert.equal((await putProgress(0, DOC)).status, 412, 'a stale revision is refused');
    const got = await request('GET', '/progress');
    assert.equal(got.headers.etag, '"1"');
    assert.equal(got.headers['content-type'], 'application/json');
    assert.equal(got.body.toString('utf8'), DOC);
    assert.deepEqual(decodeStored(readFileSync(progressFile)), { revision: 1, text: DOC });
  });

  test('a second start ends at once with status 0, opening one more window', async (t) => {
    log.clear();
    const second = wine.start(exePath(), [], HOLD);
    const { code, at } = await second.exited;
    const seconds = (at - second.startedAt) / 1000;
    t.diagnostic(`the second start ended after ${seconds.toFixed(2)} s`);
    assert.equal(code, 0);
    // Far below the 80 s a second server would live without heartbeats.
    assert.ok(seconds < 30, `ended after ${seconds.toFixed(1)} s`);
    const starts = await log.awaitStarts(1);
    assert.equal(starts.length, 1, 'one more window, nothing else');
    assert.equal(starts[0].exe, EDGE);
    assert.deepEqual(starts[0].args, APP_ARGS);
    const res = await request('GET', '/ping');
    assert.equal(res.status, 204, 'the first instance still serves');
    assert.ok(first.proc.exitCode === null, 'the first instance is still running');
  });

  test('ends by itself 20 to 26 s after the last heartbeat with status 0, '
    + 'and its browser does not keep the port', async () => {
    await request('GET', '/ping');
    const lastPing = performance.now();
    const { code, at } = await first.exited;
    const after = (at - lastPing) / 1000;
    assert.equal(code, 0);
    // Whole seconds and a 5 s tick give 20 to 26 s; the margins cover HTTP and a busy machine.
    assert.ok(after >= 19.5 && after <= 30, `ended ${after.toFixed(1)} s after the last heartbeat`);
    const browsers = processesOf(wine.dir).filter((p) => p.command.includes('msedge.exe'));
    assert.ok(browsers.length > 0, 'the browsers it started are still open');
    assert.equal(await canConnect(PORT), false, 'nobody listens on the port any more');
  });

  test('a restart reads the progress back from the Windows data folder', async () => {
    const { child: again } = await startServing(HOLD);
    const got = await request('GET', '/progress');
    assert.equal(got.status, 200);
    assert.equal(got.headers.etag, '"1"');
    assert.equal(got.body.toString('utf8'), DOC);
    assert.equal((await putProgress(1, '[]')).headers.etag, '"2"');
    assert.deepEqual(decodeStored(readFileSync(progressFile)), { revision: 2, text: '[]' });
    assert.deepEqual(decodeStored(readFileSync(progressFile.replace(/\.dat$/, '.bak'))), { revision: 1, text: DOC },
      'the last good copy beside it');
    assert.ok(again.proc.exitCode === null, 'still serving');
  });
});
