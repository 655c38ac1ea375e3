'use strict';
// The screen's fields (lib/screen/run/fields.js) against a plain
// re-implementation written here from the formulas of docs/indicators.md,
// bit for bit at many lengths; a few values worked out by hand; the cases
// where a field is missing; the incremental shape (the last bars and a
// carried ATR state give the whole history's numbers); and the fields as
// the screen carries them, for rated symbols and young ones.

const test = require('node:test');
const assert = require('node:assert/strict');

const {
  FIELD_NAMES, FIELD, FIELD_COUNT, FIELD_TAIL_BARS, computeFields, tailFields, atrInitial, atrStep, atrValue, trueRange,
  FieldBatch,
} = require('../../../lib/screen/run/fields.js');
const { seededRandom, randomWalkSeries } = require('../support/helpers.js');
const reference = require('../support/reference/record.js');

// ---- the reference: one plain function per field, from the formulas ----

function change(close, k) {
  const n = close.length;
  if (n <= k) return NaN;
  const base = close[n - 1 - k];
  if (!(base > 0)) return NaN;
  return (close[n - 1] / base - 1) * 100;
}

function fromLowPct(low, close) {
  const n = close.length;
  const from = Math.max(0, n - 253);
  let lowest = Infinity;
  for (let i = from; i < n; i++) {
    if (low[i] < lowest) lowest = low[i];
  }
  if (!(lowest > 0 && lowest < Infinity)) return NaN;
  return (close[n - 1] / lowest - 1) * 100;
}

function trueRanges(high, low, close) {
  const out = [];
  for (let i = 0; i < close.length; i++) {
    if (i === 0) {
      out.push(high[0] - low[0]);
    } else {
      const a = high[i] - low[i];
      const b = Math.abs(high[i] - close[i - 1]);
      const c = Math.abs(low[i] - close[i - 1]);
      out.push(Number.isNaN(a) || Number.isNaN(b) || Number.isNaN(c) ? NaN : Math.max(a, b, c));
    }
  }
  return out;
}

function atr14(high, low, close) {
  const tr = trueRanges(high, low, close);
  if (tr.length < 14) return NaN;
  let sum = 0;
  for (let i = 0; i < 14; i++) sum += tr[i];
  let atr = sum / 14;
  for (let i = 14; i < tr.length; i++) atr = (atr * 13 + tr[i]) / 14;
  return atr;
}

function mean(values, from, to) {
  let sum = 0;
  for (let i = from; i < to; i++) sum += values[i];
  return sum / (to - from);
}

function referenceFields({ high, low, close, volume }) {
  const n = close.length;
  const last = close[n - 1];
  const atr = atr14(high, low, close);
  const avgVolume = n > 50 ? mean(volume, n - 51, n - 1) : NaN;
  return {
    change1d: change(close, 1),
    change5d: change(close, 5),
    change21d: change(close, 21),
    change63d: change(close, 63),
    fromLowPct: n > 0 ? fromLowPct(low, close) : NaN,
    atr14: atr,
    atrPct: last > 0 ? (atr / last) * 100 : NaN,
    relVolume: avgVolume > 0 ? volume[n - 1] / avgVolume : NaN,
    avgVolume50: avgVolume,
    sma50: n >= 50 ? mean(close, n - 50, n) : NaN,
    sma150: n >= 150 ? mean(close, n - 150, n) : NaN,
    sma200: n >= 200 ? mean(close, n - 200, n) : NaN,
  };
}

// Field by field with Object.is (the sign of a zero counts; NaN is NaN).
function assertSameFields(actual, expected, context) {
  assert.equal(actual.length, FIELD_COUNT, context);
  for (const name of FIELD_NAMES) {
    const got = actual[FIELD[name]];
    assert.ok(Object.is(got, expected[name]), `${context}: ${name} is ${got}, expected ${expected[name]}`);
  }
}

const slice = (s, from, to) => ({
  high: s.high.slice(from, to), low: s.low.slice(from, to), close: s.close.slice(from, to), volume: s.volume.slice(from, to),
});

