'use strict';
// A symbol measured against a benchmark (--benchmark): the RS line, whether
// it stands at its high, and the symbol's percent change less the
// benchmark's over three spans.
//
// Everything is taken over SHARED dates, the dates on which both the symbol
// and the benchmark have a bar: a holiday of one market, a gap in a file or
// a listing that starts late does not pair a close with another day's
// close. Counting back "K bars" means K shared dates back.
//
// Every value is evaluated in one written order, so that the worker, the
// report's chart and any reference agree bit for bit:
//   line(d)    = (close(d) / benchClose(d)) × 100
//   rsLine     = line(last shared date)
//   rsLineHigh = at least RS_HIGH_DATES shared dates, and rsLine >= line(d)
//                on every one of the last RS_HIGH_DATES of them (equal
//                counts as at the high; the window includes the last date)
//   change(a, b) = ((a / b) − 1) × 100
//   relPerfK   = change(close_0, close_K) − change(bench_0, bench_K), with
//                _0 the last shared date and _K the shared date K back
// A close that is not above zero (or not finite) on a date a value reads
// makes that value missing: rsLine and relPerfK NaN, rsLineHigh false.
// relPerfK is NaN with fewer than K + 1 shared dates; rsLineHigh is false
// with fewer than RS_HIGH_DATES (a high over part of the window is not
// claimed).

// The window of rsLineHigh, in shared dates.
const RS_HIGH_DATES = 253;
// The spans of relPerfK, in shared dates back from the last.
const REL_PERF_BARS = Object.freeze([63, 126, 252]);
const REL_PERF_FIELDS = Object.freeze(REL_PERF_BARS.map((k) => `relPerf${k}`));
// Shared dates that every field can need: the line's window, or the
// longest span and its starting date.
const SHARED_DATES = Math.max(RS_HIGH_DATES, REL_PERF_BARS[REL_PERF_BARS.length - 1] + 1);
// A benchmark shorter than this cannot give every field to any symbol.
const MIN_BENCHMARK_BARS = SHARED_DATES;
// The fields, in the order the reports carry them.
const BENCHMARK_FIELDS = Object.freeze(['rsLine', 'rsLineHigh', ...REL_PERF_FIELDS]);

function positive(v) {
  return v > 0 && v < Infinity;
}

// The RS line on one date.
function lineValue(close, benchClose) {
  return positive(close) && positive(benchClose) ? (close / benchClose) * 100 : NaN;
}

function change(now, then) {
  return ((now / then) - 1) * 100;
}

function relPerf(close0, closeK, bench0, benchK) {
  if (!positive(close0) || !positive(closeK) || !positive(bench0) || !positive(benchK)) return NaN;
  return change(close0, closeK) - change(bench0, benchK);
}

// The largest index i <= hi with dates[i] <= key, or -1 (dates ascending).
function lastAtOrBefore(dates, key, hi = dates.length - 1) {
  let lo = 0;
  let top = hi;
  if (top < 0 || dates[0] > key) return -1;
  while (lo < top) {
    const mid = (lo + top + 1) >>> 1;
    if (dates[mid] <= key) lo = mid;
    else top = mid - 1;
  }
  return lo;
}

// Where each field sits in benchmarkInto's output: BENCHMARK_FIELDS order,
// rsLineHigh as 1 (true) or 0 (false).
const AT = Object.freeze(Object.fromEntries(BENCHMARK_FIELDS.map((name, k) => [name, k])));
const BENCHMARK_COUNT = BENCHMARK_FIELDS.length;

// symbolDates, benchDates: ascending YYYYMMDD keys (Int32Array or any array
// of numbers) without repeats; symbolClose, benchClose: their closes.
// Writes the fields into out[at, at + BENCHMARK_COUNT) and returns out.
// The two series are walked together from their ends, one date at a time,
// until SHARED_DATES shared dates are found: nothing is allocated.
function benchmarkInto(symbolDates, symbolClose, benchDates, benchClose, out, at = 0) {
  out[at + AT.rsLine] = NaN;
  out[at + AT.rsLineHigh] = 0;
  for (const field of REL_PERF_FIELDS) out[at + AT[field]] = NaN;
  if (symbolDates.length === 0 || benchDates.length === 0) return out;
  // Each side starts at its last date not after the other's last date.
  let j = lastAtOrBefore(benchDates, symbolDates[symbolDates.length - 1]);
  let i = j < 0 ? -1 : lastAtOrBefore(symbolDates, benchDates[j]);
  let count = 0;
  let close0 = NaN;
  let bench0 = NaN;
  let line0 = NaN;
  let belowAll = true; // rsLine >= the line on every shared date seen so far
  let span = 0; // the next of REL_PERF_BARS to reach
  while (i >= 0 && j >= 0 && count < SHARED_DATES) {
    const ds = symbolDates[i];
    const db = benchDates[j];
    if (ds > db) {
      i--;
      continue;
    }
    if (db > ds) {
      j--;
      continue;
    }
    const close = symbolClose[i];
    const bench = benchClose[j];
    if (count === 0) {
      close0 = close;
      bench0 = bench;
      line0 = lineValue(close, bench);
      out[at + AT.rsLine] = line0;
    }
    // NaN on either side fails the comparison: the high is not claimed.
    if (count < RS_HIGH_DATES && !(lineValue(close, bench) <= line0)) belowAll = false;
    if (span < REL_PERF_BARS.length && count === REL_PERF_BARS[span]) {
      out[at + AT[REL_PERF_FIELDS[span]]] = relPerf(close0, close, bench0, bench);
      span++;
    }
    count++;
    i--;
    j--;
  }
  out[at + AT.rsLineHigh] = count >= RS_HIGH_DATES && belowAll ? 1 : 0;
  return out;
}

// The fields as an object: { rsLine, rsLineHigh (a boolean), relPerf63,
// relPerf126, relPerf252 }, from benchmarkInto.
function benchmarkFields(symbolDates, symbolClose, benchDates, benchClose) {
  const values = benchmarkInto(symbolDates, symbolClose, benchDates, benchClose, new Float64Array(BENCHMARK_COUNT));
  const out = {};
  for (const name of BENCHMARK_FIELDS) out[name] = name === 'rsLineHigh' ? values[AT[name]] === 1 : values[AT[name]];
  return out;
}

// The RS line on each of a symbol's bars from `from` on (a chart's shown
// bars): line(d) where the benchmark has the bar's date, NaN where it has
// not. Its last value is rsLine when the last bar is a shared date.
function rsLineSeries(symbolDates, symbolClose, benchDates, benchClose, from = 0) {
  const n = symbolDates.length;
  const out = new Float64Array(Math.max(0, n - from)).fill(NaN);
  if (from >= n) return out;
  let j = Math.max(0, lastAtOrBefore(benchDates, symbolDates[from]));
  for (let i = from; i < n; i++) {
    const d = symbolDates[i];
    while (j < benchDates.length && benchDates[j] < d) j++;
    if (j === benchDates.length) break;
    if (benchDates[j] === d) out[i - from] = lineValue(symbolClose[i], benchClose[j]);
  }
  return out;
}

module.exports = {
  benchmarkInto,
  benchmarkFields,
  rsLineSeries,
  lineValue,
  RS_HIGH_DATES,
  REL_PERF_BARS,
  REL_PERF_FIELDS,
  SHARED_DATES,
  MIN_BENCHMARK_BARS,
  BENCHMARK_FIELDS,
  BENCHMARK_COUNT,
  BENCHMARK_AT: AT,
};
