'use strict';
// Checks of one symbol's bars that no single field can fail, run by the
// worker on each series before its record is used:
//
// - A bar whose close (or open, when read) lies outside its low-high
//   range, or whose low is above its high, cannot be true. Beyond
//   RANGE_TOLERANCE of the bar's price it is a data error (a misread or
//   mistyped number: a factor of ten or more off) and the symbol is not
//   rated; within it, the bar is kept and counted in a warning (a close
//   printed a tick outside the traded range, as some sources write the
//   closing auction).
// - In prices that no Adj Close column adjusts, a one-bar close-to-close
//   move by a common split ratio may be a split the data was not adjusted
//   for: a warning.
//
// The range check is scale-free, so it gives the same verdict on prices
// scaled by Adj Close / Close (one factor per bar) as on the prices as
// written; the message says when the values shown are after adjustment.

const { formatDateKey } = require('../../dates');

// How far outside its range a bar may lie and still be kept, as a share of
// the larger of its high and low: one cent on a one-dollar price.
const RANGE_TOLERANCE = 0.01;
// Below this share of the price a difference is the rounding of the
// scaling by Adj Close, not a bar outside its range.
const RANGE_NOISE = 1e-9;

// Splits as shares after : shares before (2:1 halves the price), and how
// far a close-to-close ratio may lie from one (as a factor either way):
// the split's bar also moves by its own day's trading.
const SPLIT_RATIOS = [[2, 1], [3, 1], [3, 2], [1, 10], [1, 2], [1, 3], [2, 3], [10, 1]];
const SPLIT_TOLERANCE = 1.05;
const SPLITS = SPLIT_RATIOS.map(([after, before]) => ({
  name: `${after}:${before}`,
  // close before / close after, and the band around it
  low: after / before / SPLIT_TOLERANCE,
  high: (after / before) * SPLIT_TOLERANCE,
}));
// A close that moved from the one before by a ratio inside (NO_SPLIT_LOW,
// NO_SPLIT_HIGH) matches no split (the bounds leave a hair of room for
// rounding): nearly every bar is passed over with two comparisons.
const NO_SPLIT_HIGH = Math.min(...SPLITS.filter((x) => x.low > 1).map((x) => x.low)) * (1 - 1e-9);
const NO_SPLIT_LOW = Math.max(...SPLITS.filter((x) => x.high < 1).map((x) => x.high)) * (1 + 1e-9);

// Possible splits named one by one before the rest are counted.
const MAX_SPLITS_LISTED = 3;

function price(v, adjusted) {
  return String(adjusted ? Number(v.toPrecision(6)) : v);
}

// What is wrong with bar i, as { share, text }: `share` the largest
// excess as a share of the bar's price, `text()` its description (a low
// above the high before the close's or open's place in a range that is
// wrong anyway); null when nothing is.
function rangeFault(i, high, low, close, open, adjusted) {
  const h = high[i];
  const l = low[i];
  const scale = Math.max(Math.abs(h), Math.abs(l));
  const faults = [];
  const outside = (excess, text) => {
    if (excess > RANGE_NOISE * scale) faults.push({ share: scale > 0 ? excess / scale : Infinity, text });
  };
  outside(l - h, () => `low ${price(l, adjusted)} above high ${price(h, adjusted)}`);
  for (const [name, values] of [['close', close], ['open', open]]) {
    if (values === null) continue;
    const v = values[i];
    outside(v - h, () => `${name} ${price(v, adjusted)} above high ${price(h, adjusted)}`);
    outside(l - v, () => `${name} ${price(v, adjusted)} below low ${price(l, adjusted)}`);
  }
  if (faults.length === 0) return null;
  let largest = faults[0];
  for (const f of faults) if (f.share > largest.share) largest = f;
  const shown = faults.find((f) => f.share > RANGE_TOLERANCE) || largest;
  return { share: largest.share, text: shown.text };
}

// The first bar from `from` on whose close is not inside its low-high
// range (which a low above the high never has), or, with `moveHigh` and
// `moveLow`, whose close moved from the one before by a ratio of at least
// moveHigh or at most moveLow (not looked at for closes at or below zero);
// -1 when none. This runs over every bar of every symbol: one plain loop,
// each close read once, the ratio compared by multiplying.
function nextFinding(high, low, close, from, moveHigh, moveLow) {
  const n = close.length;
  let prev = from > 0 ? close[from - 1] : close[0];
  for (let i = from; i < n; i++) {
    const c = close[i];
    if (!(low[i] <= c && c <= high[i]) || prev >= moveHigh * c || prev <= moveLow * c) return i;
    prev = c;
  }
  return -1;
}

