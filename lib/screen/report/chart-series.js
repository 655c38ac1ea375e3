'use strict';
// Per-bar indicator series for the report's charts, from the engine's
// per-bar kernels (lib/indicator-series.js), so that each line ends at the
// record's value bit for bit (the charts end exactly where the table's
// numbers are). seriesEndMismatches checks that.

const { PARAM } = require('../../api');
const { emaPerBar, rsiPerBar } = require('../../indicator-series');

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

module.exports = { chartSeries, seriesEndMismatches };
