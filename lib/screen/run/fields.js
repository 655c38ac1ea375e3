'use strict';
// The screen's fields: figures computed beside each symbol's record, from
// the same bars, by the worker that computes the record. The record stays
// what the engine gives; these are the screener's own, written once here
// with their evaluation order (docs/indicators.md, "Screen fields"):
//
//   changeK      (cₙ₋₁ / cₙ₋₁₋ₖ − 1) × 100 for K = 1, 5, 21, 63 bars;
//                NaN when n ≤ K or the earlier close is not above 0
//   fromLowPct   (cₙ₋₁ / L − 1) × 100, L the lowest low of the last 253
//                bars (of all bars when there are fewer); a NaN low never
//                wins; NaN when L is not above 0 or no low is a number
//   atr14        Wilder's average true range: TR₀ = h₀ − l₀, TRᵢ = the
//                largest of hᵢ − lᵢ, |hᵢ − cᵢ₋₁| and |lᵢ − cᵢ₋₁| (NaN when
//                any of them is); the first ATR, at bar 13, is the sum of
//                TR₀ … TR₁₃ added oldest first, divided by 14; then
//                ATR = (ATR × 13 + TR) / 14 at every later bar; NaN below
//                14 bars
//   atrPct       (atr14 / cₙ₋₁) × 100; NaN when the close is not above 0
//   avgVolume50  the sum of the volumes of the 50 bars before the last
//                (bars n − 51 … n − 2), added oldest first, divided by 50;
//                NaN below 51 bars
//   relVolume    vₙ₋₁ / avgVolume50; NaN when avgVolume50 is not above 0
//   smaP         the sum of the last P closes added oldest first, divided
//                by P, for P = 50, 150, 200; NaN below P bars
//
// Shape: everything but the ATR reads only the last FIELD_TAIL_BARS bars,
// and the ATR is a fold of atrStep over every bar, so that
//   computeFields(whole series)
//     = tailFields(last FIELD_TAIL_BARS bars, ATR state after every bar)
// bit for bit, and a cache that keeps a symbol's ATR state and its last
// bars can push new bars with atrStep and get the same numbers. Dates play
// no part.

// The fields in the order of their slots; each name is written only here.
const FIELD_NAMES = Object.freeze([
  'change1d', 'change5d', 'change21d', 'change63d', 'fromLowPct', 'atr14', 'atrPct', 'relVolume', 'avgVolume50',
  'sma50', 'sma150', 'sma200',
]);
const FIELD = Object.freeze(Object.fromEntries(FIELD_NAMES.map((name, i) => [name, i])));
const FIELD_COUNT = FIELD_NAMES.length;

// Bars back of each change field, by slot.
const CHANGE_BARS = Object.freeze([[FIELD.change1d, 1], [FIELD.change5d, 5], [FIELD.change21d, 21], [FIELD.change63d, 63]]);
// The window of the lowest low: a year of trading days, as the high's.
const LOW_WINDOW = 253;
const ATR_PERIOD = 14;
// Bars of the volume baseline, all before the last bar.
const VOLUME_BARS = 50;
const SMA_PERIODS = Object.freeze([[FIELD.sma50, 50], [FIELD.sma150, 150], [FIELD.sma200, 200]]);

// The most bars any field but the ATR reads, counting the last bar.
const FIELD_TAIL_BARS = Math.max(
  LOW_WINDOW,
  ...CHANGE_BARS.map(([, k]) => k + 1),
  VOLUME_BARS + 1,
  ...SMA_PERIODS.map(([, p]) => p),
);

// ---- the ATR ----

// The true range of a bar after the first: the largest of the three
// differences, NaN when one of them is NaN (as Math.max gives it). The
// selection is written with products instead of comparisons that branch:
// with k = 0 or 1, x × (1 − k) + y × k is exactly x or y when both are
// finite (x + 0 = x, and where a zero's sign could differ, +0 is what
// Math.max picks too), so the processor never guesses which difference is
// largest, which it cannot on prices. Any other operand (infinite or NaN)
// makes the sum NaN or infinite, and Math.max decides.
function trueRange(high, low, prevClose) {
  const a = high - low;
  const b = Math.abs(high - prevClose);
  const c = Math.abs(low - prevClose);
  const k = +(b > a);
  const m = a * (1 - k) + b * k;
  const j = +(c > m);
  const tr = m * (1 - j) + c * j;
  return tr < Infinity ? tr : Math.max(a, b, c);
}

