'use strict';
// Wilder relative strength index. The first `period` differences are summed
// (a difference that is not >= 0, NaN included, goes to the loss side) and
// averaged; later ones are smoothed as avg = (avg * (p - 1) + move) / p, a
// NaN difference moving neither side.

// The index from the two averages: 50 for a flat series.
function rsiValue(avgGain, avgLoss) {
  if (avgLoss !== 0) return 100 - 100 / (avgGain / avgLoss + 1);
  if (avgGain !== 0) return 100;
  return 50;
}

// RSI at the last of `count` values; NaN when period < 1 or count <= period
// (no element is read then). When `steps` is given, steps[i] receives the
// RSI of values[0..i] from i = period on (earlier entries are left alone).
function rsiSeries(values, count, period, steps) {
  const p = period;
  if (p >= count || p < 1) return NaN;
  let gain = 0;
  let loss = 0;
  for (let i = 1; i <= p; i++) {
    const d = values[i] - values[i - 1];
    if (d >= 0) gain = gain + d;
    else loss = loss - d;
  }
  let avgGain = gain / p;
  let avgLoss = loss / p;
  if (steps !== undefined) steps[p] = rsiValue(avgGain, avgLoss);
  const keep = p - 1;
  for (let j = p + 1; j < count; j++) {
    const d = values[j] - values[j - 1];
    const up = d > 0 ? d : 0;
    const down = d < 0 ? -d : 0;
    avgGain = (avgGain * keep + up) / p;
    avgLoss = (avgLoss * keep + down) / p;
    if (steps !== undefined) steps[j] = rsiValue(avgGain, avgLoss);
  }
  return rsiValue(avgGain, avgLoss);
}

module.exports = { rsiValue, rsiSeries };
