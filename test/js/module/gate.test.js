'use strict';
// The history gate: too short a history gives status 1, a close at or below
// zero at the last bar or inside the look-back window gives status 2, and in
// both cases only status, last index and bar count are set.

const test = require('node:test');
const assert = require('node:assert/strict');
const { referenceRecord, SLOT } = require('../support/reference/record');
const {
  forEachEngine, smoothSeries, params, compute, assertSameRecord, assertUnsetSlots, range, INT32_MIN, INT32_MAX,
} = require('../support/helpers');

// Builds an n-bar series with some closes replaced.
function seriesWith(n, closes = {}) {
  const s = smoothSeries(n);
  for (const [bar, value] of Object.entries(closes)) s.close[Number(bar) < 0 ? n + Number(bar) : Number(bar)] = value;
  return s;
}

const cases = [
  // [name, bars, lookbackBars, replaced closes (negative bar = from the end), status]
  ['252 bars, lookback 0', 252, 0, {}, 1],
  ['252 bars, negative lookback', 252, -10, {}, 1],
  ['253 bars, lookback 253', 253, 253, {}, 0],
  ['253 bars, lookback 254', 253, 254, {}, 1],
  ['253 bars, lookback 0', 253, 0, {}, 0],
  ['300 bars, lookback 300', 300, 300, {}, 0],
  ['300 bars, lookback 301', 300, 301, {}, 1],
  ['300 bars, lookback 300, zero at bar 0', 300, 300, { 0: 0 }, 2],
  ['300 bars, lookback 300, NaN at bar 0', 300, 300, { 0: NaN }, 0],
  ['300 bars, lookback 301, zero at bar 0', 300, 301, { 0: 0 }, 1],
  ['300 bars, lookback INT32_MAX', 300, INT32_MAX, {}, 1],
  ['last close 0, lookback 0', 300, 0, { [-1]: 0 }, 2],
  ['last close -0, lookback 0', 300, 0, { [-1]: -0 }, 2],
  ['last close negative, lookback 0', 300, 0, { [-1]: -5 }, 2],
  ['last close -Infinity', 300, 100, { [-1]: -Infinity }, 2],
  ['last close NaN', 300, 100, { [-1]: NaN }, 0],
  ['zero at the oldest bar of the window', 300, 100, { [-100]: 0 }, 2],
  ['-0 at the oldest bar of the window', 300, 100, { [-100]: -0 }, 2],
  ['negative close inside the window', 300, 100, { [-50]: -0.01 }, 2],
  ['NaN inside the window', 300, 100, { [-50]: NaN }, 0],
  ['zero one bar older than the window', 300, 100, { [-101]: 0 }, 0],
  ['-0 one bar older than the window', 300, 100, { [-101]: -0 }, 0],
  ['most negative lookback, zero at bar 0 and at the second last bar', 300, INT32_MIN, { 0: 0, [-2]: 0 }, 0],
  ['most negative lookback, zero at the last bar', 300, INT32_MIN, { [-1]: 0 }, 2],
  ['most negative lookback, 252 bars', 252, INT32_MIN, {}, 1],
  ['lookback -1, zero at the second last bar', 300, -1, { [-2]: 0 }, 0],
  ['lookback 1, zero at the second last bar', 300, 1, { [-2]: 0 }, 0],
  ['lookback 2, zero at the second last bar', 300, 2, { [-2]: 0 }, 2],
];

forEachEngine((engine) => {
  test('history gate statuses', () => {
    for (const [name, bars, lookbackBars, closes, status] of cases) {
      const s = seriesWith(bars, closes);
      const p = params({ lookbackBars });
      const record = compute(engine, s, p);
      assert.equal(record[SLOT.status], status, name);
      assert.equal(record[SLOT.barCount], bars, name);
      assert.equal(record[SLOT.lastIndex], bars - 1, name);
      if (status === 0) {
        assert.ok(Object.is(record[SLOT.lastClose], s.close[bars - 1]), name);
      } else {
        assertUnsetSlots(record, range(1, 13), name);
      }
      assertSameRecord(record, referenceRecord(s.dates, s.high, s.low, s.close, s.volume, p), name);
    }
  });

  test('an empty series has status 1, bar count 0 and last index -1', () => {
    const e = new Float64Array(0);
    const record = engine.computeSymbol(new Int32Array(0), e, e, e, e, params({ lookbackBars: 0 }));
    assert.equal(record[SLOT.status], 1);
    assert.equal(record[SLOT.barCount], 0);
    assert.equal(record[SLOT.lastIndex], -1);
    assertUnsetSlots(record, range(1, 13));
    // Longer price arrays make no difference.
    const f = Float64Array.of(0, NaN, 5);
    assertSameRecord(engine.computeSymbol(new Int32Array(0), f, f, f, f, params({ lookbackBars: INT32_MIN })), record);
  });

  test('short series of any length up to 252 bars have status 1 whatever the prices', () => {
    for (const bars of [1, 2, 14, 64, 200, 251, 252]) {
      const s = seriesWith(bars, { [-1]: 0 });
      const record = compute(engine, s, params({ lookbackBars: INT32_MIN }));
      assert.equal(record[SLOT.status], 1, `${bars} bars`);
      assert.equal(record[SLOT.lastIndex], bars - 1);
      assertUnsetSlots(record, range(1, 13), `${bars} bars`);
    }
  });
});