// Bars of random size and spacing: gaps past the previous close, lows
// below and highs above, volumes of any size, some zero.
function roughSeries(n, seed) {
  const random = seededRandom(seed);
  const s = { high: new Float64Array(n), low: new Float64Array(n), close: new Float64Array(n), volume: new Float64Array(n) };
  let c = 20 + 80 * random();
  for (let i = 0; i < n; i++) {
    c *= Math.exp((random() - 0.5) * 0.15);
    const lo = c * (1 - 0.05 * random());
    const hi = c * (1 + 0.05 * random());
    s.close[i] = c;
    s.low[i] = lo;
    s.high[i] = hi;
    s.volume[i] = random() < 0.05 ? 0 : Math.round(1e6 * random() ** 3);
  }
  return s;
}

test('every field agrees with the plain formulas bit for bit, at every length up to 320 and at long ones', () => {
  const lengths = [...Array.from({ length: 321 }, (_, n) => n), 1000, 2609, 5217];
  for (const n of lengths) {
    const walk = randomWalkSeries(n, 7 + n);
    assertSameFields(computeFields(walk), referenceFields(walk), `walk of ${n} bars`);
    const rough = roughSeries(n, 100 + n);
    assertSameFields(computeFields(rough), referenceFields(rough), `rough series of ${n} bars`);
  }
});

test('values worked out by hand', () => {
  // Closes 10, 11, ..., 79 (70 bars); each bar 1 above and 1 below its
  // close; volume 100 on every bar but the last, 250.
  const n = 70;
  const s = { high: [], low: [], close: [], volume: [] };
  for (let i = 0; i < n; i++) {
    s.close.push(10 + i);
    s.high.push(11 + i);
    s.low.push(9 + i);
    s.volume.push(i === n - 1 ? 250 : 100);
  }
  const f = computeFields(s);
  assert.equal(f[FIELD.change1d], (79 / 78 - 1) * 100);
  assert.equal(f[FIELD.change5d], (79 / 74 - 1) * 100);
  assert.equal(f[FIELD.change63d], (79 / 16 - 1) * 100);
  // The lowest low of all 70 bars is the first, 9.
  assert.equal(f[FIELD.fromLowPct], (79 / 9 - 1) * 100);
  // Every true range after the first is 2 (high minus low; the close
  // before is 1 below the close): the ATR is 2 from the first value on.
  assert.equal(f[FIELD.atr14], 2);
  assert.equal(f[FIELD.atrPct], (2 / 79) * 100);
  // The 50 bars before the last all traded 100.
  assert.equal(f[FIELD.avgVolume50], 100);
  assert.equal(f[FIELD.relVolume], 2.5);
  // The last 50 closes are 30 to 79.
  assert.equal(f[FIELD.sma50], 54.5);
  assert.ok(Number.isNaN(f[FIELD.sma150]));

  // Wilder's smoothing by hand: 14 bars of true range 1, then one of 15.
  const t = { high: [], low: [], close: [], volume: [] };
  for (let i = 0; i < 15; i++) {
    t.close.push(100);
    t.high.push(i === 14 ? 115 : 100.5);
    t.low.push(i === 14 ? 100 : 99.5);
    t.volume.push(1);
  }
  assert.equal(computeFields(slice(t, 0, 14))[FIELD.atr14], 1, 'the first ATR, the mean of 14 true ranges of 1');
  assert.equal(computeFields(t)[FIELD.atr14], 2, '(1 x 13 + 15) / 14');
  // A gap: the true range reaches back to the close before.
  const gap = { high: [10, 21], low: [9, 20], close: [9.5, 20.5], volume: [1, 1] };
  const state = atrInitial();
  atrStep(state, gap.high[0], gap.low[0], NaN);
  atrStep(state, gap.high[1], gap.low[1], gap.close[0]);
  assert.deepEqual(Array.from(state), [2, 1 + 11.5]);
});

