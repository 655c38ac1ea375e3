'use strict';
// Relative-strength ratings across a universe, the trend filter read off
// one record, and the staleness test that keeps out-of-date symbols out of
// the rating.

const { DAY_MS, utcMsFromKey } = require('../../dates');
const { MOMENTUM_HORIZON } = require('../../layout');
const { FIELD, FIELD_NAMES, SMA_PERIODS } = require('../run/fields');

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

// The moving averages the trend filter compares, per kind of trend
// (--trend): the names of the fast, middle and slow average's values (the
// record's EMAs, or the fields' simple averages, run/fields.js), and how
// people name them, from the run's EMA periods.
const TREND_AVERAGES = Object.freeze({
  ema: {
    values: ['emaA', 'emaB', 'emaC'],
    names: (periods) => ['A', 'B', 'C'].map((letter) => `EMA${periods[letter] ?? letter}`),
  },
  sma: {
    values: SMA_PERIODS.map(([slot]) => FIELD_NAMES[slot]),
    names: () => SMA_PERIODS.map(([, period]) => `SMA${period}`),
  },
});
const TREND_KINDS = Object.freeze(Object.keys(TREND_AVERAGES));
const DEFAULT_TREND = 'ema';

const capitalised = (name) => name[0].toUpperCase() + name.slice(1);

// The trend filter of one kind, one entry per check, in the order every
// report lists them. Each check compares two named values, `left` op
// `right` (decoded record slots or fields), the right one scaled by
// factor(nearHighPct) where the entry has a factor; a comparison with NaN
// is false, so a check whose values are missing fails. `kind` says what
// the values are (prices, or momentum scores); `label` and `short` name the
// check for people, the short form for when it fails, from the names of
// the averages (n.A, n.B, n.C) and the high. With the averages A, B, C
// (emaA, emaB, emaC; or sma50, sma150, sma200):
//   aboveA, aboveB, aboveC  close above each of the three averages
//                           (aboveEmaA ..., aboveSma50 ...)
//   BAboveC                 the middle average above the slowest one
//                           (emaBAboveEmaC, sma150AboveSma200)
//   nearHigh                close within nearHighPct percent below the
//                           window high
//   momentumRising          momentum above its value 63 bars earlier
function trendChecksOf([a, b, c]) {
  return [
    { check: `above${capitalised(a)}`, left: 'lastClose', op: '>', right: a, kind: 'price', label: (n) => `close above ${n.A}`, short: (n) => `<${n.A}` },
    { check: `above${capitalised(b)}`, left: 'lastClose', op: '>', right: b, kind: 'price', label: (n) => `close above ${n.B}`, short: (n) => `<${n.B}` },
    { check: `above${capitalised(c)}`, left: 'lastClose', op: '>', right: c, kind: 'price', label: (n) => `close above ${n.C}`, short: (n) => `<${n.C}` },
    { check: `${b}Above${capitalised(c)}`, left: b, op: '>', right: c, kind: 'price', label: (n) => `${n.B} above ${n.C}`, short: (n) => `${n.B}<${n.C}` },
    {
      check: 'nearHigh', left: 'lastClose', op: '>=', right: 'highMax', factor: (pct) => 1 - pct / 100, kind: 'price',
      label: (n) => `close within ${n.pct}% of ${n.high}`, short: () => 'far from high',
    },
    {
      check: 'momentumRising', left: 'momentum', op: '>', right: 'momentumPrior', kind: 'score',
      label: () => `momentum above its value ${MOMENTUM_PRIOR_BARS} bars ago`, short: () => 'momentum falling',
    },
  ].map(Object.freeze);
}

// kind → its checks.
const TREND_CHECKS = Object.freeze(Object.fromEntries(TREND_KINDS.map((kind) => [
  kind, Object.freeze(trendChecksOf(TREND_AVERAGES[kind].values)),
])));

function checksOfKind(trend = DEFAULT_TREND) {
  const checks = TREND_CHECKS[trend];
  if (checks === undefined) throw new RangeError(`trend must be ${TREND_KINDS.join(' or ')}, got ${JSON.stringify(trend)}`);
  return checks;
}

// A named value of a screen row: a field (run/fields.js) or a slot of its
// decoded record.
function rowValue(row, name) {
  const slot = FIELD[name];
  return slot === undefined ? row.record[name] : row.fields[slot];
}

// `values` as a reader of named values: a function as it is, an object
// (a decoded record, or any object with the names) by its properties.
function readerOf(values) {
  return typeof values === 'function' ? values : (name) => values[name];
}

// The value a check compares the left one with.
function rightValue(c, read, nearHighPct) {
  return c.factor ? read(c.right) * c.factor(nearHighPct) : read(c.right);
}

// The trend filter: { <check>: boolean, ..., passes }. `values`: the named
// values the checks read, as an object (a decoded record for the EMA
// trend) or a function of the name; `trend`: 'ema' (default) or 'sma'.
function trendChecks(values, { nearHighPct = DEFAULT_NEAR_HIGH_PCT, trend = DEFAULT_TREND } = {}) {
  const read = readerOf(values);
  const checks = {};
  for (const c of checksOfKind(trend)) {
    const left = read(c.left);
    const right = rightValue(c, read, nearHighPct);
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
// in bars; `trend` chooses the averages. Each entry: { check, label, short,
// left, op, right, kind, factor } with `factor` the number the right value
// is scaled by (1 for none).
function trendCheckList({ nearHighPct = DEFAULT_NEAR_HIGH_PCT, periods = {}, trend = DEFAULT_TREND } = {}) {
  const [A, B, C] = TREND_AVERAGES[trend].names(periods);
  const names = {
    A, B, C, pct: nearHighPct,
    high: periods.high === undefined ? 'the high' : `the ${periods.high}-bar high`,
  };
  return checksOfKind(trend).map((c) => ({
    check: c.check, label: c.label(names), short: c.short(names), left: c.left, op: c.op, right: c.right,
    kind: c.kind, factor: c.factor ? c.factor(nearHighPct) : 1,
  }));
}

// The trend-filter checks with the figures each one compares, for showing
// why a symbol passes or fails: trendCheckList's entries with `left` and
// `right` the values (an object or a reader, as trendChecks takes them)
// and `pass` from `checks`.
function describeChecks(values, checks, { nearHighPct = DEFAULT_NEAR_HIGH_PCT, periods = {}, trend = DEFAULT_TREND } = {}) {
  const read = readerOf(values);
  const kinds = checksOfKind(trend);
  return trendCheckList({ nearHighPct, periods, trend }).map((c, i) => ({
    ...c,
    left: read(c.left),
    right: rightValue(kinds[i], read, nearHighPct),
    pass: Boolean(checks[c.check]),
  }));
}

module.exports = {
  rsRatings,
  trendChecks,
  rowValue,
  TREND_CHECKS,
  TREND_KINDS,
  DEFAULT_TREND,
  trendCheckList,
  describeChecks,
  fromHighPct,
  weekdaysBetween,
  isStale,
  DEFAULT_NEAR_HIGH_PCT,
  DEFAULT_MAX_STALE_WEEKDAYS,
  MOMENTUM_PRIOR_BARS,
};
