'use strict';
// The record of a history that grows one bar at a time, equal bit for bit to
// the record computeSymbol gives for all its bars at once.
//
// Each sequential indicator (the three EMAs, the daily RSI, the ADX, the
// weekly and monthly RSI) keeps its kernel state, which `push` advances by
// one bar; the gate keeps the index of the latest close at or below zero.
// What the record reads from recent bars is kept in windows of fixed reach:
// the last MIN_PRIOR_BARS closes for the momentum scores, and the last
// volumeWindow traded values and highWindow highs. `record` folds those
// windows in the whole-history pass's order (a sum of doubles cannot be
// slid along), so it costs up to the longer of the two windows. `push` does
// the same work for every bar, however long the history (a window's storage
// grows by doubling until it holds the whole window). The states before the
// last bar are kept too, so that the last bar can be replaced as it forms.

const {
  PARAM, PARAM_COUNT, SLOT, RECORD_SLOTS, HIGH_FLOOR, STATUS_SHORT_HISTORY, STATUS_BAD_PRICE, STATUS_OK,
  MOMENTUM_HORIZON: H, MIN_PRIOR_BARS,
} = require('../layout');
const { EmaState } = require('./ema');
const { RsiState } = require('./rsi');
const { AdxState } = require('./adx-state');
const { PeriodRsiState } = require('./period-rsi-state');
const { weekKey, monthKey } = require('./period-closes');
const { momentumScore } = require('./momentum');
const { shortHistory, windowStatus } = require('./history-gate');
const { windowBars, meanTradedValue } = require('./window-stats');

// The last `limit` numbers pushed (none for a limit of 0 or less). Storage
// grows with the numbers up to the limit, then the oldest is overwritten.
class Ring {
  constructor(limit) {
    this.limit = limit > 0 ? limit : 0;
    this.data = new Float64Array(Math.min(this.limit, 64));
    this.start = 0;
    this.length = 0;
  }

  push(x) {
    if (this.length < this.limit) {
      // Not yet full, so not yet wrapped: the numbers sit from index 0 on.
      if (this.length === this.data.length) {
        const grown = new Float64Array(Math.min(this.limit, 2 * this.data.length));
        grown.set(this.data);
        this.data = grown;
      }
      this.data[this.length++] = x;
    } else if (this.limit > 0) {
      this.data[this.start] = x;
      this.start = this.start + 1 === this.limit ? 0 : this.start + 1;
    }
  }

  // The number k places before the newest (k = 0 is the newest).
  fromEnd(k) {
    let at = this.start + this.length - 1 - k;
    if (at >= this.data.length) at -= this.data.length;
    return this.data[at];
  }

  setLast(x) {
    if (this.length > 0) {
      let at = this.start + this.length - 1;
      if (at >= this.data.length) at -= this.data.length;
      this.data[at] = x;
    }
  }

  // Oldest first.
  toArray() {
    const out = new Array(this.length);
    for (let k = 0; k < this.length; k++) out[k] = this.fromEnd(this.length - 1 - k);
    return out;
  }

  static from(limit, values) {
    const ring = new Ring(limit);
    for (const x of values) ring.push(x);
    return ring;
  }
}

// The per-bar states. Their variable parts are views into one Float64Array
// `s`, laid out as FIELDS: the state's own fields (bars seen, the last date,
// the index of the latest close <= 0 or -1), then each part's fields.
const BARS = 0;
const DATE = 1;
const LAST_BAD = 2;
const OWN_FIELDS = Object.freeze([
  { name: 'bars', kind: 'count' },
  { name: 'date', kind: 'integer' },
  { name: 'lastBad', kind: 'index' },
]);
const OWN_INITIAL = Object.freeze([0, 0, -1]);

