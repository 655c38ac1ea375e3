'use strict';
// Relative-strength ratings across a universe, the trend filter read off
// one record, and the staleness test that keeps out-of-date symbols out of
// the rating.

const { daysFromCivil } = require('../js-engine/period-closes');

// Ratings 1..99 from the universe's momentum scores. Each score's
// percentile is its mid-rank among all N scores (ties share the average of
// the positions they occupy) divided by N − 1, mapped linearly onto 1..99:
// the best score gets 99, the worst 1, equal scores equal ratings, and a
// universe of one symbol or of all-equal scores sits at 50. NaN scores get
// no rating (null) and do not count towards N.
function rsRatings(scores) {
  const ratings = new Array(scores.length).fill(null);
  const order = [];
  for (let i = 0; i < scores.length; i++) {
    if (!Number.isNaN(scores[i])) order.push(i);
  }
  order.sort((a, b) => (scores[a] < scores[b] ? -1 : scores[a] > scores[b] ? 1 : 0));
  const n = order.length;
  for (let start = 0; start < n;) {
    let end = start;
    while (end + 1 < n && scores[order[end + 1]] === scores[order[start]]) end++;
    const percentile = n > 1 ? (start + end) / 2 / (n - 1) : 0.5;
    const rating = 1 + Math.round(98 * percentile);
    for (let k = start; k <= end; k++) ratings[order[k]] = rating;
    start = end + 1;
  }
  return ratings;
}

const DEFAULT_NEAR_HIGH_PCT = 25;

// The trend filter. Every check is false when a value it needs is NaN.
//   aboveEmaA/B/C  close above each of the three EMAs
//   emaBAboveEmaC  the middle EMA above the slowest one
//   nearHigh       close within nearHighPct percent below the window high
//   momentumRising momentum above its value 63 bars earlier
function trendChecks(record, { nearHighPct = DEFAULT_NEAR_HIGH_PCT } = {}) {
  const c = record.lastClose;
  const checks = {
    aboveEmaA: c > record.emaA,
    aboveEmaB: c > record.emaB,
    aboveEmaC: c > record.emaC,
    emaBAboveEmaC: record.emaB > record.emaC,
    nearHigh: c >= record.highMax * (1 - nearHighPct / 100),
    momentumRising: record.momentum > record.momentumPrior,
  };
  checks.passes = Object.values(checks).every(Boolean);
  return checks;
}

// Percent distance of the close from the window high (0 at the high,
// negative below it).
function fromHighPct(record) {
  return (record.lastClose / record.highMax - 1) * 100;
}

// How many weekdays a symbol's last bar may lie before the universe's
// latest bar and still be rated.
const DEFAULT_MAX_STALE_WEEKDAYS = 5;

// Weekdays (Monday to Friday) from the Monday of 1970-01-05 up to and
// including the day `key` (a YYYYMMDD date); the difference of two such
// counts is the number of weekdays after one day up to the other.
const FIRST_MONDAY = daysFromCivil(1970, 1, 5);
function weekdayNumber(key) {
  const days = daysFromCivil(Math.floor(key / 10000), Math.floor(key / 100) % 100, key % 100) - FIRST_MONDAY;
  const weeks = Math.floor(days / 7);
  const inWeek = days - weeks * 7; // 0 = Monday .. 6 = Sunday
  return weeks * 5 + Math.min(inWeek + 1, 5);
}

// Weekdays after `fromKey` up to and including `toKey` (0 when toKey is not
// later). A Friday bar in a universe ending the next Monday is 1 behind.
function weekdaysBetween(fromKey, toKey) {
  return toKey > fromKey ? weekdayNumber(toKey) - weekdayNumber(fromKey) : 0;
}

// True when a series ending on lastKey is more than maxStale weekdays
// behind the universe's latest bar, universeEndKey.
function isStale(lastKey, universeEndKey, maxStale = DEFAULT_MAX_STALE_WEEKDAYS) {
  return weekdaysBetween(lastKey, universeEndKey) > maxStale;
}

// The trend-filter checks with the figures each one compares, for showing
// why a symbol passes or fails. `periods` names the EMAs by their periods.
function describeChecks(record, checks, { nearHighPct = DEFAULT_NEAR_HIGH_PCT, periods = {} } = {}) {
  const ema = (letter) => `EMA${periods[letter] ?? letter}`;
  const floor = record.highMax * (1 - nearHighPct / 100);
  return [
    { check: 'aboveEmaA', label: `close above ${ema('A')}`, short: `<${ema('A')}`, left: record.lastClose, op: '>', right: record.emaA },
    { check: 'aboveEmaB', label: `close above ${ema('B')}`, short: `<${ema('B')}`, left: record.lastClose, op: '>', right: record.emaB },
    { check: 'aboveEmaC', label: `close above ${ema('C')}`, short: `<${ema('C')}`, left: record.lastClose, op: '>', right: record.emaC },
    { check: 'emaBAboveEmaC', label: `${ema('B')} above ${ema('C')}`, short: `${ema('B')}<${ema('C')}`, left: record.emaB, op: '>', right: record.emaC },
    { check: 'nearHigh', label: `close within ${nearHighPct}% of the high`, short: 'far from high', left: record.lastClose, op: '>=', right: floor },
    { check: 'momentumRising', label: 'momentum above its value 63 bars ago', short: 'momentum falling', left: record.momentum, op: '>', right: record.momentumPrior },
  ].map((c) => ({ ...c, pass: Boolean(checks[c.check]) }));
}

module.exports = {
  rsRatings,
  trendChecks,
  describeChecks,
  fromHighPct,
  weekdaysBetween,
  isStale,
  DEFAULT_NEAR_HIGH_PCT,
  DEFAULT_MAX_STALE_WEEKDAYS,
};
