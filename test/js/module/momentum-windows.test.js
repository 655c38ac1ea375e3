'use strict';
// Momentum now and 63 bars earlier, average traded value, highest high and
// its index, and which slots a single NaN close reaches.

const test = require('node:test');
const assert = require('node:assert/strict');
const { referenceRecord, SLOT, SLOT_NAMES } = require('../support/reference/record');
const {
  forEachEngine, smoothSeries, weekdayDates, params, compute, assertSameRecord, assertUnsetSlots, INT32_MIN, INT32_MAX,
} = require('../support/helpers');

forEachEngine((engine) => {
  function checked(s, p, context) {
    const record = compute(engine, s, p);
    assertSameRecord(record, referenceRecord(s.dates, s.high, s.low, s.close, s.volume, p), context);
    return record;
  }

  function constantSeries(n, close, { volume = 1e6, high = close + 1, low = close - 1 } = {}) {
    return {
      dates: weekdayDates(n),
      high: new Float64Array(n).fill(high),
      low: new Float64Array(n).fill(low),
      close: new Float64Array(n).fill(close),
      volume: new Float64Array(n).fill(volume),
    };
  }

  test('momentum of closes that stay flat, or double over the last 63 bars', () => {
    const flat = checked(constantSeries(400, 37.5), params(), 'flat');
    assert.ok(Object.is(flat[SLOT.momentum], 0));
    assert.ok(Object.is(flat[SLOT.momentumPrior], 0));

    const s = constantSeries(300, 10);
    for (let i = 300 - 63; i < 300; i++) s.close[i] = 10 * (1 + (i - 236) / 63);
    assert.equal(s.close[299], 20);
    const doubled = checked(s, params(), 'doubling');
    assert.equal(doubled[SLOT.momentum], 1);
    assertUnsetSlots(doubled, [SLOT.momentumPrior], 'fewer than 316 bars');
  });

  test('conditions of the prior momentum score', () => {
    const L = 253;
    const P = 63;
    const cases = [
      // [name, bars, lookbackBars, priorExtraBars, zero-close bar or null, prior computed]
      ['315 bars', 315, L, P, null, false],
      ['315 bars, no windows', 315, 0, 0, null, false],
      ['316 bars', 316, L, P, null, true],
      ['316 bars, windows one bar too wide', 316, L, P + 1, null, false],
      ['400 bars, windows of 400 bars', 400, L, 400 - L, null, true],
      ['400 bars, windows of 401 bars', 400, L, 401 - L, null, false],
      ['400 bars, zero close at bar 100', 400, L, P, 100, false],
      ['400 bars, zero close at bar 83, just outside', 400, L, P, 83, true],
      ['400 bars, zero close at bar 84, oldest bar of the window', 400, L, P, 84, false],
      ['two large negatives wrap to a large positive sum', 400, -2000000000, -2000000000, null, false],
      ['most negative plus -1 wraps to the largest sum', 400, INT32_MIN, -1, null, false],
      ['small negative sum: empty window', 400, -1, -1, 100, true],
      ['most negative lookback alone', 400, INT32_MIN, 0, 5, true],
      ['largest extra bars wraps negative', 400, 1, INT32_MAX, 5, true],
      ['zero lookback, extra bars only', 400, 0, 150, 260, false],
      ['zero lookback, extra bars only, zero older', 400, 0, 150, 249, true],
    ];
    for (const [name, bars, lookbackBars, priorExtraBars, zeroAt, computed] of cases) {
      const s = smoothSeries(bars);
      if (zeroAt !== null) s.close[zeroAt] = 0;
      const record = checked(s, params({ lookbackBars, priorExtraBars }), name);
      assert.equal(record[SLOT.status], 0, name);
      if (computed) {
        assert.ok(Number.isFinite(record[SLOT.momentumPrior]), `${name}: ${record[SLOT.momentumPrior]}`);
      } else {
        assertUnsetSlots(record, [SLOT.momentumPrior], name);
      }
    }
  });

  test('a zero close at a horizon bar outside the look-back window gives an infinite momentum term', () => {
    const s = smoothSeries(300);
    s.close[300 - 253] = 0;
    const record = checked(s, params({ lookbackBars: 100 }), 'zero at bar n - 253');
    assert.equal(record[SLOT.status], 0);
    assert.equal(record[SLOT.momentum], Infinity);
  });

  test('average traded value', () => {
    const tens = constantSeries(300, 10, { volume: 2e6 });
    const cases = [
      // [name, series, volumeWindow, expected]
      ['close 10, volume 2e6', tens, 50, 2],
      ['window 1', tens, 1, 2],
      ['window beyond the bar count', tens, 1000, 2],
      ['window of all bars', tens, 300, 2],
      ['window 0', tens, 0, NaN],
      ['negative window', tens, -3, -0],
      ['most negative window', tens, INT32_MIN, -0],
      ['largest window', tens, INT32_MAX, 2],
    ];
    for (const [name, s, volumeWindow, expected] of cases) {
      const record = checked(s, params({ volumeWindow }), name);
      assert.ok(Object.is(record[SLOT.avgDollarVolume], expected), `${name}: ${record[SLOT.avgDollarVolume]}`);
    }
    // Over more bars than there are, the sum is divided by the bar count.
    const s = smoothSeries(260);
    const record = checked(s, params({ volumeWindow: 5000 }), 'uneven, window beyond n');
    let sum = 0;
    for (let i = 0; i < 260; i++) sum += s.close[i] * s.volume[i];
    assert.equal(record[SLOT.avgDollarVolume], sum / 260 / 1e7);
  });

  test('highest high and its index, counted from the oldest bar', () => {
    const n = 300;
    const s = smoothSeries(n);
    for (let i = 0; i < n; i++) s.high[i] = 1 + (i % 3);
    s.high.set([5, 9, 9, 3], n - 4);
    const cases = [
      // [name, highWindow, highMax, highMaxIndex]
      ['last four bars', 4, 9, 297],
      ['last two bars', 2, 9, 298],
      ['last bar', 1, 3, 299],
      ['no bar', 0, -1e300, n],
      ['negative window', -7, -1e300, n + 7],
      ['whole series', n, 9, 297],
      ['beyond the series', INT32_MAX, 9, 297],
    ];
    for (const [name, highWindow, highMax, highMaxIndex] of cases) {
      const record = checked(s, params({ highWindow }), name);
      assert.equal(record[SLOT.highMax], highMax, name);
      assert.equal(record[SLOT.highMaxIndex], highMaxIndex, name);
    }
    // Highs that never beat the floor leave it and the window's first bar.
    for (const fill of [NaN, -Infinity, -1e301]) {
      const t = smoothSeries(n);
      t.high.fill(fill);
      const record = checked(t, params({ highWindow: 10 }), `highs ${fill}`);
      assert.equal(record[SLOT.highMax], -1e300);
      assert.equal(record[SLOT.highMaxIndex], n - 10);
    }
    // Far negative windows: no bar is read and the maximum stays at the floor.
    const far = compute(engine, s, params({ highWindow: INT32_MIN }));
    assert.equal(far[SLOT.highMax], -1e300);
  });

  test('a NaN close inside the look-back window reaches only the slots that read it', () => {
    const n = 400;
    // Monday 2010-01-04 first, so bar 4 is a Friday and closes week 0.
    const cases = [
      // [name, bar, parameter overrides, slots that become NaN]
      ['the last bar', n - 1, {}, ['lastClose', 'emaA', 'emaB', 'emaC', 'momentum', 'avgDollarVolume']],
      ['the bar 63 before the last', n - 64, {}, ['emaA', 'emaB', 'emaC', 'momentum', 'momentumPrior']],
      // Bar 84 is Friday 2010-04-30: it also closes the fourth month.
      ['the oldest horizon of the prior score, closing a month', n - 316, { lookbackBars: n, priorExtraBars: 0 },
        ['emaA', 'emaB', 'emaC', 'momentumPrior', 'rsiMonthly']],
      ['a bar of the volume window', n - 10, {}, ['emaA', 'emaB', 'emaC', 'avgDollarVolume']],
      ['a bar that no window or horizon reads', n - 200, {}, ['emaA', 'emaB', 'emaC']],
      ['one of the first rsiPeriod + 1 closes, ending a week', 4, { lookbackBars: n, priorExtraBars: 0 },
        ['emaA', 'emaB', 'emaC', 'rsiDaily', 'rsiWeekly']],
      ['one of the first rsiPeriod + 1 closes, inside a week', 2, { lookbackBars: n, priorExtraBars: 0 },
        ['emaA', 'emaB', 'emaC', 'rsiDaily']],
      ['the first close', 0, { lookbackBars: n, priorExtraBars: 0, rsiPeriod: 3 },
        ['emaA', 'emaB', 'emaC', 'rsiDaily']],
      ['a close after the first rsiPeriod + 1', 20, { lookbackBars: n, priorExtraBars: 0 }, ['emaA', 'emaB', 'emaC']],
    ];
    for (const [name, bar, overrides, nanSlots] of cases) {
      const s = smoothSeries(n);
      s.close[bar] = NaN;
      const record = checked(s, params(overrides), name);
      assert.equal(record[SLOT.status], 0, name);
      for (let k = 1; k <= 13; k++) {
        const shouldBeNaN = nanSlots.includes(SLOT_NAMES[k]);
        assert.equal(Number.isNaN(record[k]), shouldBeNaN, `${name}: ${SLOT_NAMES[k]} = ${record[k]}`);
      }
    }
  });
});
