// How quillora.exe puts the app on screen under wine: which browser it starts and how
// (fake browsers planted at the install locations record every start), the URL handler
// when there is none, and the Windows platform calls underneath (the search path,
// argument quoting, the child's standard streams, handles).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import http from 'node:http';
import { exePath, helperPath, requireBuilt, skipReason } from './windows.mjs';
import { FakeLog, Wine, ownNetwork, winPath } from './wine.mjs';

const SKIP = skipReason();
if (!SKIP) ownNetwork();

const APP = 'http://127.0.0.1:47813/';
const APP_ARGS = [`--app=${APP}`, '--window-size=1100,860'];
const HANDLER_ARGS = ['url.dll,FileProtocolHandler', APP];
const EDGE_86 = 'C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe';
const EDGE = 'C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe';
const CHROME = 'C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe';
const CHROME_86 = 'C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe';
const FAKE_BIN = 'C:\\fakebin';
const RUNDLL = `${FAKE_BIN}\\rundll32.exe`;
const WORK = 'C:\\work';
const NUL_STREAMS = { in: 'char', out: 'char', err: 'char', inEmpty: true, outTakes: true };

let wine;
let log;
let fake;

before(() => {
  if (SKIP) return;
  requireBuilt(exePath(), helperPath('fake_browser'), helperPath('win_probe'));
  wine = new Wine().init();
  log = new FakeLog(wine.dir);
  Object.assign(wine.env, log.env);
  fake = helperPath('fake_browser');
});

after(async () => {
  if (!wine) return;
  const left = await wine.close();
  assert.deepEqual(left, [], 'no wine process is left behind');
});

describe('choosing the browser', { skip: SKIP }, () => {
  let holder;
  let userChrome;
  const planted = [];

  before(async () => {
    // A running Quillora on the port (its /ping names the app) makes every start hand over
    // at once: it opens a window and ends, so each case is one short run of the real program.
    holder = http.createServer((req, res) => {
      res.writeHead(req.url === '/ping' ? 204 : 200, { 'X-Quillora': '1' });
      res.end();
    }).listen(47813, '127.0.0.1');
    await new Promise((resolve) => holder.once('listening', resolve));
    const { output } = await wine.run('cmd', ['/c', 'echo %LOCALAPPDATA%']);
    userChrome = `${output.trim()}\\Google\\Chrome\\Application\\chrome.exe`;
    assert.match(userChrome, /^C:\\users\\[^\\]+\\AppData\\Local\\Google/i);
    wine.plant(fake, RUNDLL);
    mkdirSync(wine.drive(WORK), { recursive: true });
  });

  after(() => holder?.close());

  // Runs quillora.exe with the fake rundll32 first on PATH; returns its exit status.
  async function runLauncher({ unset = [], env = {} } = {}) {
    const options = ['--set', `PATH=${FAKE_BIN};C:\\windows\\system32;C:\\windows`, '--cwd', WORK];
    for (const name of unset) options.push('--unset', name);
    const { answer, output } = await wine.probeRun(options, ['run', winPath(exePath())], env);
    if (answer.status !== 0) console.log(`launcher run ended with ${answer.status}: ${output}`);
    return answer.status;
  }

  // Every start of a launcher run that has ended: each program it started has logged
  // itself once it has ended too (the fakes end right after).
  async function startsOfRun() {
    await wine.awaitIdle();
    return log.starts();
  }

  function plant(files, dirs = []) {
    for (const file of files) planted.push(wine.plant(fake, file));
    for (const dir of dirs) {
      mkdirSync(wine.drive(dir), { recursive: true });
      planted.push(wine.drive(dir));
    }
  }

  function unplant() {
    for (const path of planted.splice(0)) rmSync(path, { recursive: true, force: true });
  }

  const CASES = [
    {
      name: 'Edge under both Program Files folders and Chrome everywhere: '
        + 'the Edge under ProgramFiles(x86)',
      files: () => [EDGE_86, EDGE, CHROME, CHROME_86, userChrome],
      started: () => EDGE_86,
    },
    {
      name: 'Chrome under both Program Files folders: the one under ProgramFiles',
      files: () => [CHROME_86, CHROME, userChrome],
      started: () => CHROME,
    },
    {
      name: 'only a per-user Chrome: the one under LocalAppData',
      files: () => [userChrome],
      started: () => userChrome,
    },
    {
      name: 'a folder standing where Edge should be: passed over for the next candidate',
      files: () => [EDGE],
      dirs: () => [EDGE_86],
      started: () => EDGE,
    },
    {
      name: 'no browser installed: the URL handler found on PATH, its window hidden',
      files: () => [],
      started: () => RUNDLL,
    },
    {
      name: 'ProgramFiles(x86) unset: browsers under the current folder are never started',
      files: () => [
        `${WORK}\\Microsoft\\Edge\\Application\\msedge.exe`,
        `${WORK}\\Google\\Chrome\\Application\\chrome.exe`,
      ],
      unset: ['ProgramFiles(x86)'],
      started: () => RUNDLL,
    },
  ];

  for (const c of CASES) {
    test(c.name, async () => {
      log.clear();
      plant(c.files(), c.dirs ? c.dirs() : []);
      try {
        assert.equal(await runLauncher({ unset: c.unset }), 0, 'the launcher ends with status 0');
        const starts = await startsOfRun();
        assert.deepEqual(starts.map((s) => s.exe.toLowerCase()), [c.started().toLowerCase()],
          'exactly one program is started');
        const isHandler = c.started() === RUNDLL;
        assert.deepEqual(starts[0].args, isHandler ? HANDLER_ARGS : APP_ARGS);
        assert.equal(starts[0].hidden, isHandler);
      } finally {
        unplant();
      }
    });
  }

  test('the browser gets its path quoted, the environment and null streams', async () => {
    log.clear();
    plant([EDGE_86]);
    try {
      assert.equal(await runLauncher({ env: { QUILLORA_FAKE_MARK: 'from the launcher' } }), 0);
      const [start] = await startsOfRun();
      assert.equal(start.line, `"${EDGE_86}" ${APP_ARGS.join(' ')}`);
      assert.deepEqual(start.streams, NUL_STREAMS);
      assert.equal(start.mark, 'from the launcher');
    } finally {
      unplant();
    }
  });
});

