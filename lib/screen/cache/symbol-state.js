'use strict';
// A symbol's state in the screen's cache: one fixed-width row of doubles
// from which its record after more bars is computed without its history.
//
// A row holds, in this order:
//   meta    bars read, first and last date, flags (ADJUSTED)
//   record  the 16-slot record of all bars so far
//   fields  the screen's fields of all bars so far (run/fields.js)
//   states  the JavaScript engine's per-bar kernel states after the last
//           bar (js-engine/record-state.js BarStates, FIELDS order), then
//           the fields' ATR state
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
const {
  FIELD, FIELD_COUNT: SCREEN_FIELDS, FIELD_TAIL_BARS, ATR_PERIOD, atrInitial, atrStep, atrValue, tailFields, fieldsInto,
} = require('../run/fields');

// Bars of each tail column kept at the least: enough for the screen's
// fields (run/fields.js) and figures over a trading year and a day. Raise
// it to let more be computed from the cache.
const TAIL_BARS = Math.max(256, FIELD_TAIL_BARS);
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
const FIELDS_AT = RECORD_AT + RECORD_SLOTS;
const STATES_AT = FIELDS_AT + SCREEN_FIELDS;
const ATR_AT = STATES_AT + FIELD_COUNT;
const ATR_SLOTS = atrInitial().length;
const TAIL_AT = ATR_AT + ATR_SLOTS;
const TAIL_COLUMNS = ['dates', 'high', 'low', 'close', 'volume'];

// The tail's layout for a parameter vector: { lengths: { column: slots },
// ends, width } (`ends`: where each column ends in a row) with every
// column at least TAIL_BARS long and each raised to what
// the record reads of it (the dates and closes of the bad-price gate's
// window, the closes of the momentum scores, the highs of the high window,
// the volumes of the traded-value window); null when the parameters reach
// further back than MAX_TAIL_BARS.
function tailLayout(params) {
  const lookback = params[PARAM.lookbackBars];
  const lengths = {
    dates: Math.max(TAIL_BARS, lookback),
    high: Math.max(TAIL_BARS, params[PARAM.highWindow]),
    low: TAIL_BARS,
    close: Math.max(TAIL_BARS, MIN_PRIOR_BARS, lookback),
    volume: Math.max(TAIL_BARS, params[PARAM.volumeWindow]),
  };
  // Where each column ends in a row (its last slot is ends[key] - 1).
  const ends = {};
  let width = TAIL_AT;
  for (const key of TAIL_COLUMNS) {
    if (lengths[key] > MAX_TAIL_BARS) return null;
    width += lengths[key];
    ends[key] = width;
  }
  return { lengths, ends, width };
}

// The width of a row, in doubles.
function rowWidth(tail) {
  return tail.width;
}

// Per thread: one RecordState per parameter vector, reused for every
// symbol (its parts are overwritten from each row).
let shared = null;
function recordState(params, tail) {
  if (shared === null || shared.tail.width !== tail.width || !shared.params.every((v, i) => v === params[i])) {
    const state = new RecordState(params);
    // Rings at their full length, so that none grows while it is filled.
    for (const ring of [state.closes, state.tradedValues, state.highs]) ring.data = new Float64Array(Math.max(1, ring.limit));
    shared = { state, params: Int32Array.from(params), tail };
  }
  return shared;
}

// The columns of a row's tail, as views of all their slots: { dates,
// high, low, close, volume }.
function tailOf(row, tail) {
  const out = {};
  let at = TAIL_AT;
  for (const key of TAIL_COLUMNS) {
    const length = tail.lengths[key];
    out[key] = row.subarray(at, at + length);
    at += length;
  }
  return out;
}

// The slots of each column that hold values after `bars` bars, as views
// (each column right-aligned, so the last value of each is the last bar's).
function heldOf(row, tail, bars) {
  const out = tailOf(row, tail);
  for (const key of TAIL_COLUMNS) {
    const column = out[key];
    out[key] = column.subarray(column.length - Math.min(bars, column.length));
  }
  return out;
}

// Fills `ring` with the newest of the `held` values of a row's column
// that ends at `end`, oldest first; with `timesEnd`, each value multiplied
// by the value of the same bar in the column ending there (traded value:
// close × volume, as RecordState.push computes it).
function fillRing(ring, row, end, held, timesEnd) {
  const n = Math.min(held, ring.limit);
  const data = ring.data;
  const from = end - n;
  ring.start = 0;
  ring.length = n;
  if (timesEnd === undefined) {
    for (let k = 0; k < n; k++) data[k] = row[from + k];
  } else {
    const at = timesEnd - n;
    for (let k = 0; k < n; k++) data[k] = row[from + k] * row[at + k];
  }
}