// One Wilder step after the first ATR.
function wilderAtr(atr, tr) {
  return (atr * (ATR_PERIOD - 1) + tr) / ATR_PERIOD;
}

// The carried state: [bars folded, value]. The value is the sum of the
// true ranges while fewer than ATR_PERIOD bars are folded, the ATR after.
const ATR_COUNT = 0;
const ATR_VALUE = 1;
const ATR_STATE_SIZE = 2;

function atrInitial() {
  return new Float64Array(ATR_STATE_SIZE);
}

// Folds one bar into `state` (changed in place, and returned);
// `prevClose` is the close of the bar before, unread for the first bar.
function atrStep(state, high, low, prevClose) {
  const count = state[ATR_COUNT];
  const tr = count === 0 ? high - low : trueRange(high, low, prevClose);
  if (count < ATR_PERIOD) {
    state[ATR_VALUE] = state[ATR_VALUE] + tr;
    if (count + 1 === ATR_PERIOD) state[ATR_VALUE] = state[ATR_VALUE] / ATR_PERIOD;
  } else {
    state[ATR_VALUE] = wilderAtr(state[ATR_VALUE], tr);
  }
  state[ATR_COUNT] = count + 1;
  return state;
}

// The ATR of the bars folded into `state`; NaN before ATR_PERIOD bars.
function atrValue(state) {
  return state[ATR_COUNT] >= ATR_PERIOD ? state[ATR_VALUE] : NaN;
}

// The fold of atrStep written as loops over locals, the same operations in
// the same order: the ATR of bars [0, n). (Each ATR is seeded by a loop of
// its own function's: a seed returned by a call would come back boxed, and
// every step of the loop after it would box its value again.)
function atrOf(high, low, close, n) {
  if (n < ATR_PERIOD) return NaN;
  let sum = 0;
  sum = sum + (high[0] - low[0]);
  for (let i = 1; i < ATR_PERIOD; i++) sum = sum + trueRange(high[i], low[i], close[i - 1]);
  let atr = sum / ATR_PERIOD;
  for (let i = ATR_PERIOD; i < n; i++) atr = wilderAtr(atr, trueRange(high[i], low[i], close[i - 1]));
  return atr;
}

// The ATRs of two histories of ATR_PERIOD bars or more (bars [0, n0) and
// [0, n1)) into out[0] and out[1], each as atrOf gives it. Each step waits
// for the division of the step before; stepping both histories in one loop
// keeps the processor busy with one while the other's division is under
// way, so two ATRs take little longer than one.
function atrOfTwo(h0, l0, c0, n0, h1, l1, c1, n1, out) {
  let s0 = 0;
  let s1 = 0;
  s0 = s0 + (h0[0] - l0[0]);
  s1 = s1 + (h1[0] - l1[0]);
  for (let i = 1; i < ATR_PERIOD; i++) {
    s0 = s0 + trueRange(h0[i], l0[i], c0[i - 1]);
    s1 = s1 + trueRange(h1[i], l1[i], c1[i - 1]);
  }
  let a0 = s0 / ATR_PERIOD;
  let a1 = s1 / ATR_PERIOD;
  const both = n0 < n1 ? n0 : n1;
  for (let i = ATR_PERIOD; i < both; i++) {
    a0 = wilderAtr(a0, trueRange(h0[i], l0[i], c0[i - 1]));
    a1 = wilderAtr(a1, trueRange(h1[i], l1[i], c1[i - 1]));
  }
  for (let i = both; i < n0; i++) a0 = wilderAtr(a0, trueRange(h0[i], l0[i], c0[i - 1]));
  for (let i = both; i < n1; i++) a1 = wilderAtr(a1, trueRange(h1[i], l1[i], c1[i - 1]));
  out[0] = a0;
  out[1] = a1;
  return out;
}

// ---- the tail ----

// The fields that follow from the ATR, given the last close.
function setAtr(out, at, atr, lastClose) {
  out[at + FIELD.atr14] = atr;
  out[at + FIELD.atrPct] = lastClose > 0 ? (atr / lastClose) * 100 : NaN;
}

// Sum of values[from, to) added oldest first, divided by the count.
function meanOf(values, from, to) {
  let sum = 0;
  for (let i = from; i < to; i++) sum = sum + values[i];
  return sum / (to - from);
}

