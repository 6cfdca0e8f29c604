// The built quillora.exe as a file: a 64-bit Windows GUI program that runs from a copy
// alone, at most 1.25 MB with everything embedded, with its icon and no other resources;
// and the icon is the page's own mascot as it is drawn today.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { exePath, hasCommand, requireBuilt, run, skipReason, sourceDir } from './windows.mjs';
import { readBitmap, readIco, readPng } from './ico.mjs';

const SKIP = skipReason();
const MAX_BYTES = 1.25 * 1024 * 1024;
const SIZES = [16, 24, 32, 48, 64, 128, 256];
const PNG_SIZE = 256;
// DLLs every Windows has; anything else (the MinGW runtime DLLs above all) would have
// to ship beside the program.
const SYSTEM_DLLS = new Set(['kernel32.dll', 'msvcrt.dll', 'ws2_32.dll', 'mswsock.dll',
  'user32.dll', 'advapi32.dll', 'shell32.dll', 'gdi32.dll', 'ntdll.dll', 'bcrypt.dll']);
const RT_ICON = 3;
const RT_GROUP_ICON = 14;
const ENGLISH_US = 1033;

const MINGW_OBJDUMP = 'x86_64-w64-mingw32-objdump';
const objdump = () => (hasCommand(MINGW_OBJDUMP) ? MINGW_OBJDUMP : 'objdump');
const committedIco = () => readFileSync(join(sourceDir(), 'launcher', 'quillora.ico'));

describe('quillora.exe', { skip: SKIP }, () => {
  let tmp;

  before(() => {
    requireBuilt(exePath());
    tmp = mkdtempSync('/tmp/quillora-exe-');
  });
  after(() => tmp && rmSync(tmp, { recursive: true, force: true }));

  test('is a stripped x86-64 GUI program of at most 1.25 MB that imports only system DLLs', (t) => {
    const { size } = statSync(exePath());
    t.diagnostic(`quillora.exe: ${size} bytes (${(size / 1024 / 1024).toFixed(2)} MB)`);
    assert.ok(size <= MAX_BYTES, `${size} bytes`);
    const headers = run(objdump(), ['-p', exePath()]);
    assert.match(headers, /file format pei-x86-64/);
    assert.match(headers, /^Subsystem\s+00000002\s+\(Windows GUI\)/m);
    const dlls = [...headers.matchAll(/DLL Name: (\S+)/g)].map((m) => m[1].toLowerCase());
    assert.ok(dlls.includes('kernel32.dll') && dlls.includes('ws2_32.dll'), dlls.join(' '));
    assert.deepEqual(dlls.filter((d) => !SYSTEM_DLLS.has(d)), [], 'only system DLLs');
    assert.match(run(objdump(), ['-t', exePath()]), /no symbols/);
    assert.doesNotMatch(run(objdump(), ['-h', exePath()]), /\.debug/);
  });

  test('carries one icon group and no other resource: no version information, no manifest', () => {
    const resources = run('wrestool', ['-l', exePath()]).trim().split('\n').map((line) => {
      const m = /--type=(\d+) --name=(\d+) --language=(\d+)/.exec(line);
      assert.ok(m, line);
      return { type: Number(m[1]), name: Number(m[2]), language: Number(m[3]) };
    });
    const groups = resources.filter((r) => r.type === RT_GROUP_ICON);
    assert.deepEqual(groups, [{ type: RT_GROUP_ICON, name: 1, language: ENGLISH_US }]);
    assert.equal(resources.filter((r) => r.type === RT_ICON).length, SIZES.length);
    assert.deepEqual(resources.filter((r) => r.type !== RT_ICON && r.type !== RT_GROUP_ICON), []);
  });

  test('its icon holds 16 to 128 px as 32-bit bitmaps and 256 px as PNG, as committed', () => {
    const file = join(tmp, 'group.ico');
    run('wrestool', ['-x', `--type=${RT_GROUP_ICON}`, '--name=1', '-o', file, exePath()]);
    const images = readIco(readFileSync(file));
    assert.deepEqual(images.map((i) => i.size), SIZES);
    for (const image of images) {
      assert.equal(image.png, image.size === PNG_SIZE, `${image.size} px: PNG only at 256`);
      // readPng asserts 8-bit RGBA; a bitmap must declare 32 bits (colour and alpha).
      const picture = image.png ? readPng(image.data) : readBitmap(image.data);
      if (!image.png) assert.equal(image.bits, 32, `${image.size} px: 32-bit bitmap`);
      assert.deepEqual([picture.width, picture.height], [image.size, image.size]);
      const middle = image.size / 2;
      assert.equal(picture.pixel(0, 0)[3], 0, `${image.size} px: the rounded corner is transparent`);
      assert.equal(picture.pixel(middle, middle)[3], 255, `${image.size} px: the middle is opaque`);
    }
    const committed = readIco(committedIco());
    assert.deepEqual(images.map((i) => i.data), committed.map((i) => i.data));
    // icotool reads it back the same way Windows would list it.
    const listed = run('icotool', ['-l', file]).trim().split('\n');
    assert.deepEqual(listed.map((l) => /--width=(\d+)/.exec(l)[1]).map(Number), SIZES);
    assert.ok(listed.every((l) => l.includes('--bit-depth=32')), listed.join('\n'));
  });
});

describe('the app icon', () => {
  const TOOLS = ['rsvg-convert', 'zopflipng', 'icotool'];
  const missing = TOOLS.filter((c) => !hasCommand(c));

  test('shows Davurevi, orange, on a blue rounded tile', (t) => {
    const big = readIco(committedIco()).find((i) => i.size === 256);
    const png = readPng(big.data);
    assert.deepEqual([png.width, png.height], [256, 256]);
    assert.equal(png.pixel(0, 0)[3], 0, 'the rounded corner is transparent');
    let blue = 0;
    let orange = 0;
    for (let y = 0; y < 256; y += 2) {
      for (let x = 0; x < 256; x += 2) {
        const [pr, pg, pb, pa] = png.pixel(x, y);
        if (pa > 200 && pb > pr + 60 && pb > pg) blue++;
        if (pa > 200 && pr > 200 && pg > 100 && pg < 170 && pb < 100) orange++;
      }
    }
    const total = 128 * 128;
    const percent = (n) => `${(100 * n / total).toFixed(0)}%`;
    t.diagnostic(`blue ${percent(blue)}, orange ${percent(orange)}`);
    assert.ok(blue / total > 0.35, `blue tile: ${(100 * blue / total).toFixed(0)}%`);
    assert.ok(orange / total > 0.05, `orange robot: ${(100 * orange / total).toFixed(0)}%`);
  });

  test('is what the mascot drawing renders today (tools/icon/make-icon)', { skip: missing.length
    ? `${missing.join(', ')} not installed` : false }, () => {
    const tmp = mkdtempSync('/tmp/quillora-icon-');
    try {
      const fresh = join(tmp, 'fresh.ico');
      run(join(sourceDir(), 'tools', 'icon', 'make-icon'), [fresh]);
      assert.ok(readFileSync(fresh).equals(committedIco()),
        'launcher/quillora.ico is older than page/src/coach/mascot.js: run tools/icon/make-icon');
    } finally {
      rmSync(tmp, { recursive: true, force: true });
    }
  });
});
