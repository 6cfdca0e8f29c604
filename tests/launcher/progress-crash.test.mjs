// The launcher killed with SIGKILL in the middle of a stream of progress writes: the
// file it leaves always loads, and holds one of the written revisions, never older
// than the last one acknowledged.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import http from 'node:http';
import {
  fakeOpener, performance, request, startLauncher, tempDir, waitListening, waitPortFree,
} from './launcher.mjs';
import { decodeStored } from './progress-file.mjs';

const opener = fakeOpener();
const dataHome = tempDir('crash');
const MAIN = join(dataHome, 'quillora', 'progress.dat');
const BACKUP = join(dataHome, 'quillora', 'progress.bak');
let launcher;
after(() => {
  launcher?.stop();
  opener.remove();
  rmSync(dataHome, { recursive: true, force: true });
});

// Revision n's document; drafts of changing length, so a file cut short shows.
const doc = (n) => JSON.stringify({ v: 1, records: { 'quillora:game': { xp: n }, 'quillora:draft:c1': 'x'.repeat((n * 997) % 20000) } });

async function current(agent) {
  const res = await request('/progress', { agent });
  assert.equal(res.status, 200);
  return { revision: Number(/^"(\d+)"$/.exec(res.headers.etag)[1]), text: res.body.toString() };
}

test('kill -9 during a stream of writes leaves a file that loads, at the last acknowledged revision or the one after', async (t) => {
  let acknowledged = 0;
  let writes = 0;
  let writeTime = 0;
  for (let round = 0; round < 3; round++) {
    await waitPortFree();
    launcher = startLauncher({ path: opener.dir, env: { XDG_DATA_HOME: dataHome } });
    await waitListening(launcher);
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    let { revision, text } = await current(agent);
    assert.ok(revision >= acknowledged, `round ${round}: revision ${revision} after ${acknowledged} acknowledged`);
    if (revision > 0) assert.equal(text, doc(revision));
    // Killed at a random moment once 100 to 200 writes have gone through.
    const killAfter = 100 + Math.floor(Math.random() * 100);
    let killed = false;
    for (let i = 0; ; i++) {
      if (i === killAfter) {
        setTimeout(() => { killed = true; launcher.proc.kill('SIGKILL'); }, Math.random() * 8);
      }
      const begin = performance.now();
      const res = await request('/progress', {
        agent,
        method: 'PUT',
        body: doc(revision + 1),
        headers: { 'Content-Type': 'application/json', 'If-Match': `"${revision}"` },
      }).catch(() => null);
      if (!res) break;
      assert.equal(res.status, 204, `round ${round}, write ${i}`);
      revision++;
      acknowledged = revision;
      writes++;
      writeTime += performance.now() - begin;
      if (killed) await new Promise((resolve) => setImmediate(resolve));
    }
    agent.destroy();
    await launcher.exited;
    // The main file itself is whole: the rename that puts it in place is atomic.
    const main = decodeStored(readFileSync(MAIN));
    assert.ok(main, `round ${round}: the main file loads`);
    assert.ok(main.revision === acknowledged || main.revision === acknowledged + 1,
      `round ${round}: revision ${main.revision} with ${acknowledged} acknowledged`);
    assert.equal(main.text, doc(main.revision));
    const copy = decodeStored(readFileSync(BACKUP));
    // Killed between its two steps, a write leaves the copy at the main file's revision.
    assert.ok(copy && copy.revision <= main.revision && copy.text === doc(copy.revision),
      `round ${round}: the last good copy is ${copy ? `revision ${copy.revision}` : 'damaged'} beside ${main.revision}`);
  }
  t.diagnostic(`${writes} writes acknowledged, ${(writeTime / writes).toFixed(2)} ms each on average (HTTP included)`);
  assert.ok(writes >= 300);
  await waitPortFree();
  launcher = startLauncher({ path: opener.dir, env: { XDG_DATA_HOME: dataHome } });
  await waitListening(launcher);
  const last = await current();
  assert.deepEqual(last, decodeStored(readFileSync(MAIN)), 'a restart serves what the file holds');
});