test('a field is missing (NaN) where its bars are too few or its base is not above zero', () => {
  const walk = randomWalkSeries(300, 3);
  const missing = (s) => FIELD_NAMES.filter((name) => Number.isNaN(computeFields(s)[FIELD[name]]));
  const withBar = (s, key, i, v) => {
    const copy = slice(s, 0, s.close.length);
    copy[key][i] = v;
    return copy;
  };
  const changes = ['change1d', 'change5d', 'change21d', 'change63d'];
  const smas = ['sma50', 'sma150', 'sma200'];
  const cases = [
    [slice(walk, 0, 0), FIELD_NAMES, 'no bars'],
    [slice(walk, 0, 1), [...changes, 'atr14', 'atrPct', 'relVolume', 'avgVolume50', ...smas], 'one bar'],
    [slice(walk, 0, 5), ['change5d', 'change21d', 'change63d', 'atr14', 'atrPct', 'relVolume', 'avgVolume50', ...smas], '5 bars'],
    [slice(walk, 0, 13), ['change21d', 'change63d', 'atr14', 'atrPct', 'relVolume', 'avgVolume50', ...smas], '13 bars'],
    [slice(walk, 0, 14), ['change21d', 'change63d', 'relVolume', 'avgVolume50', ...smas], '14 bars: the first ATR'],
    [slice(walk, 0, 50), ['change63d', 'relVolume', 'avgVolume50', 'sma150', 'sma200'], '50 bars: volume needs 51'],
    [slice(walk, 0, 51), ['change63d', 'sma150', 'sma200'], '51 bars'],
    [slice(walk, 0, 63), ['change63d', 'sma150', 'sma200'], '63 bars'],
    [slice(walk, 0, 64), ['sma150', 'sma200'], '64 bars'],
    [slice(walk, 0, 199), ['sma200'], '199 bars'],
    [slice(walk, 0, 200), [], '200 bars'],
    [withBar(walk, 'close', 298, 0), ['change1d'], 'a zero close a bar back'],
    [withBar(walk, 'close', 294, -1), ['change5d'], 'a negative close five bars back'],
    [withBar(walk, 'close', 299, 0), ['atrPct'], 'a zero last close'],
    [withBar(walk, 'low', 100, 0), ['fromLowPct'], 'a zero low in the window'],
    [withBar(walk, 'low', 10, 0), [], 'a zero low before the window'],
    [withBar(walk, 'high', 200, NaN), ['atr14', 'atrPct'], 'a missing high: every later ATR'],
    [withBar(walk, 'volume', 260, NaN), ['relVolume', 'avgVolume50'], 'an unknown volume in the baseline'],
    [withBar(walk, 'volume', 299, NaN), ['relVolume'], 'an unknown last volume'],
  ];
  const zeroVolume = slice(walk, 0, 300);
  zeroVolume.volume.fill(0);
  cases.push([zeroVolume, ['relVolume'], 'no volume traded: a baseline of 0']);
  for (const [series, expected, why] of cases) assert.deepEqual(missing(series), expected, why);
});

test('the last FIELD_TAIL_BARS bars and the ATR state carried over the rest give the whole history\'s fields', () => {
  assert.equal(FIELD_TAIL_BARS, 253);
  for (const n of [0, 1, 13, 14, 15, 252, 253, 254, 300, 1000, 5217]) {
    const s = randomWalkSeries(n, 40 + n);
    const whole = computeFields(s);
    // The fold of atrStep over every bar, then the tail alone.
    const state = atrInitial();
    for (let i = 0; i < n; i++) atrStep(state, s.high[i], s.low[i], i > 0 ? s.close[i - 1] : NaN);
    const from = Math.max(0, n - FIELD_TAIL_BARS);
    const tail = slice(s, from, n);
    const out = tailFields(tail.high, tail.low, tail.close, tail.volume, n - from, atrValue(state), new Float64Array(FIELD_COUNT));
    assertSameFields(out, Object.fromEntries(FIELD_NAMES.map((name) => [name, whole[FIELD[name]]])), `${n} bars`);
    // A cache's way: the state saved part way as plain numbers, restored,
    // and the newer bars pushed.
    const cut = Math.floor(n / 3);
    const early = atrInitial();
    for (let i = 0; i < cut; i++) atrStep(early, s.high[i], s.low[i], i > 0 ? s.close[i - 1] : NaN);
    const restored = Float64Array.from(JSON.parse(JSON.stringify(Array.from(early))));
    for (let i = cut; i < n; i++) atrStep(restored, s.high[i], s.low[i], i > 0 ? s.close[i - 1] : NaN);
    assert.ok(Object.is(atrValue(restored), whole[FIELD.atr14]), `${n} bars, state restored at ${cut}`);
  }
});

