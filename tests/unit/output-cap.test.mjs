// The bounds on printed output, as the worker and the page apply them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { OUTPUT_CUT, OUTPUT_LIMITS, cappedSend, outputCap } from '../../page/src/code/output-cap.js';

const LIMITS = { lines: 3, chars: 25, line: 10 };

test('lines are cut past their length; past the totals one "over", then nothing', () => {
  const CASES = [
    // [texts, what take answers for each]
    [['a', 'b', 'c', 'd', 'e'], [{ text: 'a' }, { text: 'b' }, { text: 'c' }, { over: true }, null]],
    [['0123456789', '0123456789x'], [{ text: '0123456789' }, { text: '0123456789' + OUTPUT_CUT }]],
    [['x'.repeat(50), 'y', 'z'], [{ text: 'x'.repeat(10) + OUTPUT_CUT }, { text: 'y' }, { text: 'z' }]],
    [['x'.repeat(9), 'x'.repeat(9), 'x'.repeat(9), 'w'], [{ text: 'x'.repeat(9) }, { text: 'x'.repeat(9) }, { text: 'x'.repeat(9) }, { over: true }]],
    [['1234567890', '1234567890', '1234567890'], [{ text: '1234567890' }, { text: '1234567890' }, { text: '1234567890' }]],
    [['12345678901', '12345678901', 'q'], [{ text: '1234567890' + OUTPUT_CUT }, { text: '1234567890' + OUTPUT_CUT }, { over: true }]],
    [[5, null, { a: 1 }], [{ text: '5' }, { text: 'null' }, { text: '[object Ob' + OUTPUT_CUT }]],
  ];
  for (const [texts, want] of CASES) {
    const take = outputCap(LIMITS, OUTPUT_CUT);
    assert.deepEqual(texts.map((t) => take(t)), want, JSON.stringify(texts));
  }
});

test('a flood of huge lines keeps what is shown within the totals', () => {
  const posted = [];
  const send = cappedSend((m) => posted.push(m), outputCap, OUTPUT_LIMITS, OUTPUT_CUT);
  const huge = 'x'.repeat(1e6);
  for (let i = 0; i < 500 && !send.full(); i++) send('out', huge);
  send('out', 'after');
  const outs = posted.filter((m) => m.type === 'out');
  const chars = outs.reduce((n, m) => n + m.text.length, 0);
  assert.ok(chars <= OUTPUT_LIMITS.chars + OUTPUT_LIMITS.line + OUTPUT_CUT.length, String(chars));
  assert.ok(outs.every((m) => m.text.endsWith(OUTPUT_CUT) && m.text.length === OUTPUT_LIMITS.line + OUTPUT_CUT.length));
  assert.deepEqual(posted.filter((m) => m.type === 'cut'), [{ type: 'cut' }], 'one word that the rest was dropped');
  assert.equal(send.full(), true);
});

test('other messages pass with their own count and cut texts; non-text values as they are', () => {
  const posted = [];
  const send = cappedSend((m) => posted.push(m), outputCap, LIMITS, OUTPUT_CUT);
  send('cmd', '["fd",5]');
  send('cmd', ['fd', 1]);
  send('cmd', 'z'.repeat(20));
  assert.deepEqual(posted, [{ type: 'cmd', text: '["fd",5]' }, { type: 'cmd', text: ['fd', 1] },
    { type: 'cmd', text: 'z'.repeat(10) + OUTPUT_CUT }]);
  for (let i = 0; i < 100; i++) send('cmd', 'x');
  assert.equal(posted.length, LIMITS.lines * 4, 'counted, then dropped');
  assert.equal(posted.filter((m) => m.type === 'cut').length, 0);
});
