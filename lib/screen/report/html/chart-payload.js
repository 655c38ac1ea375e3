'use strict';
// The compact form in which a report carries one symbol's chart: the last
// years of bars, the EMA and RSI lines, and their exact end values.
//
// Prices and lines are sent as whole numbers of a per-symbol step of
// 10^-decimals, mostly as differences, so that typical numbers take one
// to three characters:
//   - prices use the fewest decimals that write every shown price exactly
//     (cents for most files), or a step at most 1/PRICE_LEVELS of the shown
//     range when that needs fewer; dividing by the power of ten gives back
//     the price as written;
//   - close: differences from the previous close; open: from the previous
//     close; high: above the larger of open and close; low: below the
//     smaller;
//   - EMA lines: second differences (a smooth line's slope changes little),
//     at a step of at most 1/LINE_LEVELS of the range; RSI: differences at
//     RSI_DECIMALS;
//   - dates: the first day, then only the bars that do not follow the
//     previous one on the next weekday;
//   - volume: VOLUME_DIGITS significant digits of the largest volume.
//   - with a benchmark, the RS line (run/benchmark.js) on the bars whose
//     date the benchmark shares, as differences at LINE_LEVELS of its own
//     range, null on the others.
// A value that is not finite is null and restarts its differences. The last
// value of every line is sent in full as well and replaces the rebuilt one,
// so each line ends exactly at the record's value.

const { DAY_MS, utcMsFromKey } = require('../../../dates');
const { chartSeries, seriesEndMismatches } = require('../chart-series');
const { rsLineSeries, benchmarkFields } = require('../../run/benchmark');

const DEFAULT_CHART_YEARS = 2;
const PRICE_LEVELS = 5000; // steps across the shown price range, at least
const LINE_LEVELS = 2000;
const VOLUME_DIGITS = 2;
const RSI_DECIMALS = 1;
const MAX_DECIMALS = 12;

// Index of the first bar shown: the bars of the last `years` years (all
// when years is 0 or less). Dates are YYYYMMDD keys, so a year back is
// 10000 less.
function firstShownIndex(dates, years) {
  const n = dates.length;
  if (!(years > 0) || n === 0) return 0;
  const after = dates[n - 1] - years * 10000;
  let i = n - 1;
  while (i > 0 && dates[i - 1] > after) i--;
  return i;
}

// Decimals d such that a step of 10^-d splits the range into at least
// `levels` steps (negative d for steps of 10, 100, ...).
function levelDecimals(lo, hi, levels) {
  const range = hi - lo;
  const span = range > 0 ? range : Math.max(Math.abs(hi), Math.abs(lo), 1);
  const d = Math.ceil(Math.log10(levels / span));
  return Math.max(-MAX_DECIMALS, Math.min(MAX_DECIMALS, d));
}

function toSteps(value, decimals) {
  return decimals >= 0 ? Math.round(value * 10 ** decimals) : Math.round(value / 10 ** -decimals);
}

function fromSteps(k, decimals) {
  return decimals >= 0 ? k / 10 ** decimals : k * 10 ** -decimals;
}

// The fewest decimals (up to `most`) that write every finite value of the
// arrays in [from, to) exactly; `most` when none does.
function exactDecimals(arrays, from, to, most) {
  for (let d = Math.min(0, most); d < most; d++) {
    const exact = arrays.every((values) => {
      for (let i = from; i < to; i++) {
        const v = values[i];
        if (Number.isFinite(v) && fromSteps(toSteps(v, d), d) !== v) return false;
      }
      return true;
    });
    if (exact) return d;
  }
  return most;
}

// Whole steps of values[from..to), as differences of the given order (1:
// from the previous value, 2: from the previous difference).
function differences(values, from, to, decimals, order) {
  const out = new Array(to - from);
  let prev = 0;
  let prevDelta = 0;
  for (let i = from; i < to; i++) {
    const v = values[i];
    if (!Number.isFinite(v)) {
      out[i - from] = null;
      prev = 0;
      prevDelta = 0;
      continue;
    }
    const k = toSteps(v, decimals);
    const delta = k - prev;
    out[i - from] = order === 2 ? delta - prevDelta : delta;
    prev = k;
    prevDelta = delta;
  }
  return out;
}

// Open, high and low as steps from the close: open from the previous
// close, high above and low below the bar's body.
function barShape(bars, from, to, decimals, hasOpen) {
  const n = to - from;
  const open = hasOpen ? new Array(n) : null;
  const high = new Array(n);
  const low = new Array(n);
  const at = (values, i) => (i >= 0 && Number.isFinite(values[i]) ? toSteps(values[i], decimals) : null);
  for (let i = from; i < to; i++) {
    const c = at(bars.close, i);
    const o = hasOpen ? at(bars.open, i) : null;
    const h = at(bars.high, i);
    const l = at(bars.low, i);
    const prevClose = i > from ? at(bars.close, i - 1) : c;
    if (open) open[i - from] = o === null || prevClose === null ? null : o - prevClose;
    const top = o === null ? c : Math.max(o, c);
    const bottom = o === null ? c : Math.min(o, c);
    high[i - from] = h === null || c === null ? null : h - top;
    low[i - from] = l === null || c === null ? null : bottom - l;
  }
  return { open, high, low };
}