describe('the Windows platform layer', { skip: SKIP }, () => {
  const ROOT = 'C:\\pathtest';

  before(() => {
    for (const file of ['cwd\\rundll32.exe', 'cwd\\rel\\rundll32.exe', 'd1\\rundll32.exe',
      'd2\\rundll32.com', 'd2\\rundll32.exe', 'with space\\rundll32.exe']) {
      wine.plant(fake, `${ROOT}\\${file}`);
    }
    mkdirSync(wine.drive(`${ROOT}\\dir\\rundll32.exe`), { recursive: true });
  });

  test('finds a program on PATH with PATHEXT, never in or under the current folder', async () => {
    const CASES = [
      { path: ';.;rel;C:\\pathtest\\d1', found: 'C:\\pathtest\\d1\\rundll32.exe',
        why: 'empty, "." and relative entries are skipped' },
      { path: '.;rel', found: '', why: 'nothing outside the current folder' },
      { path: 'C:\\pathtest\\dir;C:\\pathtest\\d1', found: 'C:\\pathtest\\d1\\rundll32.exe',
        why: 'a folder with the name is no program' },
      { path: 'C:\\pathtest\\d1;C:\\pathtest\\d2', ext: '.COM;.EXE',
        found: 'C:\\pathtest\\d1\\rundll32.EXE', why: 'folders in order come before extensions' },
      { path: 'C:\\pathtest\\d2', ext: '.COM;.EXE', found: 'C:\\pathtest\\d2\\rundll32.COM',
        why: 'extensions in PATHEXT order' },
      { path: 'C:\\pathtest\\d2', ext: '.EXE', found: 'C:\\pathtest\\d2\\rundll32.EXE',
        why: 'only the extensions PATHEXT names' },
      { path: '"C:\\pathtest\\with space"', found: 'C:\\pathtest\\with space\\rundll32.exe',
        why: 'a quoted entry' },
      { path: 'C:\\pathtest\\d1\\', found: 'C:\\pathtest\\d1\\rundll32.exe',
        why: 'a trailing separator, and the usual extensions when PATHEXT is unset' },
    ];
    for (const c of CASES) {
      const options = ['--set', `PATH=${c.path}`, '--cwd', `${ROOT}\\cwd`];
      options.push(...(c.ext ? ['--set', `PATHEXT=${c.ext}`] : ['--unset', 'PATHEXT']));
      const { found } = await wine.probe(options, 'find', 'rundll32');
      assert.equal(found.toLowerCase(), c.found.toLowerCase(), `${c.path}: ${c.why}`);
    }
  });

  test('starts a program with any arguments as the child reads them back', async () => {
    const program = 'C:\\Prøve dir\\fåke app.exe';
    wine.plant(fake, program);
    const ARGS = ['plain', 'two words', '', 'say "hi"', 'C:\\ends with\\', 'C:\\no\\space\\',
      'a\\\\"b', '\\"', 'tab\there', 'héllo wörld ✓', '--app=http://127.0.0.1:47813/'];
    for (const mode of ['shown', 'hidden']) {
      log.clear();
      const list = join(wine.dir, 'list');
      writeFileSync(list, [program, ...ARGS].join('\0'));
      assert.deepEqual(await wine.probe([], 'start', winPath(list), mode), { started: true });
      const starts = await log.awaitStarts(1, 15000, 0);
      assert.equal(starts.length, 1);
      assert.equal(starts[0].exe, program);
      assert.deepEqual(starts[0].args, ARGS);
      assert.equal(starts[0].hidden, mode === 'hidden');
      assert.deepEqual(starts[0].streams, NUL_STREAMS);
    }
  });

  test('a start that cannot work reports failure', async () => {
    const text = `${ROOT}\\notes.exe`;
    writeFileSync(wine.drive(text), 'not a program\n');
    for (const program of [`${ROOT}\\dir\\rundll32.exe`, `${ROOT}\\missing.exe`, text, '']) {
      const list = join(wine.dir, 'list');
      writeFileSync(list, program);
      assert.deepEqual(await wine.probe([], 'start', winPath(list), 'shown'), { started: false },
        program || 'an empty path');
    }
  });

  test('keeps no handle to the processes it starts', async () => {
    const TIMES = 20;
    const counts = await wine.probe([], 'handles', winPath(fake), String(TIMES));
    assert.equal(counts.started, TIMES);
    assert.ok(counts.before > 0, 'the handle count can be read');
    assert.ok(counts.after - counts.before < TIMES / 2,
      `handles before ${counts.before}, after ${TIMES} starts ${counts.after}`);
  });
});
