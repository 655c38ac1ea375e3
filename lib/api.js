'use strict';
// The JavaScript face around the engine's positional vectors: named
// parameters and records, bar objects with dates in the forms JavaScript
// callers have, and emaLast over plain arrays. Nothing here loads an engine,
// so it can be used (and tested) on its own; lib/index.js joins the two.
//
// Units: the face gives traded value in the price currency (`avgValue`);
// only the raw record keeps slot 7, avgDollarVolume, in units of
// DOLLAR_VOLUME_SCALE.

const { dayKeyOf } = require('./dates');
const {
  PARAM_NAMES, SLOT_NAMES, STATUS_NAMES, PARAM, SLOT, STATUS, STATUS_OK, STATUS_SHORT_HISTORY, STATUS_BAD_PRICE,
  MIN_HISTORY_BARS, DOLLAR_VOLUME_SCALE, DEFAULT_PARAMS,
} = require('./layout');

function describe(value) {
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'bigint') return `${value}n`;
  if (typeof value === 'number' || typeof value === 'boolean' || value == null) return String(value);
  if (Array.isArray(value)) return 'an array';
  return `a ${typeof value}`;
}

function isInt32(value) {
  return typeof value === 'number' && Number.isInteger(value) && value >= -2147483648 && value <= 2147483647;
}

// Builds the parameter vector from the defaults, replacing the named
// entries given in `overrides`. Unknown names and values that are not
// 32-bit integers are TypeErrors that name the offending entry.
function defaultParams(overrides) {
  const params = new Int32Array(PARAM_NAMES.length);
  PARAM_NAMES.forEach((name, i) => { params[i] = DEFAULT_PARAMS[name]; });
  if (overrides === undefined || overrides === null) return params;
  if (typeof overrides !== 'object' || Array.isArray(overrides)) {
    throw new TypeError(`defaultParams: overrides must be an object of named parameters, got ${describe(overrides)}`);
  }
  for (const name of Object.keys(overrides)) {
    if (!Object.prototype.hasOwnProperty.call(PARAM, name)) {
      throw new TypeError(`defaultParams: unknown parameter "${name}"; known parameters are ${PARAM_NAMES.join(', ')}`);
    }
    const value = overrides[name];
    if (value === undefined) continue;
    if (!isInt32(value)) {
      throw new TypeError(`defaultParams: parameter "${name}" must be a 32-bit integer, got ${describe(value)}`);
    }
    params[PARAM[name]] = value;
  }
  return params;
}

function statusName(code) {
  return Number.isInteger(code) && code >= 0 && code < STATUS_NAMES.length ? STATUS_NAMES[code] : 'UNKNOWN';
}

// The decoded record's field for each slot, in slot order: the slot names,
// except that the scaled traded value (slot 7) becomes `avgValue`, in the
// price currency.
const DECODED_NAMES = Object.freeze(SLOT_NAMES.map((name) => (name === 'avgDollarVolume' ? 'avgValue' : name)));
const TRADED_VALUE_SLOT = SLOT.avgDollarVolume;

// Turns a 16-slot record into a plain object with one field per slot, in
// slot order (traded value as `avgValue`, in currency), followed by
// `statusName` ('OK', 'SHORT_HISTORY', 'BAD_PRICE').
function decodeRecord(record) {
  const isArrayLike = record != null && typeof record === 'object' && typeof record.length === 'number';
  if (!isArrayLike || record.length < SLOT_NAMES.length) {
    throw new TypeError(`decodeRecord: expected a record of ${SLOT_NAMES.length} numbers, got ${isArrayLike ? `${record.length} elements` : describe(record)}`);
  }
  const out = {};
  for (let i = 0; i < DECODED_NAMES.length; i++) {
    const value = Number(record[i]);
    out[DECODED_NAMES[i]] = i === TRADED_VALUE_SLOT ? value * DOLLAR_VOLUME_SCALE : value;
  }
  out.statusName = statusName(out.status);
  return out;
}

// toDateKey: the YYYYMMDD integer for a date in any form computeBars
// accepts (see lib/dates.js), or NaN.
const toDateKey = dayKeyOf;

function toNumber(value) {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return NaN;
}

const DATE_FORMS = "YYYYMMDD number, 'YYYY-MM-DD' or ISO date-time string, epoch milliseconds or Date";

// One bar object as the numbers computeSymbol reads for it: the date key and
// the four prices (numbers may be given as numeric strings). Errors are
// TypeErrors that name `caller`, the bar's index and the field. Every bar
// that enters a record, whole history or one at a time, passes through here.
function readBar(bar, index, caller) {
  if (bar === null || typeof bar !== 'object') {
    throw new TypeError(`${caller}: bar ${index} must be an object, got ${describe(bar)}`);
  }
  const date = dayKeyOf(bar.date);
  if (Number.isNaN(date)) {
    throw new TypeError(`${caller}: bar ${index} field "date" is not a date (${DATE_FORMS}): ${describe(bar.date)}`);
  }
  return {
    date,
    high: barNumber(bar, 'high', index, caller),
    low: barNumber(bar, 'low', index, caller),
    close: barNumber(bar, 'close', index, caller),
    volume: barNumber(bar, 'volume', index, caller),
  };
}

