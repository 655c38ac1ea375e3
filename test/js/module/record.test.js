'use strict';
// Whole records against the JavaScript model, bit for bit: realistic
// random-walk histories, many parameter vectors including odd and extreme
// values, and prices and dates that are not well behaved.

const test = require('node:test');
const assert = require('node:assert/strict');
const { referenceRecord, momentumPriorApplies, SLOT } = require('../support/reference/record');
const {
  forEachEngine, randomWalkSeries, cloneSeries, seededRandom, params, compute, assertSameRecord, assertUnsetSlots, range,
  INT32_MIN, INT32_MAX,
} = require('../support/helpers');

const LONG = randomWalkSeries(3500, 20240601);

forEachEngine((engine) => {
  // Compares one call with the model. Slots whose content is left open for
  // these inputs are skipped: the highest-high index when n - highWindow does
  // not fit in 32 bits, and the weekly RSI when a date has a negative month
  // or day (such values are not calendar dates and their week numbers are
  // not fixed).
  function check(s, p, context) {
    const n = s.dates.length;
    const record = compute(engine, s, p);
    const expected = referenceRecord(s.dates, s.high, s.low, s.close, s.volume, p);
    const skip = [];
    if (n - p[2] > INT32_MAX) skip.push(SLOT.highMaxIndex);
    if (s.dates.some((d) => d < 0)) skip.push(SLOT.rsiWeekly);
    assertSameRecord(record, expected, context, skip);
    if (record[SLOT.status] !== 0) {
      assertUnsetSlots(record, range(1, 13), context);
    } else if (!momentumPriorApplies(s.close, n, p[0], p[1])) {
      assertUnsetSlots(record, [SLOT.momentumPrior], context);
    }
    return record;
  }

  test('realistic histories with the usual parameters', () => {
    const usual = [
      params(),
      Int32Array.of(253, 63, 253, 20, 10, 50, 200, 14, 14),
      Int32Array.of(126, 126, 63, 63, 12, 26, 100, 7, 28),
    ];
    for (const seed of [1, 2, 3, 4]) {
      const s = randomWalkSeries(2000 + 300 * seed, seed);
      for (const p of usual) {
        const record = check(s, p, `seed ${seed} params [${p}]`);
        assert.equal(record[SLOT.status], 0);
        for (const slot of range(1, 13)) assert.ok(Number.isFinite(record[slot]), `slot ${slot} finite`);
        assert.ok(record[SLOT.rsiDaily] > 0 && record[SLOT.rsiDaily] < 100);
        assert.ok(record[SLOT.adx] > 0 && record[SLOT.adx] < 100);
      }
    }
  });

  // Candidate values for every parameter: odd ones (0, negative, 1, around the
  // bar count, far beyond it, the 32-bit extremes) next to ordinary ones.
  function parameterPool(n, random) {
    return [
      0, 1, 2, -1, -5, 3, 14, 63, 252, 253, 316, n - 1, n, n + 1, 2 * n,
      INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, -1000000000, 1000000000,
      random.int(1, n), random.int(1, 60), random.int(-n, -1),
    ];
  }

  function randomParams(n, random) {
    const pool = parameterPool(n, random);
    const p = new Int32Array(9);
    for (let k = 0; k < 9; k++) {
      // The look-back window mostly stays small enough for the success path.
      p[k] = k === 0 && random() < 0.6 ? random.int(-300, Math.min(n, 400)) : random.pick(pool);
    }
    return p;
  }

  test('many parameter vectors, including odd and extreme values', () => {
    const random = seededRandom(77);
    const lengths = [253, 254, 315, 316, 317, 400, 1000, LONG.dates.length];
    let ok = 0;
    for (let round = 0; round < 240; round++) {
      const n = lengths[round % lengths.length];
      const s = n === LONG.dates.length ? LONG : sliceSeries(LONG, LONG.dates.length - n);
      const p = randomParams(n, random);
      const record = check(s, p, `round ${round}, ${n} bars, params [${p}]`);
      if (record[SLOT.status] === 0) ok++;
    }
    assert.ok(ok > 120, `most vectors reach the success path (${ok})`);
  });

  function sliceSeries(s, from, to = s.dates.length) {
    return {
      dates: s.dates.slice(from, to),
      high: s.high.slice(from, to),
      low: s.low.slice(from, to),
      close: s.close.slice(from, to),
      volume: s.volume.slice(from, to),
    };
  }

  // Ways to spoil a series; each returns a changed copy.
  const SPECIAL = [NaN, Infinity, -Infinity, 0, -0, -1, 1e-300, 1e300, -1e301];
  const DISTORTIONS = {
    'NaN closes': (s, r) => sprinkle(s.close, r, () => NaN, 3),
    'infinite closes': (s, r) => sprinkle(s.close, r, () => r.pick([Infinity, -Infinity]), 2),
    'zero and negative closes far back': (s, r) => sprinkle(s.close, r, () => r.pick([0, -0, -3]), 3, 0, 200),
    'zero and negative closes anywhere': (s, r) => sprinkle(s.close, r, () => r.pick([0, -0, -3]), 1),
    'special closes': (s, r) => sprinkle(s.close, r, () => r.pick(SPECIAL), 4),
    'NaN highs': (s, r) => sprinkle(s.high, r, () => NaN, 5),
    'NaN lows and highs on the same bars': (s, r) => {
      for (let k = 0; k < 3; k++) { const i = r.int(0, s.dates.length - 1); s.high[i] = NaN; s.low[i] = NaN; }
    },
    'NaN first high': (s) => { s.high[0] = NaN; },
    'special highs and lows': (s, r) => { sprinkle(s.high, r, () => r.pick(SPECIAL), 4); sprinkle(s.low, r, () => r.pick(SPECIAL), 4); },
    'highs below the floor': (s) => { s.high.fill(-1e301); },
    'all highs NaN': (s) => { s.high.fill(NaN); },
    'flat prices': (s) => { s.high.fill(20); s.low.fill(20); s.close.fill(20); },
    'constant highs and lows': (s) => { s.high.fill(30); s.low.fill(10); },
    'lows above highs': (s) => { const h = s.high; s.high = s.low; s.low = h; },
    'zero, negative and NaN volumes': (s, r) => sprinkle(s.volume, r, () => r.pick([0, -5e6, NaN, Infinity]), 6),
    'dates in reverse order': (s) => { s.dates.reverse(); },
    'dates shuffled in blocks': (s, r) => {
      for (let k = 0; k < 20; k++) {
        const i = r.int(0, s.dates.length - 2); const j = r.int(0, s.dates.length - 1);
        const t = s.dates[i]; s.dates[i] = s.dates[j]; s.dates[j] = t;
      }
    },
    'repeated dates': (s, r) => { const i = r.int(1, s.dates.length - 30); s.dates.fill(s.dates[i], i, i + 25); },
    'one date for every bar': (s) => { s.dates.fill(20200615); },
    'invalid dates': (s, r) => sprinkle(s.dates, r, () => r.pick([0, 20231301, 20230100, 20230132, 20230001, 99999999, 19000229, 1]), 40),
    'negative dates': (s, r) => sprinkle(s.dates, r, () => r.pick([-1, -20230115, -20231301, INT32_MIN, -100]), 30),
    'extreme dates': (s, r) => sprinkle(s.dates, r, () => r.pick([INT32_MAX, INT32_MIN, 2147483600, 101, 10000]), 30),
  };

  function sprinkle(array, random, value, count, from = 0, to = array.length - 1) {
    for (let k = 0; k < count; k++) array[random.int(from, to)] = value();
  }

  test('prices and dates that are not well behaved', () => {
    const random = seededRandom(4242);
    for (const [name, distort] of Object.entries(DISTORTIONS)) {
      for (const n of [260, 330, 1500]) {
        const s = cloneSeries(sliceSeries(LONG, 100, 100 + n));
        distort(s, random);
        for (let round = 0; round < 4; round++) {
          const p = round === 0 ? params({ lookbackBars: random.int(0, 100) }) : randomParams(n, random);
          check(s, p, `${name}, ${n} bars, params [${p}]`);
        }
      }
    }
  });

  test('dates with a negative month or day still give deterministic records', () => {
    const random = seededRandom(99);
    const s = cloneSeries(sliceSeries(LONG, 0, 600));
    sprinkle(s.dates, random, () => random.pick([-1, -20230115, -20231301, INT32_MIN]), 100);
    const p = params({ rsiPeriod: 3 });
    const first = compute(engine, s, p);
    const again = compute(engine, cloneSeries(s), p);
    assertSameRecord(again, first);
    const w = first[SLOT.rsiWeekly];
    assert.ok(Number.isNaN(w) || (w >= 0 && w <= 100), `rsiWeekly ${w}`);
  });

  test('a single NaN among a high, a low and the previous close leaves the ADX a number', () => {
    const n = 300;
    const base = sliceSeries(LONG, 0, n);
    const cases = [
      // [name, NaN positions as [array, bar], ADX is NaN]
      ['close', [['close', 150]], false],
      ['high', [['high', 150]], false],
      ['low', [['low', 150]], false],
      ['high and the previous close', [['high', 151], ['close', 150]], true],
      ['low and the previous close', [['low', 151], ['close', 150]], true],
      ['high and low of one bar', [['high', 151], ['low', 151]], true],
      ['high and close of one bar', [['high', 151], ['close', 151]], false],
      ['every other close', range(0, 149).map((k) => ['close', 2 * k + 1]), false],
      ['first high', [['high', 0]], true],
      ['first low', [['low', 0]], true],
      ['first close', [['close', 0]], false],
    ];
    for (const [name, positions, adxNaN] of cases) {
      const s = cloneSeries(base);
      for (const [array, bar] of positions) s[array][bar] = NaN;
      const p = params({ lookbackBars: 0, adxPeriod: 14 });
      const record = check(s, p, name);
      assert.equal(record[SLOT.status], 0, name);
      assert.equal(Number.isNaN(record[SLOT.adx]), adxNaN, `${name}: adx ${record[SLOT.adx]}`);
    }
  });
});