function volumePayload(volume, from, to) {
  let max = 0;
  for (let i = from; i < to; i++) if (volume[i] > max) max = volume[i];
  if (!(max > 0)) return null;
  const decimals = VOLUME_DIGITS - 1 - Math.floor(Math.log10(max));
  const values = new Array(to - from);
  for (let i = from; i < to; i++) values[i - from] = volume[i] >= 0 ? toSteps(volume[i], decimals) : null;
  return { decimals, values };
}

// Days since 1970-01-01 (day 0 was a Thursday) of the next weekday.
function nextWeekday(day) {
  const weekday = ((day + 4) % 7 + 7) % 7; // 0 Sunday .. 6 Saturday
  return day + (weekday === 5 ? 3 : weekday === 6 ? 2 : 1);
}

// The first bar's day, and [index, day] for each later bar that is not on
// the weekday after the previous bar (holidays, gaps, weekend bars).
function dayList(dates, from, to) {
  const day = (i) => utcMsFromKey(dates[i]) / DAY_MS;
  const breaks = [];
  for (let i = from + 1; i < to; i++) {
    const d = day(i);
    if (d !== nextWeekday(day(i - 1))) breaks.push(i - from, d);
  }
  return { first: day(from), count: to - from, breaks };
}

// The RS line over the shown bars: { decimals, values, end }, values as
// differences (null where the benchmark lacks the date) and `end` the
// last shared date's value in full; null when no shown date is shared.
function rsLinePayload(bars, benchmark, from) {
  const line = rsLineSeries(bars.dates, bars.close, benchmark.dates, benchmark.close, from);
  let lo = Infinity;
  let hi = -Infinity;
  let end = NaN;
  for (const v of line) {
    if (!Number.isFinite(v)) continue;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    end = v;
  }
  if (Number.isNaN(end)) return null;
  const decimals = levelDecimals(lo, hi, LINE_LEVELS);
  return { decimals, values: differences(line, 0, line.length, decimals, 1), end };
}

// The chart of one symbol, or { note } when its lines would not end at the
// record's values (the file changed after the screen read it, say).
// bars: the symbol's whole series; record: its decoded record; params: the
// parameter vector; years: how much history to show; benchmark: the
// screen's (settings.benchmark), for the RS line, or null, and rsLine the
// row's, which the bars read again must give as well.
function chartPayload(bars, record, params, { years = DEFAULT_CHART_YEARS, highWindow, benchmark = null, rsLine } = {}) {
  const series = chartSeries(bars, params);
  const wrong = seriesEndMismatches(bars, series, record);
  if (benchmark !== null && !Object.is(benchmarkFields(bars.dates, bars.close, benchmark.dates, benchmark.close).rsLine, rsLine)) {
    wrong.push('rsLine');
  }
  if (wrong.length > 0) {
    return { note: `no chart: the bars read again do not reproduce the record (${wrong.join(', ')}); the file may have changed since the screen` };
  }
  const n = bars.dates.length;
  const from = firstShownIndex(bars.dates, years);
  let lo = Infinity;
  let hi = -Infinity;
  for (let i = from; i < n; i++) {
    if (bars.low[i] < lo) lo = bars.low[i];
    if (bars.high[i] > hi) hi = bars.high[i];
  }
  if (record.highMax > hi) hi = record.highMax;
  let hasOpen = false;
  for (let i = from; bars.open && i < n && !hasOpen; i++) hasOpen = Number.isFinite(bars.open[i]);
  const decimals = exactDecimals(hasOpen ? [bars.close, bars.high, bars.low, bars.open] : [bars.close, bars.high, bars.low],
    from, n, levelDecimals(lo, hi, PRICE_LEVELS));
  const lineDecimals = levelDecimals(lo, hi, LINE_LEVELS);
  const shape = barShape(bars, from, n, decimals, hasOpen);
  const payload = {
    days: dayList(bars.dates, from, n),
    decimals,
    close: differences(bars.close, from, n, decimals, 1),
    open: shape.open,
    high: shape.high,
    low: shape.low,
    volume: volumePayload(bars.volume, from, n),
    lineDecimals,
    emaA: differences(series.emaA, from, n, lineDecimals, 2),
    emaB: differences(series.emaB, from, n, lineDecimals, 2),
    emaC: differences(series.emaC, from, n, lineDecimals, 2),
    rsiDecimals: RSI_DECIMALS,
    rsiDaily: differences(series.rsiDaily, from, n, RSI_DECIMALS, 1),
    // Exact end values: the record's own numbers.
    ends: {
      close: record.lastClose, emaA: record.emaA, emaB: record.emaB, emaC: record.emaC, rsiDaily: record.rsiDaily,
    },
    // The high window's level, drawn over the bars it covers.
    highMax: record.highMax,
    highFrom: Math.max(0, n - Math.max(1, Math.min(highWindow ?? n, n)) - from),
  };
  if (benchmark !== null) payload.rsLine = rsLinePayload(bars, benchmark, from);
  return payload;
}

module.exports = { chartPayload, firstShownIndex, levelDecimals, exactDecimals, DEFAULT_CHART_YEARS };
