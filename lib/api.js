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
const { parseDecimal, isAbsent } = require('./field-text');
const {
  PARAM_NAMES, SLOT_NAMES, STATUS_NAMES, PARAM, SLOT, STATUS, STATUS_OK, STATUS_SHORT_HISTORY, STATUS_BAD_PRICE,
  MIN_HISTORY_BARS, DOLLAR_VOLUME_SCALE, DEFAULT_PARAMS,
} = require('./layout');

// Long text is cut to this many characters in a message.
const TEXT_IN_MESSAGE = 40;

function withArticle(word) {
  return `${/^[aeio]/i.test(word) ? 'an' : 'a'} ${word}`;
}

// A value in plain words for a message: text (cut short) and numbers as
// written, anything else by its kind: "an array", "a Date", "Invalid Date",
// "an object", "an Int32Array".
function describe(value) {
  if (typeof value === 'string') {
    return JSON.stringify(value.length > TEXT_IN_MESSAGE ? `${value.slice(0, TEXT_IN_MESSAGE)}…` : value);
  }
  if (typeof value === 'bigint') return `${value}n`;
  if (typeof value === 'number' || typeof value === 'boolean' || value == null) return String(value);
  if (typeof value !== 'object') return withArticle(typeof value);
  if (Array.isArray(value)) return 'an array';
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? 'Invalid Date' : 'a Date';
  const proto = Object.getPrototypeOf(value);
  const name = proto && proto !== Object.prototype && typeof proto.constructor === 'function' ? proto.constructor.name : '';
  return name ? withArticle(name) : 'an object';
}

function isInt32(value) {
  return typeof value === 'number' && Number.isInteger(value) && value >= -2147483648 && value <= 2147483647;
}

// Builds the parameter vector from the defaults, replacing the named
// entries given in `overrides`. Unknown names and values that are not
// 32-bit integers are TypeErrors that name the offending entry; `who`
// starts each message.
function namedParams(overrides, who) {
  const params = new Int32Array(PARAM_NAMES.length);
  PARAM_NAMES.forEach((name, i) => { params[i] = DEFAULT_PARAMS[name]; });
  if (overrides === undefined || overrides === null) return params;
  if (typeof overrides !== 'object' || Array.isArray(overrides)) {
    throw new TypeError(`${who}: overrides must be an object of named parameters, got ${describe(overrides)}`);
  }
  for (const name of Object.keys(overrides)) {
    if (!Object.prototype.hasOwnProperty.call(PARAM, name)) {
      throw new TypeError(`${who}: unknown parameter "${name}"; known parameters are ${PARAM_NAMES.join(', ')}`);
    }
    const value = overrides[name];
    if (value === undefined) continue;
    if (!isInt32(value)) {
      throw new TypeError(`${who}: parameter "${name}" must be a 32-bit integer, got ${describe(value)}`);
    }
    params[PARAM[name]] = value;
  }
  return params;
}

