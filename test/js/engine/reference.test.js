'use strict';
// The JavaScript model itself, on small worked examples, and its calendar
// arithmetic against the calendar of the Date object. The other tests
// compare the add-on with this model, so it is checked on its own here.

const test = require('node:test');
const assert = require('node:assert/strict');
const ref = require('../support/reference/record');
const { seededRandom, toDateNumber, DAY_MS } = require('../support/helpers');

function same(actual, expected, context) {
  assert.ok(Object.is(actual, expected), `${context}: got ${actual}, expected ${expected}`);
}

test('EMA worked examples', () => {
  const cases = [
    [[1, 2], 3, 1.5],
    [[10, 20, 30], 1, 30],
    [[1, 2], 0, 3],
    [[3, -0.0], 1, 0],
    [[5], -1, 5],
    [[], 4, NaN],
    [[1, NaN, 3], 2, NaN],
  ];
  for (const [values, period, expected] of cases) same(ref.emaSeries(values, values.length, period), expected, `[${values}] p${period}`);
  assert.ok(!Number.isFinite(ref.emaSeries([1, 2], 2, -1)));
});

test('RSI worked examples', () => {
  const rising = Array.from({ length: 30 }, (_, i) => i * 1.5);
  const cases = [
    [[1, 2, 1], 2, 50],
    [[1, 3, 2], 1, 0],
    [new Array(14).fill(3), 14, NaN],
    [new Array(15).fill(3), 14, 50],
    [new Array(15).fill(Infinity), 14, NaN],
    [rising, 14, 100],
    [rising.slice().reverse(), 14, 0],
    [[1, 2, 3], 0, NaN],
    [[1, 2, 3], -2, NaN],
    [[1, NaN, 3, 4], 2, NaN],
    [[1, 2, 3, NaN, 5, 6], 2, 100],
  ];
  for (const [values, period, expected] of cases) same(ref.rsiWilder(values, values.length, period), expected, `[${values}] p${period}`);
});

test('ADX worked examples', () => {
  const up = [10, 11, 12, 13, 14, 15];
  const cases = [
    ['two bars, period 1', [10, 12], [8, 9], [9, 11], 1, 100],
    ['rising highs equal to lows', up, up, new Array(6).fill(10), 3, 100],
    ['four rising bars, period 12', up.slice(0, 4), up.slice(0, 4), new Array(4).fill(10), 12, 99.99999999999997],
    ['one bar', [2], [1], [1], 14, NaN],
    ['flat', [5, 5, 5, 5], [5, 5, 5, 5], [5, 5, 5, 5], 2, NaN],
    ['fixed highs and lows', [6, 6, 6, 6], [4, 4, 4, 4], [5, 4, 6, 5], 2, NaN],
    ['period 0', [10, 12, 11], [8, 9, 7], [9, 11, 8], 0, NaN],
    ['NaN first high', [NaN, 12, 13], [8, 9, 10], [9, 11, 12], 2, NaN],
  ];
  for (const [name, high, low, close, period, expected] of cases) {
    same(ref.adxWilder(high, low, close, high.length, period), expected, name);
  }
  // One NaN among high, low and the previous close is dropped from the true
  // range; two of them are not.
  const high = [10, 12, 11, 14, 13];
  const low = [8, 9, 9, 10, 11];
  const close = [9, 11, 10, 13, 12];
  const oneNaN = close.slice(); oneNaN[2] = NaN;
  assert.ok(Number.isFinite(ref.adxWilder(high, low, oneNaN, 5, 2)));
  const twoNaN = high.slice(); twoNaN[3] = NaN;
  assert.ok(Number.isNaN(ref.adxWilder(twoNaN, low, oneNaN, 5, 2)));
  same(ref.fmax(NaN, 2), 2, 'fmax(NaN, 2)');
  same(ref.fmax(2, NaN), 2, 'fmax(2, NaN)');
  same(ref.fmax(1, 3), 3, 'fmax(1, 3)');
});

test('window statistics worked examples', () => {
  same(ref.avgDollarVolume([10, 10, 10], [2e6, 2e6, 2e6], 3, 2), 2, 'close 10, volume 2e6');
  same(ref.avgDollarVolume([10], [2e6], 1, 0), NaN, 'window 0');
  same(ref.avgDollarVolume([10], [2e6], 1, -4), -0, 'negative window');
  const high = new Array(296).fill(1).concat([5, 9, 9, 3]);
  assert.deepEqual(ref.highestHigh(high, 300, 4), [9, 297]);
  assert.deepEqual(ref.highestHigh(high, 300, 0), [-1e300, 300]);
});

test('momentum of closes that double over the last 63 bars is 1', () => {
  const close = new Array(300).fill(10);
  for (let i = 237; i < 300; i++) close[i] = 10 * (1 + (i - 236) / 63);
  same(ref.momentumScore(close, 299), 1, 'momentum');
  assert.equal(ref.addInt32(-2000000000, -2000000000), 294967296);
  assert.equal(ref.addInt32(2147483647, 1), -2147483648);
});

test('week and month keys', () => {
  same(ref.weekKey(19700102), -1, '1970-01-02');
  for (let d = 19700103; d <= 19700109; d++) same(ref.weekKey(d), 0, String(d));
  same(ref.weekKey(19700110), 1, '1970-01-10');
  same(ref.daysFromCivil(1970, 1, 1), 0, 'epoch');
  same(ref.daysFromCivil(1969, 12, 31), -1, 'day before');
  same(ref.monthKey(20240131) + 1, ref.monthKey(20240201), 'January to February');
  same(ref.monthKey(20231231) + 1, ref.monthKey(20240101), 'December to January');
  assert.deepEqual(ref.splitDate(20240229), { year: 2024, month: 2, day: 29 });
});

test('week keys follow the calendar of the Date object, Saturday to Friday', () => {
  const random = seededRandom(5);
  const yearOne = new Date(0).setUTCFullYear(1, 0, 1);
  for (let k = 0; k < 3000; k++) {
    // Any day from 0001-01-01 to about 10000 years later.
    const ms = yearOne + DAY_MS * random.int(0, 3650000);
    const date = toDateNumber(ms);
    const days = Math.round(ms / DAY_MS);
    same(ref.daysFromCivil(...Object.values(ref.splitDate(date))), days, `days of ${date}`);
    const weekday = new Date(ms).getUTCDay(); // 6 is Saturday
    const saturday = days - ((weekday + 1) % 7);
    same(ref.weekKey(date), (saturday - 2) / 7, `week of ${date}`);
  }
});

test('period closes keep the last close of each run of equal keys', () => {
  const dates = [20240105, 20240108, 20240112, 20240111, 20240112, 20240201, 20240119];
  const close = [1, 2, 3, 4, 5, 6, 7];
  const { weekly, monthly } = ref.periodCloses(dates, close, dates.length);
  assert.deepEqual(weekly, [1, 5, 6, 7]);
  assert.deepEqual(monthly, [5, 6, 7]);
});
