'use strict';
// The JavaScript engine against the native module, call for call: the same
// records slot for slot (Object.is: values, signs of zero, NaN where NaN),
// the same emaLast values and the same errors, on inputs chosen to reach
// every branch of the single pass: random parameters including extremes,
// non-finite prices, dates that are not calendar dates (negative ones
// included, whose week keys come from wrapping 64-bit arithmetic), and
// views at byte offsets into shared buffers.

const test = require('node:test');
const assert = require('node:assert/strict');
const native = require('../../../lib/native');
const js = require('../../../lib/js-engine/index');
const {
  randomWalkSeries, seededRandom, cloneSeries, params, compute, assertSameRecord, INT32_MIN, INT32_MAX,
} = require('../support/helpers');

function agree(s, p, context) {
  assertSameRecord(compute(js, s, p), compute(native, s, p), context);
}

test('random histories and parameter vectors, extremes included', () => {
  const random = seededRandom(777);
  const extremes = [INT32_MIN, INT32_MIN + 1, -1, 0, 1, 2, INT32_MAX - 1, INT32_MAX];
  const pick = () => (random() < 0.25 ? random.pick(extremes) : random.int(-20, 400));
  for (let k = 0; k < 300; k++) {
    const s = randomWalkSeries(random.int(0, 1200), 1000 + k);
    const p = Int32Array.from({ length: 9 }, () => pick());
    if (random() < 0.5) p[0] = random.int(0, 300);
    agree(s, p, `case ${k}, params [${p.join(', ')}]`);
  }
});

test('non-finite and non-positive prices at random bars', () => {
  const random = seededRandom(4242);
  const specials = [NaN, Infinity, -Infinity, 0, -0, -1, 1e308, -1e308, 5e-324, -1e300];
  for (let k = 0; k < 300; k++) {
    const s = randomWalkSeries(random.int(253, 800), 2000 + k);
    const edits = random.int(1, 6);
    for (let e = 0; e < edits; e++) {
      const field = random.pick(['high', 'low', 'close', 'volume']);
      s[field][random.int(0, s.dates.length - 1)] = random.pick(specials);
    }
    const p = params({ lookbackBars: random.pick([0, 253, 300]), rsiPeriod: random.int(1, 30), adxPeriod: random.int(-1, 30) });
    agree(s, p, `case ${k}`);
  }
});

test('dates that are not calendar dates, negative and extreme ones included', () => {
  const random = seededRandom(99);
  const odd = [0, -1, 1, 99, -99, 100, -100, INT32_MAX, INT32_MIN, 20240100, 20241399, 19700102, 19700103, -19700103];
  const fills = [
    ['any 32-bit value', () => (random() * 4294967296) | 0],
    ['small signed values', () => random.int(-2000000, 2000000)],
    ['eight-digit signed values', () => random.int(-99999999, 99999999)],
    ['day and month parts 0 to 99', () => random.int(0, 99) + 100 * random.int(0, 99) + 10000 * random.int(0, 3)],
    ['odd values among real dates', (i, d) => (random() < 0.1 ? random.pick(odd) : d)],
  ];
  for (const [name, fill] of fills) {
    for (let k = 0; k < 40; k++) {
      const s = randomWalkSeries(random.int(253, 600), 3000 + k);
      for (let i = 0; i < s.dates.length; i++) s.dates[i] = fill(i, s.dates[i]);
      agree(s, params({ rsiPeriod: random.int(1, 5) }), `${name}, case ${k}`);
    }
  }
  // Runs of consecutive values across zero and at both ends of the range.
  for (const start of [-20240105, -5000, -300, -150, INT32_MAX - 400, INT32_MIN, 99999000, 19691201]) {
    for (const step of [1, -1, 3]) {
      const s = randomWalkSeries(500, 5);
      for (let i = 0; i < 500; i++) s.dates[i] = Math.max(INT32_MIN, Math.min(INT32_MAX, start + step * i));
      agree(s, params({ rsiPeriod: 2 }), `dates from ${start} by ${step}`);
    }
  }
});

test('views at byte offsets into one shared buffer, and price arrays longer than dates', () => {
  const s = randomWalkSeries(700, 12);
  const p = params({ rsiPeriod: 3 });
  const expected = compute(native, s, p);
  const buffer = new SharedArrayBuffer(8 * (5 * 720) + 4 * 720 + 64);
  let at = 8;
  const place = (Ctor, values, extra) => {
    const view = new Ctor(buffer, at, values.length + extra);
    view.set(values);
    at += view.byteLength + 8;
    return view;
  };
  const views = {
    high: place(Float64Array, s.high, 3),
    low: place(Float64Array, s.low, 0),
    close: place(Float64Array, s.close, 1),
    volume: place(Float64Array, s.volume, 2),
    dates: place(Int32Array, s.dates, 0),
  };
  assertSameRecord(compute(js, views, p), expected, 'shared views');
  assertSameRecord(compute(native, views, p), expected, 'shared views, native');
  assertSameRecord(compute(js, cloneSeries(s), p), expected, 'copies');
});

test('emaLast: the same value for every kind of period', () => {
  const random = seededRandom(5);
  const periods = [1, 2, 3, 10, 50, 0, -1, -5, INT32_MIN, INT32_MAX, 2 ** 32 + 3, 2 ** 31, -(2 ** 31) - 1, 2.9, -2.5,
    -0, NaN, Infinity, -Infinity, 1e20, null, undefined, '3', true, 5n, [7], new Number(5), {}];
  for (let k = 0; k < 40; k++) {
    const values = Float64Array.from({ length: random.int(0, 300) }, () => (random() < 0.02 ? NaN : 100 * random()));
    for (const period of periods) {
      assert.ok(Object.is(js.emaLast(values, period), native.emaLast(values, period)), `period ${String(period)}, case ${k}`);
    }
  }
});

test('the same TypeError for the same bad arguments', () => {
  const s = randomWalkSeries(300, 1);
  const p = params();
  const f = new Float64Array(300);
  const cases = [
    [], [s.dates], [s.dates, f, f, f, f],
    [f, f, f, f, f, p], [new Uint32Array(300), f, f, f, f, p], [Array.from(s.dates), f, f, f, f, p],
    [s.dates, f, f, f, new Float32Array(300), p], [s.dates, f, null, f, f, p], [s.dates, f, f, f, f, new Int32Array(8)],
    [s.dates, f, f, f, f, new Uint32Array(9)], [s.dates, f, f, f.subarray(1), f, p], [s.dates, new DataView(f.buffer), f, f, f, p],
  ];
  for (const args of cases) {
    const outcome = (engine) => {
      try {
        engine.computeSymbol(...args);
        return 'no error';
      } catch (err) {
        return `${err.constructor.name}: ${err.message}`;
      }
    };
    assert.equal(outcome(js), outcome(native), `${args.length} arguments`);
    assert.notEqual(outcome(js), 'no error');
  }
});
