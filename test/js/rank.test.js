'use strict';
// Relative-strength ratings and the trend filter.

const test = require('node:test');
const assert = require('node:assert/strict');

const { rsRatings, trendChecks, fromHighPct } = require('../../lib/screen/rank.js');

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
