'use strict';
// Relative-strength ratings across a universe, the trend filter read off
// one record, and the staleness test that keeps out-of-date symbols out of
// the rating.

const { DAY_MS, utcMsFromKey } = require('../../dates');
const { MOMENTUM_HORIZON } = require('../../layout');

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
// Bars between the momentum score and its earlier value (momentumPrior).
const MOMENTUM_PRIOR_BARS = MOMENTUM_HORIZON;

// The trend filter, one entry per check, in the order every report lists
// them. Each check compares two values of a record, `left` op `right`
// (record slot names), the right one scaled by factor(nearHighPct) where
// the entry has a factor; a comparison with NaN is false, so a check whose
// values are missing fails. `kind` says what the values are (prices, or
// momentum scores); `label` and `short` name the check for people, the
// short form for when it fails, from the names of the EMAs and the high.
//   aboveEmaA/B/C  close above each of the three EMAs
//   emaBAboveEmaC  the middle EMA above the slowest one
//   nearHigh       close within nearHighPct percent below the window high
//   momentumRising momentum above its value 63 bars earlier
const TREND_CHECKS = Object.freeze([
  { check: 'aboveEmaA', left: 'lastClose', op: '>', right: 'emaA', kind: 'price', label: (n) => `close above ${n.A}`, short: (n) => `<${n.A}` },
  { check: 'aboveEmaB', left: 'lastClose', op: '>', right: 'emaB', kind: 'price', label: (n) => `close above ${n.B}`, short: (n) => `<${n.B}` },
  { check: 'aboveEmaC', left: 'lastClose', op: '>', right: 'emaC', kind: 'price', label: (n) => `close above ${n.C}`, short: (n) => `<${n.C}` },
  { check: 'emaBAboveEmaC', left: 'emaB', op: '>', right: 'emaC', kind: 'price', label: (n) => `${n.B} above ${n.C}`, short: (n) => `${n.B}<${n.C}` },
  {
    check: 'nearHigh', left: 'lastClose', op: '>=', right: 'highMax', factor: (pct) => 1 - pct / 100, kind: 'price',
    label: (n) => `close within ${n.pct}% of ${n.high}`, short: () => 'far from high',
  },
  {
    check: 'momentumRising', left: 'momentum', op: '>', right: 'momentumPrior', kind: 'score',
    label: () => `momentum above its value ${MOMENTUM_PRIOR_BARS} bars ago`, short: () => 'momentum falling',
  },
].map(Object.freeze));

// The value a check compares the left one with.
function rightValue(c, record, nearHighPct) {
  return c.factor ? record[c.right] * c.factor(nearHighPct) : record[c.right];
}

// The trend filter: { aboveEmaA, ..., momentumRising, passes }.
function trendChecks(record, { nearHighPct = DEFAULT_NEAR_HIGH_PCT } = {}) {
  const checks = {};
  for (const c of TREND_CHECKS) {
    const left = record[c.left];
    const right = rightValue(c, record, nearHighPct);
    checks[c.check] = c.op === '>' ? left > right : left >= right;
  }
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
const FIRST_MONDAY = utcMsFromKey(19700105) / DAY_MS;
function weekdayNumber(key) {
  const days = utcMsFromKey(key) / DAY_MS - FIRST_MONDAY;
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

// The checks as people read them, with the run's settings: `periods`
// names the EMAs by their periods ({ A, B, C }) and `high` the high window
// in bars. Each entry: { check, label, short, left, op, right, kind,
// factor } with `factor` the number the right value is scaled by (1 for
// none).
function trendCheckList({ nearHighPct = DEFAULT_NEAR_HIGH_PCT, periods = {} } = {}) {
  const ema = (letter) => `EMA${periods[letter] ?? letter}`;
  const names = {
    A: ema('A'), B: ema('B'), C: ema('C'), pct: nearHighPct,
    high: periods.high === undefined ? 'the high' : `the ${periods.high}-bar high`,
  };
  return TREND_CHECKS.map((c) => ({
    check: c.check, label: c.label(names), short: c.short(names), left: c.left, op: c.op, right: c.right,
    kind: c.kind, factor: c.factor ? c.factor(nearHighPct) : 1,
  }));
}

// The trend-filter checks with the figures each one compares, for showing
// why a symbol passes or fails: trendCheckList's entries with `left` and
// `right` the record's values and `pass` from `checks`.
function describeChecks(record, checks, { nearHighPct = DEFAULT_NEAR_HIGH_PCT, periods = {} } = {}) {
  return trendCheckList({ nearHighPct, periods }).map((c, i) => ({
    ...c,
    left: record[c.left],
    right: rightValue(TREND_CHECKS[i], record, nearHighPct),
    pass: Boolean(checks[c.check]),
  }));
}

module.exports = {
  rsRatings,
  trendChecks,
  trendCheckList,
  describeChecks,
  fromHighPct,
  weekdaysBetween,
  isStale,
  DEFAULT_NEAR_HIGH_PCT,
  DEFAULT_MAX_STALE_WEEKDAYS,
  MOMENTUM_PRIOR_BARS,
};
