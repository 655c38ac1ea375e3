'use strict';
// A symbol's state in the screen's cache: one fixed-width row of doubles
// from which its record after more bars is computed without its history.
//
// A row holds, in this order (SLOT offsets):
//   meta    bars read, first and last date, flags (ADJUSTED)
//   record  the 16-slot record of all bars so far
//   states  the JavaScript engine's per-bar kernel states after the last
//           bar (js-engine/record-state.js BarStates, FIELDS order)
//   tail    the last `tailBars` bars (fewer for a shorter history), oldest
//           first and right-aligned, as five columns: dates, high, low,
//           close, volume
//
// The tail is what every computation over recent bars reads: the record's
// windows (closes for the momentum scores, traded values, highs), the note
// of a bad price, the check of the next bar, and the per-symbol figures of
// a report that look back a bounded number of bars. Its length is
// tailBars(params): at least TAIL_BARS, raised to what the record's windows
// reach under the parameters.
//
// A row is made from a whole series by bulk-states.js and taken on bar by
// bar by RecordState.push; either way its record is RecordState's record
// of the state, which is the record computeSymbol gives for all the bars.

const { PARAM, RECORD_SLOTS, MIN_PRIOR_BARS } = require('../../layout');
const { BarStates, RecordState } = require('../../js-engine/record-state');
const { bulkStates } = require('./bulk-states');

// Bars of each tail column kept at the least: enough for figures over a
// trading year and a day (a year's low, the change since the bar a year
// back). Raise it to let more be computed from the cache.
const TAIL_BARS = 256;
// Parameters that would need a longer tail than this are not cached (their
// files are read whole every time).
const MAX_TAIL_BARS = 4096;

const FIELD_COUNT = BarStates.FIELDS.length;
const fieldIndex = (name) => BarStates.FIELDS.findIndex((f) => f.name === name);
const BARS_FIELD = fieldIndex('bars');
const DATE_FIELD = fieldIndex('date');
const LAST_BAD_FIELD = fieldIndex('lastBad');

const META = { bars: 0, firstDate: 1, lastDate: 2, flags: 3 };
const META_SLOTS = 4;
const ADJUSTED = 1;
const RECORD_AT = META_SLOTS;
const STATES_AT = RECORD_AT + RECORD_SLOTS;
const TAIL_AT = STATES_AT + FIELD_COUNT;
const TAIL_COLUMNS = ['dates', 'high', 'low', 'close', 'volume'];

// The tail length for a parameter vector, or 0 when the parameters reach
// further back than the cache keeps.
function tailBars(params) {
  const n = Math.max(TAIL_BARS, MIN_PRIOR_BARS, params[PARAM.lookbackBars], params[PARAM.highWindow], params[PARAM.volumeWindow]);
  return n <= MAX_TAIL_BARS ? n : 0;
}

// The width of a row, in doubles.
function rowWidth(tail) {
  return TAIL_AT + TAIL_COLUMNS.length * tail;
}

// Per thread: one RecordState per parameter vector, reused for every
// symbol (its parts are overwritten from each row).
let shared = null;
function recordState(params, tail) {
  if (shared === null || shared.tail !== tail || !shared.params.every((v, i) => v === params[i])) {
    const state = new RecordState(params);
    // Rings at their full length, so that none grows while it is filled.
    for (const ring of [state.closes, state.tradedValues, state.highs]) ring.data = new Float64Array(Math.max(1, ring.limit));
    shared = { state, params: Int32Array.from(params), tail };
  }
  return shared;
}

// The columns of a row's tail, as views: { dates, high, low, close, volume }.
function tailOf(row, tail) {
  const out = {};
  TAIL_COLUMNS.forEach((key, k) => {
    out[key] = row.subarray(TAIL_AT + k * tail, TAIL_AT + (k + 1) * tail);
  });
  return out;
}

