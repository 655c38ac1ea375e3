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

// The moves of a difference after the seeding ones: up = d if d > 0 else 0,
// down = -d if d < 0 else 0 (a NaN difference moves neither side), and one
// average smoothed with its move.
function upMove(d) {
  return d > 0 ? d : 0;
}

function downMove(d) {
  return d < 0 ? -d : 0;
}

function wilderStep(avg, move, keep, p) {
  return (avg * keep + move) / p;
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
    avgGain = wilderStep(avgGain, upMove(d), keep, p);
    avgLoss = wilderStep(avgLoss, downMove(d), keep, p);
    if (steps !== undefined) steps[j] = rsiValue(avgGain, avgLoss);
  }
  return rsiValue(avgGain, avgLoss);
}

// Slots of the state's variable part.
const COUNT = 0;
const PREV = 1;
const GAIN = 2;
const LOSS = 3;
const AVG_GAIN = 4;
const AVG_LOSS = 5;

const INITIAL = Object.freeze([0, NaN, 0, 0, 0, 0]);

// One RSI as a state that takes values one at a time (rsiSeries is the same
// computation over a whole array). Its variable part is the Float64Array `s`
// (FIELDS), so a copy of the state is one `set` and it saves as plain
// numbers; `s` may be a view into a larger state. The value taken at count c
// ends the difference numbered c: numbers 1 to p seed the sums, the p-th
// turns them into averages, later ones smooth them. With a period below 1
// the averages are never seeded and `finish` stays NaN.
class RsiState {
  constructor(period, s = new Float64Array(INITIAL.length)) {
    this.period = period;
    this.keep = period - 1;
    this.s = s;
    s.set(INITIAL);
  }

  step(x) {
    const s = this.s;
    const i = s[COUNT];
    if (i > 0) {
      const p = this.period;
      const d = x - s[PREV];
      if (i <= p) {
        if (d >= 0) s[GAIN] = s[GAIN] + d;
        else s[LOSS] = s[LOSS] - d;
        if (i === p) {
          s[AVG_GAIN] = s[GAIN] / p;
          s[AVG_LOSS] = s[LOSS] / p;
        }
      } else {
        s[AVG_GAIN] = wilderStep(s[AVG_GAIN], upMove(d), this.keep, p);
        s[AVG_LOSS] = wilderStep(s[AVG_LOSS], downMove(d), this.keep, p);
      }
    }
    s[PREV] = x;
    s[COUNT] = i + 1;
  }

  // The RSI at the last value; NaN while no more than `period` values have
  // been seen, and for a period below 1.
  finish() {
    const p = this.period;
    const s = this.s;
    if (p >= s[COUNT] || p < 1) return NaN;
    return rsiValue(s[AVG_GAIN], s[AVG_LOSS]);
  }
}
RsiState.FIELDS = Object.freeze([
  { name: 'count', kind: 'count' },
  { name: 'prev', kind: 'number' },
  { name: 'gain', kind: 'number' },
  { name: 'loss', kind: 'number' },
  { name: 'avgGain', kind: 'number' },
  { name: 'avgLoss', kind: 'number' },
]);

module.exports = { rsiValue, wilderStep, rsiSeries, RsiState };
