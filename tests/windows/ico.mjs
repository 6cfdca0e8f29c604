// Reads Windows icon files and the PNG and bitmap images inside them, enough to check what a
// program's icon holds.
import { inflateSync } from 'node:zlib';
import assert from 'node:assert/strict';

const PNG_MAGIC = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

export const isPng = (data) => data.subarray(0, 8).equals(PNG_MAGIC);

// The images of an .ico file: [{ size, data, png, bits }], `bits` the colour depth a
// bitmap image declares in its header (PNG images: null).
export function readIco(buf) {
  assert.equal(buf.readUInt16LE(0), 0, 'reserved word');
  assert.equal(buf.readUInt16LE(2), 1, 'an icon, not a cursor');
  const count = buf.readUInt16LE(4);
  const images = [];
  for (let i = 0; i < count; i++) {
    const at = 6 + 16 * i;
    const width = buf[at] || 256;
    const height = buf[at + 1] || 256;
    assert.equal(width, height, 'square images');
    const length = buf.readUInt32LE(at + 8);
    const offset = buf.readUInt32LE(at + 12);
    const data = buf.subarray(offset, offset + length);
    const png = isPng(data);
    let bits = null;
    if (!png) {
      assert.equal(data.readUInt32LE(0), 40, 'a BITMAPINFOHEADER');
      assert.equal(data.readInt32LE(4), width, 'bitmap width');
      assert.equal(data.readInt32LE(8), 2 * height, 'bitmap height (image and mask)');
      bits = data.readUInt16LE(14);
    }
    images.push({ size: width, data, png, bits });
  }
  return images;
}

// Decodes an 8-bit RGBA, non-interlaced PNG: { width, height, pixel(x, y) → [r, g, b, a] }.
export function readPng(data) {
  assert.ok(isPng(data), 'a PNG');
  let at = 8;
  let header;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
        colour: body[9], interlace: body[12] };
    }
    if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const { width, height } = header;
  assert.deepEqual([header.depth, header.colour, header.interlace], [8, 6, 0], '8-bit RGBA');
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= 4 ? rows[y * stride + x - 4] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? rows[(y - 1) * stride + x - 4] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c;
        const [da, db, dc] = [Math.abs(e - a), Math.abs(e - b), Math.abs(e - c)];
        p = da <= db && da <= dc ? a : db <= dc ? b : c;
      }
      rows[y * stride + x] = (v + p) & 255;
    }
  }
  return {
    width,
    height,
    pixel: (x, y) => [...rows.subarray(y * stride + x * 4, y * stride + x * 4 + 4)],
  };
}

// Decodes a 32-bit bitmap image of an .ico file (rows stored bottom up, blue first,
// the AND mask after them unread): { width, height, pixel(x, y) → [r, g, b, a] }.
export function readBitmap(data) {
  assert.equal(data.readUInt32LE(0), 40, 'a BITMAPINFOHEADER');
  assert.equal(data.readUInt16LE(14), 32, '32 bits a pixel');
  assert.equal(data.readUInt32LE(16), 0, 'no compression');
  const width = data.readInt32LE(4);
  const height = data.readInt32LE(8) / 2;
  const stride = width * 4;
  assert.ok(data.length >= 40 + height * stride, 'every row present');
  return {
    width,
    height,
    pixel: (x, y) => {
      const at = 40 + (height - 1 - y) * stride + x * 4;
      return [data[at + 2], data[at + 1], data[at], data[at + 3]];
    },
  };
}
