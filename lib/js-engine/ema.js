'use strict';
// Exponential moving average seeded with the first value: alpha = 2 / (period
// + 1), beta = 1 - alpha, e = alpha * x + beta * e, the two products summed in
// this order (no fused or rearranged form).

// The weight of the newest value; the period becomes a double before 1 is
// added. The other weight is 1 - alpha.
function emaAlpha(period) {
  return 2.0 / (period + 1.0);
}

// One step of the recurrence.
function emaStep(e, x, alpha, beta) {
  return alpha * x + beta * e;
}

// Last EMA value of values[0..count); NaN when count <= 0. When `steps` is
// given, steps[i] receives the EMA of values[0..i] (the report's chart lines).
function emaSeries(values, count, period, steps) {
  if (count <= 0) return NaN;
  const alpha = emaAlpha(period);
  const beta = 1.0 - alpha;
  let e = values[0];
  if (steps !== undefined) steps[0] = e;
  for (let i = 1; i < count; i++) {
    e = emaStep(e, values[i], alpha, beta);
    if (steps !== undefined) steps[i] = e;
  }
  return e;
}

// Slots of the state's variable part.
const COUNT = 0;
const VALUE = 1;
const INITIAL = Object.freeze([0, NaN]);

// One EMA as a state that takes values one at a time (emaSeries is the same
// recurrence over a whole array). Its variable part is the Float64Array `s`
// (FIELDS: the values seen and the EMA so far), so a copy of the state is
// one `set` and it saves as plain numbers; `s` may be a view into a larger
// state.
class EmaState {
  constructor(period, s = new Float64Array(INITIAL.length)) {
    this.alpha = emaAlpha(period);
    this.beta = 1.0 - this.alpha;
    this.s = s;
    s.set(INITIAL);
  }

  // Folds in the next value; the first one seeds the average.
  step(x) {
    const s = this.s;
    s[VALUE] = s[COUNT] === 0 ? x : emaStep(s[VALUE], x, this.alpha, this.beta);
    s[COUNT] += 1;
  }

  // The EMA of the values so far; NaN before the first.
  finish() {
    return this.s[VALUE];
  }
}
EmaState.FIELDS = Object.freeze([{ name: 'count', kind: 'count' }, { name: 'value', kind: 'number' }]);

module.exports = { emaAlpha, emaStep, emaSeries, EmaState };
