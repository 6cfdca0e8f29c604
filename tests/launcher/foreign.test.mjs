// Foreign web pages cannot keep the launcher alive: requests naming another host, and
// heartbeats sent by another origin or site, are refused and refresh nothing.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  fakeOpener, isRunning, lapse, performance, request, startLauncher, waitListening,
} from './launcher.mjs';

const SLACK_MS = 1000;
const OWN = '127.0.0.1:47813';
const opener = fakeOpener();
let launcher;
after(() => {
  launcher?.stop();
  opener.remove();
});

// What a foreign page's requests look like on the wire, with the answer each gets.
const FOREIGN = [
  { method: 'OPTIONS', path: '/ping', headers: { Host: 'evil.example', Origin: 'https://evil.example', 'Access-Control-Request-Method': 'GET' }, status: 421 },
  { method: 'GET', path: '/ping', headers: { Host: 'evil.example:47813' }, status: 421 },
  { method: 'GET', path: '/', headers: { Host: 'evil.example:47813' }, status: 421 },
  { method: 'POST', path: '/ping', headers: { Host: OWN, Origin: 'https://evil.example' }, status: 403 },
  { method: 'OPTIONS', path: '/ping', headers: { Host: OWN, Origin: 'https://evil.example' }, status: 403 },
  { method: 'GET', path: '/ping', headers: { Host: OWN, Origin: 'null' }, status: 403 },
  { method: 'GET', path: '/ping', headers: { Host: OWN, 'Sec-Fetch-Site': 'cross-site' }, status: 403 },
];

test('foreign requests are refused without the page and refresh nothing', async (t) => {
  launcher = startLauncher({ path: opener.dir });
  await waitListening(launcher);
  // The page's own heartbeats still count, from the page or from a worker it made.
  for (const headers of [{ Origin: 'http://127.0.0.1:47813' }, { 'Sec-Fetch-Site': 'same-origin' }, {}]) {
    assert.equal((await request('/ping', { headers })).status, 204, JSON.stringify(headers));
  }
  const lastOwn = performance.now();
  // Then only foreign requests, every 2 s, well past the idle limit.
  for (let round = 0; isRunning(launcher) && performance.now() - lastOwn < 30000; round++) {
    for (const c of FOREIGN) {
      const res = await request(c.path, { method: c.method, headers: c.headers }).catch(() => null);
      if (!res) break;  // the launcher ended meanwhile
      const what = `${c.method} ${c.path} ${JSON.stringify(c.headers)}`;
      assert.equal(res.status, c.status, what);
      assert.ok(!res.body.toString().includes('<html'), `${what}: the page was sent`);
    }
    await Promise.race([launcher.exited, lapse(2000)]);
  }
  const end = await Promise.race([launcher.exited, lapse(10000)]);
  assert.ok(end, 'foreign heartbeats kept the launcher alive');
  assert.deepEqual([end.code, end.signal], [0, null]);
  const seconds = (end.at - lastOwn) / 1000;
  t.diagnostic(`ended ${seconds.toFixed(2)} s after the last own heartbeat`);
  assert.ok(seconds > 20 && seconds <= 26 + SLACK_MS / 1000, `ended ${seconds} s after it`);
});
