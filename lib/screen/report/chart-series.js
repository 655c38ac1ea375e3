'use strict';
// Per-bar indicator series for the report's charts. Each series is the
// JavaScript engine's kernel with every step kept, so that its
// value at the last bar is the record's value bit for bit (the charts end
// exactly where the table's numbers are). seriesEndMismatches checks that.

const { PARAM } = require('../../api');
const { emaSeries } = require('../../js-engine/ema');
const { rsiSeries } = require('../../js-engine/rsi');

// out[i] is the EMA of values[0..i], from the engine's own kernel.
function emaPerBar(values, count, period) {
  const out = new Float64Array(Math.max(0, count));
  emaSeries(values, count, period, out);
  return out;
}

// out[i] is the Wilder RSI of values[0..i]: NaN until `period` differences
// have seeded the averages (index period), then the engine's step per bar.
function rsiPerBar(values, count, period) {
  const out = new Float64Array(Math.max(0, count)).fill(NaN);
  rsiSeries(values, count, period, out);
  return out;
}

// The chart lines of one symbol over its whole history. `params` is the
// parameter vector the record was computed with.
function chartSeries(bars, params) {
  const n = bars.dates.length;
  return {
    emaA: emaPerBar(bars.close, n, params[PARAM.emaPeriodA]),
    emaB: emaPerBar(bars.close, n, params[PARAM.emaPeriodB]),
    emaC: emaPerBar(bars.close, n, params[PARAM.emaPeriodC]),
    rsiDaily: rsiPerBar(bars.close, n, params[PARAM.rsiPeriod]),
  };
}

// Names of the record values that the chart data does not end at exactly
// (compared with Object.is, so a different NaN-ness or a sign of zero
// counts too). Empty when bars, lines and record agree.
function seriesEndMismatches(bars, series, record) {
  const n = bars.dates.length;
  if (record.barCount !== n) return ['barCount'];
  const ends = {
    lastClose: bars.close[n - 1],
    emaA: series.emaA[n - 1],
    emaB: series.emaB[n - 1],
    emaC: series.emaC[n - 1],
    rsiDaily: series.rsiDaily[n - 1],
  };
  return Object.keys(ends).filter((name) => !Object.is(ends[name], record[name]));
}

module.exports = { emaPerBar, rsiPerBar, chartSeries, seriesEndMismatches };
