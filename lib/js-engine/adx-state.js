'use strict';
// Average directional index as a state that takes bars one at a time. The
// true range and both directional movements are smoothed with weight
// alpha = 1 / period from bar 0 on (no initial simple averages), and so is
// the index itself from the first bar that yields a dx:
//
//   bar 0:     atr = high - low, pdm = mdm = 0
//   bar l > 0: up = high - prevHigh, down = prevLow - low; plusDM = up when
//              up > down and up > 0, else 0 (minusDM likewise); tr = fmax(
//              high - low, fmax(|high - prevClose|, |low - prevClose|));
//              atr = atr * beta + tr * alpha, and pdm, mdm the same way
//   each bar:  unless atr is 0: plusDI = pdm * 100 / atr, minusDI likewise,
//              s = minusDI + plusDI; unless s is 0: dx = |plusDI - minusDI|
//              * 100 / s, and adx = dx at the first, adx * beta + dx * alpha
//              after.
//
// Comparisons with 0 are false for NaN, so a NaN atr or s does not skip a
// bar but carries NaN into dx.

// Larger of two doubles; a single NaN operand is dropped.
function fmax(a, b) {
  return a >= b || b !== b ? a : b;
}

// Slots of the state's variable part.
const COUNT = 0;
const PREV_HIGH = 1;
const PREV_LOW = 2;
const PREV_CLOSE = 3;
const ATR = 4;
const PDM = 5;
const MDM = 6;
const ADX = 7;
const STARTED = 8;

const INITIAL = Object.freeze([0, NaN, NaN, NaN, NaN, 0, 0, NaN, 0]);

// The variable part is the Float64Array `s` (FIELDS), so a copy of the state
// is one `set` and it saves as plain numbers; `s` may be a view into a larger
// state. The weights come from the period, which becomes a double before the
// division.
class AdxState {
  constructor(period, s = new Float64Array(INITIAL.length)) {
    this.alpha = 1.0 / period;
    this.beta = 1.0 - this.alpha;
    this.s = s;
    s.set(INITIAL);
  }

  step(high, low, close) {
    const s = this.s;
    const alpha = this.alpha;
    const beta = this.beta;
    if (s[COUNT] === 0) {
      s[ATR] = high - low;
      s[PDM] = 0;
      s[MDM] = 0;
    } else {
      const prevClose = s[PREV_CLOSE];
      const up = high - s[PREV_HIGH];
      const down = s[PREV_LOW] - low;
      const plusDM = up > down && up > 0 ? up : 0;
      const minusDM = down > up && down > 0 ? down : 0;
      const tr = fmax(high - low, fmax(Math.abs(high - prevClose), Math.abs(low - prevClose)));
      s[ATR] = s[ATR] * beta + tr * alpha;
      s[PDM] = s[PDM] * beta + plusDM * alpha;
      s[MDM] = s[MDM] * beta + minusDM * alpha;
    }
    const atr = s[ATR];
    if (atr !== 0) {
      const plusDI = (s[PDM] * 100) / atr;
      const minusDI = (s[MDM] * 100) / atr;
      const sum = minusDI + plusDI;
      if (sum !== 0) {
        const dx = (Math.abs(plusDI - minusDI) * 100) / sum;
        if (s[STARTED] === 1) {
          s[ADX] = s[ADX] * beta + dx * alpha;
        } else {
          s[ADX] = dx;
          s[STARTED] = 1;
        }
      }
    }
    s[PREV_HIGH] = high;
    s[PREV_LOW] = low;
    s[PREV_CLOSE] = close;
    s[COUNT] += 1;
  }

  // The index at the last bar; NaN before two bars (the record never asks
  // then) and while no bar has yielded a dx.
  finish() {
    return this.s[COUNT] < 2 ? NaN : this.s[ADX];
  }
}
AdxState.FIELDS = Object.freeze([
  { name: 'count', kind: 'count' },
  { name: 'prevHigh', kind: 'number' },
  { name: 'prevLow', kind: 'number' },
  { name: 'prevClose', kind: 'number' },
  { name: 'atr', kind: 'number' },
  { name: 'pdm', kind: 'number' },
  { name: 'mdm', kind: 'number' },
  { name: 'adx', kind: 'number' },
  { name: 'started', kind: 'flag' },
]);

module.exports = { fmax, AdxState };
