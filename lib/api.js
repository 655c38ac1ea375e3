'use strict';
// Named views of the positional vectors that computeSymbol exchanges with
// JavaScript: the Int32Array parameter vector, the 16-slot Float64Array
// record and its status codes, plus helpers that build, decode and fill them.
// Nothing here loads the native module, so it can be used (and tested) on
// its own; lib/index.js joins the two.

const { dateKey } = require('./dates');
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

// Turns a 16-slot record into a plain object with one field per slot, in
// slot order, followed by `statusName` ('OK', 'SHORT_HISTORY', 'BAD_PRICE').
function decodeRecord(record) {
  const isArrayLike = record != null && typeof record === 'object' && typeof record.length === 'number';
  if (!isArrayLike || record.length < SLOT_NAMES.length) {
    throw new TypeError(`decodeRecord: expected a record of ${SLOT_NAMES.length} numbers, got ${isArrayLike ? `${record.length} elements` : describe(record)}`);
  }
  const out = {};
  for (let i = 0; i < SLOT_NAMES.length; i++) out[SLOT_NAMES[i]] = Number(record[i]);
  out.statusName = statusName(out.status);
  return out;
}

// Returns the YYYYMMDD integer for a date given as such an integer, as a
// 'YYYY-MM-DD' or 'YYYYMMDD' string, or as a Date (its UTC calendar day);
// NaN when the value is not a real calendar date in one of those forms.
function toDateKey(value) {
  let y;
  let m;
  let d;
  if (typeof value === 'number') {
    if (!Number.isInteger(value)) return NaN;
    y = Math.floor(value / 10000);
    m = Math.floor(value / 100) % 100;
    d = value % 100;
  } else if (typeof value === 'string') {
    const text = value.trim();
    const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text) || /^(\d{4})(\d{2})(\d{2})$/.exec(text);
    if (match === null) return NaN;
    y = Number(match[1]);
    m = Number(match[2]);
    d = Number(match[3]);
  } else if (value instanceof Date) {
    const t = value.getTime();
    if (Number.isNaN(t)) return NaN;
    y = value.getUTCFullYear();
    m = value.getUTCMonth() + 1;
    d = value.getUTCDate();
  } else {
    return NaN;
  }
  return dateKey(y, m, d);
}

function toNumber(value) {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return NaN;
}

// Packs an array of {date, high, low, close, volume} bars into the five
// typed arrays computeSymbol reads. Numbers may be given as numeric
// strings. Bars must be oldest first, one per date.
function barsToArrays(bars) {
  if (!Array.isArray(bars)) {
    throw new TypeError(`computeBars: bars must be an array of {date, high, low, close, volume}, got ${describe(bars)}`);
  }
  const n = bars.length;
  const dates = new Int32Array(n);
  const high = new Float64Array(n);
  const low = new Float64Array(n);
  const close = new Float64Array(n);
  const volume = new Float64Array(n);
  const columns = { high, low, close, volume };
  for (let i = 0; i < n; i++) {
    const bar = bars[i];
    if (bar === null || typeof bar !== 'object') {
      throw new TypeError(`computeBars: bar ${i} must be an object, got ${describe(bar)}`);
    }
    const key = toDateKey(bar.date);
    if (Number.isNaN(key)) {
      throw new TypeError(`computeBars: bar ${i} field "date" is not a date (YYYYMMDD number, 'YYYY-MM-DD' string or Date): ${describe(bar.date)}`);
    }
    if (i > 0 && key <= dates[i - 1]) {
      throw new TypeError(`computeBars: bar ${i} field "date" (${key}) does not come after bar ${i - 1} (${dates[i - 1]}); bars must be oldest first with one bar per date`);
    }
    dates[i] = key;
    for (const field of ['high', 'low', 'close', 'volume']) {
      const v = toNumber(bar[field]);
      if (Number.isNaN(v)) {
        throw new TypeError(`computeBars: bar ${i} field "${field}" is not a number: ${describe(bar[field])}`);
      }
      columns[field][i] = v;
    }
  }
  return { dates, high, low, close, volume };
}

function makeComputeBars(computeSymbol) {
  return function computeBars(bars, params) {
    const p = params === undefined ? defaultParams() : params;
    if (!(p instanceof Int32Array) || p.length < PARAM_NAMES.length) {
      throw new TypeError(`computeBars: params must be an Int32Array of ${PARAM_NAMES.length} values (see defaultParams), got ${describe(p)}`);
    }
    const a = barsToArrays(bars);
    return decodeRecord(computeSymbol(a.dates, a.high, a.low, a.close, a.volume, p));
  };
}

module.exports = {
  PARAM_NAMES,
  SLOT_NAMES,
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
  defaultParams,
  decodeRecord,
  statusName,
  toDateKey,
  barsToArrays,
  makeComputeBars,
};