// The shared RecordState (recordState) set to the state a row holds.
function restore(row, params, tail) {
  const { state } = recordState(params, tail);
  const bars = row[META.bars];
  const { ends, lengths } = tail;
  state.now.s.set(row.subarray(STATES_AT, STATES_AT + FIELD_COUNT));
  fillRing(state.closes, row, ends.close, Math.min(bars, lengths.close));
  fillRing(state.tradedValues, row, ends.close, Math.min(bars, lengths.close, lengths.volume), ends.volume);
  fillRing(state.highs, row, ends.high, Math.min(bars, lengths.high));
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
  for (const key of TAIL_COLUMNS) {
    const length = t[key].length;
    const kept = Math.min(n, length);
    t[key].set(series[key].subarray(n - kept, n), length - kept);
  }
  row.set(restore(row, params, tail).record(), RECORD_AT);
  // The fields as computeFields gives them; the ATR state is the ATR they
  // hold once it exists, else the fold of the first bars.
  const fields = row.subarray(FIELDS_AT, FIELDS_AT + SCREEN_FIELDS);
  fieldsInto(high, low, close, series.volume, n, fields);
  const atr = row.subarray(ATR_AT, ATR_AT + ATR_SLOTS);
  if (n >= ATR_PERIOD) {
    atr.set(atrInitial());
    atr[0] = n;
    atr[1] = fields[FIELD.atr14];
  } else {
    atr.set(atrInitial());
    for (let i = 0; i < n; i++) atrStep(atr, high[i], low[i], i > 0 ? close[i - 1] : NaN);
  }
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
  const atr = next.subarray(ATR_AT, ATR_AT + ATR_SLOTS);
  if (next !== row) atr.set(row.subarray(ATR_AT, ATR_AT + ATR_SLOTS));
  let prevClose = n > 0 ? row[tail.ends.close - 1] : NaN;
  for (let i = 0; i < m; i++) {
    atrStep(atr, bars.high[i], bars.low[i], prevClose);
    prevClose = bars.close[i];
  }
  for (const key of TAIL_COLUMNS) {
    // The old values that stay, moved left by m, then the new ones.
    const end = tail.ends[key];
    const from = end - tail.lengths[key];
    const shift = Math.min(m, end - from);
    if (next === row) row.copyWithin(from, from + shift, end);
    else next.set(row.subarray(from + shift, end), from);
    const values = bars[key];
    for (let k = 0; k < shift; k++) next[end - shift + k] = values[m - shift + k];
  }
  // The fields from the new tail and ATR state (fields.js: the same
  // numbers as from every bar).
  const held = Math.min(n + m, TAIL_BARS);
  const { ends } = tail;
  tailFields(next.subarray(ends.high - held, ends.high), next.subarray(ends.low - held, ends.low),
    next.subarray(ends.close - held, ends.close), next.subarray(ends.volume - held, ends.volume), held, atrValue(atr), next, FIELDS_AT);
  return next;
}

// What a row says: { bars, firstDate, lastDate, adjusted, record, tail },
// `tail` the last bars the row holds as columns of one length (the
// shortest column's: at least TAIL_BARS and the bad-price gate's window),
// views of the row.
function readRow(row, tail) {
  const bars = row[META.bars];
  const held = heldOf(row, tail, bars);
  let common = Infinity;
  for (const key of TAIL_COLUMNS) common = Math.min(common, held[key].length);
  for (const key of TAIL_COLUMNS) held[key] = held[key].subarray(held[key].length - common);
  return {
    bars,
    firstDate: row[META.firstDate],
    lastDate: row[META.lastDate],
    adjusted: (row[META.flags] & ADJUSTED) !== 0,
    record: row.subarray(RECORD_AT, RECORD_AT + RECORD_SLOTS),
    tail: held,
  };
}

// A row's record and fields (views), last date, whether its prices are
// adjusted, and its closes (all it holds: for a history too short for a
// record, every close).
function rowRecord(row) {
  return row.subarray(RECORD_AT, RECORD_AT + RECORD_SLOTS);
}

function rowFields(row) {
  return row.subarray(FIELDS_AT, FIELDS_AT + SCREEN_FIELDS);
}

function rowCloses(row, tail) {
  return heldOf(row, tail, row[META.bars]).close;
}

function rowLastDate(row) {
  return row[META.lastDate];
}

// What a row says of itself in a few numbers: { bars, firstDate,
// lastDate, adjusted }.
function rowMeta(row) {
  return {
    bars: row[META.bars], firstDate: row[META.firstDate], lastDate: row[META.lastDate], adjusted: (row[META.flags] & ADJUSTED) !== 0,
  };
}

// The last value of a tail column.
function tailLast(row, tail, key) {
  return row[tail.ends[key] - 1];
}

function rowAdjusted(row) {
  return (row[META.flags] & ADJUSTED) !== 0;
}

module.exports = {
  rowRecord, rowFields, rowCloses, rowLastDate, rowAdjusted, rowMeta, tailLast,
  TAIL_BARS, MAX_TAIL_BARS, TAIL_COLUMNS, tailLayout, rowWidth, buildRow, extendRow, readRow,
};