const PARTS = Object.freeze([
  { name: 'emaA', Kernel: EmaState, make: (p, s) => new EmaState(p[PARAM.emaPeriodA], s) },
  { name: 'emaB', Kernel: EmaState, make: (p, s) => new EmaState(p[PARAM.emaPeriodB], s) },
  { name: 'emaC', Kernel: EmaState, make: (p, s) => new EmaState(p[PARAM.emaPeriodC], s) },
  { name: 'rsiDaily', Kernel: RsiState, make: (p, s) => new RsiState(p[PARAM.rsiPeriod], s) },
  { name: 'adx', Kernel: AdxState, make: (p, s) => new AdxState(p[PARAM.adxPeriod], s) },
  { name: 'rsiWeekly', Kernel: PeriodRsiState, make: (p, s) => new PeriodRsiState(p[PARAM.rsiPeriod], weekKey, s) },
  { name: 'rsiMonthly', Kernel: PeriodRsiState, make: (p, s) => new PeriodRsiState(p[PARAM.rsiPeriod], monthKey, s) },
]);

const FIELDS = Object.freeze([
  ...OWN_FIELDS,
  ...PARTS.flatMap((part) => part.Kernel.FIELDS.map((field) => Object.freeze({ ...field, name: `${part.name}.${field.name}` }))),
]);

class BarStates {
  constructor(params) {
    this.s = new Float64Array(FIELDS.length);
    this.s.set(OWN_INITIAL);
    let at = OWN_FIELDS.length;
    const parts = PARTS.map((part) => {
      const view = this.s.subarray(at, at + part.Kernel.FIELDS.length);
      at += view.length;
      return part.make(params, view);
    });
    [this.emaA, this.emaB, this.emaC, this.rsiDaily, this.adx, this.rsiWeekly, this.rsiMonthly] = parts;
  }

  step(date, high, low, close) {
    const s = this.s;
    if (close <= 0) s[LAST_BAD] = s[BARS];
    s[DATE] = date;
    this.emaA.step(close);
    this.emaB.step(close);
    this.emaC.step(close);
    this.rsiDaily.step(close);
    this.adx.step(high, low, close);
    this.rsiWeekly.step(date, close);
    this.rsiMonthly.step(date, close);
    s[BARS] += 1;
  }

  // Why saved fields cannot be the states after `bars` bars, or null. The
  // kinds of FIELDS are checked by whoever decoded them.
  static problem(fields, bars) {
    const value = (name) => fields[FIELDS.findIndex((field) => field.name === name)];
    if (value('bars') !== bars) return `it counts ${value('bars')} bars where ${bars} are expected`;
    if (value('lastBad') >= bars) return `its latest bad close (${value('lastBad')}) is not one of its ${bars} bars`;
    for (const part of PARTS) {
      if (part.Kernel === PeriodRsiState) {
        const elements = value(`${part.name}.elements`);
        if (elements > bars || (elements === 0) !== (bars === 0) || value(`${part.name}.closed.count`) !== Math.max(0, elements - 1)) {
          return `its ${part.name} state does not fit ${bars} bars`;
        }
      } else if (value(`${part.name}.count`) !== bars) {
        return `its ${part.name} state counts ${value(`${part.name}.count`)} values where ${bars} are expected`;
      }
    }
    return null;
  }
}
BarStates.FIELDS = FIELDS;

const gate = { priorApplies: false };

class RecordState {
  // `params` is a parameter vector of at least PARAM_COUNT entries; the state
  // keeps its own copy.
  constructor(params) {
    this.params = Int32Array.from(params.subarray(0, PARAM_COUNT));
    this.now = new BarStates(this.params);
    this.before = new BarStates(this.params);
    this.closes = new Ring(MIN_PRIOR_BARS);
    this.tradedValues = new Ring(this.params[PARAM.volumeWindow]);
    this.highs = new Ring(this.params[PARAM.highWindow]);
  }

  get length() {
    return this.now.s[BARS];
  }

  // The date key of the last bar, and of the bar before it (for a series of
  // at least one and two bars).
  lastDate() {
    return this.now.s[DATE];
  }

  dateBeforeLast() {
    return this.before.s[DATE];
  }