function barNumber(bar, field, index, caller) {
  const v = toNumber(bar[field]);
  if (Number.isNaN(v)) {
    throw new TypeError(`${caller}: bar ${index} field "${field}" is not a number: ${describe(bar[field])}`);
  }
  return v;
}

// Throws unless the date keys run strictly one way, oldest first or newest
// first; returns whether they are newest first.
function dateOrder(keys) {
  const n = keys.length;
  const newestFirst = n > 1 && keys[1] < keys[0];
  for (let i = 1; i < n; i++) {
    const a = keys[i - 1];
    const b = keys[i];
    if (a === b) {
      throw new TypeError(`computeBars: bar ${i} field "date" (${b}) repeats the date of bar ${i - 1}; bars must have one bar per date`);
    }
    if ((b < a) !== newestFirst) {
      throw new TypeError(`computeBars: bar ${i} field "date" (${b}) does not come ${newestFirst ? 'before' : 'after'} bar ${i - 1} (${a}); `
        + `bars must be in date order, ${newestFirst ? 'newest first like bars 0 and 1' : 'oldest first'} (either order is accepted)`);
    }
  }
  return newestFirst;
}

// Packs an array of {date, high, low, close, volume} bars, oldest first or
// newest first, into the five typed arrays computeSymbol reads, oldest
// first.
function barsToArrays(bars) {
  if (!Array.isArray(bars)) {
    throw new TypeError(`computeBars: bars must be an array of {date, high, low, close, volume}, got ${describe(bars)}`);
  }
  const n = bars.length;
  const a = {
    dates: new Int32Array(n), high: new Float64Array(n), low: new Float64Array(n), close: new Float64Array(n), volume: new Float64Array(n),
  };
  for (let i = 0; i < n; i++) {
    const bar = readBar(bars[i], i, 'computeBars');
    a.dates[i] = bar.date;
    a.high[i] = bar.high;
    a.low[i] = bar.low;
    a.close[i] = bar.close;
    a.volume[i] = bar.volume;
  }
  if (dateOrder(a.dates)) {
    for (const column of Object.values(a)) column.reverse();
  }
  return a;
}

// The parameter vector for computeBars (or another `caller`, named in its
// errors): the defaults, named overrides merged over them, or an Int32Array
// used as it is.
function paramsVector(params, caller = 'computeBars') {
  if (params === undefined || params === null) return defaultParams();
  if (params instanceof Int32Array) {
    if (params.length < PARAM_NAMES.length) {
      throw new TypeError(`${caller}: params must be an object of named parameters or an Int32Array of ${PARAM_NAMES.length} values, got an Int32Array of ${params.length}`);
    }
    return params;
  }
  if (typeof params !== 'object' || Array.isArray(params) || ArrayBuffer.isView(params)) {
    throw new TypeError(`${caller}: params must be an object of named parameters or an Int32Array of ${PARAM_NAMES.length} values (see defaultParams), got ${describe(params)}`);
  }
  return defaultParams(params);
}

function makeComputeBars(computeSymbol) {
  return function computeBars(bars, params) {
    const p = paramsVector(params);
    const a = barsToArrays(bars);
    return decodeRecord(computeSymbol(a.dates, a.high, a.low, a.close, a.volume, p));
  };
}

// emaLast that also takes plain arrays (and typed arrays of other kinds) of
// numbers, copied into a Float64Array; a Float64Array goes to the engine as
// it is. The period is read as the engine reads it.
function makeEmaLast(engineEmaLast) {
  return function emaLast(values, period) {
    let series = values;
    if (!(values instanceof Float64Array)) {
      const arrayLike = Array.isArray(values) || (ArrayBuffer.isView(values) && !(values instanceof DataView));
      if (!arrayLike) {
        throw new TypeError(`emaLast: values must be an array of numbers or a typed array, got ${describe(values)}`);
      }
      series = new Float64Array(values.length);
      for (let i = 0; i < values.length; i++) {
        const v = values[i];
        if (typeof v !== 'number') throw new TypeError(`emaLast: values[${i}] is not a number: ${describe(v)}`);
        series[i] = v;
      }
    }
    return arguments.length < 2 ? engineEmaLast(series) : engineEmaLast(series, period);
  };
}

module.exports = {
  PARAM_NAMES,
  SLOT_NAMES,
  DECODED_NAMES,
  STATUS_NAMES,
  PARAM,
  SLOT,
  STATUS,
  STATUS_OK,
  STATUS_SHORT_HISTORY,
  STATUS_BAD_PRICE,
  MIN_HISTORY_BARS,
  DOLLAR_VOLUME_SCALE,
  DEFAULT_PARAMS,
  isInt32,
  defaultParams,
  decodeRecord,
  statusName,
  toDateKey,
  readBar,
  barsToArrays,
  paramsVector,
  makeComputeBars,
  makeEmaLast,
};