function defaultParams(overrides) {
  return namedParams(overrides, 'defaultParams');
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

const DATE_FORMS = "YYYYMMDD number, 'YYYY-MM-DD' or ISO date-time string, epoch milliseconds or Date";
const PRICE_FIELDS = ['high', 'low', 'close'];
const BAR_FIELDS = ['date', ...PRICE_FIELDS, 'volume'];
// Keys of a bar listed in the message about capitalised keys.
const KEYS_IN_MESSAGE = 8;

// A bar's field as a number, read as the CSV reader reads a field: a number
// as it is when finite, text only as a decimal number with a point for the
// decimal separator (so "0x20", "Infinity", "1e400" and "" are not
// numbers). NaN for anything else.
function fieldNumber(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? value : NaN;
  if (typeof value === 'string') return parseDecimal(value, false);
  return NaN;
}

// A volume the CSV reader takes as not known: none given, or text that is
// empty, spaces or the word null.
function volumeAbsent(value) {
  if (value === undefined || value === null) return true;
  if (typeof value !== 'string') return false;
  const bytes = Buffer.from(value);
  return isAbsent(bytes, 0, bytes.length);
}

function badField(caller, i, field, value) {
  if (value === undefined) return new TypeError(`${caller}: bar ${i} field "${field}" is missing`);
  const finite = typeof value === 'number' ? 'a finite number' : 'a number';
  const hint = typeof value === 'string' ? ' (text must be a finite decimal number such as "12.5" or "1e6")' : '';
  return new TypeError(`${caller}: bar ${i} field "${field}" is not ${finite}: ${describe(value)}${hint}`);
}

// Refuses what is not a bar object; a bar whose keys name the fields in
// another case (Date, High...) is refused as such, not for a missing date.
function checkBarObject(bar, i, caller) {
  if (bar === null || typeof bar !== 'object' || Array.isArray(bar) || bar instanceof Date) {
    throw new TypeError(`${caller}: bar ${i} must be an object {date, high, low, close, volume}, got ${describe(bar)}`);
  }
  const keys = Object.keys(bar);
  const miscased = keys.some((k) => k !== k.toLowerCase() && BAR_FIELDS.includes(k.toLowerCase()) && bar[k.toLowerCase()] === undefined);
  if (miscased) {
    const shown = keys.slice(0, KEYS_IN_MESSAGE).join(', ') + (keys.length > KEYS_IN_MESSAGE ? ' …' : '');
    throw new TypeError(`${caller}: bar ${i} is an object with keys ${shown}: keys are lower case (${BAR_FIELDS.join(', ')})`);
  }
}

// One bar object as the numbers computeSymbol reads for it: the date key,
// the three prices and the volume. Fields are read as the CSV reader reads
// them: finite numbers, or decimal text; a volume that is absent (none,
// null, empty or "null") is not known (NaN), and a negative one is refused.
// Errors are TypeErrors that name `caller`, the bar's index and the field.
// Every bar that enters a record, whole history or one at a time, passes
// through here.
function readBar(bar, index, caller) {
  checkBarObject(bar, index, caller);
  const { date } = bar;
  if (date === undefined) throw badField(caller, index, 'date', date);
  const key = dayKeyOf(date);
  if (Number.isNaN(key)) {
    throw new TypeError(`${caller}: bar ${index} field "date" is not a date (${DATE_FORMS}): ${describe(date)}`);
  }
  const out = { date: key, high: 0, low: 0, close: 0, volume: NaN };
  for (const field of PRICE_FIELDS) {
    const v = fieldNumber(bar[field]);
    if (Number.isNaN(v)) throw badField(caller, index, field, bar[field]);
    out[field] = v;
  }
  const { volume } = bar;
  if (!volumeAbsent(volume)) {
    const v = fieldNumber(volume);
    if (Number.isNaN(v)) throw badField(caller, index, 'volume', volume);
    if (v < 0) throw new TypeError(`${caller}: bar ${index} field "volume" is negative: ${describe(volume)}`);
    out.volume = v;
  }
  return out;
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
// errors: the screen, a series): the defaults, named overrides merged over
// them, or an Int32Array used as it is.
function paramsVector(params, caller = 'computeBars') {
  const expected = `an object of named parameters or an Int32Array of ${PARAM_NAMES.length} values (see defaultParams)`;
  if (params === undefined || params === null) return defaultParams();
  if (params instanceof Int32Array) {
    if (params.length < PARAM_NAMES.length) {
      throw new TypeError(`${caller}: params must be ${expected}, got an Int32Array of ${params.length}`);
    }
    return params;
  }
  if (typeof params !== 'object' || Array.isArray(params) || ArrayBuffer.isView(params)) {
    throw new TypeError(`${caller}: params must be ${expected}, got ${describe(params)}`);
  }
  return namedParams(params, caller);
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
  paramsVector,
  describe,
  decodeRecord,
  statusName,
  toDateKey,
  readBar,
  barsToArrays,
  makeComputeBars,
  makeEmaLast,
};
