'use strict';
// Exponential moving average seeded with the first value: alpha = 2 / (period
// + 1), beta = 1 - alpha, e = alpha * x + beta * e, the two products summed in
// this order (no fused or rearranged form).

// Slots of the state's variable part.
const COUNT = 0;
const VALUE = 1;

const INITIAL = Object.freeze([0, NaN]);

// One EMA as a state that takes values one at a time. Its variable part is
// the Float64Array `s` (FIELDS: the values seen and the EMA so far), so a
// copy of the state is one `set` and it saves as plain numbers; `s` may be a
// view into a larger state. The weights come from the period, which becomes
// a double before 1 is added.
class EmaState {
  constructor(period, s = new Float64Array(INITIAL.length)) {
    this.alpha = 2.0 / (period + 1.0);
    this.beta = 1.0 - this.alpha;
    this.s = s;
    s.set(INITIAL);
  }

  // Folds in the next value; the first one seeds the average.
  step(x) {
    const s = this.s;
    s[VALUE] = s[COUNT] === 0 ? x : this.alpha * x + this.beta * s[VALUE];
    s[COUNT] += 1;
  }

  // The EMA of the values so far; NaN before the first.
  finish() {
    return this.s[VALUE];
  }
}
EmaState.FIELDS = Object.freeze([{ name: 'count', kind: 'count' }, { name: 'value', kind: 'number' }]);

// Last EMA value of values[0..count); NaN when count <= 0. When `steps` is
// given, steps[i] receives the EMA of values[0..i] (the report's chart lines).
function emaSeries(values, count, period, steps) {
  const ema = new EmaState(period);
  for (let i = 0; i < count; i++) {
    ema.step(values[i]);
    if (steps !== undefined) steps[i] = ema.finish();
  }
  return ema.finish();
}

module.exports = { EmaState, emaSeries };