// The first bar from `from` on whose open is not inside its low-high
// range; -1 when none.
function nextOpenOutside(high, low, open, from) {
  const n = open.length;
  for (let i = from; i < n; i++) {
    const o = open[i];
    if (!(low[i] <= o && o <= high[i])) return i;
  }
  return -1;
}

// The split whose ratio the close-to-close move into bar i matches, or
// undefined.
function splitAt(close, i) {
  const c = close[i];
  const prev = close[i - 1];
  if (!(i > 0 && c > 0 && prev > 0)) return undefined;
  const r = prev / c;
  return SPLITS.find((x) => r >= x.low && r <= x.high);
}

function bars(n) {
  return `${n} bar${n === 1 ? '' : 's'}`;
}

// The checks of a series { dates, high, low, close, open?, adjusted? }:
// null when it passes them all (the usual case), else { badBar, warnings }
// with `badBar` the reason the symbol is not rated (or null) and
// `warnings` plain-text strings.
function checkBars(series) {
  const { dates, high, low, close } = series;
  const open = series.open || null;
  const adjusted = Boolean(series.adjusted);
  // Adjusted prices are not looked at for splits: no ratio reaches these
  // bounds (a close below zero stops the loop, and splitAt passes it over).
  const moveHigh = adjusted ? Infinity : NO_SPLIT_HIGH;
  const moveLow = adjusted ? -Infinity : NO_SPLIT_LOW;
  const first = nextFinding(high, low, close, 0, moveHigh, moveLow);
  const firstOpen = open === null ? -1 : nextOpenOutside(high, low, open, 0);
  if (first < 0 && firstOpen < 0) return null;

  let bad = 0;
  let badLatest = null;
  let kept = 0;
  let keptWorst = 0; // the largest share outside among the bars kept
  let keptLatest = null;
  const outside = (i) => {
    const fault = rangeFault(i, high, low, close, open, adjusted);
    if (fault === null) return;
    if (fault.share > RANGE_TOLERANCE) {
      bad++;
      badLatest = { i, fault };
    } else {
      kept++;
      if (fault.share > keptWorst) keptWorst = fault.share;
      keptLatest = { i, fault };
    }
  };
  const splits = [];
  for (let i = first; i >= 0; i = nextFinding(high, low, close, i + 1, moveHigh, moveLow)) {
    if (!(low[i] <= close[i] && close[i] <= high[i])) outside(i);
    const split = adjusted ? undefined : splitAt(close, i);
    if (split) splits.push({ i, split });
  }
  // A bar whose close is outside was counted above, with its open.
  for (let i = firstOpen; i >= 0; i = nextOpenOutside(high, low, open, i + 1)) {
    if (low[i] <= close[i] && close[i] <= high[i]) outside(i);
  }
  if (bad === 0 && kept === 0 && splits.length === 0) return null;
  const scaled = adjusted ? ' (prices after adjustment by Adj Close)' : '';
  let badBar = null;
  if (bad > 0) {
    const more = bad > 1 ? ` (and ${bad - 1} earlier such bar${bad > 2 ? 's' : ''})` : '';
    badBar = `impossible bar on ${formatDateKey(dates[badLatest.i])}: ${badLatest.fault.text()}${scaled}${more}`;
  }
  const warnings = [];
  if (kept > 0) {
    const pct = Math.max(0.01, keptWorst * 100).toFixed(2);
    warnings.push(`${bars(kept)} outside the low-high range by up to ${pct} % of the price, kept; `
      + `the latest on ${formatDateKey(dates[keptLatest.i])}: ${keptLatest.fault.text()}${scaled}`);
  }
  // The latest few, newest last.
  const listed = splits.slice(-MAX_SPLITS_LISTED);
  if (splits.length > listed.length) {
    const earlier = splits.length - listed.length;
    warnings.push(`${earlier} more close-to-close move${earlier === 1 ? '' : 's'} by a split ratio `
      + `before ${formatDateKey(dates[listed[0].i])}`);
  }
  for (const { i, split } of listed) {
    warnings.push(`possible unadjusted split on ${formatDateKey(dates[i])}: close ${price(close[i - 1], false)} → `
      + `${price(close[i], false)} (${split.name})`);
  }
  return { badBar, warnings };
}

module.exports = { checkBars };
