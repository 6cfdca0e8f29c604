// Reads the launcher's progress file as the tests check it: the header line
// "quillora-progress 1 <revision> <length> <crc32>" and the JSON text after it.
import { crc32 } from 'node:zlib';

// { revision, text } when `bytes` is a whole, good file; null otherwise.
export function decodeStored(bytes) {
  const newline = bytes.indexOf(0x0a);
  if (newline < 0) return null;
  const m = /^(quillora-progress 1 ([1-9]\d*) (\d+) )([0-9a-f]{8})$/.exec(bytes.subarray(0, newline).toString('latin1'));
  if (!m) return null;
  const text = bytes.subarray(newline + 1);
  if (text.length !== Number(m[3])) return null;
  const crc = crc32(text, crc32(Buffer.from(m[1], 'latin1')));
  if (crc.toString(16).padStart(8, '0') !== m[4]) return null;
  return { revision: Number(m[2]), text: text.toString('utf8') };
}