  push(date, high, low, close, volume) {
    this.before.s.set(this.now.s);
    this.now.step(date, high, low, close);
    this.closes.push(close);
    this.tradedValues.push(close * volume);
    this.highs.push(high);
  }

  // For a series of at least one bar.
  replaceLast(date, high, low, close, volume) {
    this.now.s.set(this.before.s);
    this.now.step(date, high, low, close);
    this.closes.setLast(close);
    this.tradedValues.setLast(close * volume);
    this.highs.setLast(high);
  }

  // The 16-slot record of all bars so far.
  record() {
    const n = this.length;
    const p = this.params;
    const out = new Float64Array(RECORD_SLOTS).fill(NaN);
    out[SLOT.barCount] = n;
    out[SLOT.lastIndex] = n - 1;
    if (shortHistory(n, p)) {
      out[SLOT.status] = STATUS_SHORT_HISTORY;
      return out;
    }
    const lastBad = this.now.s[LAST_BAD];
    const status = lastBad === n - 1 ? STATUS_BAD_PRICE : windowStatus(n, p, lastBad, gate);
    out[SLOT.status] = status;
    if (status !== STATUS_OK) return out;

    const close = this.closes;
    out[SLOT.lastClose] = close.fromEnd(0);
    out[SLOT.emaA] = this.now.emaA.finish();
    out[SLOT.emaB] = this.now.emaB.finish();
    out[SLOT.emaC] = this.now.emaC.finish();
    out[SLOT.momentum] = momentumScore(close.fromEnd(0), close.fromEnd(H), close.fromEnd(2 * H), close.fromEnd(3 * H), close.fromEnd(4 * H));
    if (gate.priorApplies) {
      out[SLOT.momentumPrior] = momentumScore(close.fromEnd(H), close.fromEnd(2 * H), close.fromEnd(3 * H), close.fromEnd(4 * H), close.fromEnd(5 * H));
    }

    // The windows, oldest bar first.
    const w = windowBars(p[PARAM.volumeWindow], n);
    let sum = 0.0;
    for (let k = w - 1; k >= 0; k--) sum = sum + this.tradedValues.fromEnd(k);
    out[SLOT.avgDollarVolume] = meanTradedValue(sum, w);
    const m = windowBars(p[PARAM.highWindow], n);
    let best = HIGH_FLOOR;
    let bestIndex = n - m;
    for (let k = m - 1; k >= 0; k--) {
      const h = this.highs.fromEnd(k);
      if (h > best) {
        best = h;
        bestIndex = n - 1 - k;
      }
    }
    out[SLOT.highMax] = best;
    out[SLOT.highMaxIndex] = bestIndex;

    out[SLOT.rsiDaily] = this.now.rsiDaily.finish();
    out[SLOT.rsiWeekly] = this.now.rsiWeekly.finish();
    out[SLOT.rsiMonthly] = this.now.rsiMonthly.finish();
    out[SLOT.adx] = this.now.adx.finish();
    return out;
  }

  // What a saved state holds besides the parameters: both per-bar states as
  // numbers in FIELDS order, and the windows oldest first.
  save() {
    return {
      now: Array.from(this.now.s),
      before: Array.from(this.before.s),
      closes: this.closes.toArray(),
      tradedValues: this.tradedValues.toArray(),
      highs: this.highs.toArray(),
    };
  }

  // The number of values each window holds after n bars.
  windowLengths(n) {
    return {
      closes: Math.min(n, this.closes.limit),
      tradedValues: Math.min(n, this.tradedValues.limit),
      highs: Math.min(n, this.highs.limit),
    };
  }

  // Takes over saved parts that have been checked: field counts and kinds,
  // BarStates.problem, and window lengths.
  load(saved) {
    this.now.s.set(saved.now);
    this.before.s.set(saved.before);
    this.closes = Ring.from(this.closes.limit, saved.closes);
    this.tradedValues = Ring.from(this.tradedValues.limit, saved.tradedValues);
    this.highs = Ring.from(this.highs.limit, saved.highs);
  }
}

module.exports = { Ring, BarStates, RecordState };
