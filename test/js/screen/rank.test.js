'use strict';
// Relative-strength ratings and the trend filter.

const test = require('node:test');
const assert = require('node:assert/strict');

const { rsRatings, trendChecks, describeChecks, fromHighPct, weekdaysBetween, isStale } = require('../../../lib/screen/rate/rank.js');

test('distinct scores spread from 1 (worst) to 99 (best), in score order', () => {
  const scores = [0.3, -0.2, 1.5, 0.0, 0.7];
  assert.deepEqual(rsRatings(scores), [50, 1, 99, 26, 75]);
  const many = Array.from({ length: 1000 }, (_, i) => Math.sin(i) * 10);
  const r = rsRatings(many);
  const order = many.map((v, i) => i).sort((a, b) => many[a] - many[b]);
  for (let k = 1; k < order.length; k++) assert.ok(r[order[k]] >= r[order[k - 1]]);
  assert.equal(Math.min(...r), 1);
  assert.equal(Math.max(...r), 99);
});

test('ties get equal ratings, the average of the ranks they share', () => {
  assert.deepEqual(rsRatings([1, 2, 2, 3]), [1, 50, 50, 99]);
  assert.deepEqual(rsRatings([5, 5, 1]), [75, 75, 1]);
  assert.deepEqual(rsRatings([-0, 0, 1]), [26, 26, 99]);
});

test('one symbol, or all scores equal, sits in the middle', () => {
  assert.deepEqual(rsRatings([0.42]), [50]);
  assert.deepEqual(rsRatings([2, 2, 2, 2]), [50, 50, 50, 50]);
  assert.deepEqual(rsRatings([]), []);
});

test('NaN scores get no rating and do not count; infinities rank at the ends', () => {
  assert.deepEqual(rsRatings([NaN, 1, NaN, 2]), [null, 1, null, 99]);
  assert.deepEqual(rsRatings([Infinity, 0, -Infinity]), [99, 50, 1]);
  assert.deepEqual(rsRatings([NaN]), [null]);
});

const passing = {
  lastClose: 100, emaA: 95, emaB: 90, emaC: 85, highMax: 110, momentum: 0.4, momentumPrior: 0.3,
};

test('a record that meets every condition passes the trend filter', () => {
  assert.deepEqual(trendChecks(passing), {
    aboveEmaA: true, aboveEmaB: true, aboveEmaC: true, emaBAboveEmaC: true, nearHigh: true, momentumRising: true, passes: true,
  });
});

test('each condition on its own can fail the filter', () => {
  const cases = [
    ['aboveEmaA', { emaA: 100 }],
    ['aboveEmaB', { emaB: 101 }],
    ['aboveEmaC', { emaC: 100.5, emaB: 101 }],
    ['emaBAboveEmaC', { emaB: 85, emaC: 90 }],
    ['nearHigh', { highMax: 140 }],
    ['momentumRising', { momentumPrior: 0.4 }],
    ['momentumRising', { momentumPrior: NaN }],
  ];
  for (const [check, change] of cases) {
    const c = trendChecks({ ...passing, ...change });
    assert.equal(c[check], false, `${check} with ${JSON.stringify(change)}`);
    assert.equal(c.passes, false);
  }
});

test('the distance from the high is a setting', () => {
  const rec = { ...passing, highMax: 125 }; // close 20% below the high
  assert.equal(trendChecks(rec).nearHigh, true);
  assert.equal(trendChecks(rec, { nearHighPct: 19 }).nearHigh, false);
  assert.equal(trendChecks(rec, { nearHighPct: 20 }).nearHigh, true);
  assert.ok(Math.abs(fromHighPct(rec) + 20) < 1e-12);
  assert.equal(fromHighPct({ lastClose: 110, highMax: 110 }), 0);
});

test('weekdays between two dates count Monday to Friday after the first up to the second', () => {
  const cases = [
    [20241227, 20241230, 1], // Friday to Monday
    [20241228, 20241230, 1], // Saturday to Monday
    [20241227, 20241229, 0], // Friday to Sunday
    [20241230, 20241230, 0],
    [20241231, 20241230, 0], // later than the end
    [20241223, 20241231, 6],
    [20240716, 20241231, 120],
    [20231229, 20240102, 2], // across a year end
    [20240228, 20240301, 2], // across a leap day
    [19691231, 19700105, 3], // before the counting origin
    [19000101, 20241231, 32611],
  ];
  for (const [from, to, expected] of cases) assert.equal(weekdaysBetween(from, to), expected, `${from} → ${to}`);
});

test('a series is stale when its last bar lags the universe by more than the allowed weekdays', () => {
  assert.equal(isStale(20241224, 20241231), false); // 5 weekdays: the default allows it
  assert.equal(isStale(20241223, 20241231), true); // 6
  assert.equal(isStale(20241223, 20241231, 6), false);
  assert.equal(isStale(20241230, 20241231, 0), true);
  assert.equal(isStale(20241231, 20241231, 0), false);
});

test('the trend checks are described with the figures they compare', () => {
  const rec = { ...passing, emaA: 101, highMax: 140 };
  const checks = trendChecks(rec);
  const described = describeChecks(rec, checks, { nearHighPct: 25, periods: { A: 50, B: 150, C: 200 } });
  assert.deepEqual(described.map((c) => [c.check, c.pass]), [
    ['aboveEmaA', false], ['aboveEmaB', true], ['aboveEmaC', true], ['emaBAboveEmaC', true], ['nearHigh', false], ['momentumRising', true],
  ]);
  assert.deepEqual(described.filter((c) => !c.pass).map((c) => c.short), ['<EMA50', 'far from high']);
  const near = described.find((c) => c.check === 'nearHigh');
  assert.deepEqual([near.left, near.op, near.right], [100, '>=', 105]);
  assert.equal(described[3].label, 'EMA150 above EMA200');
});
