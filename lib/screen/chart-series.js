'use strict';
// Per-bar indicator series for the report's charts. Each series repeats the
// record's own steps bar by bar, in the same evaluation order, so that its
// value at the last bar is the record's value bit for bit (the charts end
// exactly where the table's numbers are). seriesEndMismatches checks that.

const { PARAM } = require('../api');

// out[i] is the EMA of values[0..i]: seeded with the first value, then
// e = alpha * x + beta * e for every later value (two products, then their
// sum, never e + alpha * (x - e)).
function emaPerBar(values, count, period) {
  const out = new Float64Array(Math.max(0, count));
  if (count <= 0) return out;
  const alpha = 2.0 / (period + 1.0);
  const beta = 1.0 - alpha;
  let e = values[0];
  out[0] = e;
  for (let i = 1; i < count; i++) {
    e = alpha * values[i] + beta * e;
    out[i] = e;
  }
  return out;
}

// Wilder RSI from the two smoothed averages, with the record's rule for a
// zero average loss.
function rsiFromAverages(avgGain, avgLoss) {
  if (avgLoss !== 0) return 100 - 100 / (avgGain / avgLoss + 1);
  if (avgGain !== 0) return 100;
  return 50;
}

// out[i] is the Wilder RSI of values[0..i]: NaN until `period` differences
// have seeded the averages (index period), then one smoothing step per bar.
function rsiPerBar(values, count, period) {
  const out = new Float64Array(Math.max(0, count)).fill(NaN);
  const p = period;
  if (p >= count || p < 1) return out;
  let gain = 0;
  let loss = 0;
  for (let i = 1; i <= p; i++) {
    const d = values[i] - values[i - 1];
    if (d >= 0) gain += d;
    else loss -= d;
  }
  let avgGain = gain / p;
  let avgLoss = loss / p;
  out[p] = rsiFromAverages(avgGain, avgLoss);
  const keep = p - 1;
  for (let j = p + 1; j < count; j++) {
    const d = values[j] - values[j - 1];
    const up = d > 0 ? d : 0;
    const down = d < 0 ? -d : 0;
    avgGain = (avgGain * keep + up) / p;
    avgLoss = (avgLoss * keep + down) / p;
    out[j] = rsiFromAverages(avgGain, avgLoss);
  }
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
