'use strict';
// The RSI of the weekly or monthly closes as a state that takes bars one at a
// time. A period's element is the close of its last bar; a bar whose key
// differs from the previous bar's opens a new element. Only the open (last)
// element still changes, so the closed ones are folded into an RSI state as
// they close, and `finish` folds the open one into a copy: the same values
// in the same order as the RSI over the whole period-close series.

const { RsiState } = require('./rsi');

// Slots of the state's own variable part; the closed elements' RSI state
// follows them in `s`.
const ELEMENTS = 0;
const KEY = 1;
const OPEN = 2;
const OWN_FIELDS = Object.freeze([
  { name: 'elements', kind: 'count' },
  { name: 'key', kind: 'integer' },
  { name: 'open', kind: 'number' },
]);

// The variable part is the Float64Array `s` (FIELDS), so a copy of the state
// is one `set` and it saves as plain numbers; `s` may be a view into a larger
// state.
class PeriodRsiState {
  // `keyOf(date)` is weekKey or monthKey of period-closes.js.
  constructor(period, keyOf, s = new Float64Array(PeriodRsiState.FIELDS.length)) {
    this.keyOf = keyOf;
    this.s = s;
    s.set([0, 0, NaN]);
    this.closed = new RsiState(period, s.subarray(OWN_FIELDS.length));
    this.scratch = new RsiState(period);
  }

  step(date, close) {
    const s = this.s;
    const key = this.keyOf(date);
    if (s[ELEMENTS] > 0 && key === s[KEY]) {
      s[OPEN] = close;
      return;
    }
    if (s[ELEMENTS] > 0) this.closed.step(s[OPEN]);
    s[ELEMENTS] += 1;
    s[KEY] = key;
    s[OPEN] = close;
  }

  finish() {
    const scratch = this.scratch;
    scratch.s.set(this.closed.s);
    if (this.s[ELEMENTS] > 0) scratch.step(this.s[OPEN]);
    return scratch.finish();
  }
}
PeriodRsiState.FIELDS = Object.freeze([
  ...OWN_FIELDS,
  ...RsiState.FIELDS.map((field) => Object.freeze({ ...field, name: `closed.${field.name}` })),
]);

module.exports = { PeriodRsiState };
