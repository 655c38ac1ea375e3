'use strict';
// Relative-strength ratings across a universe, and the trend filter read
// off one record.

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

module.exports = { rsRatings, trendChecks, fromHighPct, DEFAULT_NEAR_HIGH_PCT };
