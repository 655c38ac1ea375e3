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

// Slots of the state's variable part.
const COUNT = 0;
const PREV = 1;
const GAIN = 2;
const LOSS = 3;
const AVG_GAIN = 4;
const AVG_LOSS = 5;

const INITIAL = Object.freeze([0, NaN, 0, 0, 0, 0]);

// One RSI as a state that takes values one at a time. Its variable part is
// the Float64Array `s` (FIELDS), so a copy of the state is one `set` and it
// saves as plain numbers; `s` may be a view into a larger state. The value
// taken at count c ends the difference numbered c: numbers 1 to p seed the
// sums, the p-th turns them into averages, later ones smooth them. With a
// period below 1 the averages are never seeded and `finish` stays NaN.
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
        const up = d > 0 ? d : 0;
        const down = d < 0 ? -d : 0;
        s[AVG_GAIN] = (s[AVG_GAIN] * this.keep + up) / p;
        s[AVG_LOSS] = (s[AVG_LOSS] * this.keep + down) / p;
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

// RSI at the last of `count` values; NaN when period < 1 or count <= period
// (no element is read then). When `steps` is given, steps[i] receives the
// RSI of values[0..i] from i = period on (earlier entries are left alone).
function rsiSeries(values, count, period, steps) {
  if (period >= count || period < 1) return NaN;
  const rsi = new RsiState(period);
  for (let i = 0; i < count; i++) {
    rsi.step(values[i]);
    if (steps !== undefined && i >= period) steps[i] = rsi.finish();
  }
  return rsi.finish();
}

module.exports = { rsiValue, RsiState, rsiSeries };
