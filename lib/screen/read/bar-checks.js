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

// What the checks have found so far in a series, in plain numbers and
// text, so that checking can go on where it stopped when bars are added
// (the screen's cache keeps it per symbol): the bars that cannot be true
// (`bad`, with the date and description of the latest), the bars a hair
// outside their range (`kept`, the largest share outside, and the latest),
// and the close-to-close moves by a split ratio (`splits`, the latest
// MAX_SPLITS_LISTED of them with their descriptions). Findings are counted
// in the order scanBars visits them: bar by bar, the opens' range after
// the closes'.
function newCheckState() {
  return {
    bad: 0, badDate: 0, badText: '', kept: 0, keptWorst: 0, keptDate: 0, keptText: '', splits: 0, listed: [],
  };
}

// Checks bars `from` on of a series { dates, high, low, close, open?,
// adjusted? } (bar from - 1, when there is one, is the close the first
// move starts from), adding what they find to `state`. Returns the state,
// or null when `state` was null and nothing is found (the usual case:
// nothing is made for a clean series).
function scanBars(series, from, state) {
  const { dates, high, low, close } = series;
  const open = series.open || null;
  const adjusted = Boolean(series.adjusted);
  // Adjusted prices are not looked at for splits: no ratio reaches these
  // bounds (a close below zero stops the loop, and splitAt passes it over).
  const moveHigh = adjusted ? Infinity : NO_SPLIT_HIGH;
  const moveLow = adjusted ? -Infinity : NO_SPLIT_LOW;
  const first = nextFinding(high, low, close, from, moveHigh, moveLow);
  const firstOpen = open === null ? -1 : nextOpenOutside(high, low, open, from);
  if (first < 0 && firstOpen < 0) return state;

  const found = state || newCheckState();
  const outside = (i) => {
    const fault = rangeFault(i, high, low, close, open, adjusted);
    if (fault === null) return;
    if (fault.share > RANGE_TOLERANCE) {
      found.bad++;
      found.badDate = dates[i];
      found.badText = fault.text();
    } else {
      found.kept++;
      if (fault.share > found.keptWorst) found.keptWorst = fault.share;
      found.keptDate = dates[i];
      found.keptText = fault.text();
    }
  };
  for (let i = first; i >= 0; i = nextFinding(high, low, close, i + 1, moveHigh, moveLow)) {
    if (!(low[i] <= close[i] && close[i] <= high[i])) outside(i);
    const split = adjusted ? undefined : splitAt(close, i);
    if (split) {
      found.splits++;
      found.listed.push({
        date: dates[i],
        text: `close ${price(close[i - 1], false)} → ${price(close[i], false)} (${split.name})`,
      });
      if (found.listed.length > MAX_SPLITS_LISTED) found.listed.shift();
    }
  }
  // A bar whose close is outside was counted above, with its open.
  for (let i = firstOpen; i >= 0; i = nextOpenOutside(high, low, open, i + 1)) {
    if (low[i] <= close[i] && close[i] <= high[i]) outside(i);
  }
  return found;
}

// What a check state says: null when nothing is to be said, else
// { badBar, warnings } with `badBar` the reason the symbol is not rated
// (or null) and `warnings` plain-text strings. `adjusted`: the prices were
// scaled by Adj Close.
function describeChecks(found, adjusted) {
  if (found === null || (found.bad === 0 && found.kept === 0 && found.splits === 0)) return null;
  const scaled = adjusted ? ' (prices after adjustment by Adj Close)' : '';
  const { bad, kept, listed } = found;
  let badBar = null;
  if (bad > 0) {
    const more = bad > 1 ? ` (and ${bad - 1} earlier such bar${bad > 2 ? 's' : ''})` : '';
    badBar = `impossible bar on ${formatDateKey(found.badDate)}: ${found.badText}${scaled}${more}`;
  }
  const warnings = [];
  if (kept > 0) {
    const pct = Math.max(0.01, found.keptWorst * 100).toFixed(2);
    warnings.push(`${bars(kept)} outside the low-high range by up to ${pct} % of the price, kept; `
      + `the latest on ${formatDateKey(found.keptDate)}: ${found.keptText}${scaled}`);
  }
  // The latest few, newest last.
  if (found.splits > listed.length) {
    const earlier = found.splits - listed.length;
    warnings.push(`${earlier} more close-to-close move${earlier === 1 ? '' : 's'} by a split ratio `
      + `before ${formatDateKey(listed[0].date)}`);
  }
  for (const { date, text } of listed) warnings.push(`possible unadjusted split on ${formatDateKey(date)}: ${text}`);
  return { badBar, warnings };
}

// The checks of a series { dates, high, low, close, open?, adjusted? }:
// null when it passes them all (the usual case), else { badBar, warnings }
// (describeChecks).
function checkBars(series) {
  return describeChecks(scanBars(series, 0, null), Boolean(series.adjusted));
}

module.exports = { checkBars, scanBars, describeChecks, newCheckState };