// Fills `ring` with the newest of the `held` values of a right-aligned
// tail column `values` of `tail` slots, oldest first; with `times`, each
// value is multiplied by the value of `times` in the same slot (traded
// value: close × volume, as RecordState.push computes it).
function fillRing(ring, values, tail, held, times) {
  const n = Math.min(held, ring.limit);
  const data = ring.data;
  const from = tail - n;
  ring.start = 0;
  ring.length = n;
  if (times === undefined) {
    for (let k = 0; k < n; k++) data[k] = values[from + k];
  } else {
    for (let k = 0; k < n; k++) data[k] = values[from + k] * times[from + k];
  }
}

// The shared RecordState (recordState) set to the state a row holds.
function restore(row, params, tail) {
  const n = row[META.bars];
  const held = Math.min(n, tail);
  const { state } = recordState(params, tail);
  const old = tailOf(row, tail);
  state.now.s.set(row.subarray(STATES_AT, STATES_AT + FIELD_COUNT));
  fillRing(state.closes, old.close, tail, held);
  fillRing(state.tradedValues, old.close, tail, held, old.volume);
  fillRing(state.highs, old.high, tail, held);
  return state;
}

// A fresh row for a series' bars (written into `into` when given): meta, the kernel states after every bar
// (bulk-states.js), the tail, and the record of all bars, computed from
// the states and the tail as for a row taken on (RecordState's record is
// computeSymbol's, bit for bit).
function buildRow(series, params, tail, into) {
  const { dates, high, low, close } = series;
  const n = dates.length;
  const row = into || new Float64Array(rowWidth(tail));
  row.fill(0);
  row[META.bars] = n;
  row[META.firstDate] = n > 0 ? dates[0] : 0;
  row[META.lastDate] = n > 0 ? dates[n - 1] : 0;
  row[META.flags] = series.adjusted ? ADJUSTED : 0;
  row.set(bulkStates(params, dates, high, low, close, n), STATES_AT);
  const t = tailOf(row, tail);
  const kept = Math.min(n, tail);
  for (const key of TAIL_COLUMNS) t[key].set(series[key].subarray(n - kept, n), tail - kept);
  row.set(restore(row, params, tail).record(), RECORD_AT);
  return row;
}

// The row after bars [0, m) of `bars` ({ dates, high, low, close, volume },
// dated after the row's last bar) are added, as a new row (the old one is
// left as it was, and the new one written into `into` when given), with
// the record of all bars.
function extendRow(row, bars, params, tail, into) {
  const m = bars.dates.length;
  const next = into || new Float64Array(row.length);
  if (m === 0) {
    next.set(row);
    return next;
  }
  const n = row[META.bars];
  const state = restore(row, params, tail);
  for (let i = 0; i < m; i++) state.push(bars.dates[i], bars.high[i], bars.low[i], bars.close[i], bars.volume[i]);

  next[META.bars] = n + m;
  next[META.firstDate] = n > 0 ? row[META.firstDate] : bars.dates[0];
  next[META.lastDate] = bars.dates[m - 1];
  next[META.flags] = row[META.flags];
  next.set(state.record(), RECORD_AT);
  next.set(state.now.s, STATES_AT);
  const old = tailOf(row, tail);
  const t = tailOf(next, tail);
  const shift = Math.min(m, tail);
  for (const key of TAIL_COLUMNS) {
    // The old values that stay, moved left by m, then the new ones.
    if (shift < tail) t[key].set(old[key].subarray(shift), 0);
    t[key].set(bars[key].subarray(m - shift, m), tail - shift);
  }
  return next;
}

// What a row says: { bars, firstDate, lastDate, adjusted, record, tail }
// (views of the row).
function readRow(row, tail) {
  const bars = row[META.bars];
  const held = Math.min(bars, tail);
  const t = tailOf(row, tail);
  const series = {};
  for (const key of TAIL_COLUMNS) series[key] = t[key].subarray(tail - held);
  return {
    bars,
    firstDate: row[META.firstDate],
    lastDate: row[META.lastDate],
    adjusted: (row[META.flags] & ADJUSTED) !== 0,
    record: row.subarray(RECORD_AT, RECORD_AT + RECORD_SLOTS),
    tail: series,
  };
}

module.exports = {
  TAIL_BARS, MAX_TAIL_BARS, TAIL_COLUMNS, tailBars, rowWidth, buildRow, extendRow, readRow,
};
