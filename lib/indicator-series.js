'use strict';
// Per-bar indicator series: the JavaScript engine's EMA and Wilder RSI
// kernels with every step kept. The value at the last bar is the record's
// value bit for bit, since it is the same kernel run over the same closes.
// This is what the engine offers to code that draws or tabulates an
// indicator over time (the screener's charts) or needs its value over a
// history too short for a record (the screener's young symbols); nothing
// outside the engine reaches into its kernels otherwise.

const { emaSeries } = require('./js-engine/ema');
const { rsiSeries } = require('./js-engine/rsi');

// out[i] is the EMA of values[0..i].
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

// The value at the last of `count` values alone: the same kernels, no
// steps kept (what a history too short for a record still defines).
function emaEnd(values, count, period) {
  return emaSeries(values, count, period);
}

function rsiEnd(values, count, period) {
  return rsiSeries(values, count, period);
}

module.exports = { emaPerBar, rsiPerBar, emaEnd, rsiEnd };