// Writes every field of bars [0, n) into out[at, at + FIELD_COUNT), with
// `atr` the ATR of those bars (atrValue of the carried state). Reads only
// the last FIELD_TAIL_BARS bars.
function tailFields(high, low, close, volume, n, atr, out, at = 0) {
  for (let k = 0; k < FIELD_COUNT; k++) out[at + k] = NaN;
  if (n <= 0) return out;
  const last = n - 1;
  const c = close[last];
  for (const [slot, k] of CHANGE_BARS) {
    const base = n > k ? close[last - k] : NaN;
    if (base > 0) out[at + slot] = (c / base - 1) * 100;
  }
  let lowest = Infinity;
  for (let i = n > LOW_WINDOW ? n - LOW_WINDOW : 0; i < n; i++) if (low[i] < lowest) lowest = low[i];
  if (lowest > 0 && lowest < Infinity) out[at + FIELD.fromLowPct] = (c / lowest - 1) * 100;
  setAtr(out, at, atr, c);
  if (n > VOLUME_BARS) {
    const avg = meanOf(volume, last - VOLUME_BARS, last);
    out[at + FIELD.avgVolume50] = avg;
    if (avg > 0) out[at + FIELD.relVolume] = volume[last] / avg;
  }
  for (const [slot, p] of SMA_PERIODS) if (n >= p) out[at + slot] = meanOf(close, n - p, n);
  return out;
}

// Every field of bars [0, n) into out[at, at + FIELD_COUNT).
function fieldsInto(high, low, close, volume, n, out, at = 0) {
  return tailFields(high, low, close, volume, n, atrOf(high, low, close, n), out, at);
}

// series: { high, low, close, volume } (arrays of one length). Returns a
// Float64Array of FIELD_COUNT values in FIELD_NAMES order, NaN where a
// field is missing.
function computeFields(series) {
  return fieldsInto(series.high, series.low, series.close, series.volume, series.close.length, new Float64Array(FIELD_COUNT));
}

// ---- many symbols ----

// The fields of the symbols added to it, one after the other, with their
// ATRs computed two at a time (atrOfTwo): a symbol's ATR waits for the next
// symbol, whose bars a reader may hand over only for the time of a call, so
// the waiting one's high, low and close are copied. Every field but atr14
// and atrPct is written at once; those two are written when the next
// symbol comes or at flush(), which must come before the fields are read.
class FieldBatch {
  constructor() {
    this.high = new Float64Array(0);
    this.low = new Float64Array(0);
    this.close = new Float64Array(0);
    this.waiting = null; // { n, out, at }
    this.pair = new Float64Array(2);
  }

  // series: { high, low, close, volume }; writes its fields into
  // out[at, at + FIELD_COUNT) and returns out.
  add(series, out, at = 0) {
    const { high, low, close, volume } = series;
    const n = close.length;
    tailFields(high, low, close, volume, n, NaN, out, at);
    if (n < ATR_PERIOD) return out;
    const w = this.waiting;
    if (w === null) {
      if (this.close.length < n) {
        const size = Math.max(n, 2 * this.close.length);
        this.high = new Float64Array(size);
        this.low = new Float64Array(size);
        this.close = new Float64Array(size);
      }
      this.high.set(high);
      this.low.set(low);
      this.close.set(close);
      this.waiting = { n, out, at };
      return out;
    }
    this.waiting = null;
    const pair = atrOfTwo(this.high, this.low, this.close, w.n, high, low, close, n, this.pair);
    setAtr(w.out, w.at, pair[0], this.close[w.n - 1]);
    setAtr(out, at, pair[1], close[n - 1]);
    return out;
  }

  // Writes the ATR of the symbol still waiting, if one is.
  flush() {
    const w = this.waiting;
    if (w === null) return;
    this.waiting = null;
    setAtr(w.out, w.at, atrOf(this.high, this.low, this.close, w.n), this.close[w.n - 1]);
  }
}

module.exports = {
  FIELD_NAMES,
  FIELD,
  FIELD_COUNT,
  FIELD_TAIL_BARS,
  ATR_PERIOD,
  LOW_WINDOW,
  VOLUME_BARS,
  SMA_PERIODS,
  CHANGE_BARS,
  atrInitial,
  atrStep,
  atrValue,
  trueRange,
  tailFields,
  FieldBatch,
  fieldsInto,
  computeFields,
};