test('the true range is the largest of its three differences for every kind of double, the sign of zero included', () => {
  const values = [0, -0, 1, -1, 2.5, 1e-300, 5e-324, 1e308, -1e308, Infinity, -Infinity, NaN];
  for (const high of values) {
    for (const low of values) {
      for (const prevClose of values) {
        const a = high - low;
        const b = Math.abs(high - prevClose);
        const c = Math.abs(low - prevClose);
        const expected = Number.isNaN(a) || Number.isNaN(b) || Number.isNaN(c) ? NaN : Math.max(a, b, c);
        assert.ok(Object.is(trueRange(high, low, prevClose), expected), `high ${high}, low ${low}, previous close ${prevClose}`);
      }
    }
  }
});

test('a FieldBatch gives each symbol the fields computeFields gives it, whatever came before and after', () => {
  // Lengths around the ATR's first value, long and short ones next to each
  // other, and a reader's habit of handing over arrays it fills again for
  // the next symbol.
  const lengths = [300, 13, 14, 5217, 15, 0, 1, 2609, 2609, 40, 700, 14, 260, 1, 5000, 20];
  const expected = lengths.map((n, k) => computeFields(randomWalkSeries(n, 300 + k)));
  const reused = { high: new Float64Array(6000), low: new Float64Array(6000), close: new Float64Array(6000), volume: new Float64Array(6000) };
  for (const flushEvery of [1, 2, 3, lengths.length]) {
    const batch = new FieldBatch();
    const outs = [];
    lengths.forEach((n, k) => {
      const s = randomWalkSeries(n, 300 + k);
      const handed = {};
      for (const key of ['high', 'low', 'close', 'volume']) {
        reused[key].set(s[key]);
        handed[key] = reused[key].subarray(0, n);
      }
      outs.push(batch.add(handed, new Float64Array(FIELD_COUNT)));
      for (const key of ['high', 'low', 'close', 'volume']) reused[key].fill(NaN);
      if ((k + 1) % flushEvery === 0) batch.flush();
    });
    batch.flush();
    outs.forEach((out, k) => assertSameFields(out, Object.fromEntries(FIELD_NAMES.map((name) => [name, expected[k][FIELD[name]]])),
      `symbol ${k} (${lengths[k]} bars), flushed every ${flushEvery}`));
  }
});

test('the screen carries each symbol\'s fields, the same whether a file is read whole or in parts', async () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const { screen } = require('../../../lib/screen/screen.js');
  const { formatDateKey } = require('../../../lib/dates.js');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-fields-'));
  try {
    const lines = ['Symbol,Date,High,Low,Close,Volume'];
    const bySymbol = {};
    for (const [k, symbol] of ['AAA', 'BBB', 'CCC'].entries()) {
      const s = randomWalkSeries([600, 400, 120][k], 90 + k);
      bySymbol[symbol] = s;
      for (let i = 0; i < s.close.length; i++) {
        lines.push(`${symbol},${formatDateKey(s.dates[i])},${s.high[i]},${s.low[i]},${s.close[i]},${s.volume[i]}`);
      }
    }
    const file = path.join(dir, 'long.csv');
    fs.writeFileSync(file, `${lines.join('\n')}\n`);
    for (const partBytes of [undefined, 4096]) {
      const result = await screen({ paths: [file], partBytes, workers: 2 });
      for (const row of [...result.rated, ...result.unrated]) {
        assertSameFields(row.fields, referenceFields(bySymbol[row.symbol]), `${row.symbol}, parts of ${partBytes ?? 'the whole file'}`);
      }
      const young = result.unrated.find((u) => u.symbol === 'CCC');
      const close = bySymbol.CCC.close;
      assert.deepEqual(young.partial, {
        lastClose: close[close.length - 1],
        emaA: reference.emaSeries(close, close.length, 50),
        emaB: reference.emaSeries(close, close.length, 150),
        emaC: reference.emaSeries(close, close.length, 200),
        rsiDaily: reference.rsiWilder(close, close.length, 14),
      });
      assert.ok(result.rated.every((r) => r.partial === undefined), 'a rated symbol has its whole record');
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
